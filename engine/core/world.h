// The world: every object of the running process, the scene registry, the clock, input and
// the frame loop.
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

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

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

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  std::function<void()> build;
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

  // --- internal (objects, components and routines call these) ------------------------------
  void registerComponent(Component* c);
  void activationChanged(Object& o, bool nowActive);
  void componentEnabledChanged(Component& c);
  RoutineHandle startRoutine(Component& owner, Routine r);
  void stopRoutine(const RoutineHandle& h);
  void stopRoutines(const Component* owner);
  void addInvoke(Component& owner, const std::string& name, float delay, float rate,
                 std::function<void()> call);
  void cancelInvokes(const Component* owner, const std::string* name);
  bool isInvoking(const Component* owner, const std::string* name) const;
  bool building() const { return buildDepth_ > 0; }

 private:
  struct RoutineRecord {
    Ref<Component> owner;
    Routine::Handle handle;
    std::shared_ptr<RoutineStatus> status;
    WaitKind kind = WaitKind::None;  // what it waits for, copied after each resume
    bool running = false;
  };
  struct InvokeRecord {
    Ref<Component> owner;
    std::string name;
    double fireAt = 0;
    float rate = -1;
    std::function<void()> call;
    bool cancelled = false;
  };

  void beginBuild() { ++buildDepth_; }
  void endBuild();
  void wake(Object& o);
  void wakeComponent(Component& c);
  void notifyEnable(Component& c, bool enable);
  void runPendingStarts();
  void stepComponents(void (Component::*step)());
  void resumeRoutines(WaitKind phase);
  void resumeRecord(size_t index);
  void runInvokes();
  void flushDestroys();
  void markForDestroy(Object* o);
  void doDestroy(Object* o);
  void unloadScene();
  void compact();
  void applySceneLoad();
  void deliverMessages();
  Object* findInList(std::string_view name, bool requireActive) const;

  Time time_;
  Input input_;
  Screen screen_;
  std::vector<std::unique_ptr<Object>> objects_;  // every object, creation order
  std::vector<Component*> components_;            // every component, creation order
  std::vector<Ref<Component>> pendingStart_;      // weak: one may be destroyed before it starts
  std::vector<Ref<Component>> pendingWake_;
  std::vector<RoutineRecord> routines_;
  std::vector<InvokeRecord> invokes_;
  std::vector<std::pair<Ref<Object>, double>> timedDestroys_;
  std::vector<Ref<Object>> destroyQueue_;
  std::deque<std::tuple<std::string, std::string, std::string>> messages_;
  std::vector<std::unique_ptr<System>> systems_;
  std::unordered_map<std::type_index, size_t> systemIndex_;
  const SceneInfo* pendingScene_ = nullptr;
  std::string activeScene_;
  int buildDepth_ = 0;
  bool needsCompact_ = false;
  float smoothed_ = 1.0f / 60.0f;
};

// --- the process's world and scene registry ---------------------------------------------------
/// The world of the running (or simulated) process.
World& world();
void setWorld(World* w);

/// Scenes are code: builders registered once per program (see scenes/). Registering a name
/// again replaces its builder; a build index of -1 then keeps the index it had.
void registerScene(SceneInfo info);
const SceneInfo* findScene(std::string_view name);
const SceneInfo* findScene(int buildIndex);
std::vector<const SceneInfo*> allScenes();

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

namespace application {
/// Asks the run loop to end after this frame.
void quit();
bool quitRequested();
void resetQuit();
/// Opens a link in the system browser (set by the platform; logs in headless runs).
void openURL(const std::string& url);
void setOpenURLHandler(std::function<void(const std::string&)> h);
/// --autoplay: scenes that have an autoplayer hand the player's input to it.
void setAutoplay(bool on);
bool autoplay();
}  // namespace application

}  // namespace engine
