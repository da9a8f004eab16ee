// The 2D physics world behind the components (internal: only this module includes Box2D).
//
// Sections: records - PhysicsWorld2D (registration, the step: sync, solve, write back, contacts).
//
// Every Rigidbody2D has a body record with a Box2D body. A collider is attached to the body of
// its nearest Rigidbody2D, or, without one, to a static holder body of its own. Shapes are
// baked in the body's frame from the collider's full transform, so scale and mirroring apply.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/internal/common.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/shapes2d.h"

namespace engine::physics2d_detail {

struct ColliderRecord;

struct BodyRecord {
  Rigidbody2D* rigidbody = nullptr;  // null for a static holder; cleared when it is destroyed
  Ref<Object> object;                // whose transform places the body
  b2Body* body = nullptr;
  uint32_t syncedVersion = 0;  // transform version the body pose matches
  std::vector<ColliderRecord*> colliders;
  bool massDirty = true;
  size_t slot = 0;  // index in the world's body list
  // Per step:
  b2Vec2 positionBefore;
  float angleBefore = 0;
  Vec2 velocityBefore;  // including a move made through the transform
  bool hasMove = false, hasMoveRotation = false;
  Vec2 movePosition;
  float moveRotation = 0;  // radians
};

struct ColliderRecord {
  Collider2D* collider = nullptr;  // cleared when the component is destroyed
  uint32_t id = 0;                 // stable for contact pairs
  BodyRecord* owner = nullptr;
  std::unique_ptr<BodyRecord> holder;  // static body used while no Rigidbody2D carries it
  std::vector<b2Fixture*> fixtures;
  Affine2 relative;  // collider space to owner body space, as the fixtures were baked
  uint32_t shapeVersion = 0, syncedVersion = 0;
  int layer = 0;
  bool refused = false;  // bad outline: logged once, no fixtures until it changes
  size_t slot = 0;
};

class PhysicsWorld2D : public physics_detail::PhysicsWorldBase, private b2ContactFilter {
 public:
  PhysicsWorld2D();
  ~PhysicsWorld2D() override;

  void addBody(Rigidbody2D& rb);
  void addCollider(Collider2D& c);
  void onObjectDestroyed(Object& o) override;

  // Component setters forward here when the body exists.
  void bodyTypeChanged(BodyRecord& r);
  void applyConstraints(BodyRecord& r);
  void updateMass(BodyRecord& r);

 private:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  void removeBody(BodyRecord* r);
  void removeCollider(ColliderRecord* r);
  void destroyFixtures(ColliderRecord& r);
  void syncBody(BodyRecord& r, float dt);
  void syncCollider(ColliderRecord& r, float dt);
  void buildFixtures(ColliderRecord& r);
  void prepare(float dt) override;
  void solve(float dt) override;
  void beforeSolve(float dt);
  void afterSolve(float dt);
  void collectContacts() override;
  void findNonDynamicContacts();
  void addTouch(b2Fixture* fa, b2Fixture* fb, const b2Manifold* manifold);
  void purge();

  std::unique_ptr<b2World> world_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
};

/// Process-wide settings behind physics2d::gravity and the layer matrix.
struct Settings2D : physics_detail::Settings<Vec2> {
  Settings2D() { gravity = {0, -9.81f}; }
};
Settings2D& settings();

}  // namespace engine::physics2d_detail
