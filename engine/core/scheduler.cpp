// The scheduler: routines resumed at their phase of the frame, and delayed calls.
#include "engine/core/internal/scheduler.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine::detail {

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  // Without resuming anything: the world is going away. A frame's destructors may still call
  // in here; nothing new starts meanwhile.
  clearing_ = true;
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].handle) finish(uint32_t(i));
  records_.clear();
  freeSlots_.clear();
  frameWaits_ = {};
  fixedWaits_ = {};
  endWaits_ = {};
  gameTimers_.clear();
  realTimers_.clear();
  staleTimers_ = 0;
  std::vector<InvokeRecord> invokes = std::move(invokes_);
  invokes_.clear();
  invokes.clear();
  clearing_ = false;
}

RoutineHandle Scheduler::start(Component& owner, Routine r) {
  if (!r.valid() || clearing_) return {};
  if (!owner.object().activeInHierarchy() || owner.markedForDestroy()) {
    log("Coroutine couldn't be started because the game object '" + owner.name() +
        "' is inactive!");
    return {};
  }
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = uint32_t(records_.size());
    records_.emplace_back();
  }
  RoutineRecord& rec = records_[slot];
  rec.owner = &owner;
  rec.handle = r.release();
  rec.status = std::make_shared<RoutineStatus>();
  rec.order = nextOrder_++;
  rec.kind = WaitKind::None;
  RoutineHandle handle(rec.status);
  ++owner.routineCount_;
  resumeRecord(slot);
  return handle;
}

void Scheduler::finish(uint32_t slot) {
  RoutineRecord& r = records_[slot];
  Routine::Handle h = std::exchange(r.handle, {});
  if (!h) return;
  if (r.timed) ++staleTimers_;
  std::shared_ptr<RoutineStatus> status = std::move(r.status);
  if (Component* owner = r.owner.get()) --owner->routineCount_;
  r.owner.reset();
  r.kind = WaitKind::None;
  r.running = r.stopping = r.timed = false;
  freeSlots_.push_back(slot);
  status->done = true;
  // Last: the frame's destructors may start or stop routines or free the owner.
  h.destroy();
}

void Scheduler::resumeRecord(uint32_t slot) {
  Routine::Handle h = records_[slot].handle;
  if (!h || records_[slot].stopping) return;
  records_[slot].running = true;
  h.resume();
  // The records may have grown while the body ran.
  RoutineRecord& rec = records_[slot];
  rec.running = false;
  if (h.done() || rec.stopping) {
    finish(slot);
    return;
  }
  const Routine::promise_type& p = h.promise();
  rec.kind = p.kind;
  rec.yieldFrame = p.yieldFrame;
  rec.wakeAt = p.wakeAt;
  enqueue(slot);
}

void Scheduler::enqueue(uint32_t slot) {
  const RoutineRecord& r = records_[slot];
  const Waiting w{r.order, slot};
  switch (r.kind) {
    case WaitKind::Seconds:
      pushTimer(gameTimers_, r.wakeAt, w);
      break;
    case WaitKind::RealSeconds:
      pushTimer(realTimers_, r.wakeAt, w);
      break;
    case WaitKind::FixedStep:
      fixedWaits_.push(w);
      break;
    case WaitKind::EndOfFrame:
      endWaits_.push(w);
      break;
    default:
      frameWaits_.push(w);
      break;
  }
}

namespace {
// Earliest due first; of two due together, the one started first.
template <class T>
bool later(const T& a, const T& b) {
  return a.at > b.at || (a.at == b.at && a.who.order > b.who.order);
}
bool byOrder(const auto& a, const auto& b) {
  return a.order < b.order;
}
}  // namespace

void Scheduler::pushTimer(std::vector<Timer>& heap, double at, Waiting who) {
  records_[who.slot].timed = true;
  heap.push_back({at, who});
  std::push_heap(heap.begin(), heap.end(), later<Timer>);
  // Routines stopped while waiting leave their entries behind; drop them once they are many.
  if (staleTimers_ > 64 && staleTimers_ * 2 > gameTimers_.size() + realTimers_.size()) {
    for (std::vector<Timer>* h : {&gameTimers_, &realTimers_}) {
      std::erase_if(*h, [this](const Timer& t) { return !waiting(t.who); });
      std::make_heap(h->begin(), h->end(), later<Timer>);
    }
    staleTimers_ = 0;
  }
}

void Scheduler::takeDueTimers(std::vector<Timer>& heap, double now, int frame) {
  notYet_.clear();
  while (!heap.empty() && heap.front().at <= now + kClockTolerance) {
    std::pop_heap(heap.begin(), heap.end(), later<Timer>);
    const Timer t = heap.back();
    heap.pop_back();
    if (!waiting(t.who)) {
      if (staleTimers_ > 0) --staleTimers_;
      continue;
    }
    RoutineRecord& r = records_[t.who.slot];
    r.timed = false;
    // A wait never ends in the frame it was made in.
    if (frame > r.yieldFrame)
      due_.push_back(t.who);
    else
      notYet_.push_back(t.who);
  }
  for (const Waiting& w : notYet_) pushTimer(heap, records_[w.slot].wakeAt, w);
}

void Scheduler::resume(WaitKind phase, const Time& time) {
  const int frame = time.frameCount();
  Queue& queue = phase == WaitKind::FixedStep    ? fixedWaits_
                 : phase == WaitKind::EndOfFrame ? endWaits_
                                                 : frameWaits_;
  // The walk takes the queue; routines that wait again, and new ones, queue for the next.
  std::vector<Waiting> walk = std::move(walk_);
  walk.clear();
  walk.swap(queue.list);
  if (!queue.sorted) std::sort(walk.begin(), walk.end(), byOrder<Waiting, Waiting>);
  queue.sorted = true;
  if (phase == WaitKind::NextFrame) {
    due_.clear();
    takeDueTimers(gameTimers_, time.preciseTime(), frame);
    takeDueTimers(realTimers_, time.preciseUnscaledTime(), frame);
    if (!due_.empty()) {
      std::sort(due_.begin(), due_.end(), byOrder<Waiting, Waiting>);
      const size_t n = walk.size();
      walk.insert(walk.end(), due_.begin(), due_.end());
      std::inplace_merge(walk.begin(), walk.begin() + std::ptrdiff_t(n), walk.end(),
                         byOrder<Waiting, Waiting>);
    }
  }
  for (const Waiting& w : walk) visit(w, phase, frame);
  walk_ = std::move(walk);
}

void Scheduler::visit(Waiting w, WaitKind phase, int frame) {
  if (!waiting(w)) return;
  const uint32_t slot = w.slot;
  // No steps once destroy is marked; the destroy itself ends the routine, and one whose owner
  // is gone ends here.
  auto ownerState = [&]() -> int {  // 0 gone, 1 may not resume now, 2 may resume
    const Component* owner = records_[slot].owner.get();
    if (!owner) return 0;
    return owner->markedForDestroy() || !owner->object().activeInHierarchy() ? 1 : 2;
  };
  // A waiting routine's owner is active (deactivation ends its routines): only the mark is
  // looked at here, which spares a visit to every owner's object.
  const Component* owner = records_[slot].owner.get();
  if (!owner) return finish(slot);
  if (owner->markedForDestroy() || records_[slot].running) return enqueue(slot);

  bool due = phase == WaitKind::FixedStep || phase == WaitKind::EndOfFrame;
  RoutineRecord& r = records_[slot];
  if (!due) {
    switch (r.kind) {
      case WaitKind::NextFrame:
        due = frame > r.yieldFrame;
        break;
      case WaitKind::Seconds:
      case WaitKind::RealSeconds:
        due = true;  // taken from its heap when due
        break;
      case WaitKind::Until: {
        if (frame <= r.yieldFrame) break;
        const auto& rare = r.handle.promise().rare;
        if (!rare || !rare->condition) break;
        // The condition is part of its routine: it may stop it or end its owner.
        r.running = true;
        const bool holds = rare->condition();
        records_[slot].running = false;
        due = holds;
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
  if (records_[slot].stopping) return finish(slot);
  if (!due) return ownerState() == 0 ? finish(slot) : enqueue(slot);

  // What the wait held (the condition's captures, the other routine) goes now, as part of the
  // routine: a capture's destructor may stop it or end its owner too.
  records_[slot].running = true;
  if (auto& rare = records_[slot].handle.promise().rare) {
    Routine::RareWait held = std::move(*rare);
  }
  records_[slot].running = false;
  if (records_[slot].stopping) return finish(slot);
  switch (ownerState()) {
    case 0:
      return finish(slot);
    case 1:
      records_[slot].kind = WaitKind::None;  // never due: the destroy or deactivation ends it
      return enqueue(slot);
    default:
      break;
  }
  records_[slot].handle.promise().kind = WaitKind::None;
  resumeRecord(slot);
}

void Scheduler::stop(const RoutineHandle& handle) {
  if (!handle.valid() || handle.done()) return;
  for (size_t i = 0; i < records_.size(); ++i) {
    RoutineRecord& r = records_[i];
    if (!r.handle || r.status != handle.status()) continue;
    r.status->stopRequested = r.stopping = true;
    // A running body ends at its next wait.
    if (!r.running) finish(uint32_t(i));
    return;
  }
}

void Scheduler::stopAll(const Component* owner) {
  // Most components own no routine: their deactivation or destroy costs no walk.
  if (!owner || owner->routineCount_ == 0) return;
  // Only the routines it has now: an ending frame's destructor may start new ones.
  const uint64_t before = nextOrder_;
  const Ref<Component> self(const_cast<Component*>(owner));
  for (size_t i = 0; i < records_.size(); ++i) {
    Component* o = self.get();
    if (!o || o->routineCount_ == 0) return;
    RoutineRecord& r = records_[i];
    if (!r.handle || r.order >= before || r.owner.get() != o) continue;
    r.status->stopRequested = r.stopping = true;
    if (r.running) {
      // It ends at its next wait; its owner is let go now.
      --o->routineCount_;
      r.owner.reset();
    } else {
      finish(uint32_t(i));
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
