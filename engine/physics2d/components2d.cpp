// Rigidbody2D and the 2D colliders: values kept on the component, forwarded to the physics
// world once it has the body.
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/internal/world2d.h"

namespace engine {

using physics2d_detail::PhysicsWorld2D;

namespace {
// Setters check their input, store the value on the component and pass it to the Box2D body when
// record_ is set; a null record_ means the physics world holds no body for the component. awake()
// registers with the world, which sets record_. From then on velocity and pose are read from the
// body, because the solver changes them there, while movePosition() and moveRotation() leave a
// request in the record for the next step. Components speak degrees, Box2D and the records
// radians.
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

using physics_detail::isFinite;
}  // namespace

// --- settings -----------------------------------------------------------------------------------

namespace physics2d {
Vec2 gravity() {
  return physics2d_detail::settings().gravity;
}
void setGravity(Vec2 g) {
  physics_detail::setGravity(physics2d_detail::settings(), g, "physics2d::setGravity");
}
void ignoreLayerCollision(int a, int b, bool ignore) {
  physics2d_detail::settings().layers.setIgnore("physics2d::ignoreLayerCollision", a, b, ignore);
}
bool getIgnoreLayerCollision(int a, int b) {
  return physics2d_detail::settings().layers.ignored(a, b);
}
}  // namespace physics2d

// --- Rigidbody2D --------------------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() {
  // The world owns the record. A null back pointer marks it for purge(), which destroys the body
  // at the start of the next step.
  if (record_) record_->rigidbody = nullptr;
}

PhysicsWorld2D* Rigidbody2D::physics() const {
  return &object().world().system<PhysicsWorld2D>();
}

void Rigidbody2D::awake() {
  physics()->addBody(*this);
  // Bodies move in physics steps: drawn between their last two poses.
  transform().setInterpolated(true);
}

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
  if (type == type_) return;
  // Stored before the call, because bodyTypeChanged() reads the type back from the component.
  type_ = type;
  if (record_) physics()->bodyTypeChanged(*record_);
}

void Rigidbody2D::setIsKinematic(bool on) {
  // Passing false makes a static body dynamic too, not just a kinematic one.
  setBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

Vec2 Rigidbody2D::velocity() const {
  if (!record_) return velocity_;
  b2Vec2 v = record_->body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
  if (!isFinite(v)) {
    log("Rigidbody2D on " + object().name() + ": velocity must be finite");
    return;
  }
  velocity_ = v;
  if (!record_) return;
  record_->body->SetLinearVelocity({v.x, v.y});
  // Zero does not wake the body, so stopping one that sleeps leaves it asleep.
  if (v.sqrLength() > 0) record_->body->SetAwake(true);
}

float Rigidbody2D::angularVelocity() const {
  return record_ ? record_->body->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  angularVelocity_ = degreesPerSecond;
  if (!record_) return;
  // Degrees to radians: 90 / 57.3 gives about 1.57 radians per second.
  record_->body->SetAngularVelocity(degreesPerSecond / kRadToDeg);
  if (degreesPerSecond != 0) record_->body->SetAwake(true);
}

void Rigidbody2D::setGravityScale(float scale) {
  if (!std::isfinite(scale)) return;
  gravityScale_ = scale;
  if (record_) {
    record_->body->SetGravityScale(scale);
    // Box2D does not integrate sleeping bodies, so without this a new scale would go unnoticed
    // until something else woke the body.
    record_->body->SetAwake(true);
  }
}

void Rigidbody2D::setMass(float kg) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused as well.
  if (!(kg > 0) || !std::isfinite(kg)) {
    log("Rigidbody2D on " + object().name() + ": mass must be above 0");
    return;
  }
  mass_ = kg;
  if (record_) physics()->updateMass(*record_);
}

void Rigidbody2D::setDrag(float d) {
  if (!(d >= 0)) return;
  drag_ = d;
  if (record_) record_->body->SetLinearDamping(d);
}

void Rigidbody2D::setAngularDrag(float d) {
  if (!(d >= 0)) return;
  angularDrag_ = d;
  if (record_) record_->body->SetAngularDamping(d);
}

void Rigidbody2D::setConstraints(unsigned flags) {
  // Bits outside the known flags are dropped.
  constraints_ = flags & RigidbodyConstraints2D::FreezeAll;
  if (record_) physics()->applyConstraints(*record_);
}

void Rigidbody2D::setSimulated(bool on) {
  simulated_ = on;
  if (record_ && !on) record_->body->SetEnabled(false);  // at once; enabling waits for the step
}

void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
  if (!isFinite(force) || type_ != RigidbodyType2D::Dynamic) return;
  if (!record_) {
    // Without a body an impulse becomes a velocity change, which addBody() later hands over: 10
    // newton-seconds on 2 kg add 5 m/s. A plain force is dropped, as there is no step to spread it
    // over.
    if (mode == ForceMode2D::Impulse) velocity_ += force / mass_;
    return;
  }
  if (mode == ForceMode2D::Impulse)
    record_->body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  else
    record_->body->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  if (!isFinite(force) || !isFinite(worldPoint) || type_ != RigidbodyType2D::Dynamic) return;
  if (!record_) {
    // The point is ignored here: without a body there is no centre of mass to take a lever arm
    // from, so the turning part is lost.
    addForce(force, mode);
    return;
  }
  if (mode == ForceMode2D::Impulse)
    record_->body->ApplyLinearImpulse({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
  else
    record_->body->ApplyForce({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  if (!std::isfinite(torque) || type_ != RigidbodyType2D::Dynamic) return;
  if (!record_) {
    // The mass stands in for the inertia: an impulse of 2 on 4 kg adds 0.5 radians, about 28.6
    // degrees, per second.
    if (mode == ForceMode2D::Impulse) angularVelocity_ += torque / mass_ * kRadToDeg;
    return;
  }
  if (mode == ForceMode2D::Impulse)
    record_->body->ApplyAngularImpulse(torque, true);
  else
    record_->body->ApplyTorque(torque, true);
}

void Rigidbody2D::movePosition(Vec2 position) {
  if (!isFinite(position)) return;
  if (!record_) {
    Vec3 p = transform().position();
    transform().setPosition({position.x, position.y, p.z});
    return;
  }
  // beforeSolve() applies the request and afterSolve() clears it. A second call before the step
  // replaces the first, and a disabled body keeps its request pending.
  record_->hasMove = true;
  record_->movePosition = position;
}

void Rigidbody2D::moveRotation(float degrees) {
  if (!std::isfinite(degrees)) return;
  if (!record_) {
    Vec3 e = transform().eulerAngles();
    transform().setEulerAngles({e.x, e.y, degrees});
    return;
  }
  record_->hasMoveRotation = true;
  record_->moveRotation = degrees / kRadToDeg;
}

Vec2 Rigidbody2D::position() const {
  if (!record_) return transform().position().xy();
  // A transform moved since the last step shows here after syncBody() has carried it over.
  b2Vec2 p = record_->body->GetPosition();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
  // The body's angle keeps counting past a full turn, so two turns can read 720, while the
  // fallback below stays within -180 to 180.
  if (record_) return record_->body->GetAngle() * kRadToDeg;
  Vec3 right = transform().rotation() * Vec3::right();
  return std::atan2(right.y, right.x) * kRadToDeg;
}

// --- colliders ----------------------------------------------------------------------------------

Collider2D::~Collider2D() {
  if (record_) record_->collider = nullptr;
}

void Collider2D::awake() {
  // Shapes are made at once if a registered body is found above; otherwise the next prepare()
  // makes them.
  object().world().system<PhysicsWorld2D>().addCollider(*this);
}

void Collider2D::setOffset(Vec2 offset) {
  if (!isFinite(offset) || offset == offset_) return;
  offset_ = offset;
  shapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return object().getComponentInParent<Rigidbody2D>();
}

void BoxCollider2D::setSize(Vec2 size) {
  // Zero passes: such a box simply gets no fixtures until its size changes.
  if (!isFinite(size) || size.x < 0 || size.y < 0) {
    log("BoxCollider2D on " + object().name() + ": size must not be negative");
    return;
  }
  if (size == size_) return;
  size_ = size;
  shapeChanged();
}

void CircleCollider2D::setRadius(float r) {
  if (!std::isfinite(r) || r < 0) {
    log("CircleCollider2D on " + object().name() + ": radius must not be negative");
    return;
  }
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

void PolygonCollider2D::setPoints(std::vector<Vec2> points) {
  // The whole list is checked before it is stored, so one bad point leaves the old outline in
  // place. Crossing edges are found later, when the world builds the shape.
  for (Vec2 p : points)
    if (!isFinite(p)) {
      log("PolygonCollider2D on " + object().name() + ": points must be finite");
      return;
    }
  points_ = std::move(points);
  shapeChanged();
}

}  // namespace engine
