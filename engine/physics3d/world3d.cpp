// The 3D physics world: keeping Bullet in step with the transforms, stepping it, reporting the
// touching pairs and casting rays.
//
// Sections: helpers - records - sync (transforms to Bullet) - the step - contacts - ray casts.
#include "engine/physics3d/internal/world3d.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine::physics3d_detail {

// --- helpers ------------------------------------------------------------------------------------

namespace {
// Components are mirrored by records that hold their Bullet shapes and objects. A solid collider
// below a body becomes a shape of that body, while static colliders and triggers get a collision
// object of their own. sync compares version counters to find what changed, marks affected bodies
// for rebuild and rebuilds them last, with replaced shapes kept in retired_ until then. prepare
// has to run before solve, because solve and collectContacts use the poses and velocities that
// sync saved. raycast runs the same sync first, so it shares all this state with the step.
Static<Settings3D> gSettings;

// Pairs closer than this count as touching (shapes in resting contact hover about here).
constexpr float kTouchDistance = 0.01f;

btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Quat fromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
btTransform poseOf(const Transform& t) {
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}
// The absolute value of the dot product is compared because q and -q are the same rotation: a dot
// product of -1 counts as equal just as 1 does.
bool nearlySame(const btTransform& a, const btTransform& b, float eps = 1e-6f) {
  if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
  btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::fabs(std::fabs(qa.dot(qb)) - 1) < eps * eps;
}
bool nearlySame(Vec3 a, Vec3 b) {
  return (a - b).sqrLength() < 1e-10f;
}
Vec3 absolute(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float largest(Vec3 v) {
  return std::max({v.x, v.y, v.z});
}
}  // namespace

Settings3D& settings() {
  return *gSettings;
}

// --- records ------------------------------------------------------------------------------------

PhysicsWorld3D::PhysicsWorld3D()
    : PhysicsWorldBase(physics_detail::Dimension::Three),
      configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), configuration_.get())) {
  // The filter is asked when the broadphase makes a pair, not on each step. A change that alters
  // its answer therefore has to take the objects out of the world and put them back.
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
  gravity_ = settings().gravity;
  world_->setGravity(toBt(gravity_));
  matrixVersion_ = settings().layers.version();
}

PhysicsWorld3D::~PhysicsWorld3D() {
  // The components may outlive this world (it goes first when a World is torn down).
  for (auto& c : colliders_) {
    // Objects have to leave the Bullet world before the records that own them are freed. Clearing
    // record_ tells a surviving component that it is no longer simulated.
    removeOwnObject(*c);
    if (c->collider) c->collider->record_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->inWorld) world_->removeRigidBody(b->body.get());
    if (b->rigidbody) b->rigidbody->record_ = nullptr;
  }
  contacts_.clear();
}

void PhysicsWorld3D::addBody(Rigidbody& rb) {
  if (rb.record_) return;
  auto record = std::make_unique<BodyRecord>();
  BodyRecord* r = record.get();
  r->rigidbody = &rb;
  r->object = &rb.object();
  r->info.body = r;
  r->compound = std::make_unique<btCompoundShape>();
  // There is no motion state, so Bullet never writes to the transform itself: syncBody and
  // afterSolve copy poses by hand. The empty compound is a placeholder until rebuildBody picks the
  // real shape.
  btRigidBody::btRigidBodyConstructionInfo ci(rb.mass_, nullptr, r->compound.get());
  r->body = std::make_unique<btRigidBody>(ci);
  r->body->setUserPointer(&r->info);
  r->body->setWorldTransform(poseOf(rb.object().transform()));
  // The interpolation pose is the start of the next step's motion for a kinematic body. Setting it
  // equal to the world pose keeps a new body from appearing to sweep in from elsewhere.
  r->body->setInterpolationWorldTransform(r->body->getWorldTransform());
  r->body->setLinearVelocity(toBt(rb.velocity_));
  r->body->setAngularVelocity(toBt(rb.angularVelocity_));
  // Marks the starting pose as already seen, so the next sync does not take it for a move.
  r->syncedVersion = rb.object().transform().version();
  rb.record_ = r;
  physics_detail::appendSlot(bodies_, std::move(record));
  // Colliders below this object may now belong to another body, so the next sync looks up every
  // active collider's owner again, even where no transform changed.
  ownersDirty_ = true;
  // In the world at once, with the colliders already below it, so impulses given right away
  // see its mass and shapes.
  for (Collider* c : rb.object().getComponentsInChildren<Collider>())
    if (c->record_) syncCollider(*c->record_);
  if (rb.object().activeInHierarchy()) rebuildBody(*r);
  // Shapes replaced by the syncCollider calls above can go only now that the body has been rebuilt
  // without them.
  retired_.clear();
}

void PhysicsWorld3D::addCollider(Collider& c) {
  if (c.record_) return;
  auto record = std::make_unique<ColliderRecord>();
  record->collider = &c;
  // Ids only grow, and collectContacts orders each pair by them, so the id has to stay the same
  // for the life of the record.
  record->id = nextColliderId_++;
  record->info.collider = record.get();
  c.record_ = record.get();
  physics_detail::appendSlot(colliders_, std::move(record));
  // A collider added to a live body counts for its mass and inertia at once.
  if (Rigidbody* rb = c.object().getComponentInParent<Rigidbody>(); rb && rb->record_) {
    syncCollider(*c.record_);
    if (rb->record_->rebuild) rebuildBody(*rb->record_);
    retired_.clear();
  }
}

void PhysicsWorld3D::removeOwnObject(ColliderRecord& r) {
  if (r.inWorld) world_->removeCollisionObject(r.object.get());
  r.inWorld = false;
}

// Removing first makes this a re-entry as well as a first entry: the old broadphase pairs go, and
// new ones pass the filter with the current layers and body.
void PhysicsWorld3D::addOwnObject(ColliderRecord& r) {
  if (r.inWorld) world_->removeCollisionObject(r.object.get());
  world_->addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
  r.inWorld = true;
}

// Cuts the collider loose from its body and from the world but keeps its shape and object for
// later use. The body is only marked, so the caller has to see that it gets rebuilt. Calling this
// on a collider that is already loose changes nothing.
void PhysicsWorld3D::detach(ColliderRecord& r) {
  removeOwnObject(r);
  if (r.owner) {
    if (r.solid) r.owner->rebuild = true;
    std::erase(r.owner->solids, &r);
    std::erase(r.owner->attached, &r);
  }
  r.owner = nullptr;
  r.solid = false;
  r.info.body = nullptr;
}

void PhysicsWorld3D::removeBody(BodyRecord* r) {
  // Iterates over a copy because detach erases from r->attached. The colliders keep their records,
  // and ownersDirty_ makes the next sync find them a new owner or turn them static.
  for (ColliderRecord* c : std::vector<ColliderRecord*>(r->attached)) detach(*c);
  if (r->inWorld) world_->removeRigidBody(r->body.get());
  if (r->rigidbody) r->rigidbody->record_ = nullptr;
  ownersDirty_ = true;
  physics_detail::eraseSlot(bodies_, r);
}

void PhysicsWorld3D::removeCollider(ColliderRecord* r) {
  // Read before detach, which clears r->owner.
  BodyRecord* owner = r->owner;
  detach(*r);
  // The body may still hold this shape until it is rebuilt: rebuild it now.
  if (owner) rebuildBody(*owner);
  if (r->collider) r->collider->record_ = nullptr;
  physics_detail::eraseSlot(colliders_, r);
}

void PhysicsWorld3D::onObjectDestroyed(Object& o) {
  for (const auto& c : o.components()) {
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->record_)
      removeCollider(col->record_);
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->record_) removeBody(rb->record_);
  }
}

void PhysicsWorld3D::purge() {
  // Counting down means an erase cannot make the loop skip a record.
  for (size_t i = colliders_.size(); i-- > 0;)
    if (!colliders_[i]->collider) removeCollider(colliders_[i].get());
  for (size_t i = bodies_.size(); i-- > 0;)
    if (!bodies_[i]->rigidbody) removeBody(bodies_[i].get());
}

// --- sync: transforms to Bullet ---------------------------------------------------------------

void PhysicsWorld3D::syncBody(BodyRecord& r, float dt) {
  Object* o = r.object.get();
  bool active = o && o->activeInHierarchy() && !o->markedForDestroy();
  if (!active) {
    if (r.inWorld) world_->removeRigidBody(r.body.get());
    r.inWorld = false;
    return;
  }
  // A body that is out of the world comes back through rebuildBody, which also takes in whatever
  // changed while it was inactive.
  if (!r.inWorld) r.rebuild = true;
  btRigidBody& body = *r.body;
  // The velocity before the solver changes it is what contacts report. A kinematic body starts
  // from zero and gets its velocity from how far its transform moved: 0.1 units in a step of 0.02
  // s gives 5 units per second.
  r.velocityBefore = r.rigidbody->kinematic_ ? Vec3{} : fromBt(body.getLinearVelocity());
  Transform& t = o->transform();
  uint32_t version = t.version();
  if (version != r.syncedVersion) {
    btTransform pose = poseOf(t);
    // The version also changes when the pose stays the same, for example after a change of scale.
    // Comparing poses keeps that from waking the body or adding velocity.
    if (!nearlySame(pose, body.getWorldTransform())) {
      // Moved by its transform: the body follows at once. A kinematic body keeps its last
      // pose as the start of the step, so Bullet sees it sweep and pushes what it meets.
      r.velocityBefore += fromBt(pose.getOrigin() - body.getWorldTransform().getOrigin()) / dt;
      body.setWorldTransform(pose);
      if (!r.rigidbody->kinematic_) body.setInterpolationWorldTransform(pose);
      body.activate(true);
    }
    r.syncedVersion = version;
  }
  int layer = physics_detail::layerIndex(o->layer());
  if (layer != r.info.layer) {
    r.info.layer = layer;
    r.rebuild = true;  // re-entering the world makes its pairs pass the filter again
  }
  // Saved after a transform move was taken over but before beforeSolve applies requested moves.
  // afterSolve therefore writes back the requested moves and the solver's motion, but not the pose
  // that just came from the transform.
  r.before = body.getWorldTransform();
}

// Builds the shape from the collider's size and bakedScale, so the caller has to set bakedScale
// first. Mirrored scales count by their absolute value, and sizes are kept at 1e-4 or more so that
// no shape collapses. A collider of another type ends up with no shape.
void PhysicsWorld3D::bakeShape(ColliderRecord& r) {
  Collider* c = r.collider;
  Vec3 s = absolute(r.bakedScale);
  std::unique_ptr<btCollisionShape> shape;
  if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
    // A sphere cannot be stretched, so the largest axis counts: radius 0.5 at scale (1, 2, 1)
    // gives radius 1.
    shape = std::make_unique<btSphereShape>(std::max(sphere->radius() * largest(s), 1e-4f));
  } else if (auto* box = dynamic_cast<BoxCollider*>(c)) {
    Vec3 h = Vec3::scale(box->size(), s) * 0.5f;
    shape = std::make_unique<btBoxShape>(
        btVector3(std::max(h.x, 1e-4f), std::max(h.y, 1e-4f), std::max(h.z, 1e-4f)));
    // The margin lies inside the box, so a thin box needs a smaller one. A box 0.02 high has a
    // half extent of 0.01 and gets a margin of 0.005 instead of 0.04.
    shape->setMargin(std::min(0.04f, std::max(1e-4f, std::min({h.x, h.y, h.z}) * 0.5f)));
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
    int axis = capsule->direction();
    float along = s[axis];
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float radius = std::max(capsule->radius() * across, 1e-4f);
    // height covers the whole capsule, while Bullet wants the distance between the cap centres.
    // Height 2 with radius 0.5 leaves 1; height 1 with radius 0.5 leaves 0, which is a sphere.
    float between = std::max(capsule->height() * along - 2 * radius, 0.0f);
    if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(radius, between);
    if (axis == 1) shape = std::make_unique<btCapsuleShape>(radius, between);
    if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(radius, between);
  }
  // Bodies and objects may still point at the old shape until they are rebuilt in this sync.
  if (r.shape) retired_.push_back(std::move(r.shape));
  r.shape = std::move(shape);
  r.shapeVersion = c->shapeVersion();
}

// Brings one collider up to date in a fixed order: owner, solid or not, shape, then placement.
// Each stage sets changed if what Bullet holds has to be replaced and not just moved. A solid
// collider only marks its body for rebuild, so the caller has to run rebuildBody afterwards.
void PhysicsWorld3D::syncCollider(ColliderRecord& r) {
  Collider* c = r.collider;
  if (!c->isActiveAndEnabled()) {
    detach(r);
    return;
  }
  Transform& t = c->transform();
  uint32_t version = t.version();
  bool moved = version != r.syncedVersion;
  bool changed = false;
  // Walking up the parents is the costly part, so it runs only if the transform changed, a body
  // came or went, or the collider has no shape yet.
  if (moved || ownersDirty_ || !r.shape) {
    Rigidbody* rb = c->object().getComponentInParent<Rigidbody>();
    BodyRecord* owner = rb ? rb->record_ : nullptr;
    if (owner != r.owner) {
      // detach comes before the new owner is stored, because it has to take the collider out of
      // the old owner's lists and mark that body for rebuild.
      detach(r);
      r.owner = owner;
      if (owner) owner->attached.push_back(&r);
      changed = true;
    }
  }
  bool solid = r.owner && !c->isTrigger();
  if (solid != r.solid) {
    // Switched between trigger and solid on the same body.
    if (r.solid) {
      std::erase(r.owner->solids, &r);
      r.owner->rebuild = true;
      r.solid = false;
    }
    removeOwnObject(r);
    changed = true;
  }
  Vec3 scale = t.lossyScale();
  if (!r.shape || r.shapeVersion != c->shapeVersion() || !nearlySame(scale, r.bakedScale)) {
    r.bakedScale = scale;
    bakeShape(r);
    changed = true;
  }
  if (!r.shape) return;
  r.info.body = r.owner;
  r.info.layer = physics_detail::layerIndex(c->object().layer());

  // The centre is scaled here and then turned and moved by the pose: centre (0, 1, 0) at scale 2
  // lies 2 units along the object's own y axis. This keeps the sign of the scale, unlike the
  // shape's size, so a mirrored object has its centre on the other side.
  r.shapeWorld =
      poseOf(t) * btTransform(btQuaternion::getIdentity(), toBt(Vec3::scale(scale, c->center_)));
  if (solid) {
    BodyRecord& owner = *r.owner;
    // Measured between the two transforms (not against Bullet's copy of the body's pose), so
    // float noise from writing poses back does not look like a moved child.
    btTransform local =
        &c->object() == owner.object.get()
            ? btTransform(btQuaternion::getIdentity(), toBt(Vec3::scale(scale, c->center_)))
            : poseOf(owner.object->transform()).inverse() * r.shapeWorld;
    if (!r.solid) {
      r.solid = true;
      owner.solids.push_back(&r);
    }
    if (changed) {
      r.childLocal = local;
      owner.rebuild = true;
    } else if (!nearlySame(local, r.childLocal, 1e-5f)) {
      r.childLocal = local;
      auto it = std::find(owner.solids.begin(), owner.solids.end(), &r);
      if (owner.compound && owner.body->getCollisionShape() == owner.compound.get() &&
          it != owner.solids.end())
        owner.compound->updateChildTransform(int(it - owner.solids.begin()), local);
      else
        owner.rebuild = true;
    }
    r.syncedVersion = version;
    return;
  }

  // A static collider or a trigger: its own object.
  r.solid = false;
  if (!r.object) r.object = std::make_unique<btCollisionObject>();
  btCollisionObject& obj = *r.object;
  if (changed || !r.inWorld || obj.getCollisionShape() != r.shape.get()) {
    removeOwnObject(r);
    obj.setCollisionShape(r.shape.get());
    int flags =
        r.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj.setCollisionFlags(flags);
    obj.setActivationState(DISABLE_DEACTIVATION);
    obj.setFriction(c->friction());
    obj.setRestitution(c->bounciness());
    obj.setUserPointer(&r.info);
    // The pose has to be set before the object enters the world, since Bullet computes its
    // broadphase box on entry.
    obj.setWorldTransform(r.shapeWorld);
    addOwnObject(r);
  } else if (moved) {
    obj.setWorldTransform(r.shapeWorld);
  }
  r.syncedVersion = version;
}

// Takes the body out of the world, picks its shape, sets its mass and puts it back. An inactive
// object stays out, and syncBody asks for another rebuild once it is active again. Each shape in
// solids has to be baked before this runs.
void PhysicsWorld3D::rebuildBody(BodyRecord& r) {
  r.rebuild = false;
  btRigidBody& body = *r.body;
  Rigidbody& rb = *r.rigidbody;
  if (r.inWorld) world_->removeRigidBody(&body);
  r.inWorld = false;
  Object* o = r.object.get();
  if (!o || !o->activeInHierarchy()) return;

  // One shape placed at the body's origin is used as it is; otherwise a compound.
  btCollisionShape* shape = nullptr;
  if (r.solids.size() == 1 && nearlySame(r.solids[0]->childLocal, btTransform::getIdentity())) {
    shape = r.solids[0]->shape.get();
  } else {
    auto compound = std::make_unique<btCompoundShape>();
    for (ColliderRecord* c : r.solids) compound->addChildShape(c->childLocal, c->shape.get());
    body.setCollisionShape(compound.get());  // before the old compound goes
    r.compound = std::move(compound);
    shape = r.compound.get();
  }
  body.setCollisionShape(shape);

  bool dynamic = !rb.kinematic_;
  // A body without solid colliders has no shape to compute inertia from, so it keeps (1, 1, 1) and
  // can still be turned.
  btVector3 inertia(1, 1, 1);
  if (dynamic && !r.solids.empty()) shape->calculateLocalInertia(rb.mass_, inertia);
  body.setMassProps(dynamic ? rb.mass_ : 0, dynamic ? inertia : btVector3(0, 0, 0));
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  // Keeps Bullet from giving the body the world's gravity on entry or when that gravity changes.
  // Each body's gravity is set here and in sync, so useGravity_ decides.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.forceActivationState(dynamic ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  if (!r.solids.empty()) {
    body.setFriction(r.solids[0]->collider ? r.solids[0]->collider->friction() : 0.6f);
    body.setRestitution(r.solids[0]->collider ? r.solids[0]->collider->bounciness() : 0);
  }
  r.info.layer = physics_detail::layerIndex(o->layer());
  world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Has to follow setMassProps, because Bullet turns the acceleration into a force with the
  // current mass.
  body.setGravity(rb.useGravity_ && dynamic ? toBt(gravity_) : btVector3(0, 0, 0));
  if (!dynamic) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
  body.updateInertiaTensor();
  applyFactors(r);
  // No step has a length of -1, so the next beforeSolve is sure to set the damping again.
  r.dampingFor = -1;
  body.activate(true);
  r.inWorld = true;
}

void PhysicsWorld3D::applyFactors(BodyRecord& r) {
  unsigned f = r.rigidbody->constraints_;
  auto free = [f](unsigned bit) { return (f & bit) ? 0.0f : 1.0f; };
  r.body->setLinearFactor({free(RigidbodyConstraints::FreezePositionX),
                           free(RigidbodyConstraints::FreezePositionY),
                           free(RigidbodyConstraints::FreezePositionZ)});
  r.body->setAngularFactor({free(RigidbodyConstraints::FreezeRotationX),
                            free(RigidbodyConstraints::FreezeRotationY),
                            free(RigidbodyConstraints::FreezeRotationZ)});
}

void PhysicsWorld3D::applyDamping(BodyRecord& r, float dt) {
  // Bullet damps by (1 - d)^dt; the API's drag damps by 1 / (1 + dt * drag) per step.
  auto convert = [dt](float drag) {
    // With drag 1 and dt 0.02 one step should keep 1 / 1.02 = 0.9804 of the speed. Raised to the
    // power 50 that is 0.3715, so d is 0.6285, and Bullet's 0.3715^0.02 gives 0.9804 again. The
    // result depends on dt, which is why dampingFor remembers it.
    return drag <= 0 ? 0.0f : 1.0f - std::pow(1.0f / (1.0f + dt * drag), 1.0f / dt);
  };
  r.body->setDamping(convert(r.rigidbody->drag_), convert(r.rigidbody->angularDrag_));
  r.dampingFor = dt;
}

void PhysicsWorld3D::prepare(float dt) {
  step_ = dt;
  sync(dt);
}

void PhysicsWorld3D::sync(float dt) {
  // Has to come first: the passes below use each record's component without checking it for null.
  purge();
  if (!nearlySame(gravity_, settings().gravity)) {
    gravity_ = settings().gravity;
    world_->setGravity(toBt(gravity_));
    for (auto& b : bodies_)
      if (b->rigidbody->useGravity_ && !b->rigidbody->kinematic_)
        b->body->setGravity(toBt(gravity_));
  }
  if (matrixVersion_ != settings().layers.version()) {
    // The filter runs when pairs are made: re-enter everything so old pairs are judged anew.
    matrixVersion_ = settings().layers.version();
    // Bodies re-enter through rebuildBody at the end of this sync, while the colliders' own
    // objects re-enter right here.
    for (auto& b : bodies_) b->rebuild = true;
    for (auto& c : colliders_)
      if (c->inWorld) addOwnObject(*c);
  }
  // Bodies go first and colliders second, since both can mark a body. The rebuild loop then runs
  // once for each marked body, however many of its colliders changed.
  for (auto& b : bodies_) syncBody(*b, dt);
  for (auto& c : colliders_) {
    int layerBefore = c->info.layer;
    syncCollider(*c);
    // Bullet knows nothing of the layer in info, so an object that stayed in the world has to
    // re-enter for its pairs to be filtered by the new one.
    if (c->inWorld && c->info.layer != layerBefore) addOwnObject(*c);
  }
  ownersDirty_ = false;
  for (auto& b : bodies_)
    if (b->rebuild) rebuildBody(*b);
  retired_.clear();
}

// --- the step -----------------------------------------------------------------------------------

void PhysicsWorld3D::beforeSolve(float dt) {
  for (auto& rec : bodies_) {
    BodyRecord& r = *rec;
    // A body outside the world keeps its requested moves and pending acceleration until it is back
    // in.
    if (!r.inWorld) continue;
    btRigidBody& body = *r.body;
    if (r.dampingFor != dt) applyDamping(r, dt);
    if (r.hasMove || r.hasMoveRotation) {
      btTransform target = body.getWorldTransform();
      if (r.hasMove) target.setOrigin(toBt(r.movePosition));
      if (r.hasMoveRotation) target.setRotation(toBt(r.moveRotation));
      body.setWorldTransform(target);
      // A kinematic body keeps its old interpolation pose, so Bullet derives a velocity from the
      // move and pushes what is in the way. Other bodies simply jump there without gaining speed.
      if (!r.rigidbody->kinematic_) body.setInterpolationWorldTransform(target);
      body.activate(true);
      r.hasMove = r.hasMoveRotation = false;
    }
    if (r.pendingAngularAcceleration.sqrLength() > 0) {
      // Setting the velocity directly bypasses the frozen axes, so the angular factor, 0 for a
      // frozen axis and 1 for a free one, is applied by hand.
      body.setAngularVelocity(body.getAngularVelocity() +
                              toBt(r.pendingAngularAcceleration) * dt * body.getAngularFactor());
      r.pendingAngularAcceleration = {};
    }
  }
}

void PhysicsWorld3D::afterSolve() {
  std::vector<std::pair<int, BodyRecord*>> moved;
  bool nested = false;
  for (auto& rec : bodies_) {
    BodyRecord& r = *rec;
    if (!r.inWorld || !r.object) continue;
    // Bodies at rest are left alone, so their transform versions do not change and the next sync
    // has nothing to do for them.
    if (nearlySame(r.body->getWorldTransform(), r.before)) continue;
    int depth = 0;
    for (Transform* p = r.object->transform().parent(); p; p = p->parent()) ++depth;
    nested |= depth > 0;
    moved.emplace_back(depth, &r);
  }
  // Parents first, so a moved child keeps the world pose its own body gave it.
  if (nested)
    std::stable_sort(moved.begin(), moved.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [depth, r] : moved) {
    Transform& t = r->object->transform();
    const btTransform& pose = r->body->getWorldTransform();
    t.setPosition(fromBt(pose.getOrigin()));
    t.setRotation(fromBt(pose.getRotation()));
    // Writing the pose changed the version. Storing it keeps the next sync from reading the
    // solver's own result as a move made from outside.
    r->syncedVersion = t.version();
  }
}

void PhysicsWorld3D::solve(float dt) {
  beforeSolve(dt);
  // With 0 as the maximum of substeps Bullet takes a single step of exactly dt, without splitting
  // it or carrying time over to the next call.
  world_->stepSimulation(dt, 0, dt);
  afterSolve();
}

// --- contacts -----------------------------------------------------------------------------------

bool PhysicsWorld3D::Filter::needBroadphaseCollision(btBroadphaseProxy* a,
                                                     btBroadphaseProxy* b) const {
  auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
  auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
  auto* ia = static_cast<const ObjectInfo*>(oa->getUserPointer());
  auto* ib = static_cast<const ObjectInfo*>(ob->getUserPointer());
  if (!ia || !ib) return false;
  if (!ia->body && !ib->body) return false;  // static against static
  // A trigger below a body carries that body in its info, so it never meets the body's own solid
  // shapes.
  if (ia->body && ia->body == ib->body) return false;
  return settings().layers.meet(ia->layer, ib->layer);
}

// Finds the collider behind a Bullet object. An own object names it directly, and this is checked
// first because such an object's info may name a body too. For a body, index is the child's place
// in the compound, which matches solids; a single shape used directly has no useful index, so the
// only entry is taken.
ColliderRecord* PhysicsWorld3D::colliderOf(const btCollisionObject* object, int index) const {
  auto* info = static_cast<const ObjectInfo*>(object->getUserPointer());
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  if (!info->body) return nullptr;
  const auto& solids = info->body->solids;
  if (index >= 0 && index < int(solids.size())) return solids[size_t(index)];
  return solids.size() == 1 ? solids[0] : nullptr;
}

void PhysicsWorld3D::collectContacts() {
  contacts_.beginStep();
  auto side = [](ColliderRecord* r) {
    physics_detail::ContactSide s;
    s.collider = r->collider;
    s.colliderObject = &r->collider->object();
    if (r->owner) {
      s.bodyObject = r->owner->object;
      s.velocity = r->owner->velocityBefore;
    }
    return s;
  };
  int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btTransform& pose0 = m->getBody0()->getWorldTransform();
    const btTransform& pose1 = m->getBody1()->getWorldTransform();
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      // Bullet measured the point before the bodies moved; measure it again where they are
      // now. Touching at the start or at the end of the step counts, so a body that stops on
      // impact is reported in the step it hits, and one passing through does not flicker.
      btVector3 onA = pose0 * p.m_localPointA, onB = pose1 * p.m_localPointB;
      // Negative when the shapes overlap. A point measured at 0 before the step and 0.05 after it
      // still counts, because the smaller of the two is compared with 0.01.
      float distanceNow = (onA - onB).dot(p.m_normalWorldOnB);
      if (std::min(float(p.getDistance()), distanceNow) > kTouchDistance) continue;
      ColliderRecord* a = colliderOf(m->getBody0(), p.m_index0);
      ColliderRecord* b = colliderOf(m->getBody1(), p.m_index1);
      if (!a || !b || !a->collider || !b->collider || a == b) continue;
      Vec3 normal = -fromBt(p.m_normalWorldOnB);  // from body 0 towards body 1
      // The lower id always becomes a, whichever way round Bullet stored the pair, and the normal
      // is turned to keep pointing from a to b. With ids 7 and 3, a is 3 and an upward normal
      // becomes a downward one.
      if (a->id > b->id) {
        std::swap(a, b);
        normal = -normal;
      }
      bool isNew = false;
      physics_detail::TouchingPair& pair =
          contacts_.touch(physics_detail::pairKey(a->id, b->id), isNew);
      // Two colliders can share several points. The first one fixes the sides and the normal, and
      // later ones only add their position.
      if (isNew) {
        pair.trigger = a->collider->isTrigger() || b->collider->isTrigger();
        pair.a = side(a);
        pair.b = side(b);
        pair.normal = normal;
      }
      if (!pair.trigger) pair.points.push_back(fromBt((onA + onB) * 0.5f));
    }
  }
}

// --- ray casts ----------------------------------------------------------------------------------

namespace {
// True when the shape holds the point (on its surface counts: a ray starting there is inside).
bool contains(const ColliderRecord& r, const btVector3& worldPoint) {
  btVector3 p = r.shapeWorld.invXform(worldPoint);
  const float slack = 1e-3f;
  switch (r.shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return p.length() <= static_cast<btSphereShape*>(r.shape.get())->getRadius() + slack;
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<btBoxShape*>(r.shape.get())->getHalfExtentsWithMargin();
      return std::fabs(p.x()) <= h.x() + slack && std::fabs(p.y()) <= h.y() + slack &&
             std::fabs(p.z()) <= h.z() + slack;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<btCapsuleShape*>(r.shape.get());
      int axis = cap->getUpAxis();
      float half = cap->getHalfHeight();
      btVector3 q(0, 0, 0);  // the nearest point of the capsule's inner segment
      // With half 0.5, a point at 0.8 along the axis is measured from the cap centre at 0.5, and
      // one at 0.2 straight across from the axis.
      q[axis] = std::clamp(float(p[axis]), -half, half);
      return (p - q).length() <= cap->getRadius() + slack;
    }
    default:
      return false;
  }
}

// Keeps the nearest hit that passes the filters. Returning the unchanged fraction rejects a hit
// and lets the ray go on to what lies behind it. Filtering happens here and not in needsCollision,
// because only here is it known which collider of a body was hit.
struct NearestHit : btCollisionWorld::RayResultCallback {
  const PhysicsWorld3D* world = nullptr;
  uint32_t layerMask = 0;
  bool hitTriggers = true;
  btVector3 from;
  ColliderRecord* collider = nullptr;
  btVector3 normal;

  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                           bool normalInWorldSpace) override {
    int index = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* c = world->colliderOf(result.m_collisionObject, index);
    // The fraction starts at 1, the far end of the ray, and shrinks with each accepted hit; of two
    // hits at the same fraction the first one stays.
    if (!c || !c->collider || !c->shape || result.m_hitFraction >= m_closestHitFraction)
      return m_closestHitFraction;
    if (!hitTriggers && c->collider->isTrigger()) return m_closestHitFraction;
    int layer = physics_detail::layerIndex(c->collider->object().layer());
    if (!((layerMask >> layer) & 1u) || contains(*c, from)) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : result.m_collisionObject->getWorldTransform().getBasis() *
                                      result.m_hitNormalLocal;
    return m_closestHitFraction;
  }
};
}  // namespace

std::optional<physics3d::RaycastHit> PhysicsWorld3D::raycast(Vec3 origin, Vec3 direction,
                                                             float maxDistance, uint32_t layerMask,
                                                             bool hitTriggers) {
  Vec3 dir = direction.normalized();
  // Written as a negated comparison so that NaN is turned away too. After this, the only value
  // that is not finite is infinity, which is cut to a finite length because Bullet needs an end
  // point.
  if (dir.sqrLength() == 0 || !(maxDistance > 0)) return std::nullopt;
  if (!std::isfinite(maxDistance)) maxDistance = 100000;
  // Rays see the transforms as they are now, not as of the last step.
  sync(step_);
  // sync may have moved objects without a step, and the ray finds candidates by their broadphase
  // boxes, so these have to be refreshed first.
  world_->updateAabbs();
  NearestHit cb;
  // GJK is exact on the rounded shapes where the default subsimplex cast misses some rays.
  cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  cb.world = this;
  cb.layerMask = layerMask;
  cb.hitTriggers = hitTriggers;
  cb.from = toBt(origin);
  btVector3 to = toBt(origin + dir * maxDistance);
  world_->rayTest(cb.from, to, cb);
  if (!cb.collider) return std::nullopt;
  physics3d::RaycastHit hit;
  Collider* c = cb.collider->collider;
  hit.collider = c;
  hit.object = &c->object();
  hit.tag = c->object().tag();
  if (cb.collider->owner) hit.rigidbody = cb.collider->owner->rigidbody;
  // The fraction runs along the whole ray: 0.25 of a ray 10 units long is a distance of 2.5.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.point = origin + dir * hit.distance;
  hit.normal = fromBt(cb.normal.normalized());
  return hit;
}

}  // namespace engine::physics3d_detail
