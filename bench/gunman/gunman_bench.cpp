// Ten minutes of "chiji" played by the autoplayer on the simulated clock (36,000 frames at
// 60 fps, level reloads and restarts included): the frame-time counters of
// bench/support/frame_times.h, the most objects alive at once and at the end, and how far the
// autoplayer got. And the frame at a far level against level 1: the player's stored level set
// to L, as it stands for a player who got there, and three minutes played there by the
// autoplayer, against three minutes at level 1 (`ratio_to_level1`, beside the ratio of what
// the level holds: its enemies and the most objects alive).
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/frame_times.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "gunman/game.h"
#include "gunman/stairs.h"
#include "gunman/stored_values.h"
#include "scenes/registry.h"

namespace {

constexpr int kMinute = 60 * 60;

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 10 * kMinute;
  for (auto _ : state) {
    playbox::registerAllScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("chiji");
    playbox::bench::FrameTimes times(kFrames);
    size_t mostObjects = 0;
    for (int i = 0; i < kFrames; ++i) {
      times.time([&] { sim.frame(); });
      mostObjects = std::max(mostObjects, sim.world().objectCount());
    }
    engine::application::setAutoplay(false);
    times.report(state, kMinute);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["most_objects"] = double(mostObjects);
    state.counters["level_reached"] = gunman::stored::currentLevel.get();
    state.counters["games"] = gunman::stored::numberOfGames.get();
    state.counters["best_score"] = gunman::stored::highScore.get();
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

struct LevelRun {
  int enemies = 0;  // enemies a level holds, the boss included
  int bossLife = 0;
  size_t mostObjects = 0;
  int mostStairs = 0;
  int completed = 0;  // times the level was won (and put back)
  int games = 0;
};

// `frames` frames of autoplay from a fresh start with the stored level at `level`, timed into
// `times`; a won level is put back, as for a player replaying it, so every frame is played at
// that level.
void playAtLevel(int level, int frames, playbox::bench::FrameTimes& times, LevelRun& run) {
  playbox::registerAllScenes();
  engine::Sim sim;
  gunman::ExpLevelManager::setLevel(level);
  engine::application::setAutoplay(true);
  sim.loadScene("chiji");
  for (int i = 0; i < frames; ++i) {
    times.time([&] { sim.frame(); });
    run.mostObjects = std::max(run.mostObjects, sim.world().objectCount());
    if (gunman::StairsManager* m = gunman::StairsManager::instance())
      run.mostStairs = std::max(run.mostStairs, m->stairCount());
    if (gunman::ExpLevelManager::level() != level) {
      ++run.completed;
      gunman::ExpLevelManager::setLevel(level);
    }
  }
  engine::application::setAutoplay(false);
  if (gunman::BossManager* b = gunman::BossManager::instance()) {
    run.enemies = b->enemiesPerLevel();
    run.bossLife = b->GetBossLife();
  }
  run.games += gunman::stored::numberOfGames.get();
}

// Six rounds of 30 s at level 1 and 30 s at level L, in turn, so a change in the machine's
// load falls on both.
void BM_FrameAtLevel(benchmark::State& state) {
  const int level = int(state.range(0));
  constexpr int kRounds = 6, kFrames = 30 * 60;
  for (auto _ : state) {
    playbox::bench::FrameTimes firstTimes(kRounds * kFrames), farTimes(kRounds * kFrames);
    LevelRun first, far;
    for (int round = 0; round < kRounds; ++round) {
      playAtLevel(1, kFrames, firstTimes, first);
      playAtLevel(level, kFrames, farTimes, far);
    }
    const double firstMs = firstTimes.median(), farMs = farTimes.median();
    state.counters["median_ms"] = farMs;
    state.counters["level1_median_ms"] = firstMs;
    state.counters["ratio_to_level1"] = farMs / firstMs;
    state.counters["enemies"] = far.enemies;
    state.counters["enemies_ratio"] = double(far.enemies) / double(first.enemies);
    state.counters["boss_life"] = far.bossLife;
    state.counters["most_objects"] = double(far.mostObjects);
    state.counters["objects_ratio"] = double(far.mostObjects) / double(first.mostObjects);
    state.counters["most_stairs"] = far.mostStairs;
    state.counters["levels_won"] = far.completed;
    state.counters["games"] = far.games;
  }
}
BENCHMARK(BM_FrameAtLevel)
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
