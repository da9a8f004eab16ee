// Routines: C++20 coroutines owned by a component, resumed by the world at fixed points of the
// frame. Write a member function returning Routine and co_await one of the waits:
//
//   Routine Door::open() {
//     co_await wait::seconds(0.5f);      // scaled game time (paused by time scale 0)
//     co_await wait::nextFrame();
//     co_await wait::until([this] { return ready_; });
//   }
//   startRoutine(open());
//
// Capture nothing by reference in a lambda coroutine: member functions are the safe form.
//
// A condition written inside the co_await may capture only what needs no destructor (`this`,
// Refs, numbers): the compiler we build with (GCC 12) destroys a temporary in a co_await operand
// twice. A condition holding a string or a shared_ptr must be named first (awaiting it as a
// temporary does not compile):
//
//     auto loaded = wait::until([name, cache] { return cache->has(name); });
//     co_await loaded;
//
// The same holds for any other temporary with a destructor made inside a co_await: make it a
// local first.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t {
  None,         // just started: runs at once
  NextFrame,    // after the frame steps of a later frame
  Seconds,      // scaled game time reached
  RealSeconds,  // unscaled time reached
  EndOfFrame,   // after drawing, this frame
  FixedStep,    // after the next physics step
  Until,        // condition true, checked once a frame
  Routine,      // another routine finished
};

struct RoutineStatus {
  bool done = false;
  bool stopRequested = false;
};

/// Refers to a started routine; can stop it or be awaited until it ends.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineStatus> s) : status_(std::move(s)) {}
  bool valid() const { return status_ != nullptr; }
  /// True once it has returned or been stopped (an empty handle counts as done).
  bool done() const { return !status_ || status_->done; }
  const std::shared_ptr<RoutineStatus>& status() const { return status_; }

  bool await_ready() const noexcept { return done(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    h.promise().kind = WaitKind::Routine;
    h.promise().rareWait().awaited = status_;
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<RoutineStatus> status_;
};

namespace detail {
double gameTime();  // scaled
double realTime();  // unscaled
int frameCount();
// Routine frames come from a pool (engine/core/routine_frames.cpp): size classes carved from
// large blocks, so routines started together lie together and a frame resuming them walks
// memory in order. Game thread only.
void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class Routine {
 public:
  /// What a condition or routine wait needs: kept apart, so the frame of a routine that waits
  /// for frames or time stays small (a resume touches one or two cache lines of it).
  struct RareWait {
    std::function<bool()> condition;
    std::shared_ptr<RoutineStatus> awaited;
  };
  struct promise_type {
    WaitKind kind = WaitKind::None;
    int yieldFrame = 0;
    double wakeAt = 0;
    std::unique_ptr<RareWait> rare;
    RareWait& rareWait() {
      if (!rare) rare = std::make_unique<RareWait>();
      return *rare;
    }

    static void* operator new(std::size_t size) { return detail::allocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::freeRoutineFrame(frame, size);
    }

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return bool(handle_); }

 private:
  Handle handle_;
};

namespace wait {

namespace detail {
// Lives in the routine's frame while it waits, so it holds little; it needs no destructor.
struct Awaiter {
  WaitKind kind;
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  // Not inlined: the browser build's clang 14 crashes splitting a coroutine whose awaiter's
  // suspend it has inlined whole (first seen on kit's timer routine).
  [[gnu::noinline]] void await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.kind = kind;
    p.yieldFrame = engine::detail::frameCount();
    if (kind == WaitKind::Seconds) p.wakeAt = engine::detail::gameTime() + seconds;
    if (kind == WaitKind::RealSeconds) p.wakeAt = engine::detail::realTime() + seconds;
  }
  void await_resume() const noexcept {}
};

// A condition wait: the callable is copied into the routine's side allocation when it
// suspends, so nothing the operand made is needed once the routine waits.
template <class F>
struct Condition {
  F check;
  bool negate = false;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.kind = WaitKind::Until;
    p.yieldFrame = engine::detail::frameCount();
    if (negate)
      p.rareWait().condition = [c = check] { return !c(); };
    else
      p.rareWait().condition = check;
  }
  void await_resume() const noexcept {}
};

// A condition whose captures have destructors: awaited only by name (see the top of the
// file), never as the temporary of a co_await operand.
template <class F>
struct NamedCondition : Condition<F> {
  Condition<F>& operator co_await() & { return *this; }
  // Name the condition first: `auto c = wait::until(...); co_await c;`.
  void operator co_await() && = delete;
};

template <class F>
auto condition(F check, bool negate) {
  static_assert(std::is_invocable_r_v<bool, F&>,
                "a wait condition is called with nothing "
                "and answers a bool");
  if constexpr (std::is_trivially_copyable_v<F>)
    return Condition<F>{std::move(check), negate};
  else
    return NamedCondition<F>{{std::move(check), negate}};
}
}  // namespace detail

/// Resumes after the frame steps of the next frame.
inline detail::Awaiter nextFrame() {
  return {WaitKind::NextFrame};
}
/// Resumes once this much scaled game time has passed (never while time scale is 0).
inline detail::Awaiter seconds(float s) {
  return {WaitKind::Seconds, s};
}
/// Resumes once this much real (unscaled) time has passed.
inline detail::Awaiter realSeconds(float s) {
  return {WaitKind::RealSeconds, s};
}
/// Resumes at the end of this frame, after drawing.
inline detail::Awaiter endOfFrame() {
  return {WaitKind::EndOfFrame};
}
/// Resumes after the next physics step.
inline detail::Awaiter fixedStep() {
  return {WaitKind::FixedStep};
}
/// Resumes on the first later frame on which the condition holds. The condition runs as part
/// of its routine: when it ends the routine or destroys its owner, the routine does not resume.
template <class F>
auto until(F condition) {
  return detail::condition(std::move(condition), false);
}
/// Resumes on the first later frame on which the condition no longer holds.
template <class F>
auto whileTrue(F condition) {
  return detail::condition(std::move(condition), true);
}

}  // namespace wait
}  // namespace engine
