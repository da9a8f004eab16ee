// Ten minutes of "chiji" played by the autoplayer on the simulated clock (36,000 frames at
// 60 fps, level reloads and restarts included): the CPU time of every frame, its median and
// worst, the median of the first and of the last minute (the cost stays flat over the run),
// the peak memory and the objects alive at the end.
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "gunman/autoplayer.h"
#include "scenes/registry.h"

namespace {

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  for (auto _ : state) {
    playbox::registerAllScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("chiji");
    std::vector<double> ms(kFrames);
    size_t mostObjects = 0;
    for (int i = 0; i < kFrames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      sim.frame();
      ms[size_t(i)] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      mostObjects = std::max(mostObjects, sim.world().objectCount());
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
    state.counters["most_objects"] = double(mostObjects);
    state.counters["level_reached"] = engine::store().getInt("CurrentLevel", 1);
    state.counters["games"] = engine::store().getInt("NUMBER_OF_GAMES", 0);
    state.counters["best_score"] = engine::store().getInt("HIGHSCORE", 0);
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
