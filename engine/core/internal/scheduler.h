// Engine-internal: the world's routines and delayed calls. Games reach them through
// Component::startRoutine / invoke; see engine/core/routine.h for the waits.
//
// Each record holds its owner as a Ref, so a component freed in between reads as gone. Once
// the owner is marked for destroy nothing of it resumes or fires; a delayed call still fires
// while its object is inactive (routines end on deactivation: the lifecycle stops them).
#pragma once

#include <cstdint>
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
  /// waits too), in the order they were started.
  void resume(WaitKind phase, const Time& time);

  /// `rate` > 0 repeats; fires on game time. A record whose owner is gone is dropped.
  void addInvoke(Component& owner, const std::string& name, double fireAt, float rate,
                 std::function<void()> call);
  void cancelInvokes(const Component* owner, const std::string* name);
  bool isInvoking(const Component* owner, const std::string* name) const;
  void runInvokes(const Time& time);

  /// Frees every routine frame without resuming it (the world's tear-down).
  void clear();

 private:
  // A routine's slot. Slots are reused; `order` (its start) tells a routine from a later one
  // in the same slot. The wait is copied from the frame after each resume, so a phase decides
  // what is due without touching the frames (except to ask a condition).
  struct RoutineRecord {
    Ref<Component> owner;
    Routine::Handle handle;  // null: the slot is free
    std::shared_ptr<RoutineStatus> status;
    uint64_t order = 0;
    double wakeAt = 0;
    int yieldFrame = 0;
    WaitKind kind = WaitKind::None;
    bool running = false;   // its body or its condition is executing
    bool stopping = false;  // the status's stopRequested, kept here too
    bool timed = false;     // has an entry in a timer heap
  };
  // A routine in a wait queue. An entry whose routine ended (or moved on) is stale and dropped
  // when met.
  struct Waiting {
    uint64_t order;
    uint32_t slot;
  };
  struct Timer {
    double at;
    Waiting who;
  };
  // Routines waiting for a phase: frame waits (next frame, a condition, another routine) and
  // physics and end-of-frame waits in lists; timed waits in heaps ordered by due time, so a
  // phase touches only the routines due in it.
  struct Queue {
    std::vector<Waiting> list;
    bool sorted = true;  // by start order
    void push(Waiting w) {
      if (!list.empty() && list.back().order > w.order) sorted = false;
      list.push_back(w);
    }
  };

  bool waiting(const Waiting& w) const {
    return w.slot < records_.size() && records_[w.slot].handle && records_[w.slot].order == w.order;
  }
  void enqueue(uint32_t slot);
  void pushTimer(std::vector<Timer>& heap, double at, Waiting who);
  /// Takes the routines due by time out of a heap into `due_`.
  void takeDueTimers(std::vector<Timer>& heap, double now, int frame);
  /// Decides and resumes one waiting routine in the walk of `phase`.
  void visit(Waiting w, WaitKind phase, int frame);
  void resumeRecord(uint32_t slot);
  /// Ends a record's routine (not while its body runs) and says so in its status. The frame is
  /// destroyed last, once nothing refers to the record: its destructors may run game code.
  void finish(uint32_t slot);

  struct InvokeRecord {
    Ref<Component> owner;
    std::string name;
    double fireAt = 0;
    float rate = -1;
    std::function<void()> call;
    bool cancelled = false;
  };

  std::vector<RoutineRecord> records_;
  std::vector<uint32_t> freeSlots_;
  uint64_t nextOrder_ = 0;
  Queue frameWaits_, fixedWaits_, endWaits_;
  std::vector<Timer> gameTimers_, realTimers_;
  size_t staleTimers_ = 0;  // heap entries of routines that ended before their time
  std::vector<Waiting> walk_, due_, notYet_;  // scratch of a phase
  bool clearing_ = false;
  std::vector<InvokeRecord> invokes_;
};

}  // namespace engine::detail
