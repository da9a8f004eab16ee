// 3D physics for the games: rigid bodies and colliders as components, world gravity, the
// layer collision matrix and ray casts.
//
// Sections: settings (gravity, layers) - ray casts - Rigidbody - colliders (sphere, box,
// capsule).
//
// The engine keeps the physics world in step with the transforms. Before each physics step
// every body and collider takes the world pose (and scale, for collider sizes) of its
// transform; after it, dynamic bodies write their pose back. So a collider moved by its
// transform is met where it is drawn.
//
// Which pairs touch: every pair in which at least one collider belongs to a Rigidbody,
// kinematic against static and kinematic against kinematic included; colliders without a
// body are static and never meet each other. A collider's body is the nearest Rigidbody on its
// own object or a parent; colliders of one body never meet each other, and the body's
// colliders collide on the layer of the body's object. Triggers report onTriggerEnter/Stay/
// Exit, solid pairs onCollisionEnter/Stay/Exit, to every component of the collider's object
// and of its body's object. Enter comes once per touch, on the step after which the pair
// first touches; exit once when it stops touching or a collider is disabled, deactivated or
// switched between trigger and solid; no exit is sent about an object that has been
// destroyed. Callbacks run after the whole step; they may destroy objects or add bodies.
//
// Units: metres, seconds, kilograms; angular velocities in radians per second.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/collider_base.h"

namespace engine {

class Rigidbody;

namespace physics3d_detail {
struct BodyRecord;
struct ColliderRecord;
class PhysicsWorld3D;
}  // namespace physics3d_detail

namespace physics3d {
/// World gravity, default (0, -9.81, 0). Applies to every 3D body of the process.
Vec3 gravity();
void setGravity(Vec3 g);
/// Layers 0..31 all collide with each other unless told otherwise.
void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool getIgnoreLayerCollision(int layerA, int layerB);

/// Every layer but 2 ("Ignore Raycast").
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

struct RaycastHit {
  Ref<Component> collider;   // the collider hit
  Ref<Object> object;        // the collider's object
  std::string tag;           // that object's tag
  Ref<Rigidbody> rigidbody;  // the body it belongs to, if any
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

/// The nearest collider on a layer of `layerMask` that the ray from `origin` along
/// `direction` meets within `maxDistance` (infinity is taken as 100000 m). Colliders that
/// contain the origin are not hit. Sees the transforms as they are now.
std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = INFINITY,
                                  uint32_t layerMask = kDefaultRaycastLayers,
                                  bool hitTriggers = true);
}  // namespace physics3d

// ---------------------------------------------------------------------------------------------
// Rigidbody: makes its object (and the colliders below it) a simulated body. A body without
// colliders still falls; it turns as if its inertia were 1 on every axis.

enum class ForceMode {
  Force,           // newtons, over the next physics step
  Acceleration,    // metres per second squared, over the next step, whatever the mass
  Impulse,         // newton-seconds, at once
  VelocityChange,  // metres per second, at once, whatever the mass
};

/// Bit flags for Rigidbody::setConstraints.
namespace RigidbodyConstraints {
constexpr unsigned None = 0;
constexpr unsigned FreezePositionX = 2;
constexpr unsigned FreezePositionY = 4;
constexpr unsigned FreezePositionZ = 8;
constexpr unsigned FreezeRotationX = 16;
constexpr unsigned FreezeRotationY = 32;
constexpr unsigned FreezeRotationZ = 64;
constexpr unsigned FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
constexpr unsigned FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
constexpr unsigned FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  /// A kinematic body is moved only by its transform (or movePosition) and pushes what it meets.
  bool isKinematic() const { return kinematic_; }
  void setIsKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  /// Kilograms (default 1).
  float mass() const { return mass_; }
  void setMass(float kg);
  /// Linear and angular damping per second (defaults 0 and 0.05): v *= 1 / (1 + dt * drag).
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  /// RigidbodyConstraints flags.
  unsigned constraints() const { return constraints_; }
  void setConstraints(unsigned flags);

  /// World velocity, metres per second.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  /// World angular velocity, radians per second.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 v);

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  /// Torque about the world axes (newton-metres; modes as for forces).
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// Moves the body to a world position / rotation during the next physics step.
  void movePosition(Vec3 position);
  void moveRotation(Quat rotation);

  /// The pose as the physics world has it.
  Vec3 position() const;
  Quat rotation() const;

  void awake() override;

 private:
  friend class physics3d_detail::PhysicsWorld3D;
  physics3d_detail::PhysicsWorld3D* physics() const;

  bool kinematic_ = false, useGravity_ = true;
  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
  unsigned constraints_ = 0;
  // Values kept until the physics world has the body (and for kinematic bodies).
  Vec3 velocity_, angularVelocity_;
  // Set and cleared by the physics world, which owns the record.
  physics3d_detail::BodyRecord* record_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Colliders: shapes in the object's local space, scaled by its transform.

/// Trigger, friction (default 0.6) and bounciness come from physics_detail::ColliderBase.
class Collider : public physics_detail::ColliderBase {
 public:
  Collider() : ColliderBase(0.6f) {}
  ~Collider() override;

  /// Local centre of the shape.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);

  /// The body this collider moves with: the nearest Rigidbody on its object or a parent.
  Rigidbody* attachedRigidbody() const;

  void awake() override;

 private:
  friend class physics3d_detail::PhysicsWorld3D;
  Vec3 center_;
  physics3d_detail::ColliderRecord* record_ = nullptr;
};

class SphereCollider : public Collider {
 public:
  /// Local radius (default 0.5), scaled by the largest axis scale.
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  /// Full local size (default 1 x 1 x 1).
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);

 private:
  Vec3 size_{1, 1, 1};
};

class CapsuleCollider : public Collider {
 public:
  /// Radius (default 0.5) and full height, caps included (default 2), along `direction`
  /// (0 = x, 1 = y, 2 = z; default 1).
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);

 private:
  float radius_ = 0.5f, height_ = 2;
  int direction_ = 1;
};

}  // namespace engine
