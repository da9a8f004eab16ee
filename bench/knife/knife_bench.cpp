// Ten minutes of "1.Game" played by the autoplayer on the simulated clock (36,000 frames at
// 60 fps, restarts included): the frame-time counters of bench/support/frame_times.h (the cost
// stays flat over the run), the objects alive at the end and how far the autoplayer got.
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/frame_times.h"

#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "knife/autoplayer.h"
#include "knife/game2_manager.h"
#include "scenes/knife_scenes.h"

namespace {

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  for (auto _ : state) {
    playbox::registerKnifeScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("1.Game");
    playbox::bench::FrameTimes times(kFrames);
    int bestLevel = 0;
    int games = 1;
    int lastScore = 0;
    for (int i = 0; i < kFrames; ++i) {
      times.time([&] { sim.frame(); });
      bestLevel = std::max(bestLevel, knife::Game2Manager::Stage());
      if (knife::Game2Manager::score() < lastScore) ++games;  // a restart
      lastScore = knife::Game2Manager::score();
    }
    engine::application::setAutoplay(false);
    times.report(state, kMinute);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["best_level"] = bestLevel;
    state.counters["games"] = games;
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
