// The target wheel (Circle) with its rotation programme and layouts, the boss entry, and the
// apple on its rim. A wheel turns through its programme, carries apples and pre-stuck knives,
// takes thrown knives and breaks apart on its last one.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/tween/curve.h"
#include "engine/tween/tween.h"

namespace engine {
class SpriteRenderer;
class CircleCollider2D;
class Rigidbody2D;
}  // namespace engine

namespace knife {

class Knife;

/// One step of the rotation programme: `z` degrees added over `time` seconds, eased by
/// `curve` (elapsed fraction -> fraction of the turn; a curve may overshoot to turn back).
struct RotationVariation {
  float time = 1;
  float z = 0;
  engine::Curve curve = engine::Curve::linear(0, 0, 1, 1);
};

/// One layout of apples and pre-stuck knives, angles in degrees in the wheel's frame.
struct LevelVariation {
  float applePosibility = 0.5f;
  std::vector<float> AppleAngles;
  std::vector<float> KnifeAngles;
};

struct Bosses {
  std::string Bossname;
  engine::Template BossPrefab;
};

class Circle : public engine::Component {
 public:
  int totalKnife = 5;
  std::vector<RotationVariation> RandomRotation;
  std::vector<LevelVariation> RandomLevels;
  engine::Template hitParticle;
  engine::Template splashParticle;
  bool isBoss = false;
  const engine::Picture* woodSprite = nullptr;
  const engine::Picture* blueWoodSprite = nullptr;
  engine::Template WoodSplatParticle;
  engine::Template BlueWoodSplatParticle;
  std::vector<engine::Ref<Knife>> hitedKnife;
  engine::Clip woodHitSfx;
  engine::Clip LasthitSfx;

  void ApplyRotation();
  void SpawnApple();
  void SpawnKnife();
  static void setPosInCircle(Circle& circle, engine::Object& obj, float angle,
                             float spaceBetweenCircleAndObject, float objAngelOffset);
  void OnKnifeHit(Knife& k);
  engine::Routine RelaseAllKnife();
  void destroyMeAndAllKnives();
  static void playParticle(engine::Vec3 pos, const engine::Template& particle);

  int currentRoationIndex() const { return currentRoationIndex_; }
  int currentLevelndex() const { return currentLevelndex_; }
  /// True between the last hit and the wheel's removal.
  bool broken() const { return broken_; }
  float colliderRadius() const;
  engine::SpriteRenderer* sprite() const;

  void awake() override;

 private:
  int currentRoationIndex_ = 0;
  int currentLevelndex_ = 0;
  bool broken_ = false;
  engine::Tween jolt_;
};

class Apple : public engine::Component {
 public:
  engine::Template splatApple;
  engine::Ref<engine::SpriteRenderer> Sprite;
  engine::Clip appleHitSfx;
  engine::Ref<engine::Rigidbody2D> rb;

  bool cut() const { return cut_; }
  /// Cuts the apple (once): the sound, two apples, the splat, gone 3 s later.
  void Cut();
  /// True when a knife flying straight up through `x` (world) passes through this apple.
  bool onPathOf(const Knife& k) const;
  void onTriggerEnter2D(const engine::Collision& c) override;

 private:
  bool cut_ = false;
};

}  // namespace knife
