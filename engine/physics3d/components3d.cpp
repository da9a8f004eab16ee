// Rigidbody and the 3D colliders: values kept on the component, forwarded to the physics world
// once it has the body; the module's settings and ray casts.
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics3d/physics3d.h"
#include "engine/physics3d/internal/world3d.h"

namespace engine {

using physics3d_detail::PhysicsWorld3D;

namespace {
using physics_detail::isFinite;
btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
}  // namespace

// --- settings and ray casts ---------------------------------------------------------------------

namespace physics3d {
Vec3 gravity() {
  return physics3d_detail::settings().gravity;
}
void setGravity(Vec3 g) {
  physics_detail::setGravity(physics3d_detail::settings(), g, "physics3d::setGravity");
}
void ignoreLayerCollision(int a, int b, bool ignore) {
  physics3d_detail::settings().layers.setIgnore("physics3d::ignoreLayerCollision", a, b, ignore);
}
bool getIgnoreLayerCollision(int a, int b) {
  return physics3d_detail::settings().layers.ignored(a, b);
}
std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  uint32_t layerMask, bool hitTriggers) {
  // Only NaN is refused for the distance, because infinity is its default value and has to pass.
  if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance)) {
    log("physics3d::raycast: origin, direction and distance must be numbers");
    return std::nullopt;
  }
  PhysicsWorld3D* w = world().findSystem<PhysicsWorld3D>();
  if (!w) return std::nullopt;  // no 3D collider has been made
  return w->raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}
}  // namespace physics3d

// --- Rigidbody ----------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
  // The physics world owns the record, which can outlive this component; clearing the back pointer
  // keeps it from pointing at a destroyed Rigidbody.
  if (record_) record_->rigidbody = nullptr;
}

PhysicsWorld3D* Rigidbody::physics() const {
  // system() yields a reference, so callers need no null check, unlike raycast, where findSystem
  // may give null.
  return &object().world().system<PhysicsWorld3D>();
}

void Rigidbody::awake() {
  physics()->addBody(*this);
  // Bodies move in physics steps: drawn between their last two poses.
  transform().setInterpolated(true);
}

void Rigidbody::setIsKinematic(bool on) {
  if (on == kinematic_) return;
  // Runs before bodyChanged rebuilds the body, so a linear velocity kept while kinematic is gone
  // by then. Without a record the value stays, since it is the starting velocity set before the
  // body exists.
  if (record_ && !on) velocity_ = {};
  kinematic_ = on;
  if (record_) physics()->bodyChanged(*record_);
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  if (record_ && !kinematic_) {
    // Bullet holds gravity per body as an acceleration, so switching it off means storing zero on
    // this body. A kinematic body only keeps the flag.
    record_->body->setGravity(on ? toBt(physics3d::gravity()) : btVector3(0, 0, 0));
    // A sleeping body is not simulated, so without waking it a resting body would hang in place
    // after the change.
    record_->body->activate(true);
  }
}

void Rigidbody::setMass(float kg) {
  // Written as !(kg > 0) so that NaN, which fails every comparison, is refused together with zero
  // and negatives. The old mass then stays, and addForce can divide by mass_.
  if (!(kg > 0) || !std::isfinite(kg)) {
    log("Rigidbody on " + object().name() + ": mass must be above 0");
    return;
  }
  mass_ = kg;
  if (record_) physics()->bodyChanged(*record_);
}

void Rigidbody::setDrag(float d) {
  if (!(d >= 0)) return;
  drag_ = d;
  // No step has length -1, so the mark makes the stored conversion stale and the new drag gets
  // converted for the step length in use.
  if (record_) record_->dampingFor = -1;
}

void Rigidbody::setAngularDrag(float d) {
  if (!(d >= 0)) return;
  angularDrag_ = d;
  if (record_) record_->dampingFor = -1;
}

void Rigidbody::setConstraints(unsigned flags) {
  // Bits outside the six freeze flags are dropped: 3 & 126 leaves 2, which is FreezePositionX.
  constraints_ = flags & RigidbodyConstraints::FreezeAll;
  if (record_) physics()->applyFactors(*record_);
}

Vec3 Rigidbody::velocity() const {
  // A dynamic body's velocity changes as it is simulated, so Bullet's value is the current one;
  // velocity_ answers only before the body exists or while it is kinematic.
  if (!record_ || kinematic_) return velocity_;
  return fromBt(record_->body->getLinearVelocity());
}

void Rigidbody::setVelocity(Vec3 v) {
  if (!isFinite(v)) {
    log("Rigidbody on " + object().name() + ": velocity must be finite");
    return;
  }
  velocity_ = v;
  // A kinematic body keeps the value and reports it from velocity(), but Bullet is not told.
  if (!record_ || kinematic_) return;
  record_->body->setLinearVelocity(toBt(v));
  record_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  if (!record_ || kinematic_) return angularVelocity_;
  return fromBt(record_->body->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(Vec3 v) {
  if (!isFinite(v)) return;
  angularVelocity_ = v;
  if (!record_ || kinematic_) return;
  // The angular factor is 0 on frozen axes, so a spin about them is removed here; Bullet's setter
  // stores what it is given.
  record_->body->setAngularVelocity(toBt(v) * record_->body->getAngularFactor());
  record_->body->activate(true);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  if (!isFinite(force) || kinematic_) return;
  // Force and Acceleration act over a step, so they have no effect here. An impulse of 10 on a
  // mass of 2 adds 5 to the kept velocity, which is also copied to the body if there is one.
  if (!record_ || !record_->inWorld) {
    // Not in the physics world yet: instant modes still count.
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    if (record_) record_->body->setLinearVelocity(toBt(velocity_));
    return;
  }
  btRigidBody& b = *record_->body;
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(toBt(force));
      break;
    case ForceMode::Acceleration:
      // Bullet divides the force by the mass, so multiplying first cancels it: 3 m/s² on 4 kg is
      // applied as 12 N and still gives 3 m/s².
      b.applyCentralForce(toBt(force * mass_));
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(toBt(force));
      break;
    case ForceMode::VelocityChange:
      // Setting a velocity bypasses the linear factor that Bullet applies to impulses, so it is
      // multiplied in here to keep frozen axes still.
      b.setLinearVelocity(b.getLinearVelocity() + toBt(force) * b.getLinearFactor());
      break;
  }
  b.activate(true);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  if (!isFinite(force) || !isFinite(worldPoint) || kinematic_) return;
  if (!record_ || !record_->inWorld) {
    // Before the body is in the world the point is ignored: only the linear part counts and no
    // spin is added.
    addForce(force, mode);
    return;
  }
  btRigidBody& b = *record_->body;
  // Lever arm from the centre of mass, in world axes. A force of (0, 10, 0) applied 1 m along x
  // from the centre gives a torque of (0, 0, 10); a force through the centre gives none.
  btVector3 arm = toBt(worldPoint) - b.getCenterOfMassPosition();
  addForce(force, mode);
  // The turning part: the torque of the force about the centre of mass.
  addTorque(fromBt(arm.cross(toBt(force))), mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  if (!isFinite(torque) || kinematic_) return;
  if (!record_ || !record_->inWorld) {
    if (mode == ForceMode::Impulse) angularVelocity_ += torque;  // inertia 1 without shapes
    if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
    if (record_) record_->body->setAngularVelocity(toBt(angularVelocity_));
    return;
  }
  btRigidBody& b = *record_->body;
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(toBt(torque));
      break;
    case ForceMode::Acceleration:
      // Added up in the record instead of being handed to Bullet now, so several calls before a
      // step combine.
      record_->pendingAngularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(toBt(torque));
      break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + toBt(torque) * b.getAngularFactor());
      break;
  }
  b.activate(true);
}

void Rigidbody::movePosition(Vec3 position) {
  if (!isFinite(position)) return;
  if (!record_) {
    transform().setPosition(position);
    return;
  }
  // Only noted for the next step; a second call before then replaces the first target. Without a
  // record the transform moves at once.
  record_->hasMove = true;
  record_->movePosition = position;
}

void Rigidbody::moveRotation(Quat rotation) {
  if (!record_) {
    transform().setRotation(rotation);
    return;
  }
  record_->hasMoveRotation = true;
  // Normalized because a rotation quaternion must have unit length.
  record_->moveRotation = rotation.normalized();
}

Vec3 Rigidbody::position() const {
  if (!record_) return transform().position();
  // Bullet's pose, which movePosition does not change by itself: the old position is returned
  // until a step carries out the move.
  return fromBt(record_->body->getWorldTransform().getOrigin());
}

Quat Rigidbody::rotation() const {
  if (!record_) return transform().rotation();
  btQuaternion q = record_->body->getWorldTransform().getRotation();
  return {q.x(), q.y(), q.z(), q.w()};
}

// --- colliders ----------------------------------------------------------------------------------

Collider::~Collider() {
  // As for Rigidbody, the record may live on after the component and must not keep a dangling
  // pointer.
  if (record_) record_->collider = nullptr;
}

void Collider::awake() {
  object().world().system<PhysicsWorld3D>().addCollider(*this);
}

void Collider::setCenter(Vec3 c) {
  // An unchanged centre returns early, so setting the same value repeatedly never reaches
  // shapeChanged. The size setters below do likewise.
  if (!isFinite(c) || c == center_) return;
  center_ = c;
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  // Searched on each call instead of read from the record, so the answer follows the current
  // hierarchy; null when no Rigidbody is found.
  return object().getComponentInParent<Rigidbody>();
}

void SphereCollider::setRadius(float r) {
  // The isfinite test is needed because NaN < 0 is false and would slip through. Zero is accepted.
  if (!std::isfinite(r) || r < 0) {
    log("SphereCollider on " + object().name() + ": radius must not be negative");
    return;
  }
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

void BoxCollider::setSize(Vec3 s) {
  // One bad component refuses the whole size; the valid ones are not applied separately.
  if (!isFinite(s) || s.x < 0 || s.y < 0 || s.z < 0) {
    log("BoxCollider on " + object().name() + ": size must not be negative");
    return;
  }
  if (s == size_) return;
  size_ = s;
  shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  if (!std::isfinite(r) || r < 0) {
    log("CapsuleCollider on " + object().name() + ": radius must not be negative");
    return;
  }
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  // Height is not compared with the radius here, so the two can be set in either order.
  if (!std::isfinite(h) || h < 0) {
    log("CapsuleCollider on " + object().name() + ": height must not be negative");
    return;
  }
  if (h == height_) return;
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  // An axis outside the range is refused, not clamped: 3 is logged and the previous direction
  // stays.
  if (axis < 0 || axis > 2) {
    log("CapsuleCollider on " + object().name() + ": direction is 0, 1 or 2, not " +
        std::to_string(axis));
    return;
  }
  if (axis == direction_) return;
  direction_ = axis;
  shapeChanged();
}

}  // namespace engine
