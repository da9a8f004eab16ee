// 2D physics for the games: rigid bodies and colliders as components, world gravity and the
// layer collision matrix.
//
// Sections: settings (gravity, layers) - Rigidbody2D - colliders (box, circle, polygon).
//
// The engine keeps the physics world in step with the transforms. Before each physics step
// every body and collider takes the world pose (and scale, for collider sizes) of its
// transform; after it, bodies that the step moved write their pose back. So a collider
// moved by its transform, or carried by a turning parent, is hit where it is drawn.
//
// Which pairs touch: every pair in which at least one collider belongs to a Rigidbody2D,
// kinematic against static and kinematic against kinematic included; colliders without a
// body are static and never meet each other. A collider's body is the nearest Rigidbody2D
// on its own object or a parent. Triggers report onTriggerEnter2D/Stay2D/Exit2D, solid pairs
// onCollisionEnter2D/Stay2D/Exit2D, to every component of the collider's object and of its
// body's object. Enter comes once per touch, on the step after which the pair first touches;
// exit once when it stops touching or a collider is disabled, deactivated or switched
// between trigger and solid; no exit is sent about an object that has been destroyed.
// Callbacks run after the whole step; they may destroy objects or add bodies.
//
// Units: metres, seconds, kilograms; angles and angular velocities in degrees at this API;
// torques in newton-metres (a torque impulse changes the angular velocity by impulse / inertia
// radians per second).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/collider_base.h"

namespace engine {

namespace physics2d_detail {
struct BodyRecord;
struct ColliderRecord;
class PhysicsWorld2D;
}  // namespace physics2d_detail

namespace physics2d {
/// World gravity, default (0, -9.81). Applies to every 2D body of the process.
Vec2 gravity();
void setGravity(Vec2 g);
/// Layers 0..31 all collide with each other unless told otherwise.
void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool getIgnoreLayerCollision(int layerA, int layerB);
}  // namespace physics2d

// ---------------------------------------------------------------------------------------------
// Rigidbody2D: makes its object (and the colliders below it) a simulated body. A body without
// colliders still falls; it turns as if its inertia were its mass.

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

/// Bit flags for Rigidbody2D::setConstraints.
namespace RigidbodyConstraints2D {
constexpr unsigned None = 0;
constexpr unsigned FreezePositionX = 1;
constexpr unsigned FreezePositionY = 2;
constexpr unsigned FreezeRotation = 4;
constexpr unsigned FreezePosition = FreezePositionX | FreezePositionY;
constexpr unsigned FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints2D

class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;

  /// Dynamic bodies move under gravity, forces and contacts; kinematic ones only by their
  /// velocity or their transform; static ones not at all.
  RigidbodyType2D bodyType() const { return type_; }
  void setBodyType(RigidbodyType2D type);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
  /// True makes the body kinematic, false dynamic.
  void setIsKinematic(bool on);

  /// World velocity in metres per second.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  /// Degrees per second, anticlockwise positive.
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);

  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale);
  /// Total mass in kilograms (default 1), whatever the colliders' sizes.
  float mass() const { return mass_; }
  void setMass(float kg);
  /// Linear and angular damping per second (defaults 0 and 0.05).
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  /// RigidbodyConstraints2D flags.
  unsigned constraints() const { return constraints_; }
  void setConstraints(unsigned flags);
  /// A body that is not simulated takes no part in the world at all (no contacts either).
  bool simulated() const { return simulated_; }
  void setSimulated(bool on);

  /// Force: newtons, applied over the next physics step. Impulse: newton-seconds, at once.
  void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  /// As addForce, at a world point (which also turns the body).
  void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  /// Moves the body to a world position / rotation (degrees) during the next physics step.
  void movePosition(Vec2 position);
  void moveRotation(float degrees);

  /// The body's world position and rotation (degrees) as the physics world has them.
  Vec2 position() const;
  float rotation() const;

  void awake() override;

 private:
  friend class physics2d_detail::PhysicsWorld2D;
  physics2d_detail::PhysicsWorld2D* physics() const;

  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float gravityScale_ = 1, mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
  unsigned constraints_ = 0;
  bool simulated_ = true;
  // Values kept until the physics world has the body (before its first step).
  Vec2 velocity_;
  float angularVelocity_ = 0;
  // Set and cleared by the physics world, which owns the record.
  physics2d_detail::BodyRecord* record_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Colliders: shapes in the object's local space (scaled by its transform).

/// Trigger, friction (default 0.4) and bounciness come from physics_detail::ColliderBase.
class Collider2D : public physics_detail::ColliderBase {
 public:
  Collider2D() : ColliderBase(0.4f) {}
  ~Collider2D() override;

  /// Local offset of the shape's centre.
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 offset);

  /// The body this collider moves with: the nearest Rigidbody2D on its object or a parent.
  Rigidbody2D* attachedRigidbody() const;

  void awake() override;

 private:
  friend class physics2d_detail::PhysicsWorld2D;
  Vec2 offset_;
  physics2d_detail::ColliderRecord* record_ = nullptr;
};

class BoxCollider2D : public Collider2D {
 public:
  /// Full width and height in local units (default 1 x 1).
  Vec2 size() const { return size_; }
  void setSize(Vec2 size);

 private:
  Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  /// Local radius (default 0.5), scaled by the larger of the x and y scales.
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_ = 0.5f;
};

class PolygonCollider2D : public Collider2D {
 public:
  /// The outline in local units, in either winding; concave outlines are fine, crossing
  /// ones are refused with a log line.
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace engine
