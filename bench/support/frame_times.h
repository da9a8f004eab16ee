// The CPU time of every frame of a long simulated run, and the counters the game benchmarks
// report from it: the median, 99th percentile and worst frame, the medians of the first and
// of the last minute and their ratio (`last_over_first`: 1 when the cost stays flat) and the
// peak memory. Frames are timed on the thread's own CPU clock, so other programs on a loaded
// machine do not show up as a slower frame.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace playbox::bench {

inline double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

/// Milliseconds of CPU this thread has used.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

class FrameTimes {
 public:
  explicit FrameTimes(size_t frames) { ms_.reserve(frames); }

  /// Runs one frame and keeps its CPU time.
  template <class Frame>
  void time(Frame&& frame) {
    double t0 = threadCpuMs();
    frame();
    ms_.push_back(threadCpuMs() - t0);
  }

  size_t frames() const { return ms_.size(); }
  double median() const { return medianOf(ms_); }

  /// The median of frames [from, from + count) (clipped to the run).
  double medianOfRange(size_t from, size_t count) const {
    from = std::min(from, ms_.size());
    count = std::min(count, ms_.size() - from);
    return medianOf({ms_.begin() + long(from), ms_.begin() + long(from + count)});
  }

  /// Writes the counters; `minute` is the number of frames in one minute of the run.
  void report(benchmark::State& state, size_t minute) const {
    if (ms_.empty()) return;
    minute = std::min(minute, ms_.size());
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    const double first = medianOfRange(0, minute);
    const double last = medianOfRange(ms_.size() - minute, minute);
    state.counters["median_ms"] = medianOf(ms_);
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["worst_ms"] = sorted.back();
    state.counters["first_minute_median_ms"] = first;
    state.counters["last_minute_median_ms"] = last;
    state.counters["last_over_first"] = first > 0 ? last / first : 0;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
  }

 private:
  std::vector<double> ms_;
};

}  // namespace playbox::bench
