// The 3D physics world behind the components (internal: only this module includes Bullet).
//
// Sections: records - PhysicsWorld3D (registration, sync, the step, contacts, ray casts).
//
// Every Rigidbody has a body record with a Bullet rigid body whose shape holds the body's
// solid colliders (one shape as it is, several in a compound). Static colliders and every
// trigger have a collision object of their own, placed from their transform before each step.
// Sizes are baked from the transforms' scale.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/internal/common.h"
#include "engine/physics3d/physics3d.h"

namespace engine::physics3d_detail {

struct BodyRecord;
struct ColliderRecord;

/// What a Bullet collision object stands for (its user pointer).
struct ObjectInfo {
  BodyRecord* body = nullptr;          // the body it moves with, if any
  ColliderRecord* collider = nullptr;  // set for a collider's own object
  int layer = 0;
};

struct ColliderRecord {
  Collider* collider = nullptr;  // cleared when the component is destroyed
  uint32_t id = 0;               // stable for contact pairs
  BodyRecord* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object (static or trigger)
  bool inWorld = false;                       // own object added to the Bullet world
  bool solid = false;                         // one of its owner's solid shapes
  ObjectInfo info;
  uint32_t shapeVersion = 0, syncedVersion = 0;
  Vec3 bakedScale;
  btTransform shapeWorld = btTransform::getIdentity();  // where the shape is, in the world
  btTransform childLocal = btTransform::getIdentity();  // in its owner's frame, when solid
  size_t slot = 0;
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;  // cleared when the component is destroyed
  Ref<Object> object;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // when the body has not exactly one plain shape
  std::vector<ColliderRecord*> solids;        // in the order of the shape's children
  std::vector<ColliderRecord*> attached;      // every collider that moves with it
  bool inWorld = false, rebuild = true;
  ObjectInfo info;
  uint32_t syncedVersion = 0;
  size_t slot = 0;
  // Per step:
  btTransform before = btTransform::getIdentity();
  Vec3 velocityBefore;
  Vec3 pendingAngularAcceleration;
  bool hasMove = false, hasMoveRotation = false;
  Vec3 movePosition;
  Quat moveRotation;
  float dampingFor = -1;  // step length the damping was converted for
};

class PhysicsWorld3D : public physics_detail::PhysicsWorldBase {
 public:
  PhysicsWorld3D();
  ~PhysicsWorld3D() override;

  void addBody(Rigidbody& rb);
  void addCollider(Collider& c);
  void onObjectDestroyed(Object& o) override;

  std::optional<physics3d::RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                               uint32_t layerMask, bool hitTriggers);
  /// The collider behind a hit on `object` (child `index` of a compound, or -1).
  ColliderRecord* colliderOf(const btCollisionObject* object, int index) const;

  // Component setters forward here when the body exists.
  /// Kind or mass changed: the body is rebuilt at once, so an impulse right after counts.
  void bodyChanged(BodyRecord& r) { rebuildBody(r); }
  void applyFactors(BodyRecord& r);
  void applyDamping(BodyRecord& r, float dt);
  float step() const { return step_; }

 private:
  void sync(float dt);
  void syncBody(BodyRecord& r, float dt);
  void syncCollider(ColliderRecord& r);
  void bakeShape(ColliderRecord& r);
  void rebuildBody(BodyRecord& r);
  void detach(ColliderRecord& r);
  void removeOwnObject(ColliderRecord& r);
  void addOwnObject(ColliderRecord& r);
  void removeBody(BodyRecord* r);
  void removeCollider(ColliderRecord* r);
  void purge();
  void prepare(float dt) override;
  void solve(float dt) override;
  void beforeSolve(float dt);
  void afterSolve();
  void collectContacts() override;

  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
  };

  Filter filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<btCollisionShape>> retired_;
  Vec3 gravity_;
  float step_ = 0.02f;
};

/// Process-wide settings behind physics3d::gravity and the layer matrix.
struct Settings3D : physics_detail::Settings<Vec3> {
  Settings3D() { gravity = {0, -9.81f, 0}; }
};
Settings3D& settings();

}  // namespace engine::physics3d_detail
