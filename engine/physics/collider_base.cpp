// The collider values both physics modules keep alike.
#include "engine/physics/collider_base.h"

namespace engine::physics_detail {

void ColliderBase::setIsTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  shapeChanged();
}

void ColliderBase::setFriction(float f) {
  if (!(f >= 0) || f == friction_) return;
  friction_ = f;
  shapeChanged();
}

void ColliderBase::setBounciness(float b) {
  if (!(b >= 0) || b == bounciness_) return;
  bounciness_ = b;
  shapeChanged();
}

}  // namespace engine::physics_detail
