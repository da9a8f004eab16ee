// What every collider keeps, 2D or 3D: trigger, surface values and a version that every change
// the baked shapes depend on bumps, so the physics world rebuilds only what changed.
#pragma once

#include <cstdint>

#include "engine/core/object.h"

namespace engine::physics_detail {

class ColliderBase : public Component {
 public:
  /// A trigger reports overlaps and pushes nothing.
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  /// Surface friction and bounciness (0 = none, 1 = full); negative values are ignored.
  float friction() const { return friction_; }
  void setFriction(float f);
  float bounciness() const { return bounciness_; }
  void setBounciness(float b);

  /// Bumped by every change the shapes depend on.
  uint32_t shapeVersion() const { return shapeVersion_; }

 protected:
  explicit ColliderBase(float defaultFriction) : friction_(defaultFriction) {}
  void shapeChanged() { ++shapeVersion_; }

 private:
  bool isTrigger_ = false;
  float friction_, bounciness_ = 0;
  uint32_t shapeVersion_ = 1;
};

}  // namespace engine::physics_detail
