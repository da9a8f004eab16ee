// Engine-internal: the world's routines and delayed calls. Games reach them through
// Component::startRoutine / invoke; see engine/core/routine.h for the waits.
//
// Each record holds its owner as a Ref, so a component freed in between reads as gone. Once
// the owner is marked for destroy nothing of it resumes or fires; a delayed call still fires
// while its object is inactive (routines end on deactivation: the lifecycle stops them).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {
class Component;
}

namespace engine::detail {

// Waits of a whole number of frames must not lose a frame to the rounding of the clock sums.
constexpr double kClockTolerance = 1e-6;

class Scheduler {
 public:
  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;

  /// Runs the body at once up to its first wait. Refused (a log line) on an inactive owner.
  RoutineHandle start(Component& owner, Routine r);
  void stop(const RoutineHandle& h);
  void stopAll(const Component* owner);
  /// Resumes the routines due in this phase (NextFrame covers time, condition and routine
  /// waits too).
  void resume(WaitKind phase, const Time& time);
  /// Drops finished routines (end of the frame).
  void sweep();

  /// `rate` > 0 repeats; fires on game time. A record whose owner is gone is dropped.
  void addInvoke(Component& owner, const std::string& name, double fireAt, float rate,
                 std::function<void()> call);
  void cancelInvokes(const Component* owner, const std::string* name);
  bool isInvoking(const Component* owner, const std::string* name) const;
  void runInvokes(const Time& time);

  /// Frees every routine frame without resuming it (the world's tear-down).
  void clear();

 private:
  // The wait is copied from the frame after each resume, so a phase decides what is due from
  // this array alone and touches a frame only to resume it (or for a condition).
  struct RoutineRecord {
    Ref<Component> owner;
    Routine::Handle handle;
    std::shared_ptr<RoutineStatus> status;
    double wakeAt = 0;
    int yieldFrame = 0;
    WaitKind kind = WaitKind::None;
    bool running = false;
    bool stopping = false;  // the status's stopRequested, kept here too
  };
  /// Ends a record's routine (not while its body runs) and says so in its status.
  void finish(RoutineRecord& r);
  struct InvokeRecord {
    Ref<Component> owner;
    std::string name;
    double fireAt = 0;
    float rate = -1;
    std::function<void()> call;
    bool cancelled = false;
  };
  void resumeRecord(size_t index);

  std::vector<RoutineRecord> routines_;
  std::vector<InvokeRecord> invokes_;
};

}  // namespace engine::detail
