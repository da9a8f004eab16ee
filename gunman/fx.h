// Small visual helpers of the gunman scene: a sprite that fades and grows or shrinks away
// (muzzle flashes, puffs), and a world text that rises and fades (damage numbers).
#pragma once

#include "engine/core/world.h"

namespace gunman {

class SpriteFade : public engine::Component {
 public:
  float seconds = 0.12f;
  /// Scale reached at the end, times the start scale.
  float endScale = 1.4f;
  void start() override;
  void update() override;

 private:
  engine::Vec3 startScale_;
  engine::Color startColor_;
  float age_ = 0;
};

class RiseAndFade : public engine::Component {
 public:
  float speed = 0.8f;
  float seconds = 1.2f;
  void update() override;

 private:
  float age_ = 0;
};

}  // namespace gunman
