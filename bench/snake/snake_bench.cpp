// The snake game's benchmarks, on the simulated clock:
// - ten and thirty minutes of "Snake" played by the autoplayer (36,000 and 108,000 frames at
//   60 fps, restarts included): the frame-time counters of bench/support/frame_times.h (the
//   cost stays flat over the run), the runs started, the best score, and the objects alive and
//   the resident memory after the first minute and at the end (flat when nothing piles up);
// - a snake of 250 to 1,000 balls running down an empty course: the CPU time of one physics
//   step (the snake's movement, its followers and the physics world; goal at most 1 ms at
//   1,000) and per ball, which stays the same when the cost grows linearly with the balls.
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "bench/support/frame_times.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "knife/scenes/knife_scenes.h"
#include "shell/scenes/shell_scenes.h"
#include "snake/blocks.h"
#include "snake/player_movment.h"
#include "snake/scenes/snake_scenes.h"

namespace {

void registerScenes() {
  playbox::registerShellScenes();
  playbox::registerKnifeScenes();
  playbox::registerSnakeScenes();
}

// Resident memory now, MiB (Linux; 0 elsewhere).
double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void BM_MinutesOfAutoplay(benchmark::State& state) {
  constexpr int kMinute = 60 * 60;
  const int kFrames = kMinute * int(state.range(0));
  for (auto _ : state) {
    registerScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("Snake");
    playbox::bench::FrameTimes times(kFrames);
    int best = 0, runs = 0;
    bool playing = false;
    double objectsAfterAMinute = 0, residentAfterAMinute = 0;
    for (int i = 0; i < kFrames; ++i) {
      times.time([&] { sim.frame(); });
      if (i + 1 == kMinute) {
        objectsAfterAMinute = double(sim.world().objectCount());
        residentAfterAMinute = residentMiB();
      }
      if (snake::PlayerMovment* p = snake::player()) {
        best = std::max(best, p->score());
        if (p->_isPlay && !playing) ++runs;
        playing = p->_isPlay;
      }
    }
    engine::application::setAutoplay(false);
    times.report(state, kMinute);
    state.counters["objects_at_1min"] = objectsAfterAMinute;
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["rss_at_1min_MiB"] = residentAfterAMinute;
    state.counters["rss_at_end_MiB"] = residentMiB();
    state.counters["best_score"] = best;
    state.counters["runs_started"] = runs;
  }
}
BENCHMARK(BM_MinutesOfAutoplay)->Arg(10)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PhysicsStepOfBalls(benchmark::State& state) {
  const size_t balls = size_t(state.range(0));
  constexpr int kSteps = 2000;
  for (auto _ : state) {
    registerScenes();
    engine::Sim::Options options;
    options.frameSeconds = 0.02f;  // one physics step a frame
    engine::Sim sim(options);
    sim.loadScene("Snake");
    sim.frame();
    snake::PlayerMovment* p = snake::player();
    // No blocks in the way, and rows that stay empty when recycled.
    for (snake::BlockScript* row : snake::rows()) {
      for (auto& o : row->_BlockSet)
        if (o) engine::world().destroyImmediate(o.get());
      row->_BlockSet.clear();
      row->_SpwanPoint.clear();
    }
    p->_StartGame();
    while (p->BodyPart.size() < balls) p->AddBodyPart();
    sim.runFrames(100);  // the snake stretches out
    playbox::bench::FrameTimes times(kSteps);
    for (int i = 0; i < kSteps; ++i) times.time([&] { sim.frame(); });
    const double median = times.median();
    state.counters["balls"] = double(p->BodyPart.size());
    state.counters["step_median_ms"] = median;
    state.counters["per_ball_us"] = median * 1000.0 / double(p->BodyPart.size());
  }
}
BENCHMARK(BM_PhysicsStepOfBalls)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
