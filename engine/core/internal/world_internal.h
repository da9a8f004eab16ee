// Engine-internal: the calls objects, components and transforms make into their world
// (registering components, activation and enable changes, routines, delayed calls). Games
// include engine/core/world.h and never this header.
#pragma once

#include <functional>
#include <string>

#include "engine/core/internal/lifecycle.h"
#include "engine/core/internal/scheduler.h"
#include "engine/core/world.h"

namespace engine::detail {

struct WorldInternal {
  static void registerComponent(World& w, Component* c) { w.lifecycle_->registerComponent(c); }
  static void activationChanged(World& w, Object& o, bool nowActive) {
    w.lifecycle_->activationChanged(o, nowActive);
  }
  static void componentEnabledChanged(World& w, Component& c) {
    w.lifecycle_->componentEnabledChanged(c);
  }
  /// A move in the hierarchy may have lifted a destroy mark: a waiting start may run now.
  static void hierarchyChanged(World& w) { w.lifecycle_->mayStart(); }
  static bool building(const World& w) { return w.lifecycle_->building(); }

  static RoutineHandle startRoutine(World& w, Component& owner, Routine r) {
    return w.scheduler_->start(owner, std::move(r));
  }
  static void stopRoutine(World& w, const RoutineHandle& h) { w.scheduler_->stop(h); }
  static void stopRoutines(World& w, const Component* owner) { w.scheduler_->stopAll(owner); }

  /// A call `delaySeconds` of game time from now (negative: as soon as possible); repeated
  /// every `rateSeconds` when that is positive.
  static void addInvoke(World& w, Component& owner, const std::string& name, float delaySeconds,
                        float rateSeconds, std::function<void()> call) {
    const double delay = delaySeconds > 0 ? delaySeconds : 0.0;
    w.scheduler_->addInvoke(owner, name, w.time_.time_ + delay, rateSeconds, std::move(call));
  }
  static void cancelInvokes(World& w, const Component* owner, const std::string* name) {
    w.scheduler_->cancelInvokes(owner, name);
  }
  static bool isInvoking(const World& w, const Component* owner, const std::string* name) {
    return w.scheduler_->isInvoking(owner, name);
  }
};

}  // namespace engine::detail
