// Engine-internal: the component lifecycle of one world (see the contract in
// docs/architecture.md, engine/core).
//
// - Components added inside a build (a template copy, a scene builder) wake, in the order they
//   were added, when the outermost build ends; elsewhere they wake at once when their object is
//   active. An awake component deactivated and activated again, in a build or not, gets
//   onDisable and onEnable.
// - Starts run before a component's first physics or frame step; one marked for destroy waits
//   (moved out of a dying tree, it lives on).
// - Destroy marks an object and its children (a child moved out is unmarked, one moved in is
//   marked) and frees them at the end of the frame, after onDisable / onDestroy, parents first.
//   Destroying an object already being destroyed does nothing. Objects made by onDestroy calls
//   while a scene unloads go with that scene.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace engine {
class World;
class Object;
class Component;
}  // namespace engine

namespace engine::detail {

class Lifecycle {
 public:
  explicit Lifecycle(World& world);
  Lifecycle(const Lifecycle&) = delete;

  // --- waking and enabling ---
  void registerComponent(Component* c);
  void activationChanged(Object& o, bool nowActive);
  void componentEnabledChanged(Component& c);
  void beginBuild() { ++buildDepth_; }
  void endBuild();
  bool building() const { return buildDepth_ > 0; }
  /// Starts the pending components that may start now. The pending list is only walked again
  /// after something that can let one start: a new component, a wake, an activation or enable
  /// change, a move in the hierarchy.
  void runPendingStarts();
  void mayStart() { startsDue_ = true; }

  // --- destruction ---
  void destroy(Object* o, float delaySeconds = 0);
  void destroy(Component* c);
  void destroyImmediate(Object* o);
  /// Timed destroys that are due, then the deferred ones (end of the frame).
  void flushDestroys();
  /// Every root not kept by dontDestroyOnLoad, and whatever their onDestroy calls make.
  void unloadScene();

 private:
  void wakeComponent(Component& c);
  void notifyEnable(Component& c, bool enable);
  void markForDestroy(Object* o);
  void doDestroy(Object* o);
  /// Frees the object and its subtree (callbacks done).
  void freeTree(Object* o);
  /// Ends its routines and delayed calls, then onDisable and onDestroy. False when a callback
  /// freed it.
  bool endComponent(Component& c);

  World& w_;
  std::vector<Ref<Component>> pendingStart_;  // one may be destroyed before it starts
  std::vector<Ref<Component>> pendingWake_;
  std::vector<std::pair<Ref<Object>, double>> timedDestroys_;  // (object, game time due)
  std::vector<Ref<Object>> destroyQueue_;
  int buildDepth_ = 0;
  bool startsDue_ = false;
};

}  // namespace engine::detail
