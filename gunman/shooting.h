// Aiming, shooting and hits: the sweeping gun and its line and pie, the volley, bullets and
// how each is resolved by what it touches, the judging of a volley, headshot combos with their
// banner, flash and coins, the enemy's shot back, and the hit particles.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/ui.h"

namespace gunman {

/// The gun's aim angle as the game reads it (degrees, world z, 0..360). A mirrored character
/// draws its gun mirrored, so the angle is kept apart from the mirroring of the parents.
float aimAngle(const engine::Transform& gun);
void setAimAngle(engine::Transform& gun, float worldZ);
/// The gun's right axis in the game's reading (cos, sin of the aim angle).
engine::Vec3 aimRight(const engine::Transform& gun);

class GunShooter;

/// Physics layers: the player's own pieces never meet his bullets.
constexpr int kPlayerLayer = 8;
constexpr int kBulletLayer = 9;
/// "OldStairs": the flights that have stood between the player and an enemy.
constexpr int kOldStairsLayer = 10;

class PlayerGun : public engine::Component {
 public:
  static PlayerGun* instance();

  engine::Ref<engine::SpriteRenderer> gunTip;
  engine::Ref<engine::SpriteRenderer> gunLine;
  /// The placement the sweep turns (the gun copy).
  engine::Ref<engine::Object> gun;
  engine::Ref<GunShooter> shooter;
  /// The gun template in use (its name; empty before the first swap).
  std::string UsedGun;

  static constexpr float lerperTime = 1.35f;
  static constexpr float maxGunAngle = 45;

  bool isAiming() const;
  bool tilting() const { return tilting_; }
  float lerper() const { return lerper_; }
  void Shot();
  void SetTilting(bool val);
  void LerpGun(bool goMax);
  void ResetGun();
  void ChangeGun(const engine::Template& gunTemplate);

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  engine::Routine sweep();
  void swapToShopGun();
  bool tilting_ = false;
  float lerper_ = 0;
};

class GunShooter : public engine::Component {
 public:
  engine::Template bullet;
  engine::Ref<engine::Animation> recoilAnim;
  float numberOfShots = 2;
  float delayBetweenShots = 0.1f;
  int bulletDamage = 3;
  float ySpread = 0.1f;
  engine::Ref<engine::SpriteRenderer> line, tip, graphics;
  engine::Ref<engine::AudioSource> shotSound;

  void Shot();

 private:
  engine::Routine volley();
};

class GunLine : public engine::Component {
 public:
  static GunLine* instance();
  float startingX = 1;
  float maxXOffset = 1;
  engine::Vec3 Offset;
  float aimCirlceScale = 1;
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  engine::Vec3 startingPosition_;
};

class AimCanvas : public engine::Component {
 public:
  static AimCanvas* instance();
  float yOffset = 1;
  engine::Ref<engine::ui::Image> aimImage;
  void awake() override;
  void lateUpdate() override;
  void onDestroy() override;
};

class Bullet : public engine::Component {
 public:
  engine::Template GunshotParticle;
  static constexpr float bulletSpeed = 10;

  void SetUp(float dmg, engine::Vec3 dir, float YSpread, const engine::Transform& origin);
  void Remove();
  bool removed() const { return removed_; }
  engine::Vec3 direction() const { return direction_; }

  void update() override;
  void onCollisionEnter2D(const engine::Collision& c) override;

 private:
  engine::Vec3 direction_;
  engine::Vec3 orientation_;
  bool removed_ = false;
};

class BulletsManager : public engine::Component {
 public:
  static BulletsManager* instance();
  std::vector<engine::Ref<Bullet>> bullets;
  engine::Template stairHitParticle;
  engine::Template bloodParticle;
  engine::Color currentBloodColor = engine::Color::white();

  bool avoidGameOver() const { return avoidGameOver_; }
  bool didHeadShot() const { return didHeadShot_; }

  void OnBulletHitBody(Bullet* b);
  void OnBulletHitHead(Bullet* b);
  void OnBulletHitGround(Bullet* b, bool spawnParticle);
  void OnBulletsCompleted();
  void CheckHeadshot();
  void OnBulletHitPlayer();
  void SpawnBulletParticle(const engine::Template& particle, engine::Vec3 pos);
  void ResetCheck();

  void awake() override;
  void onDestroy() override;

 private:
  void forget(Bullet* b);
  bool avoidGameOver_ = false;
  bool didHeadShot_ = false;
  bool alreadyAddedHeadshot_ = false;
};

class HeadshotManager : public engine::Component {
 public:
  static HeadshotManager* instance();
  int headshotsCombo = 0;
  engine::Ref<engine::ui::Text> headshotText;
  engine::Ref<engine::Animation> headshotAnimation;

  void IncreaseHeadshotCount() { headshotsCombo += 1; }
  void ResetHeadshotCount() { headshotsCombo = 0; }
  void DoHeadshotEffect();
  void awake() override;
  void onDestroy() override;
};

/// The floating damage number over a hit boss.
class DamageText : public engine::Component {
 public:
  static DamageText* instance();
  engine::Ref<engine::TextMesh> textMesh;
  void SetText(const std::string& text);
  void awake() override;
  void onDestroy() override;
};

class ScreenFlasher : public engine::Component {
 public:
  static ScreenFlasher* instance();
  engine::Ref<engine::Animation> flashAnim;
  void Flash();
  void awake() override;
  void onDestroy() override;
};

class EnemyShooter : public engine::Component {
 public:
  engine::Ref<engine::Object> EnemyGun, EnemyGunTip;
  engine::Template EnemyBullet, GunShotParticle;
  engine::Ref<engine::Animation> ShooterAnim;
  engine::Ref<engine::AudioSource> shotSound;

  void ShootPlayer();
  engine::Vec3 GetCharacterDirection() const;

 private:
  engine::Routine shoot();
};

/// A burst of blood pieces and an expanding ring in the blood colour of the moment.
class HitPlayerParticle : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Rigidbody2D>> particles;
  engine::Ref<engine::SpriteRenderer> expandCircle;
  void start() override;
  void update() override;

 private:
  float age_ = 0;
  bool coloured_ = false;
};

/// Gives a particle effect the level's base colour.
class ParticleStairColor : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> particle;
  void awake() override;
};

}  // namespace gunman
