// Thirty minutes of "VodUdid" played by the autoplayer on the simulated clock (108,000 frames
// at 60 fps, restarts included): the frame-time counters of bench/support/frame_times.h, the
// median of the minute after the ball reaches its top speed (the cost grows with the speed up
// to there, then stays flat: `last_over_top_speed`), the pools and objects after the first
// minute, at their most and at the end (they stay bounded: passed pieces are recycled), the
// score and how many games the run took.
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/frame_times.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "shell/scenes/shell_scenes.h"
#include "zigzag/player.h"
#include "zigzag/scenes/zigzag_scenes.h"
#include "zigzag/services.h"
#include "zigzag/y_game_manager.h"

namespace {

double poolSize() {
  zigzag::YGameManager* g = zigzag::YGameManager::Instance();
  if (!g) return 0;
  return double(g->listPathControl.size() + g->listFadingGroundControl.size() +
                g->listCoinControl.size() + g->listObstacle.size() + g->listCoinExplode.size());
}

bool atTopSpeed() {
  zigzag::YPlayerController* b = zigzag::YPlayerController::Instance();
  return b && b->bouncingUpSpeed >= b->limitBouncingUp &&
         b->bouncingDownSpeed >= b->limitBouncingDown;
}

void BM_ThirtyMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kMinute = 60 * 60;
  constexpr int kFrames = 30 * kMinute;
  for (auto _ : state) {
    playbox::registerShellScenes();
    playbox::registerZigzagScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("VodUdid");
    playbox::bench::FrameTimes times(kFrames);
    int games = 1, bestScore = 0, lastScore = 0, topSpeedFrame = -1;
    double poolsAfterFirstMinute = 0, objectsAfterFirstMinute = 0, mostPooled = 0;
    size_t mostObjects = 0;
    for (int i = 0; i < kFrames; ++i) {
      times.time([&] { sim.frame(); });
      int score = TarvikGames::ScoreManager::Instance()->Score;
      if (score < lastScore) ++games;
      lastScore = score;
      bestScore = std::max(bestScore, score);
      if (topSpeedFrame < 0 && atTopSpeed()) topSpeedFrame = i;
      mostPooled = std::max(mostPooled, poolSize());
      mostObjects = std::max(mostObjects, sim.world().objectCount());
      if (i == kMinute) {
        poolsAfterFirstMinute = poolSize();
        objectsAfterFirstMinute = double(sim.world().objectCount());
      }
    }
    engine::application::setAutoplay(false);
    times.report(state, kMinute);
    if (topSpeedFrame >= 0) {
      const double top = times.medianOfRange(size_t(topSpeedFrame), kMinute);
      const double last = times.medianOfRange(size_t(kFrames - kMinute), kMinute);
      state.counters["top_speed_at_s"] = topSpeedFrame / 60.0;
      state.counters["top_speed_minute_median_ms"] = top;
      state.counters["last_over_top_speed"] = top > 0 ? last / top : 0;
    }
    state.counters["pooled_after_1min"] = poolsAfterFirstMinute;
    state.counters["pooled_most"] = mostPooled;
    state.counters["pooled_at_end"] = poolSize();
    state.counters["objects_after_1min"] = objectsAfterFirstMinute;
    state.counters["objects_most"] = double(mostObjects);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["games"] = games;
    state.counters["best_score"] = bestScore;
  }
}
BENCHMARK(BM_ThirtyMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
