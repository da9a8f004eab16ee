// The world: every object of the running process, the clock, input, the systems and the frame
// loop. This header also gives games the scene registry (scenes.h) and engine::application
// (application.h). The lifecycle, scheduler and message queue behind it are engine-internal
// (internal/lifecycle.h, scheduler.h and messages.h, reached through internal/world_internal.h).
//
// One frame (World::step), in order:
//   1. host messages queued since the last frame are delivered
//   2. input is read
//   3. physics steps run 0..n times at the fixed step (0.02 s of scaled time); each is
//      followed by its contact callbacks and by routines waiting for a physics step
//   4. frame steps (update), then systems' frame work (tweens, animators)
//   5. routines waiting for the next frame, for elapsed time or for a condition;
//      delayed calls
//   6. late frame steps
//   7. drawing
//   8. routines waiting for the end of the frame
//   9. deferred destroys, then a requested scene load
// A start runs before a component's first physics or frame step.
#pragma once

#include <deque>  // kept for callers that had it from here
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scenes.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"

namespace engine {

namespace detail {
class Lifecycle;
class Scheduler;
class MessageQueue;
struct WorldInternal;
}  // namespace detail

/// A named factory that builds a fresh object tree (its root is returned, active).
struct Template {
  std::string name;
  std::function<Object*()> build;
};

/// Engine modules that take part in the frame (physics, tweens, audio, UI). Created on first
/// use by World::system<T>(), one per world.
class System {
 public:
  virtual ~System() = default;
  virtual void earlyUpdate() {}          // after input, before any step
  virtual void physicsStep(float dt) {}  // one fixed step, then its callbacks
  virtual void update() {}               // after the components' frame steps
  virtual void lateUpdate() {}           // after the late frame steps
  virtual void beforeDraw() {}
  virtual void endOfFrame() {}  // after deferred destroys
  virtual void onObjectDestroyed(Object&) {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;

  // --- objects --------------------------------------------------------------------------
  /// A new empty object (active), optionally under a parent.
  Object* createObject(std::string name, Transform* parent = nullptr);
  /// Builds a template's tree and places it; its components wake once the tree is built.
  Object* instantiate(const Template& t, Transform* parent = nullptr);
  Object* instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  /// Deferred to the end of the frame (or after `delaySeconds` of game time).
  void destroy(Object* o, float delaySeconds = 0);
  void destroy(Component* c);
  /// At once: the object and its children are gone when this returns.
  void destroyImmediate(Object* o);
  void dontDestroyOnLoad(Object* o);

  /// First active object with this name ("A/B" paths are followed below a root), or null.
  Object* find(std::string_view name) const;
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findObjectsWithTag(std::string_view tag) const;
  /// Root objects of the scene and survivors, in creation order (inactive included).
  std::vector<Object*> roots() const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_)
      if (c && !c->markedForDestroy())
        if (auto* t = dynamic_cast<T*>(c);
            t && (includeInactive || c->object().activeInHierarchy()))
          return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && !c->markedForDestroy())
        if (auto* t = dynamic_cast<T*>(c);
            t && (includeInactive || c->object().activeInHierarchy()))
          out.push_back(t);
    return out;
  }
  size_t objectCount() const { return objects_.size(); }

  // --- scenes -----------------------------------------------------------------------------
  /// Requests a load at the end of this frame. Unknown names log a line and do nothing.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  /// Loads at once (start of a run, tests).
  void loadSceneNow(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const;
  bool sceneLoadPending() const { return pendingScene_ != nullptr; }

  // --- messages ---------------------------------------------------------------------------
  /// Queues (object name, method, argument) for delivery before the next frame.
  void postMessage(std::string object, std::string method, std::string arg);
  /// Delivers at once to the exposed method on that object. False (and a log line) when
  /// there is no such object or method.
  bool sendMessage(std::string_view object, std::string_view method, const std::string& arg);

  // --- the frame --------------------------------------------------------------------------
  /// Runs one frame of `realDeltaSeconds` real time (the game clock takes at most
  /// Time::kMaximumDeltaTime of it).
  void step(double realDeltaSeconds);
  Time& time() { return time_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  /// Called at the drawing point of each frame (the renderer sets it).
  std::function<void()> onDraw;

  void sendApplicationPause(bool paused);
  void sendApplicationFocus(bool focused);

  template <class S>
  S& system() {
    auto it = systemIndex_.find(std::type_index(typeid(S)));
    if (it != systemIndex_.end()) return *static_cast<S*>(systems_[it->second].get());
    systems_.push_back(std::make_unique<S>());
    systemIndex_[std::type_index(typeid(S))] = systems_.size() - 1;
    return *static_cast<S*>(systems_.back().get());
  }
  template <class S>
  S* findSystem() {
    auto it = systemIndex_.find(std::type_index(typeid(S)));
    return it == systemIndex_.end() ? nullptr : static_cast<S*>(systems_[it->second].get());
  }

  /// The engine-internal calls objects and components make (engine/core/internal/world_internal.h).
  friend struct detail::WorldInternal;

 private:
  friend class detail::Lifecycle;
  void compact();
  void applySceneLoad();
  Object* findInList(std::string_view name, bool requireActive) const;
  void stepComponents(void (Component::*step)(), uint8_t bit);
  /// Takes a freed component out of the lists (its entries read null until compact()).
  void forgetComponent(Component* c);

  // Drawing between fixed steps (interpolation.cpp).
  friend class Transform;
  struct Interpolation {
    Ref<Object> object;
    Vec3 previous, current;  // world positions after the last two physics steps
    Quat previousRotation, currentRotation;
    uint32_t version = 0;  // the transform's when `current` was taken
  };
  /// The move from an interpolated object's real pose to its drawn one, for it and its subtree.
  struct DrawnShift {
    Vec3 from, to;  // the real and the drawn position of the interpolated object
    Quat turn;      // drawn rotation = turn * real rotation
    Vec3 apply(Vec3 p) const { return to + turn * (p - from); }
  };
  struct DrawnMatrix {
    Mat4 matrix;
    Quat turn;
  };
  void setInterpolated(Transform& t, bool on);
  /// Before a physics step: an object moved since the last one (outside the steps) starts from
  /// where it is now.
  void beginInterpolatedStep();
  /// After a physics step, its routines included: the poses to draw between.
  void endInterpolatedStep();
  /// The shift of the nearest interpolated object at or above `t`, if it is drawn elsewhere.
  std::optional<DrawnShift> drawnShift(const Transform& t) const;
  /// Fills the cache of drawn matrices for this frame's drawing.
  void prepareDrawnPoses();

  std::vector<Interpolation> interpolations_;
  std::vector<DrawnMatrix> drawnMatrices_;
  uint32_t drawStamp_ = 1;

  Time time_;
  Input input_;
  Screen screen_;
  std::vector<std::unique_ptr<Object>> objects_;  // every object, creation order
  std::vector<Component*> components_;            // every component, creation order
  /// Components that may have a physics, frame or late step, creation order; `steps` loses a
  /// bit once the class is seen to have no such step, and an entry with none leaves.
  struct Stepper {
    Component* component;
    uint8_t steps;
  };
  std::vector<Stepper> steppers_;
  std::vector<std::unique_ptr<System>> systems_;
  std::unordered_map<std::type_index, size_t> systemIndex_;
  std::unique_ptr<detail::Lifecycle> lifecycle_;
  std::unique_ptr<detail::Scheduler> scheduler_;
  std::unique_ptr<detail::MessageQueue> messages_;
  const SceneInfo* pendingScene_ = nullptr;
  std::string activeScene_;
  bool needsCompact_ = false;
  int stepping_ = 0;  // inside a step pass: the lists keep their places until it ends
  float smoothed_ = 1.0f / 60.0f;
};

// --- the process's world ---------------------------------------------------------------------
/// The world of the running (or simulated) process.
World& world();
void setWorld(World* w);

/// A new object `name` under `parent` (null: at the root), at `localPosition`.
Object* makeChild(Object* parent, std::string name, Vec3 localPosition = {});

// Short forms for game code.
inline Object* find(std::string_view name) {
  return world().find(name);
}
inline Object* instantiate(const Template& t, Vec3 p, Quat r, Transform* parent = nullptr) {
  return world().instantiate(t, p, r, parent);
}
inline Object* instantiate(const Template& t, Transform* parent = nullptr) {
  return world().instantiate(t, parent);
}
inline void destroy(Object* o, float delay = 0) {
  if (o) world().destroy(o, delay);
}
inline Time& time() {
  return world().time();
}
inline Input& input() {
  return world().input();
}
inline Screen& screen() {
  return world().screen();
}

}  // namespace engine
