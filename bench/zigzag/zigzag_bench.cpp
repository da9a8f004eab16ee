// Ten minutes of "VodUdid" played by the autoplayer on the simulated clock (36,000 frames at
// 60 fps, restarts included): the CPU time of every frame, its median and worst, the median of
// the first and of the last minute (the cost stays flat over the run), the pool sizes after the
// first and the last minute (they stay bounded: passed pieces are recycled) and peak memory.
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "scenes/shell_scenes.h"
#include "scenes/zigzag_scenes.h"
#include "zigzag/services.h"
#include "zigzag/y_game_manager.h"

namespace {

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double poolSize() {
  zigzag::YGameManager* g = zigzag::YGameManager::Instance();
  if (!g) return 0;
  return double(g->listPathControl.size() + g->listFadingGroundControl.size() +
                g->listCoinControl.size() + g->listObstacle.size() + g->listCoinExplode.size());
}

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  for (auto _ : state) {
    playbox::registerShellScenes();
    playbox::registerZigzagScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("VodUdid");
    std::vector<double> ms(kFrames);
    int games = 1, bestScore = 0, lastScore = 0;
    double poolsAfterFirstMinute = 0, objectsAfterFirstMinute = 0;
    for (int i = 0; i < kFrames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      sim.frame();
      ms[size_t(i)] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      int score = TarvikGames::ScoreManager::Instance()->Score;
      if (score < lastScore) ++games;
      lastScore = score;
      bestScore = std::max(bestScore, score);
      if (i == kMinute) {
        poolsAfterFirstMinute = poolSize();
        objectsAfterFirstMinute = double(sim.world().objectCount());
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
    state.counters["p99_ms"] = sorted[size_t(sorted.size() * 99 / 100)];
    state.counters["first_minute_median_ms"] = medianOf(first);
    state.counters["last_minute_median_ms"] = medianOf(last);
    state.counters["pooled_after_1min"] = poolsAfterFirstMinute;
    state.counters["pooled_at_end"] = poolSize();
    state.counters["objects_after_1min"] = objectsAfterFirstMinute;
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["games"] = games;
    state.counters["best_score"] = bestScore;
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
