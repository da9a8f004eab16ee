// The lifecycle: waking, enabling and starting components, activation changes inside and
// outside builds, and destruction (deferred, timed, at once, and the scene unload's sweep).
#include "engine/core/internal/lifecycle.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/internal/scheduler.h"
#include "engine/core/world.h"

namespace engine::detail {

Lifecycle::Lifecycle(World& world) : w_(world) {}

// --- waking and enabling -------------------------------------------------------------------------

void Lifecycle::registerComponent(Component* c) {
  c->worldSlot_ = uint32_t(w_.components_.size());
  w_.components_.push_back(c);
  c->stepperSlot_ = uint32_t(w_.steppers_.size());
  w_.steppers_.push_back(
      {c, uint8_t(Component::kFixedStep | Component::kFrameStep | Component::kLateStep)});
  pendingStart_.push_back(c);
  startsDue_ = true;
  if (building()) {
    pendingWake_.push_back(c);
  } else if (c->object().activeInHierarchy() && !c->object().markedForDestroy()) {
    wakeComponent(*c);
  }
}

void Lifecycle::endBuild() {
  if (--buildDepth_ > 0) return;
  // Every component of the finished tree wakes, in the order it was added.
  std::vector<Ref<Component>> wake = std::move(pendingWake_);
  pendingWake_.clear();
  for (auto& ref : wake) {
    Component* c = ref.get();
    if (c && !c->markedForDestroy() && c->object().activeInHierarchy()) wakeComponent(*c);
  }
}

void Lifecycle::wakeComponent(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  startsDue_ = true;
  Ref<Component> ref(&c);
  c.awake();
  if (!ref) return;
  if (c.isActiveAndEnabled()) notifyEnable(c, true);
}

void Lifecycle::notifyEnable(Component& c, bool enable) {
  if (enable && !c.enableNotified_) {
    c.enableNotified_ = true;
    c.onEnable();
  } else if (!enable && c.enableNotified_) {
    c.enableNotified_ = false;
    c.onDisable();
  }
}

void Lifecycle::componentEnabledChanged(Component& c) {
  startsDue_ = true;
  if (!c.awoken_ || c.markedForDestroy()) return;
  if (!c.object().activeInHierarchy()) return;
  notifyEnable(c, c.enabled_);
}

void Lifecycle::activationChanged(Object& o, bool nowActive) {
  startsDue_ = true;
  std::vector<Ref<Component>> comps;
  std::vector<Object*> stack{&o};
  while (!stack.empty()) {
    Object* cur = stack.back();
    stack.pop_back();
    for (auto& c : cur->components_) comps.emplace_back(c.get());
    for (auto it = cur->transform_.children_.rbegin(); it != cur->transform_.children_.rend(); ++it)
      if ((*it)->activeSelf_) stack.push_back(*it);
  }
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c || c->markedForDestroy()) continue;
    if (nowActive) {
      if (!c->object().activeInHierarchy()) continue;
      if (!c->awoken_) {
        // Inside a build, components wake when the whole tree exists.
        if (building())
          pendingWake_.emplace_back(c);
        else
          wakeComponent(*c);
      } else if (c->enabled_) {
        notifyEnable(*c, true);
      }
    } else {
      notifyEnable(*c, false);
      w_.scheduler_->stopAll(c);
    }
  }
}

// --- destruction -------------------------------------------------------------------------------
void Lifecycle::destroy(Object* o, float delay) {
  if (!o || o->destroyRequested_) return;
  if (delay > 0) {
    timedDestroys_.emplace_back(Ref<Object>(o), w_.time_.time_ + delay);
    return;
  }
  markForDestroy(o);
  destroyQueue_.emplace_back(o);
}

void Lifecycle::markForDestroy(Object* o) {
  o->destroyRequested_ = true;
  o->refreshDestroyMark();
}

void Lifecycle::destroy(Component* c) {
  if (!c || c->markedForDestroy_) return;
  c->markedForDestroy_ = true;
  // The sweep at the end of the frame looks for marked components on queued objects.
  destroyQueue_.emplace_back(&c->object());
}

void Lifecycle::destroyImmediate(Object* o) {
  if (!o) return;
  if (!o->destroyRequested_) markForDestroy(o);
  doDestroy(o);
}

bool Lifecycle::endComponent(Component& c) {
  Ref<Component> alive(&c);
  w_.scheduler_->stopAll(&c);
  w_.scheduler_->cancelInvokes(&c, nullptr);
  if (c.enableNotified_) {
    c.enableNotified_ = false;
    c.onDisable();
  }
  if (alive && c.awoken_) c.onDestroy();
  return bool(alive);
}

void Lifecycle::doDestroy(Object* o) {
  // Destroying an object already being destroyed (from its own or a child's onDestroy) does
  // nothing: the first call finishes the job.
  if (o->destroying_) return;
  Ref<Object> root(o);
  // The usual case, an object without children, needs no lists.
  if (o->transform_.children_.empty()) {
    o->destroying_ = true;
    for (size_t i = 0; root && i < o->components_.size(); ++i) endComponent(*o->components_[i]);
    if (!root) return;
    if (o->transform_.children_.empty()) {
      for (size_t i = 0; root && i < w_.systems_.size(); ++i) w_.systems_[i]->onObjectDestroyed(*o);
      if (root) freeTree(o);
      return;
    }
    // Its callbacks gave it children: they go too, through the general walk below.
  }
  // The object and everything below it, parents before children.
  auto subtreeOf = [](Object* top) {
    std::vector<Object*> out{top};
    for (size_t i = 0; i < out.size(); ++i)
      for (Object* ch : out[i]->transform_.children_) out.push_back(ch);
    return out;
  };
  std::vector<Ref<Object>> visited;
  // Callbacks, parents first. They may move children out of the tree (those live on) or new
  // ones in (those go too), so the tree is walked again until no object is left unvisited.
  for (bool again = true; again && root;) {
    again = false;
    std::vector<Ref<Object>> visit;
    for (Object* cur : subtreeOf(o))
      if (!cur->destroying_) visit.emplace_back(cur);
    for (Ref<Object>& r : visit) {
      Object* cur = r.get();
      if (!cur || cur->destroying_ || !cur->markedForDestroy_) continue;
      if (!root || !cur->transform_.isChildOf(&o->transform_)) continue;
      cur->destroying_ = true;
      visited.push_back(r);
      again = true;
      // A callback may free this object (by destroying its parent at once).
      for (size_t i = 0; r && i < cur->components_.size(); ++i) endComponent(*cur->components_[i]);
    }
  }
  // A callback may have destroyed the object's parent, and the object with it.
  if (!root) return;
  // One that moved itself out after its callbacks lives on and may be destroyed again.
  for (Ref<Object>& r : visited)
    if (Object* cur = r.get(); cur && !cur->transform_.isChildOf(&o->transform_))
      cur->destroying_ = false;
  std::vector<Object*> doomed = subtreeOf(o);
  std::vector<Ref<Object>> refs(doomed.begin(), doomed.end());
  for (auto& s : w_.systems_)
    for (auto& r : refs)
      if (Object* cur = r.get()) s->onObjectDestroyed(*cur);
  if (!root) return;
  freeTree(o);
}

void Lifecycle::freeTree(Object* o) {
  if (o->transform_.parent_) std::erase(o->transform_.parent_->transform_.children_, o);
  o->transform_.parent_ = nullptr;
  // Deepest first so parents outlive their children's destructors. Nothing of theirs can be
  // scheduled any more (a marked owner starts nothing; the scheduler drops records whose
  // owner is gone).
  std::vector<Object*> doomed{o};
  for (size_t i = 0; i < doomed.size(); ++i)
    for (Object* ch : doomed[i]->transform_.children_) doomed.push_back(ch);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    Object* cur = *it;
    for (auto& c : cur->components_) w_.forgetComponent(c.get());
    cur->components_.clear();
    w_.objects_[cur->worldSlot_].reset();
  }
  w_.needsCompact_ = true;
}

void Lifecycle::flushDestroys() {
  if (!timedDestroys_.empty()) {
    std::vector<Ref<Object>> due;
    for (auto it = timedDestroys_.begin(); it != timedDestroys_.end();) {
      if (w_.time_.time_ + kClockTolerance >= it->second) {
        due.push_back(it->first);
        it = timedDestroys_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& d : due)
      if (Object* o = d.get()) destroy(o);
  }
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : queue) {
      Object* o = r.get();
      if (!o) continue;
      if (o->markedForDestroy_) {
        doDestroy(o);
        continue;
      }
      // Single components marked on a live object.
      for (size_t i = 0; r && i < o->components_.size();) {
        Component* c = o->components_[i].get();
        if (!c->markedForDestroy_) {
          ++i;
          continue;
        }
        const bool alive = endComponent(*c);
        w_.needsCompact_ = true;
        // Callbacks may have destroyed the object or changed the list: find it again.
        if (!r || !alive) break;
        auto it = std::find_if(o->components_.begin(), o->components_.end(),
                               [c](auto& p) { return p.get() == c; });
        if (it != o->components_.end()) {
          w_.scheduler_->stopAll(c);
          w_.scheduler_->cancelInvokes(c, nullptr);
          w_.forgetComponent(c);
          o->components_.erase(it);
        }
      }
    }
  }
}

// --- scene unload --------------------------------------------------------------------------------

void Lifecycle::unloadScene() {
  // Objects made by onDestroy calls during the unload belong to the scene being left: sweep
  // again until only the survivors remain.
  constexpr int kMaxSweeps = 64;
  for (int sweep = 0;; ++sweep) {
    std::vector<Ref<Object>> doomed;
    for (auto& o : w_.objects_)
      if (o && !o->transform_.parent_ && !o->dontDestroyOnLoad_) doomed.emplace_back(o.get());
    if (doomed.empty()) return;
    if (sweep == kMaxSweeps) {
      log("Scene unload: objects made while it unloads keep making more; " +
          std::to_string(doomed.size()) + " left in the next scene");
      return;
    }
    for (auto& r : doomed)
      if (Object* o = r.get()) {
        if (!o->destroyRequested_) markForDestroy(o);
        doDestroy(o);
      }
  }
}

// --- starts --------------------------------------------------------------------------------------

void Lifecycle::runPendingStarts() {
  if (!startsDue_ || pendingStart_.empty()) return;
  startsDue_ = false;
  // Starts may add components (they join pendingStart_ and set startsDue_ again).
  std::vector<Ref<Component>> pending = std::move(pendingStart_);
  pendingStart_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i].get();
    if (!c || c->started_) continue;
    // One marked for destroy waits: moved out of a dying tree, it lives on.
    if (!c->markedForDestroy() && c->awoken_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->start();
    } else {
      pending[kept++] = pending[i];
    }
  }
  // Components that became pending while starts ran are already in pendingStart_.
  for (size_t i = 0; i < kept; ++i) pendingStart_.push_back(pending[i]);
}

}  // namespace engine::detail
