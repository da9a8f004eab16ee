// The frame pacer: sleep short of the deadline, spin the rest (see frame_pacer.h).
#include "engine/platform/sdl/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace engine::platform {

namespace {
using Seconds = std::chrono::duration<double>;
}

FramePacer::FramePacer()
    : FramePacer(Waits{[] { return Clock::now(); },
                       [](Clock::time_point t) { std::this_thread::sleep_until(t); },
                       [] {
#if defined(__x86_64__) || defined(__i386__)
                         __builtin_ia32_pause();
#endif
                       }}) {
}

FramePacer::FramePacer(Waits waits) : waits_(std::move(waits)) {}

void FramePacer::begin(Clock::time_point now) {
  deadline_ = now;
}

void FramePacer::presented(Clock::duration swapTook, Clock::duration period) {
  // A swap that waits for the display takes most of a period whenever the work was short; a
  // swap that does not (no vsync, or a virtual display) returns at once.
  const bool blocked = swapTook > period / 4;
  if (swapsSeen_ < kSwapWindow) ++swapsSeen_;
  blockingSwaps_ = std::clamp(blockingSwaps_ + (blocked ? 1 : -1), 0, kSwapWindow);
  // Switch with some hysteresis so one slow swap does not flip the mode.
  if (swapsSeen_ >= kSwapWindow / 3) {
    if (!displayPaces_ && blockingSwaps_ >= kSwapWindow * 2 / 3) displayPaces_ = true;
    if (displayPaces_ && blockingSwaps_ <= kSwapWindow / 3) displayPaces_ = false;
  }
}

FramePacer::Clock::time_point FramePacer::waitForNext(Clock::duration period) {
  Clock::time_point now = waits_.now();
  deadline_ += period;
  lastSpin_ = {};
  if (displayPaces_ && now + period / 4 >= deadline_) {
    // The swap already waited for the display; the deadline follows it. (A target slower than
    // the display still waits below.)
    deadline_ = now;
    return now;
  }
  if (now >= deadline_) {
    if (now - deadline_ > period) deadline_ = now;  // far behind: a new rhythm from here
    return now;
  }
  const Clock::time_point wake = deadline_ - margin_;
  if (wake > now) {
    waits_.sleepUntil(wake);
    now = waits_.now();
    const double late = std::max(0.0, Seconds(now - wake).count());
    // Fades by about a fifth a second at 60 fps, so one bad wake-up widens the margin for a
    // while and a quiet machine brings it back to the minimum.
    lateWake_ = std::max(late, lateWake_ * 0.995);
    const auto want = std::chrono::duration_cast<Clock::duration>(Seconds(lateWake_ * 1.25)) +
                      std::chrono::microseconds(200);
    margin_ = std::clamp(want, kMinMargin, kMaxMargin);
  }
  const Clock::time_point spinFrom = now;
  while (now < deadline_) {
    waits_.spin();
    now = waits_.now();
  }
  lastSpin_ = now - spinFrom;
  return now;
}

}  // namespace engine::platform
