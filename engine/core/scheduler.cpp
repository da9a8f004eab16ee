// The scheduler: routines resumed at their phase of the frame, and delayed calls.
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine::detail {

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  // Without callbacks: the world is going away.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  invokes_.clear();
}

void Scheduler::sweep() {
  std::erase_if(routines_, [](const RoutineRecord& r) { return !r.handle; });
}

RoutineHandle Scheduler::start(Component& owner, Routine r) {
  if (!r.valid()) return {};
  if (!owner.object().activeInHierarchy() || owner.markedForDestroy()) {
    log("Coroutine couldn't be started because the game object '" + owner.name() +
        "' is inactive!");
    return {};
  }
  RoutineRecord rec;
  rec.owner = &owner;
  rec.handle = r.release();
  rec.status = std::make_shared<RoutineStatus>();
  RoutineHandle handle(rec.status);
  ++owner.routineCount_;
  routines_.push_back(std::move(rec));
  resumeRecord(routines_.size() - 1);
  return handle;
}

void Scheduler::finish(RoutineRecord& r) {
  r.handle.destroy();
  r.handle = {};
  r.status->done = true;
  if (Component* owner = r.owner.get()) --owner->routineCount_;
  r.owner.reset();
}

void Scheduler::resumeRecord(size_t index) {
  Routine::Handle h = routines_[index].handle;
  if (!h || routines_[index].stopping) return;
  routines_[index].running = true;
  h.resume();
  // The vector may have grown while the body ran.
  RoutineRecord& rec = routines_[index];
  rec.running = false;
  if (h.done()) {
    rec.kind = WaitKind::None;
  } else {
    const Routine::promise_type& p = h.promise();
    rec.kind = p.kind;
    rec.yieldFrame = p.yieldFrame;
    rec.wakeAt = p.wakeAt;
  }
  if (h.done() || rec.stopping) finish(rec);
}

void Scheduler::stop(const RoutineHandle& handle) {
  if (!handle.valid() || handle.done()) return;
  for (auto& r : routines_)
    if (r.status == handle.status()) {
      r.status->stopRequested = r.stopping = true;
      if (!r.running && r.handle) finish(r);
    }
}

void Scheduler::stopAll(const Component* owner) {
  // Most components own no routine: their deactivation or destroy costs no walk.
  if (!owner || owner->routineCount_ == 0) return;
  for (auto& r : routines_)
    if (r.handle && r.owner.get() == owner) {
      r.status->stopRequested = r.stopping = true;
      // A running body ends at its next wait; its owner is let go now either way.
      if (!r.running) finish(r);
      if (Component* o = r.owner.get()) --o->routineCount_;
      r.owner.reset();
    }
}

void Scheduler::resume(WaitKind phase, const Time& time) {
  const int frame = time.frameCount();
  const double now = time.preciseTime(), realNow = time.preciseUnscaledTime();
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineRecord& r = routines_[i];
    if (!r.handle || r.running) continue;
    // The record's copy of the wait kind spares a visit to every coroutine frame.
    if (phase == WaitKind::FixedStep || phase == WaitKind::EndOfFrame) {
      if (r.kind != phase) continue;
    } else if (r.kind == WaitKind::FixedStep || r.kind == WaitKind::EndOfFrame) {
      continue;
    }
    // No steps once destroy is marked; the destroy itself ends the routine, and one whose
    // owner is gone ends here.
    const Component* owner = r.owner.get();
    if (!owner) {
      finish(r);
      continue;
    }
    if (owner->markedForDestroy()) continue;
    bool due = false;
    if (phase == WaitKind::FixedStep || phase == WaitKind::EndOfFrame) {
      due = true;
    } else {
      switch (r.kind) {
        case WaitKind::NextFrame:
          due = frame > r.yieldFrame;
          break;
        case WaitKind::Seconds:
          due = frame > r.yieldFrame && now + kClockTolerance >= r.wakeAt;
          break;
        case WaitKind::RealSeconds:
          due = frame > r.yieldFrame && realNow + kClockTolerance >= r.wakeAt;
          break;
        case WaitKind::Until: {
          const auto& rare = r.handle.promise().rare;
          due = frame > r.yieldFrame && rare && rare->condition && rare->condition();
          break;
        }
        case WaitKind::Routine: {
          const auto& rare = r.handle.promise().rare;
          due = !rare || !rare->awaited || rare->awaited->done;
          break;
        }
        default:
          break;
      }
    }
    // A condition may have started routines (the vector may have moved) or stopped this one.
    if (due && routines_[i].handle) {
      auto& p = routines_[i].handle.promise();
      // What the wait held (the condition's captures, the other routine) goes now.
      if (p.rare) *p.rare = {};
      p.kind = WaitKind::None;
      resumeRecord(i);
    }
  }
}

// --- delayed calls -----------------------------------------------------------------------------

void Scheduler::addInvoke(Component& owner, const std::string& name, double fireAt, float rate,
                          std::function<void()> call) {
  InvokeRecord rec;
  rec.owner = &owner;
  rec.name = name;
  rec.fireAt = fireAt;
  rec.rate = rate;
  rec.call = std::move(call);
  invokes_.push_back(std::move(rec));
}

void Scheduler::cancelInvokes(const Component* owner, const std::string* name) {
  for (auto& r : invokes_)
    if (!r.cancelled && r.owner.get() == owner && (!name || r.name == *name)) r.cancelled = true;
}

bool Scheduler::isInvoking(const Component* owner, const std::string* name) const {
  for (auto& r : invokes_)
    if (!r.cancelled && r.owner.get() == owner && (!name || r.name == *name)) return true;
  return false;
}

void Scheduler::runInvokes(const Time& time) {
  const double now = time.preciseTime();
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || now + kClockTolerance < invokes_[i].fireAt) continue;
    // A delayed call outlives its object's deactivation, not its destroy.
    Component* owner = invokes_[i].owner.get();
    if (!owner) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (owner->markedForDestroy()) continue;
    if (invokes_[i].rate > 0)
      invokes_[i].fireAt += invokes_[i].rate;
    else
      invokes_[i].cancelled = true;
    std::function<void()> call = invokes_[i].call;
    std::string name = invokes_[i].name;
    if (call) {
      call();
    } else if (const Component::Method* m = owner->findMethod(name)) {
      Component::Method method = *m;
      method("");
    } else {
      log("Trying to Invoke method: " + name + " couldn't be called.");
    }
  }
  std::erase_if(invokes_, [](const InvokeRecord& r) { return r.cancelled; });
}

}  // namespace engine::detail
