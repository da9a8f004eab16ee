// Ten minutes of "Chicken" on the simulated clock (36,000 frames at 60 fps) with a finger
// tapping twice a second somewhere on the yard: the CPU time of every frame, its median, 99th
// percentile and worst, the median of the first and of the last minute (the cost stays flat:
// chicks leave once out of view, eggs hatch), the most objects alive at once and the peak
// memory. Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "scenes/chicken_scenes.h"

namespace {

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_TenMinutesOfTapping(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  constexpr int kTapEvery = 30;  // frames
  for (auto _ : state) {
    playbox::registerChickenScenes();
    engine::Sim sim;
    sim.loadScene("Chicken");
    engine::Random where(7);  // the finger's own generator: the scene's stays undisturbed
    std::vector<double> ms(kFrames);
    size_t mostObjects = 0;
    engine::Vec2 finger;
    for (int i = 0; i < kFrames; ++i) {
      if (i % kTapEvery == 0) {
        finger = sim.point(where.range(0.05f, 0.95f), where.range(0.2f, 0.95f));
        sim.down(finger);
      } else if (i % kTapEvery == 2) {
        sim.up(finger);
      }
      auto t0 = std::chrono::steady_clock::now();
      sim.frame();
      ms[size_t(i)] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      mostObjects = std::max(mostObjects, sim.world().objectCount());
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::vector<double> first(ms.begin(), ms.begin() + kMinute);
    std::vector<double> last(ms.end() - kMinute, ms.end());
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = medianOf(ms);
    state.counters["p99_ms"] = sorted[size_t(sorted.size() * 99 / 100)];
    state.counters["worst_ms"] = sorted.back();
    state.counters["first_minute_median_ms"] = medianOf(first);
    state.counters["last_minute_median_ms"] = medianOf(last);
    state.counters["most_objects"] = double(mostObjects);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
  }
}
BENCHMARK(BM_TenMinutesOfTapping)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
