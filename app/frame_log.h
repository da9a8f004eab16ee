// The frame log (--frame-log FILE): one line per presented frame with when it started, how long
// its work (events, step, draw) took, when it was presented, in ms from the process start, and
// how long the pacer spun on the processor before the swap (spin_ms); then what the renderer did:
// draw calls, state changes (programs, texture and sampler binds, blending, buffer binds) and draws
// in a state combination new to the GL context, counted only in a build with
// PLAYBOX_RENDER_COUNTERS (0 otherwise), and the fragments shaded (-1: not counted); a header gives
// the time from the process start to the first presented frame. The report command
// (tools/perf_report) reads it for frame times, late frames, start-up and counts.
//
//   # playbox frame log: times in ms from the process start
//   # process start: 123456789012 ns on the monotonic clock
//   # first presented frame: 371.204 ms
//   frame start_ms work_ms present_ms spin_ms draws programs textures blends buffers fragments
//     first_use                                                            (one line in the file)
//   0 290.113 75.020 371.204 0.412 12 14 24 4 18 530112 9
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/core/files.h"
#include "engine/platform/sdl/window.h"

namespace playbox {

/// When this process started on the steady clock (from /proc/self/stat: 10 ms steps), or
/// nothing when the system does not say.
std::optional<std::chrono::steady_clock::time_point> processStart();

class FrameLog {
 public:
  /// Starts the log as a new file beside `path` (put in its place by close(), so a link planted
  /// at the name is replaced, never written through); false, with `why`, when it cannot.
  bool open(const std::filesystem::path& path, std::chrono::steady_clock::time_point zero,
            std::string* why = nullptr);
  void write(const engine::platform::FrameTimes& t, const engine::render::FrameStats& drawn);
  /// Syncs the log and puts it in place; false when a write failed (a full disk).
  bool close();
  ~FrameLog() { close(); }

 private:
  double ms(std::chrono::steady_clock::time_point t) const;
  void put(const char* format, ...) __attribute__((format(printf, 2, 3)));
  engine::files::NewFile file_;
  std::chrono::steady_clock::time_point zero_;
  std::filesystem::path path_;
  bool headerDone_ = false;
  bool failed_ = false;
};

}  // namespace playbox
