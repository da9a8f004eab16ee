// The frame log (--frame-log FILE): one line per presented frame with when it started, how long
// its work (events, step, draw) took and when it was presented, in ms from the process start,
// and a header with the time from the process start to the first presented frame. The report
// command (tools/perf_report) reads it for frame times, late frames and start-up.
//
//   # playbox frame log: times in ms from the process start
//   # process start: 123456789012 ns on the monotonic clock
//   # first presented frame: 371.204 ms
//   frame start_ms work_ms present_ms
//   0 290.113 75.020 371.204
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/platform/sdl/window.h"

namespace playbox {

/// When this process started on the steady clock (from /proc/self/stat: 10 ms steps), or
/// nothing when the system does not say.
std::optional<std::chrono::steady_clock::time_point> processStart();

class FrameLog {
 public:
  /// Opens (truncates) the file; false with errno set when it cannot be written.
  bool open(const std::filesystem::path& path, std::chrono::steady_clock::time_point zero);
  void write(const engine::platform::FrameTimes& t);
  /// Flushes and closes; false when a write failed (a full disk).
  bool close();
  ~FrameLog() { close(); }

 private:
  double ms(std::chrono::steady_clock::time_point t) const;
  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point zero_;
  std::filesystem::path path_;
  bool headerDone_ = false;
  bool failed_ = false;
};

}  // namespace playbox
