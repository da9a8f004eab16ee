// The CPU time of every frame of a long simulated run, and the counters the game benchmarks
// report from it: the median, 99th percentile and worst frame, the medians of the first and
// of the last minute (a flat cost shows as two close medians) and the peak memory.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace playbox::bench {

inline double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

class FrameTimes {
 public:
  explicit FrameTimes(size_t frames) { ms_.reserve(frames); }

  /// Runs one frame and keeps its CPU time.
  template <class Frame>
  void time(Frame&& frame) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    ms_.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }

  /// Writes the counters; `minute` is the number of frames in one minute of the run.
  void report(benchmark::State& state, size_t minute) const {
    if (ms_.empty()) return;
    minute = std::min(minute, ms_.size());
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = medianOf(ms_);
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["worst_ms"] = sorted.back();
    state.counters["first_minute_median_ms"] = medianOf({ms_.begin(), ms_.begin() + long(minute)});
    state.counters["last_minute_median_ms"] = medianOf({ms_.end() - long(minute), ms_.end()});
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
  }

 private:
  std::vector<double> ms_;
};

}  // namespace playbox::bench
