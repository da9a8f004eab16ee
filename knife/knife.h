// Knife: one throwable knife, waiting at the spawn point, flying, stuck in a wheel, pre-stuck
// as part of a layout, failed after striking another knife, or falling off a broken wheel.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace engine {
class Rigidbody2D;
class BoxCollider2D;
class SpriteRenderer;
}  // namespace engine

namespace knife {

class Knife : public engine::Component {
 public:
  float speed = 1;
  bool isFire = false;
  bool isHitted = false;
  engine::Ref<engine::Rigidbody2D> rb;
  engine::Clip knifeHitsfx;
  engine::Clip ThrowKnifeSfx;

  void ThrowKnife();
  /// Fades the picture out over 2 s, then destroys the knife.
  void DestroyMe();
  void gameOver();
  /// Stuck in a wheel (thrown or part of a layout): its body becomes a static one that the
  /// wheel's turn carries. Not kinematic: each kinematic body looks for touches with every
  /// static and kinematic collider near it each step, and the knives crowding a wheel made that
  /// search grow faster than their number; a thrown knife still strikes a static one.
  void holdInWheel();
  /// Both box colliders on or off.
  void setColliders(bool on);
  bool collidersOn() const;
  engine::SpriteRenderer* sprite() const;
  /// True once the failure rule has run on this knife.
  bool failed() const { return failed_; }

  void awake() override;
  void onCollisionEnter2D(const engine::Collision& c) override;

 private:
  bool failed_ = false;
  bool fading_ = false;
};

}  // namespace knife
