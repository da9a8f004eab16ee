// The one instance of a component type that game code reaches by its type (a scene's manager,
// its player, a sound service). The slot is a process static, fresh in every simulated process,
// and holds a weak handle: it reads null once that object is destroyed, by a scene load or
// otherwise, and at once from release() in the instance's onDestroy.
//
//   static Spawner* instance() { return engine::SceneInstance<Spawner>::get(); }
//   void Spawner::awake() { engine::SceneInstance<Spawner>::claim(this); }
//   void Spawner::onDestroy() { engine::SceneInstance<Spawner>::release(this); }
#pragma once

#include "engine/core/handle.h"
#include "engine/core/statics.h"

namespace engine {

template <class T>
class SceneInstance {
 public:
  /// The instance, or null when none lives.
  static T* get() { return slot().get(); }
  /// `self` becomes the instance: the newest wins. Returns the one it replaced (null: none).
  static T* claim(T* self) {
    T* replaced = slot().get();
    slot() = self;
    return replaced;
  }
  /// `self` becomes the instance unless another one lives: the first wins. False when another
  /// lives (`self` is then not the instance).
  static bool claimIfNone(T* self) {
    T* live = slot().get();
    if (live && live != self) return false;
    slot() = self;
    return true;
  }
  /// Forgets the instance if it is `self`; others are left alone.
  static void release(T* self) {
    if (slot().get() == self) slot() = nullptr;
  }

 private:
  static Ref<T>& slot() {
    static Static<Ref<T>> instance;
    return *instance;
  }
};

}  // namespace engine
