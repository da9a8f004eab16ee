// The 2D physics world: keeping Box2D in step with the transforms, stepping it and reporting
// the touching pairs.
//
// Sections: settings - records - the step (sync, solve, write back) - contacts.
#include "engine/physics2d/internal/world2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine::physics2d_detail {

namespace {
// Keeps Box2D bodies and fixtures matched to the components and turns the solver's results back
// into transforms and touching pairs. A step runs prepare(), solve() and collectContacts() in that
// order: transforms are read into the bodies, the world is stepped and poses are written back,
// then the pairs touching at the end poses are listed. Records link the two sides: components
// point to them through record_, and bodies and fixtures through their user data, so a record has
// to stay at its address until its Box2D objects are gone. Transform versions tell a move made by
// the game from one written by the step itself.
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

Static<Settings2D> gSettings;

b2Vec2 toB2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
  return {v.x, v.y};
}

struct Pose2 {
  Vec2 position;
  float angle = 0;  // radians
};

// The plane pose of a transform: its position and the turn of its x axis about z. Scale and
// mirroring are not part of the pose; they are baked into the shapes.
Pose2 poseOf(const Transform& t) {
  Vec3 p = t.position();
  Vec3 right = t.rotation() * Vec3::right();
  // An x axis pointing along z has no direction in the plane, and atan2 would turn its rounding
  // noise into a random angle, so 0 is used. A half turn about y gives right = (-1, 0) and angle
  // pi; the mirroring that remains goes into the shape.
  float angle =
      (std::fabs(right.x) + std::fabs(right.y) > 1e-6f) ? std::atan2(right.y, right.x) : 0;
  return {{p.x, p.y}, angle};
}

ColliderRecord* recordOf(b2Fixture* f) {
  return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer);
}
BodyRecord* recordOf(b2Body* b) {
  return reinterpret_cast<BodyRecord*>(b->GetUserData().pointer);
}

// A sleeping body does not notice that its support has moved or gone and would hang in the air.
// The contact list also holds neighbours whose bounding boxes merely overlap; waking those does no
// harm.
void wakeTouching(b2Body* body) {
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}
}  // namespace

Settings2D& settings() {
  return *gSettings;
}

// --- records ------------------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D()
    : PhysicsWorldBase(physics_detail::Dimension::Two),
      world_(std::make_unique<b2World>(toB2(settings().gravity))) {
  // Box2D now asks ShouldCollide() in place of its own category and mask test.
  world_->SetContactFilter(this);
  matrixVersion_ = settings().layers.version();
}

PhysicsWorld2D::~PhysicsWorld2D() {
  // The components may outlive this world (it goes first when a World is torn down).
  for (auto& b : bodies_)
    if (b->rigidbody) b->rigidbody->record_ = nullptr;
  for (auto& c : colliders_)
    if (c->collider) c->collider->record_ = nullptr;
  contacts_.clear();
}

void PhysicsWorld2D::addBody(Rigidbody2D& rb) {
  if (rb.record_) return;
  auto record = std::make_unique<BodyRecord>();
  BodyRecord* r = record.get();
  r->rigidbody = &rb;
  r->object = &rb.object();
  Transform& t = rb.object().transform();
  Pose2 pose = poseOf(t);
  b2BodyDef def;
  def.type = rb.type_ == RigidbodyType2D::Dynamic     ? b2_dynamicBody
             : rb.type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                      : b2_staticBody;
  def.position = toB2(pose.position);
  def.angle = pose.angle;
  // Velocities set, or gathered from impulses, before the body existed take effect here.
  def.linearVelocity = toB2(rb.velocity_);
  def.angularVelocity = rb.angularVelocity_ / kRadToDeg;
  def.gravityScale = rb.gravityScale_;
  def.linearDamping = rb.drag_;
  def.angularDamping = rb.angularDrag_;
  def.fixedRotation = (rb.constraints_ & RigidbodyConstraints2D::FreezeRotation) != 0;
  def.enabled = rb.simulated_ && rb.object().activeInHierarchy();
  def.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->body = world_->CreateBody(&def);
  // The body was created at this pose, so the first syncBody() must not take it for a move.
  r->syncedVersion = t.version();
  // Set before the colliders are synced below, since syncCollider() finds its owner through
  // record_.
  rb.record_ = r;
  physics_detail::appendSlot(bodies_, std::move(record));
  // Also makes syncCollider() look up the owner again for colliders that have not moved, so they
  // leave their static holder or an outer body for this one.
  ownersDirty_ = true;
  // Colliders already below it join at once, so an impulse given right away sees the shapes.
  float dt = rb.object().world().time().fixedDeltaTime();
  for (Collider2D* c : rb.object().getComponentsInChildren<Collider2D>())
    if (c->record_) syncCollider(*c->record_, dt);
  updateMass(*r);
}

void PhysicsWorld2D::addCollider(Collider2D& c) {
  if (c.record_) return;
  auto record = std::make_unique<ColliderRecord>();
  record->collider = &c;
  // Ids grow in order of creation, and addTouch() uses them to decide which side of a pair is a.
  record->id = nextColliderId_++;
  c.record_ = record.get();
  physics_detail::appendSlot(colliders_, std::move(record));
  // A collider added to a live body counts for its mass at once.
  if (Rigidbody2D* rb = c.object().getComponentInParent<Rigidbody2D>(); rb && rb->record_) {
    syncCollider(*c.record_, c.object().world().time().fixedDeltaTime());
    updateMass(*rb->record_);
  }
}

void PhysicsWorld2D::destroyFixtures(ColliderRecord& r) {
  if (!r.owner || r.fixtures.empty()) {
    r.fixtures.clear();
    return;
  }
  // Done before the fixtures go, because destroying them removes the contacts that this walks.
  wakeTouching(r.owner->body);
  for (b2Fixture* f : r.fixtures) r.owner->body->DestroyFixture(f);
  r.fixtures.clear();
  r.owner->massDirty = true;
}

// Fixtures are destroyed while their body still exists. Colliders keep their records with a null
// owner, which makes the next syncCollider() attach them to another body or a static holder.
void PhysicsWorld2D::removeBody(BodyRecord* r) {
  for (ColliderRecord* c : r->colliders) {
    destroyFixtures(*c);
    c->owner = nullptr;
  }
  wakeTouching(r->body);
  world_->DestroyBody(r->body);
  if (r->rigidbody) r->rigidbody->record_ = nullptr;
  ownersDirty_ = true;
  // Frees the record, so it has to come last.
  physics_detail::eraseSlot(bodies_, r);
}

void PhysicsWorld2D::removeCollider(ColliderRecord* r) {
  destroyFixtures(*r);
  if (r->owner) {
    // Otherwise the owner would keep a dangling pointer that removeBody() later follows.
    std::erase(r->owner->colliders, r);
    r->owner->massDirty = true;
  }
  // The holder record does not own its Box2D body, so freeing the record alone would leave the
  // body in the world.
  if (r->holder) world_->DestroyBody(r->holder->body);
  if (r->collider) r->collider->record_ = nullptr;
  physics_detail::eraseSlot(colliders_, r);
}

// Body and colliders may come in either order: removeBody() leaves its colliders without an owner,
// and removeCollider() accepts that.
void PhysicsWorld2D::onObjectDestroyed(Object& o) {
  for (const auto& c : o.components()) {
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->record_) removeBody(rb->record_);
    if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->record_)
      removeCollider(col->record_);
  }
}

// Runs first in prepare(), because syncCollider() and beforeSolve() use the collider and rigidbody
// pointers without a null check.
void PhysicsWorld2D::purge() {
  // Components destroyed on their own (not with their object) leave records without owners.
  for (size_t i = bodies_.size(); i-- > 0;)
    if (!bodies_[i]->rigidbody) removeBody(bodies_[i].get());
  // Counting down keeps the index valid and skips no record when an entry is erased.
  for (size_t i = colliders_.size(); i-- > 0;)
    if (!colliders_[i]->collider) removeCollider(colliders_[i].get());
}

void PhysicsWorld2D::bodyTypeChanged(BodyRecord& r) {
  RigidbodyType2D t = r.rigidbody->type_;
  r.body->SetType(t == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                  : t == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                    : b2_staticBody);
  // SetType() recomputes the mass from the fixtures, so the component's mass has to be put back.
  updateMass(r);
}

// Box2D has a flag for fixed rotation but none for a fixed axis; beforeSolve() and afterSolve()
// enforce the position flags.
void PhysicsWorld2D::applyConstraints(BodyRecord& r) {
  r.body->SetFixedRotation((r.rigidbody->constraints_ & RigidbodyConstraints2D::FreezeRotation) !=
                           0);
}

void PhysicsWorld2D::updateMass(BodyRecord& r) {
  // Cleared for non-dynamic bodies too: they need no mass now, and bodyTypeChanged() calls here
  // again if they become dynamic.
  r.massDirty = false;
  if (!r.rigidbody || r.body->GetType() != b2_dynamicBody) return;
  // Shapes give the centre and the spread of the mass; the body's own mass sets the total.
  bool solid = false;
  // Triggers have density 0, so a body with nothing but triggers counts as having no shape.
  for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) solid |= !f->IsSensor();
  float mass = r.rigidbody->mass_;
  b2MassData data;
  if (solid) {
    // Goes back to the values from the fixtures, so the scaling below does not build on an earlier
    // result. A centred 2 x 1 box has mass 2 and inertia 0.833; for a body of 6 kg the inertia
    // becomes 2.5.
    r.body->ResetMassData();
    r.body->GetMassData(&data);
    float shapesMass = data.mass > 1e-9f ? data.mass : 1;
    data.I *= mass / shapesMass;
    data.mass = mass;
  } else {
    // No shape: it turns as if its inertia were its mass (a radius of gyration of 1).
    data.mass = mass;
    data.center.SetZero();
    data.I = mass;
  }
  r.body->SetMassData(&data);
}

// --- the step -----------------------------------------------------------------------------------

void PhysicsWorld2D::syncBody(BodyRecord& r, float dt) {
  Object* o = r.object.get();
  if (!o) return;
  bool active = o->activeInHierarchy() && !o->markedForDestroy();
  if (r.rigidbody) active = active && r.rigidbody->simulated_;
  // Called on a change only, since switching a body removes or recreates its entries in the broad
  // phase.
  if (r.body->IsEnabled() != active) r.body->SetEnabled(active);
  r.velocityBefore = fromB2(r.body->GetLinearVelocity());
  if (active) {
    Transform& t = o->transform();
    uint32_t version = t.version();
    if (version != r.syncedVersion) {
      Pose2 pose = poseOf(t);
      b2Vec2 cur = r.body->GetPosition();
      float curAngle = r.body->GetAngle();
      // The shorter way round: a body at 370 degrees and a transform at 10 differ by 0, not by
      // -360.
      float turn = std::remainder(pose.angle - curAngle, kTwoPi);
      Vec2 shift = pose.position - fromB2(cur);
      // The version also changes when the scale does, so a real move, beyond about a micrometre,
      // is required before the body is touched.
      if (shift.sqrLength() > 1e-12f || std::fabs(turn) > 1e-6f) {
        // Moved by its transform: the body follows at once (and its motion counts as speed
        // for the contact reports).
        r.velocityBefore += shift / dt;
        // Adding the turn keeps the body's angle continuous: from 350 degrees to a pose of 10 it
        // becomes 370, not 10.
        r.body->SetTransform(toB2(pose.position), curAngle + turn);
        r.body->SetAwake(true);
        wakeTouching(r.body);
      }
      // Not reached while inactive, so a body moved while switched off catches up when it is
      // enabled again.
      r.syncedVersion = version;
    }
  }
  // Taken after the move above, so afterSolve() measures the solver's motion alone and frozen axes
  // hold at the new place.
  r.positionBefore = r.body->GetPosition();
  r.angleBefore = r.body->GetAngle();
}

void PhysicsWorld2D::syncCollider(ColliderRecord& r, float dt) {
  Collider2D* c = r.collider;
  if (!c->isActiveAndEnabled()) {
    // Owner and record stay. Once the collider is active again, the empty fixture list leads to a
    // rebuild below.
    destroyFixtures(r);
    return;
  }
  Transform& t = c->transform();
  uint32_t version = t.version();
  // The owner is null for a new record or after removeBody().
  bool moved = version != r.syncedVersion || !r.owner;
  if (moved || ownersDirty_) {
    Rigidbody2D* rb = c->object().getComponentInParent<Rigidbody2D>();
    BodyRecord* owner = rb ? rb->record_ : nullptr;
    // Also the case when the nearest Rigidbody2D has no record yet; addBody() then takes the
    // collider over.
    if (!owner) {
      if (!r.holder) {
        r.holder = std::make_unique<BodyRecord>();
        r.holder->object = &c->object();
        Pose2 pose = poseOf(t);
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(pose.position);
        def.angle = pose.angle;
        def.userData.pointer = reinterpret_cast<uintptr_t>(r.holder.get());
        r.holder->body = world_->CreateBody(&def);
        r.holder->syncedVersion = version;
      }
      owner = r.holder.get();
    }
    if (owner != r.owner) {
      // Must run while r.owner is still the old body, which holds these fixtures.
      destroyFixtures(r);
      if (r.owner) std::erase(r.owner->colliders, &r);
      r.owner = owner;
      owner->colliders.push_back(&r);
      owner->massDirty = true;
    }
    // The fixtures have left the holder by now; destroying its body earlier would leave dangling
    // pointers in r.fixtures.
    if (r.holder && owner != r.holder.get()) {
      world_->DestroyBody(r.holder->body);
      r.holder.reset();
    }
  }
  // Holders are not in bodies_, so the loop in prepare() misses them and they follow their
  // transform from here.
  if (r.owner == r.holder.get()) syncBody(*r.holder, dt);

  Affine2 relative = r.relative;
  if (moved || r.fixtures.empty()) {
    // Measured between the two transforms (not against Box2D's copy of the body's pose), so
    // float noise from writing poses back does not look like a moved collider.
    Object* ownerObject = r.owner->object.get();
    if (!ownerObject) return;
    Pose2 frame = poseOf(ownerObject->transform());
    // With the body at (5, 0) turned by 90 degrees and the collider at (5, 1), the translation is
    // (1, 0). It stays so however the two travel together, and no rebuild follows.
    relative =
        Affine2::rigid(frame.position, frame.angle).inverse() * Affine2::fromMat4(t.localToWorld());
  }
  int layer = physics_detail::layerIndex(c->object().layer());
  bool layerChanged = layer != r.layer || matrixVersion_ != settings().layers.version();
  // Updated before any rebuild or refilter, since ShouldCollide() reads the layer from the record.
  r.layer = layer;
  // Compared with the transform the fixtures were baked from, not with the last step's, so slow
  // drift adds up and does trigger a rebuild.
  bool rebuild = r.shapeVersion != c->shapeVersion() || !relative.nearlyEquals(r.relative, 1e-5f) ||
                 (r.fixtures.empty() && !r.refused);
  if (rebuild) {
    r.relative = relative;
    r.shapeVersion = c->shapeVersion();
    buildFixtures(r);
  } else if (layerChanged) {
    // Makes Box2D ask ShouldCollide() again for contacts that already exist. New fixtures need no
    // such call.
    for (b2Fixture* f : r.fixtures) f->Refilter();
  }
  r.syncedVersion = version;
}

void PhysicsWorld2D::buildFixtures(ColliderRecord& r) {
  destroyFixtures(r);
  r.refused = true;  // until a shape is made, do not retry each step
  Collider2D* c = r.collider;
  b2FixtureDef def;
  def.friction = c->friction();
  def.restitution = c->bounciness();
  def.isSensor = c->isTrigger();
  // With density 1 a shape's mass equals its area; updateMass() then scales the sum to the body's
  // mass.
  def.density = c->isTrigger() ? 0.0f : 1.0f;  // triggers add no mass
  def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
  b2Body* body = r.owner->body;
  const Affine2& m = r.relative;

  auto addPolygon = [&](std::vector<Vec2> outline, bool logRefusal) {
    outline = cleanOutline(outline, 0.006f);  // Box2D welds closer points
    if (outline.size() < 3) return;           // e.g. a scale of 0: no shape for now
    auto pieces = convexPieces(outline, b2_maxPolygonVertices);
    if (pieces.empty() && logRefusal)
      log("PolygonCollider2D on " + c->object().name() + ": outline crosses itself, no shape made");
    for (auto& piece : pieces) {
      // Splitting can create short edges that the whole outline did not have.
      piece = cleanOutline(piece, 0.006f);
      if (piece.size() < 3 || std::fabs(signedArea2(piece)) < 1e-5f) continue;
      std::vector<b2Vec2> pts;
      for (Vec2 p : piece) pts.push_back(toB2(p));
      b2PolygonShape shape;
      shape.Set(pts.data(), int32(pts.size()));
      // CreateFixture() copies the shape, so a local one will do.
      def.shape = &shape;
      r.fixtures.push_back(body->CreateFixture(&def));
    }
  };

  if (auto* box = dynamic_cast<BoxCollider2D*>(c)) {
    // Size 2 x 1 with offset (1, 0) gives corners from (0, -0.5) to (2, 0.5) before m is applied.
    // Refusals are not logged for boxes, as an affine image of a rectangle cannot cross itself.
    Vec2 h = box->size() * 0.5f, o = c->offset_;
    addPolygon({m.apply(o + Vec2{-h.x, -h.y}), m.apply(o + Vec2{h.x, -h.y}),
                m.apply(o + Vec2{h.x, h.y}), m.apply(o + Vec2{-h.x, h.y})},
               false);
  } else if (auto* circle = dynamic_cast<CircleCollider2D*>(c)) {
    // Circles stay circles under uneven scale: radius 0.5 scaled by (2, 3) becomes 1.5.
    float radius = circle->radius() * m.maxAxisScale();
    if (radius > 1e-4f) {
      b2CircleShape shape;
      shape.m_p = toB2(m.apply(c->offset_));
      shape.m_radius = radius;
      def.shape = &shape;
      r.fixtures.push_back(body->CreateFixture(&def));
    }
  } else if (auto* poly = dynamic_cast<PolygonCollider2D*>(c)) {
    std::vector<Vec2> outline;
    for (Vec2 p : poly->points()) outline.push_back(m.apply(p + c->offset_));
    addPolygon(std::move(outline), true);
  }
  if (!r.fixtures.empty()) r.refused = false;
  r.owner->massDirty = true;
}

void PhysicsWorld2D::beforeSolve(float dt) {
  for (auto& rec : bodies_) {
    BodyRecord& r = *rec;
    // Skipped bodies keep their pending move requests.
    if (!r.body->IsEnabled() || r.body->GetType() == b2_staticBody) continue;
    if (r.hasMove || r.hasMoveRotation) {
      // The half that was not requested keeps its present value.
      b2Vec2 target = r.hasMove ? toB2(r.movePosition) : r.body->GetPosition();
      float angle = r.hasMoveRotation ? r.moveRotation : r.body->GetAngle();
      if (r.body->GetType() == b2_kinematicBody) {
        // Kinematic moves sweep through the step, so what they pass is pushed and reported.
        r.body->SetLinearVelocity((1.0f / dt) * (target - r.body->GetPosition()));
        // Turns the shorter way: from 350 degrees to 10 is +20, which over a step of 0.02 s means
        // 1000 degrees per second.
        r.body->SetAngularVelocity(std::remainder(angle - r.body->GetAngle(), kTwoPi) / dt);
      } else {
        // A dynamic body jumps to the target and keeps its velocity.
        r.body->SetTransform(target, angle);
        r.body->SetAwake(true);
      }
    }
    // Comes after the move, so a frozen axis also cancels the velocity a kinematic move has just
    // set.
    unsigned frozen = r.rigidbody->constraints_;
    b2Vec2 v = r.body->GetLinearVelocity();
    if (frozen & RigidbodyConstraints2D::FreezePositionX) v.x = 0;
    if (frozen & RigidbodyConstraints2D::FreezePositionY) v.y = 0;
    r.body->SetLinearVelocity(v);
    if (frozen & RigidbodyConstraints2D::FreezeRotation) r.body->SetAngularVelocity(0);
  }
}

void PhysicsWorld2D::afterSolve(float dt) {
  struct Moved {
    int depth;
    BodyRecord* record;
  };
  std::vector<Moved> moved;
  bool nested = false;
  for (auto& rec : bodies_) {
    BodyRecord& r = *rec;
    if (!r.body->IsEnabled() || r.body->GetType() == b2_staticBody) continue;
    if (r.hasMove || r.hasMoveRotation) {
      if (r.body->GetType() == b2_kinematicBody) {
        // The velocity served to reach the target; left in place, it would carry the body on in
        // the next step.
        r.body->SetLinearVelocity(b2Vec2_zero);
        r.body->SetAngularVelocity(0);
      }
      r.hasMove = r.hasMoveRotation = false;
    }
    unsigned frozen = r.rigidbody->constraints_;
    if (frozen & RigidbodyConstraints2D::FreezePosition) {
      b2Vec2 p = r.body->GetPosition(), v = r.body->GetLinearVelocity();
      // Forces and contacts still act inside the step. Under default gravity and a step of 0.02 s,
      // a body frozen in y gains -0.196 m/s and sinks about 0.004 m, which is undone here.
      if (frozen & RigidbodyConstraints2D::FreezePositionX) p.x = r.positionBefore.x, v.x = 0;
      if (frozen & RigidbodyConstraints2D::FreezePositionY) p.y = r.positionBefore.y, v.y = 0;
      if (!(p == r.body->GetPosition())) r.body->SetTransform(p, r.body->GetAngle());
      r.body->SetLinearVelocity(v);
    }
    b2Vec2 shift = r.body->GetPosition() - r.positionBefore;
    float turn = r.body->GetAngle() - r.angleBefore;
    // Bodies at rest are not written back, so their transforms keep their version.
    if (shift.LengthSquared() <= 1e-14f && std::fabs(turn) <= 1e-7f) continue;
    int depth = 0;
    if (r.object)
      for (Transform* p = r.object->transform().parent(); p; p = p->parent()) ++depth;
    nested |= depth > 0;
    moved.push_back({depth, &r});
  }
  // Parents first, so a moved child keeps the world pose its own body gave it.
  if (nested)
    std::stable_sort(moved.begin(), moved.end(),
                     [](const Moved& a, const Moved& b) { return a.depth < b.depth; });
  for (const Moved& m : moved) {
    BodyRecord& r = *m.record;
    if (!r.object) continue;
    Transform& t = r.object->transform();
    b2Vec2 p = r.body->GetPosition();
    // The plane has no depth, so the transform's own z is kept.
    t.setPosition({p.x, p.y, t.position().z});
    // The step's turn is added to the present rotation, not set as an absolute angle, so a tilt
    // about x or y survives.
    float turn = r.body->GetAngle() - r.angleBefore;
    if (std::fabs(turn) > 1e-7f)
      t.setRotation(Quat::angleAxis(turn * kRadToDeg, Vec3::forward()) * t.rotation());
    // Read after both writes, so the next syncBody() does not take the step's own motion for a
    // move by the game.
    r.syncedVersion = t.version();
  }
}

// Bodies come before colliders, and masses last, when the fixtures are final, so several changed
// shapes cost one update per body.
void PhysicsWorld2D::prepare(float dt) {
  purge();
  world_->SetGravity(toB2(settings().gravity));
  for (auto& b : bodies_) syncBody(*b, dt);
  for (auto& c : colliders_) syncCollider(*c, dt);
  // Both marks are reset after the loop, so that each collider in it has seen the change.
  ownersDirty_ = false;
  matrixVersion_ = settings().layers.version();
  for (auto& b : bodies_)
    if (b->massDirty) updateMass(*b);
}

void PhysicsWorld2D::solve(float dt) {
  beforeSolve(dt);
  // 8 velocity and 3 position iterations. By default Step() clears the applied forces at its end,
  // so a force acts for one step.
  world_->Step(dt, 8, 3);
  afterSolve(dt);
}

// --- contacts -----------------------------------------------------------------------------------

bool PhysicsWorld2D::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  ColliderRecord* ra = recordOf(a);
  ColliderRecord* rb = recordOf(b);
  // A destroyed component's fixtures stay in the world until purge() runs.
  if (!ra->collider || !rb->collider) return false;
  return settings().layers.meet(ra->layer, rb->layer);
}

void PhysicsWorld2D::addTouch(b2Fixture* fa, b2Fixture* fb, const b2Manifold* manifold) {
  ColliderRecord* ra = recordOf(fa);
  ColliderRecord* rb = recordOf(fb);
  if (!ra->collider || !rb->collider || !ra->owner || !rb->owner) return;
  b2WorldManifold world;
  // Sensor pairs pass no manifold and so report no points.
  int pointCount = manifold ? manifold->pointCount : 0;
  if (pointCount > 0)
    world.Initialize(manifold, fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                     fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
  Vec3 normal;
  if (pointCount > 0) normal = {world.normal.x, world.normal.y, 0};
  // The lower id becomes a. If fixture A has id 7 and B id 3, the sides swap and a normal of (1,
  // 0) becomes (-1, 0), again pointing from a to b.
  if (ra->id > rb->id) {
    std::swap(ra, rb);
    normal = -normal;
  }
  bool isNew = false;
  // The reference points into the tracker's list, which may move when another pair is added, so it
  // is not kept beyond this call.
  physics_detail::TouchingPair& pair =
      contacts_.touch(physics_detail::pairKey(ra->id, rb->id), isNew);
  auto side = [](ColliderRecord* r) {
    physics_detail::ContactSide s;
    s.collider = r->collider;
    s.colliderObject = &r->collider->object();
    if (r->owner->rigidbody) s.bodyObject = &r->owner->rigidbody->object();
    s.velocity = r->owner->velocityBefore;
    return s;
  };
  // Further fixture pairs of the same two colliders add points only; sides and normal come from
  // the first.
  if (isNew) {
    pair.trigger = fa->IsSensor() || fb->IsSensor();
    pair.a = side(ra);
    pair.b = side(rb);
    pair.normal = normal;
  }
  for (int i = 0; i < pointCount; ++i)
    pair.points.push_back({world.points[i].x, world.points[i].y, 0});
}

void PhysicsWorld2D::collectContacts() {
  contacts_.beginStep();
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    if (fa->IsSensor() || fb->IsSensor()) {
      // Box2D tests sensor overlaps at the start of a step, with the poses before it. Tested
      // here on the end poses instead: a body that crosses into a trigger and hits something
      // solid in one step is stopped (often unhooked by the game) before the next step looks.
      if (b2TestOverlap(fa->GetShape(), c->GetChildIndexA(), fb->GetShape(), c->GetChildIndexB(),
                        fa->GetBody()->GetTransform(), fb->GetBody()->GetTransform()))
        addTouch(fa, fb, nullptr);
      continue;
    }
    // The list also holds pairs whose bounding boxes overlap without contact.
    if (c->IsTouching()) addTouch(fa, fb, c->GetManifold());
  }
  findNonDynamicContacts();
}

void PhysicsWorld2D::findNonDynamicContacts() {
  // Box2D makes contacts only where a dynamic body takes part. Kinematic bodies (moved by
  // their transform or velocity) must still meet static and kinematic colliders: they are
  // few, so each looks for its overlaps directly.
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } query;
  for (auto& rec : bodies_) {
    BodyRecord& r = *rec;
    if (r.body->GetType() != b2_kinematicBody || !r.body->IsEnabled()) continue;
    for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
      const b2AABB& box = f->GetAABB(0);
      query.found.clear();
      world_->QueryAABB(&query, box);
      for (b2Fixture* g : query.found) {
        b2Body* other = g->GetBody();
        // Pairs with a dynamic body are already in Box2D's contact list.
        if (other == r.body || other->GetType() == b2_dynamicBody || !other->IsEnabled()) continue;
        // Two kinematic bodies find each other from both sides. Of slots 2 and 5, the pair is
        // reported from 2 and skipped from 5, so its points are not added twice.
        if (other->GetType() == b2_kinematicBody && recordOf(other)->slot < r.slot) continue;
        // The query works with the enlarged boxes of Box2D's tree; the fixtures' own boxes drop
        // near misses before the exact test.
        if (!b2TestOverlap(box, g->GetAABB(0)) || !ShouldCollide(f, g)) continue;
        const b2Transform& xa = r.body->GetTransform();
        const b2Transform& xb = other->GetTransform();
        if (f->IsSensor() || g->IsSensor()) {
          if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, xa, xb)) addTouch(f, g, nullptr);
          continue;
        }
        // Box2D keeps no contact for these pairs, so the manifold is computed here by the function
        // that fits the two shapes.
        b2Manifold m;
        bool circleA = f->GetType() == b2Shape::e_circle;
        bool circleB = g->GetType() == b2Shape::e_circle;
        auto* sa = f->GetShape();
        auto* sb = g->GetShape();
        if (circleA && circleB) {
          b2CollideCircles(&m, static_cast<b2CircleShape*>(sa), xa, static_cast<b2CircleShape*>(sb),
                           xb);
          if (m.pointCount > 0) addTouch(f, g, &m);
        } else if (!circleA && circleB) {
          b2CollidePolygonAndCircle(&m, static_cast<b2PolygonShape*>(sa), xa,
                                    static_cast<b2CircleShape*>(sb), xb);
          if (m.pointCount > 0) addTouch(f, g, &m);
        } else if (circleA && !circleB) {
          b2CollidePolygonAndCircle(&m, static_cast<b2PolygonShape*>(sb), xb,
                                    static_cast<b2CircleShape*>(sa), xa);
          // The polygon has to be the first argument above, so the fixtures are swapped here as
          // well; otherwise transforms and normal would belong to the wrong side.
          if (m.pointCount > 0) addTouch(g, f, &m);
        } else {
          b2CollidePolygons(&m, static_cast<b2PolygonShape*>(sa), xa,
                            static_cast<b2PolygonShape*>(sb), xb);
          if (m.pointCount > 0) addTouch(f, g, &m);
        }
      }
    }
  }
}

}  // namespace engine::physics2d_detail
