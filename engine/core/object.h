// Scene objects, their transforms and their components.
//
// Sections: Collision (what contact callbacks receive) - Transform - Component - Object.
// An Object owns its components and its transform; its children are Objects too. Objects are
// created and destroyed through the World (engine/core/world.h); hold them across frames
// with Ref<Object> / Ref<MyComponent>.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"

namespace engine {

class Object;
class Component;
class World;
namespace detail {
class Lifecycle;
class Scheduler;
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Collision: what a contact or trigger callback receives.
struct Collision {
  Ref<Object> other;  // the other collider's object
  Ref<Component> otherCollider;
  std::string otherTag;      // the other object's tag at the time of contact
  std::vector<Vec3> points;  // world contact points (2D: z = 0)
  Vec3 normal;               // from the other towards this one
  Vec3 relativeVelocity;
  Object* otherObject() const;
};

// ---------------------------------------------------------------------------------------------
// Transform: position, rotation and scale relative to a parent, with ordered children.
class Transform {
 public:
  enum class Space { Self, World };

  Object& object() const { return *object_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
  /// World scale (approximate under rotated non-uniform parents, as usual).
  Vec3 lossyScale() const;

  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 forward() const { return rotation() * Vec3::forward(); }

  void translate(Vec3 delta, Space space = Space::Self);
  void rotate(Vec3 eulerDeg, Space space = Space::Self);
  void lookAt(Vec3 worldPoint, Vec3 up = Vec3::up());

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().inverse(); }
  Vec3 transformPoint(Vec3 p) const { return localToWorld().transformPoint(p); }
  Vec3 inverseTransformPoint(Vec3 p) const { return worldToLocal().transformPoint(p); }
  Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }

  Transform* parent() const;
  /// Re-parents; keepWorldPose keeps the world position, rotation and scale. A child moved out
  /// from under an object marked for destroy is no longer marked (unless it was destroyed
  /// itself); one moved under such an object goes with it.
  void setParent(Transform* parent, bool keepWorldPose = true);
  /// Children in order. Like find(), they include children marked for destroy until the end
  /// of the frame frees them (the scene lookups of the world skip those).
  int childCount() const { return int(children_.size()); }
  Transform* child(int i) const;
  /// Child lookup by path "A/B/C" below this transform (inactive children included).
  Transform* find(std::string_view path) const;
  int siblingIndex() const;
  void setSiblingIndex(int i);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  bool isChildOf(const Transform* other) const;
  Transform* root();
  void detachChildren();

  /// Bumped whenever the world pose may have changed (for caches in other modules).
  uint32_t version() const { return version_; }

  /// Drawing between fixed steps: an interpolated object (every physics body, and objects moved
  /// in physics steps that ask) is drawn, with everything under it, at the pose between its
  /// last two physics steps by how far the frame lies between them. Game logic keeps reading
  /// the real pose; an object moved outside the physics steps is drawn where it is.
  void setInterpolated(bool on);
  bool interpolated() const { return interpolation_ != 0; }
  /// Where the object is drawn this frame (its world pose unless interpolated): for cameras
  /// that follow an interpolated object, and for drawing. Never for game logic.
  Vec3 drawnPosition() const;
  Quat drawnRotation() const;
  /// The world matrix it is drawn with; the real one outside the drawing of a frame.
  const Mat4& drawnToWorld() const;
  /// True while this frame is drawn with the object away from its real pose.
  bool drawnElsewhere() const;

 private:
  friend class Object;
  friend class World;
  friend class detail::Lifecycle;
  void markDirty();
  Object* object_ = nullptr;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  mutable bool dirty_ = true;
  uint32_t version_ = 1;
  uint32_t interpolation_ = 0;      // 1 + its index in the world's interpolated list; 0: none
  mutable uint32_t drawStamp_ = 0;  // equals the world's while its drawn matrix is cached
  mutable uint32_t drawIndex_ = 0;
  mutable Mat4 world_;
};

// ---------------------------------------------------------------------------------------------
// Component: behaviour attached to an object. Override the lifecycle steps you need.
// Cache-line aligned: a frame step reads the base's flags and the subclass's first fields from
// one line (with tens of thousands of components, frames are bound by the lines they touch).
class alignas(64) Component : public Live {
 public:
  // The steps, as bits (the world keeps which each component has).
  static constexpr uint8_t kFixedStep = 1, kFrameStep = 2, kLateStep = 4;

  Component() = default;
  ~Component() override;

  Object& object() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled and its object active in the hierarchy (and not being destroyed).
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;

  // Routines: owned by this component; they end when its object is deactivated or destroyed,
  // not when the component is disabled. The body runs at once until its first wait.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  // Methods by name: host messages and delayed calls reach these.
  using Method = std::function<void(const std::string&)>;
  void expose(std::string name, Method method);
  const Method* findMethod(std::string_view name) const;
  // Text properties by name, for callers that pick components by them (the host bridge picks
  // the shop panel whose "Key" matches). Missing: nullopt.
  using Property = std::function<std::string()>;
  void exposeText(std::string name, Property get);
  std::optional<std::string> exposedText(std::string_view name) const;

  // Delayed and repeated calls by name (the exposed method of that name, or the given call).
  void invoke(const std::string& name, float delaySeconds);
  void invoke(const std::string& name, float delaySeconds, std::function<void()> call);
  void invokeRepeating(const std::string& name, float delaySeconds, float rateSeconds);
  void invokeRepeating(const std::string& name, float delaySeconds, float rateSeconds,
                       std::function<void()> call);
  void cancelInvoke();
  void cancelInvoke(const std::string& name);
  bool isInvoking(const std::string& name) const;
  bool isInvoking() const;

  // Lifecycle; see the frame order in engine/core/world.h.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // A class without its own physics, frame or late step leaves that pass after its first
  // call: these base versions mark the component, and the world then skips it.
  virtual void fixedUpdate() { baseSteps_ |= kFixedStep; }
  virtual void update() { baseSteps_ |= kFrameStep; }
  virtual void lateUpdate() { baseSteps_ |= kLateStep; }
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool paused) {}
  virtual void onApplicationFocus(bool focused) {}

  virtual void onCollisionEnter2D(const Collision&) {}
  virtual void onCollisionStay2D(const Collision&) {}
  virtual void onCollisionExit2D(const Collision&) {}
  virtual void onTriggerEnter2D(const Collision&) {}
  virtual void onTriggerStay2D(const Collision&) {}
  virtual void onTriggerExit2D(const Collision&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(const Collision&) {}
  virtual void onTriggerStay(const Collision&) {}
  virtual void onTriggerExit(const Collision&) {}

  /// Bits an engine module gives its component classes (engine/ui: ui::kinds), so a walk over
  /// an object's components picks those out without a dynamic_cast each.
  uint16_t kinds() const { return kinds_; }

  // Internal state, read by the world.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  /// True once it or its object has been destroyed (it still answers until the frame ends).
  bool markedForDestroy() const;

 protected:
  void addKinds(uint16_t bits) { kinds_ |= bits; }

 private:
  friend class Object;
  friend class World;
  friend class detail::Lifecycle;
  friend class detail::Scheduler;
  // What a frame reads of every component sits in its first cache line, ahead of the
  // subclass's own fields; the rarely used named methods and texts live apart.
  struct Exposed {
    std::vector<std::pair<std::string, Method>> methods;
    std::vector<std::pair<std::string, Property>> properties;
  };
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // onEnable sent, onDisable not yet
  bool markedForDestroy_ = false;
  // Steps whose base version ran (kFixedStep, kFrameStep, kLateStep): the class has none.
  uint8_t baseSteps_ = 0;
  uint16_t kinds_ = 0;
  uint32_t worldSlot_ = 0;     // index in the world's component list
  uint32_t stepperSlot_ = 0;   // index in the world's list of components with steps
  uint32_t routineCount_ = 0;  // its routines not yet ended
  std::unique_ptr<Exposed> exposed_;
};

// ---------------------------------------------------------------------------------------------
// Object: a named, tagged node of a scene with a transform and components. Cache-line
// aligned, so its flags and the transform's pose (all a frame step reads) take two lines.
class alignas(64) Object : public Live {
 public:
  ~Object() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return hierarchyActive_; }
  void setActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// Adds a component. Outside a build (template copy or scene load) it wakes at once.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// Depth first, this object first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (T* t = getComponent<T>()) return t;
    for (Object* ch : transform_.children_)
      if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Object* o = this; o; o = o->transform_.parent_)
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool markedForDestroy() const { return markedForDestroy_; }
  bool survivesSceneLoad() const;
  World& world() const { return *world_; }

 private:
  friend class World;
  friend class detail::Lifecycle;
  friend class Transform;
  friend class Component;
  Object(World* world, std::string name);
  void attach(std::unique_ptr<Component> c);
  void refreshHierarchyActive();
  // Marked: destroy was asked for this object or for one of its parents.
  void refreshDestroyMark();
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
      for (T* t : getComponents<T>()) out.push_back(t);
    for (Object* ch : transform_.children_) ch->collectInChildren<T>(out, includeInactive);
  }

  // The flags every frame step checks lie next to the transform's pose.
  bool activeSelf_ = true;
  bool hierarchyActive_ = true;    // activeSelf_ of this object and every parent
  bool markedForDestroy_ = false;  // destroyRequested_ here or on a parent
  bool destroyRequested_ = false;  // destroy() was called on this object itself
  bool destroying_ = false;        // its onDisable / onDestroy calls are under way
  bool dontDestroyOnLoad_ = false;
  int layer_ = 0;
  World* world_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  size_t worldSlot_ = 0;  // index in the world's object list
  std::string name_;
  std::string tag_ = "Untagged";
};

inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !markedForDestroy_ && !object_->markedForDestroy() &&
         object_->activeInHierarchy();
}

inline bool Component::markedForDestroy() const {
  return markedForDestroy_ || object_->markedForDestroy();
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace engine
