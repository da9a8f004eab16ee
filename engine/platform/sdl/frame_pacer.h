// When the next frame is shown. A frame is due one period after the one before; the pacer
// sleeps to shortly before that deadline and spins the rest (a yield on a loaded machine can give
// the processor away for milliseconds), so a busy machine waking the thread late does not make the
// frame late; only a frame whose work overruns is. The window loop finishes drawing first and swaps
// at the deadline, so the present lands on it. The sleep's margin grows with how late the system
// has been waking the thread and shrinks back when it is punctual. When the swap itself waits for
// the display (real vsync at the target rate), the pacer does not wait again.
//
//   FramePacer pacer;
//   pacer.begin(Clock::now());
//   for (;;) {
//     ... step, draw, finish drawing ...
//     const Clock::time_point due = pacer.waitForNext(period);
//     swap();
//     pacer.presented(Clock::now() - due, period);
//   }
//
// The clock and the waits are replaceable so the arithmetic can be checked without waiting.
#pragma once

#include <chrono>
#include <functional>

namespace engine::platform {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  struct Waits {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
    std::function<void()> spin;  // one turn of a busy wait
  };

  /// Waits on the real clock.
  FramePacer();
  explicit FramePacer(Waits waits);

  /// The first frame starts at `now`.
  void begin(Clock::time_point now);
  /// After the swap: how long it took. Swaps that keep waiting a good part of a period mean
  /// the display paces the frames.
  void presented(Clock::duration swapTook, Clock::duration period);
  /// Waits until the next frame is due and returns when the wait ended. A frame late by more than a
  /// period (a hitch, a breakpoint) starts now and the ones after keep the new rhythm: no
  /// racing to catch up.
  Clock::time_point waitForNext(Clock::duration period);

  /// How long before a deadline the pacer stops sleeping and starts spinning.
  Clock::duration margin() const { return margin_; }
  bool displayPaces() const { return displayPaces_; }
  /// How long the last waitForNext spun (busy, on the processor) after its sleep.
  Clock::duration lastSpin() const { return lastSpin_; }

  static constexpr Clock::duration kMinMargin = std::chrono::microseconds(300);
  static constexpr Clock::duration kMaxMargin = std::chrono::milliseconds(4);

 private:
  Waits waits_;
  Clock::time_point deadline_{};
  Clock::duration margin_ = std::chrono::milliseconds(1);
  Clock::duration lastSpin_{};
  double lateWake_ = 0;    // a slowly fading maximum of how late sleeps woke, in seconds
  int blockingSwaps_ = 0;  // of the last kSwapWindow swaps, those that waited for the display
  int swapsSeen_ = 0;
  bool displayPaces_ = false;
  static constexpr int kSwapWindow = 30;
};

}  // namespace engine::platform
