// The snake game's benchmarks, on the simulated clock:
// - ten minutes of "Snake" played by the autoplayer (36,000 frames at 60 fps, restarts
//   included): the CPU time of every frame, its median and worst, the median of the first and
//   of the last minute (the cost stays flat over the run) and the peak memory;
// - a snake of 1,000 balls running down an empty course: the time of one physics step (the
//   snake's movement, its 999 followers and the physics world), goal at most 1 ms.
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "scenes/knife_scenes.h"
#include "scenes/shell_scenes.h"
#include "scenes/snake_scenes.h"
#include "snake/blocks.h"
#include "snake/player_movment.h"

namespace {

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void registerScenes() {
  playbox::registerShellScenes();
  playbox::registerKnifeScenes();
  playbox::registerSnakeScenes();
}

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  for (auto _ : state) {
    registerScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("Snake");
    std::vector<double> ms(kFrames);
    int best = 0, runs = 0;
    bool playing = false;
    for (int i = 0; i < kFrames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      sim.frame();
      ms[size_t(i)] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (snake::PlayerMovment* p = snake::player()) {
        best = std::max(best, p->score());
        if (p->_isPlay && !playing) ++runs;
        playing = p->_isPlay;
      }
    }
    engine::application::setAutoplay(false);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::vector<double> first(ms.begin(), ms.begin() + kMinute);
    std::vector<double> last(ms.end() - kMinute, ms.end());
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = medianOf(ms);
    state.counters["worst_ms"] = sorted.back();
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["first_minute_median_ms"] = medianOf(first);
    state.counters["last_minute_median_ms"] = medianOf(last);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["best_score"] = best;
    state.counters["runs_started"] = runs;
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PhysicsStepOfAThousandBalls(benchmark::State& state) {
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
  while (p->BodyPart.size() < 1000) p->AddBodyPart();
  sim.runFrames(100);  // the snake stretches out
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    sim.frame();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["balls"] = double(p->BodyPart.size());
  state.counters["step_median_ms"] = ms[ms.size() / 2];
  state.counters["step_worst_ms"] = ms.back();
}
BENCHMARK(BM_PhysicsStepOfAThousandBalls)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
