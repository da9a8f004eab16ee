// The gun sweep, volleys, bullets, judging, headshots, the enemy's shot back and particles.
#include "gunman/shooting.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/math/mathf.h"
#include "engine/strings/strings.h"
#include "engine/ui/events.h"
#include "gunman/characters.h"
#include "gunman/game.h"
#include "gunman/shop.h"
#include "gunman/sound.h"
#include "gunman/stairs.h"

namespace gunman {

namespace {
// Degrees per radian: atan2 results are multiplied by it, and degrees are divided by it before cos
// and sin.
constexpr float kDeg = 57.2957795f;

// The lossy scale takes in every ancestor, so two nested mirrors cancel out. A transform without a
// parent counts as unmirrored.
float parentMirror(const engine::Transform& t) {
  const engine::Transform* p = t.parent();
  return p && p->lossyScale().x < 0 ? -1.0f : 1.0f;
}

// The result lies between -180 and 180, and a zero vector gives 0.
float angleOf(engine::Vec3 v) {
  return std::atan2(v.y, v.x) * kDeg;
}

// Where a shot at a character lands: its body (a look's own origin is at its feet).
engine::Vec3 aimPoint(const Character& c) {
  if (c.graphicsProperty && c.graphicsProperty->body)
    return c.graphicsProperty->body->transform().position();
  // A character without a body part is hit at its Graphics object, or at its own position if it
  // has none.
  return c.Graphics ? c.Graphics->transform().position() : c.transform().position();
}

// Rewinding first makes an animation that is still running start over. Null is accepted, so
// callers can pass optional animations unchecked.
void restart(const engine::Ref<engine::Animation>& a) {
  if (!a) return;
  a->rewind();
  a->play();
}

// How far the parents turn a child, as seen: a mirrored parent turns its children backwards.
float parentsAngle(const engine::Transform& t) {
  // Each ancestor's turn is signed by the mirroring of the parents above it. For example, an
  // ancestor turned 30 under a mirrored parent adds -30, while one turned 10 with no parent adds
  // 10.
  float a = 0;
  for (const engine::Transform* p = t.parent(); p; p = p->parent())
    a += p->localEulerAngles().z * parentMirror(*p);
  return a;
}
}  // namespace

// The angle as seen on screen, wrapped to 0..360, so a negative aim reads as a large number. With
// unturned parents that mirror the gun, a local angle of 20 becomes -20 and is returned as 340.
float aimAngle(const engine::Transform& gun) {
  return engine::mathf::repeat(parentsAngle(gun) + gun.localEulerAngles().z * parentMirror(gun),
                               360);
}

// The inverse of aimAngle(): the parents' turn is taken off, then the mirror sign applied, which
// undoes itself because it is 1 or -1. Asking for 30 under unturned, mirroring parents stores -30
// locally, which aimAngle() reads back as 30.
void setAimAngle(engine::Transform& gun, float worldZ) {
  engine::Vec3 e = gun.localEulerAngles();
  gun.setLocalEulerAngles({e.x, e.y, (worldZ - parentsAngle(gun)) * parentMirror(gun)});
}

// Unit vector along the seen angle. It doesn't reverse for a gun that faces left through
// mirroring; callers negate it for that.
engine::Vec3 aimRight(const engine::Transform& gun) {
  float a = aimAngle(gun) / kDeg;
  return {std::cos(a), std::sin(a), 0};
}

// --- PlayerGun -------------------------------------------------------------------------------

PlayerGun* PlayerGun::instance() {
  return engine::SceneInstance<PlayerGun>::get();
}
void PlayerGun::awake() {
  engine::SceneInstance<PlayerGun>::claim(this);
  // A shooter that is already assigned is kept; the children are searched only when there is none.
  if (!shooter) shooter = object().getComponentInChildren<GunShooter>(true);
}
void PlayerGun::onDestroy() {
  engine::SceneInstance<PlayerGun>::release(this);
}

// The shop gun goes in first, so the tilt state set last applies to the line of the gun really in
// use.
void PlayerGun::start() {
  if (gunTip) gunTip->setEnabled(false);
  swapToShopGun();
  SetTilting(false);
}

bool PlayerGun::isAiming() const {
  return playerStatus() == Status::aiming;
}

void PlayerGun::update() {
  if (isAiming()) {
    // tilting_ is the gate for starting a sweep: sweep() sets it as its first step, and it is
    // cleared again when aiming ends.
    if (!tilting_) startRoutine(sweep());
    // A tap anywhere fires, except on a button (the pause button must not shoot), and nothing
    // fires while the game is paused.
    bool tapped = engine::input().getMouseButtonDown(0) && !engine::ui::isPointerOverUI(0);
    bool running = engine::time().timeScale() > 0;
    if (running && (tapped || engine::input().actionDown(engine::Action::Tap))) Shot();
  }
  swapToShopGun();
}

// Polled from start() and on every update(), so a newly chosen gun is picked up without any event.
// Comparing the template name with UsedGun keeps the gun from being rebuilt each frame.
void PlayerGun::swapToShopGun() {
  ShopHandler* shop = ShopHandler::instance();
  if (!shop || !shop->shopItemToUse) return;
  const engine::Template& linked = shop->shopItemToUse->LinkedGun;
  // A template without a build is refused before UsedGun is touched, so the name recorded there is
  // one that ChangeGun() accepts.
  if (!linked.build || linked.name == UsedGun) return;
  UsedGun = linked.name;
  ChangeGun(linked);
}

void PlayerGun::Shot() {
  if (GameEngine* g = GameEngine::instance()) g->OnCharacterShot();
  if (shooter) shooter->Shot();
}

// The line's visibility and the flag change together. ChangeGun() also calls this to bring a new
// line into step with the current state.
void PlayerGun::SetTilting(bool val) {
  if (gunLine) gunLine->setEnabled(val);
  tilting_ = val;
}

// Moves one frame along a swing that lasts lerperTime seconds; the caller sets lerper_ to 0 before
// a new swing. A player at x > 0 swings through negative angles: with maxGunAngle 60, halfway up
// is -30, which aimAngle() reports as 330.
void PlayerGun::LerpGun(bool goMax) {
  if (!gun) return;
  lerper_ += engine::time().deltaTime() / lerperTime;
  Character* p = Character::player();
  float a = p && p->transform().position().x > 0 ? -maxGunAngle : maxGunAngle;
  float from = goMax ? 0 : a, to = goMax ? a : 0;
  setAimAngle(gun->transform(), engine::mathf::lerpAngle(from, to, lerper_));
}

// One pass of the outer loop is a swing up and a swing back, each restarted from lerper_ 0. The
// check at the head of a pass is where the routine ends.
engine::Routine PlayerGun::sweep() {
  SetTilting(true);
  while (true) {
    if (!isAiming()) {
      SetTilting(false);
      co_return;
    }
    for (bool up : {true, false}) {
      lerper_ = 0;
      while (lerper_ <= 1) {
        if (!isAiming()) SetTilting(false);
        LerpGun(up);
        // Yielding here gives control back every frame; without it the endless outer loop would
        // never return.
        co_await engine::wait::nextFrame();
      }
    }
  }
}

// The routines are stopped first so that no sweep goes on driving lerper_. The gun is then placed
// one frame's step from level.
void PlayerGun::ResetGun() {
  stopAllRoutines();
  lerper_ = 0;
  SetTilting(false);
  LerpGun(true);
}

// Puts a new gun in the place of the old one. The parent and pose are copied out before the old
// shooter is destroyed, because its transform can't be read afterwards. With no shooter, the new
// gun appears at this object's position with scale 1 and no parent.
void PlayerGun::ChangeGun(const engine::Template& gunTemplate) {
  if (!gunTemplate.build) return;
  engine::Transform* parent = nullptr;
  engine::Vec3 at = transform().position(), scale{1, 1, 1};
  engine::Quat rotation;
  if (shooter) {
    engine::Transform& t = shooter->transform();
    parent = t.parent();
    at = t.position();
    rotation = t.rotation();
    scale = t.localScale();
    engine::world().destroyImmediate(&shooter->object());
  }
  engine::Object* copy = engine::instantiate(gunTemplate, at, rotation);
  copy->transform().setParent(parent, true);
  // Set after parenting, because the copied scale is local and means the same size only under the
  // same parent.
  copy->transform().setLocalScale(scale);
  shooter = copy->getComponent<GunShooter>();
  gun = copy;
  if (!shooter) return;
  // update(), volley() and the sweep work through these fields, so they must point at the new
  // gun's own parts.
  gunTip = shooter->tip;
  gunLine = shooter->line;
  if (gunTip) gunTip->setEnabled(false);
  // The new line comes with whatever visibility its template has; this applies the current aiming
  // state to it.
  SetTilting(tilting_ && isAiming());
  if (Character* p = Character::player(); p && shooter->graphics)
    p->GunGraphics = &shooter->graphics->object();
}

// --- GunShooter ------------------------------------------------------------------------------

void GunShooter::Shot() {
  startRoutine(volley());
}

// The sound plays once per volley, the recoil once per shot. The gun and the player are looked up
// again for each shot because they may change during the waits; if one is missing, that shot makes
// no bullet but still takes its time.
engine::Routine GunShooter::volley() {
  if (shotSound) shotSound->play();
  for (int i = 0; i < numberOfShots; ++i) {
    restart(recoilAnim);
    PlayerGun* pg = PlayerGun::instance();
    Character* p = Character::player();
    if (bullet.build && pg && pg->gun && pg->gunTip && p) {
      engine::Vec3 dir = aimRight(pg->gun->transform());
      // A right-oriented player's gun points against its measured axis. At an aim angle of 330 the
      // axis is about (0.87, -0.5), and negating it sends the bullet up and to the left at (-0.87,
      // 0.5).
      if (p->isRightOriented()) dir = dir * -1.0f;
      engine::Object* b = engine::instantiate(bullet);
      if (Bullet* bc = b->getComponent<Bullet>())
        bc->SetUp(float(bulletDamage), dir, ySpread, pg->gunTip->transform());
    }
    co_await engine::wait::seconds(delayBetweenShots);
  }
}

// --- GunLine and AimCanvas -------------------------------------------------------------------

GunLine* GunLine::instance() {
  return engine::SceneInstance<GunLine>::get();
}
void GunLine::awake() {
  engine::SceneInstance<GunLine>::claim(this);
}
void GunLine::onDestroy() {
  engine::SceneInstance<GunLine>::release(this);
}

void GunLine::update() {
  const engine::Transform* gun = transform().parent();
  float z = gun ? aimAngle(*gun) : 0;
  engine::Vec3 s = transform().localScale();
  // The line's length follows the aim: startingX at 0 degrees, half of maxXOffset more at 22.5,
  // and all of it at 45.
  float x = engine::mathf::lerp(startingX, startingX + maxXOffset, z / 45.0f);
  transform().setLocalScale({x, s.y, s.z});
  if (startingPosition_ == engine::Vec3{}) startingPosition_ = transform().localPosition();
  transform().setLocalPosition(startingPosition_ + Offset);
}

AimCanvas* AimCanvas::instance() {
  return engine::SceneInstance<AimCanvas>::get();
}
void AimCanvas::awake() {
  engine::SceneInstance<AimCanvas>::claim(this);
}
void AimCanvas::onDestroy() {
  engine::SceneInstance<AimCanvas>::release(this);
}

void AimCanvas::lateUpdate() {
  if (!aimImage) return;
  engine::Transform& t = aimImage->transform();
  float scale = GunLine::instance() ? GunLine::instance()->aimCirlceScale : 1;
  t.setLocalScale({scale, scale, t.localScale().z});
  PlayerGun* pg = PlayerGun::instance();
  // An empty fill hides the pie whenever there is nothing to aim.
  if (!pg || !pg->isAiming() || !pg->gun) {
    aimImage->setFillAmount(0);
    return;
  }
  float z = aimAngle(pg->gun->transform());
  Character* p = Character::player();
  // The two sides count the angle in opposite directions, so that the same elevation gives the
  // same pie. An angle of 330 on the right gives 1 - 330/360, about 0.083, and 30 on the left
  // gives 30/360, also about 0.083.
  float amount;
  if (p && p->isRightOriented()) {
    aimImage->setFillOrigin(engine::ui::Image::FromLeft);
    aimImage->setFillClockwise(true);
    amount = 1 - z / 360;
  } else {
    aimImage->setFillOrigin(engine::ui::Image::FromRight);
    aimImage->setFillClockwise(false);
    amount = z / 360;
  }
  // An angle on the wrong side of level would fill almost the whole circle, such as 350 on the
  // left giving 0.97. Such values are skipped and the last fill stays.
  if (amount > 0 && amount < 0.5f) aimImage->setFillAmount(amount);
  // The pie's canvas follows the gun.
  transform().setPosition(pg->gun->transform().position() + engine::Vec3{0, yOffset, 0});
}

// --- Bullet ----------------------------------------------------------------------------------

void Bullet::SetUp(float dmg, engine::Vec3 dir, float YSpread, const engine::Transform& origin) {
  (void)dmg;  // damage is the gun's, applied when the hit is judged
  direction_ = dir;
  // Taken from the gun tip before the spread is added; only the muzzle flash uses it.
  orientation_ = {0, 0, aimAngle(origin)};
  transform().setPosition(origin.position());
  // Registering marks the bullet as in flight: while the enemy lives, OnBulletsCompleted() gives
  // no verdict until this list is empty.
  if (BulletsManager* m = BulletsManager::instance()) m->bullets.push_back(this);
  // Spread goes on y alone, and before the rotation is worked out, so the sprite matches the real
  // path. A direction of (1, 0) with a spread of 0.1 becomes (1, 0.1), about 5.7 degrees.
  direction_.y += engine::random().range(-YSpread, YSpread);
  // The bullet points the way it flies.
  transform().setRotation(engine::Quat::euler(0, 0, angleOf(direction_)));
  if (GunshotParticle.build) {
    // The flash turns with the gun and, on the right half where the gun points left, is
    // mirrored rather than turned upside down.
    engine::Object* flash = engine::instantiate(GunshotParticle, transform().position(),
                                                engine::Quat::euler(orientation_));
    if (transform().position().x > 0) {
      engine::Vec3 s = flash->transform().localScale();
      flash->transform().setLocalScale({-s.x, s.y, s.z});
    }
    engine::destroy(flash, 2);
  }
}

// removed_ makes onCollisionEnter2D() ignore further contacts, so a bullet touching two colliders
// is judged once.
void Bullet::Remove() {
  object().setActive(false);
  engine::destroy(&object());
  removed_ = true;
}

void Bullet::update() {
  transform().setPosition(transform().position() +
                          direction_ * (engine::time().deltaTime() * bulletSpeed));
}

void Bullet::onCollisionEnter2D(const engine::Collision& c) {
  if (removed_ || c.points.empty()) return;
  BulletsManager* m = BulletsManager::instance();
  // Without a manager nothing can judge the hit, so the bullet isn't removed.
  if (!m) return;
  if (c.otherTag == "EnemyBody") {
    m->OnBulletHitBody(this);
  } else if (c.otherTag == "EnemyHead") {
    m->OnBulletHitHead(this);
  } else if (c.otherTag == "Untagged") {
    m->OnBulletHitGround(this, true);
  } else if (c.otherTag == "Bounds") {
    m->OnBulletHitGround(this, false);
  } else {
    return;  // anything else: the bullet flies on
  }
  // Removal comes after judging because the manager's handlers still read the bullet's position.
  Remove();
}

// --- BulletsManager --------------------------------------------------------------------------

BulletsManager* BulletsManager::instance() {
  return engine::SceneInstance<BulletsManager>::get();
}
void BulletsManager::awake() {
  engine::SceneInstance<BulletsManager>::claim(this);
}
void BulletsManager::onDestroy() {
  engine::SceneInstance<BulletsManager>::release(this);
}

// References whose bullet is already gone are dropped too, so they don't count as still flying.
void BulletsManager::forget(Bullet* b) {
  std::erase_if(bullets, [b](const engine::Ref<Bullet>& r) { return !r || r.get() == b; });
}

// The bullet leaves the list and the hit is noted before OnBulletsCompleted(), which reads both.
// The blood colour is set before the burst is spawned because the burst picks it up on its first
// update.
void BulletsManager::OnBulletHitBody(Bullet* b) {
  forget(b);
  avoidGameOver_ = true;
  if (GameEngine* g = GameEngine::instance()) g->OnEnemyHit(false);
  if (Character* e = Character::enemy(); e && e->graphicsProperty)
    currentBloodColor = e->graphicsProperty->bloodColor;
  SpawnBulletParticle(bloodParticle, b->transform().position());
  OnBulletsCompleted();
}

void BulletsManager::OnBulletHitHead(Bullet* b) {
  forget(b);
  avoidGameOver_ = true;
  didHeadShot_ = true;
  if (GameEngine* g = GameEngine::instance()) g->OnEnemyHit(true);
  currentBloodColor = engine::Color::white();
  engine::Vec3 at = b->transform().position();
  SpawnBulletParticle(bloodParticle, at);
  if (ScreenFlasher* f = ScreenFlasher::instance()) f->Flash();
  // This may raise the headshot combo through CheckHeadshot(), so it has to run before the text
  // and the coins below, which read the combo.
  OnBulletsCompleted();
  HeadshotManager* h = HeadshotManager::instance();
  if (h) h->DoHeadshotEffect();
  if (SoundsManager* s = SoundsManager::instance()) s->PlayCoinSound();
  GameEngine* g = GameEngine::instance();
  // One coin for each step of the combo: a combo of 3 drops three coins at the point of impact.
  if (h && g && g->coin.build)
    for (int i = 0; i < h->headshotsCombo; ++i)
      engine::instantiate(g->coin, at, engine::Quat::identity());
}

// No hit is noted here, so a volley that ends with only such landings, and a living enemy, counts
// as a miss.
void BulletsManager::OnBulletHitGround(Bullet* b, bool spawnParticle) {
  forget(b);
  if (spawnParticle) SpawnBulletParticle(stairHitParticle, b->transform().position());
  OnBulletsCompleted();
}

// Runs after every landing. With the enemy alive it waits for the last bullet, then reports a miss
// if none hit. If the first of three bullets hits and the enemy survives, the first two calls
// return and the third completes the volley. Once the enemy is dead or gone, it completes at once,
// so it can run again for each bullet still in the air.
void BulletsManager::OnBulletsCompleted() {
  Character* e = Character::enemy();
  if (e && !e->isDead()) {
    std::erase_if(bullets, [](const engine::Ref<Bullet>& r) { return !r; });
    if (!bullets.empty()) return;
    if (!avoidGameOver_) {
      if (GameEngine* g = GameEngine::instance()) g->OnPlayerMiss();
      return;
    }
  }
  CheckHeadshot();
  if (GameEngine* g = GameEngine::instance()) g->OnPlayerCompletedShots();
}

// A volley without a headshot breaks the combo. One with headshots raises it by a single step,
// however many landed, because alreadyAddedHeadshot_ holds until ResetCheck().
void BulletsManager::CheckHeadshot() {
  HeadshotManager* h = HeadshotManager::instance();
  if (!h) return;
  if (!didHeadShot_) {
    h->ResetHeadshotCount();
  } else if (!alreadyAddedHeadshot_) {
    h->IncreaseHeadshotCount();
    alreadyAddedHeadshot_ = true;
  }
}

void BulletsManager::OnBulletHitPlayer() {
  Character* p = Character::player();
  if (!p) return;
  if (p->graphicsProperty) currentBloodColor = p->graphicsProperty->bloodColor;
  SpawnBulletParticle(bloodParticle, aimPoint(*p));
}

// The particle object is given ten seconds to play out before it is destroyed.
void BulletsManager::SpawnBulletParticle(const engine::Template& particle, engine::Vec3 pos) {
  if (!particle.build) return;
  engine::destroy(engine::instantiate(particle, pos, engine::Quat::identity()), 10);
}

// Needed between volleys: a leftover avoidGameOver_ would turn the next miss into a completed
// volley, and a leftover alreadyAddedHeadshot_ would block the next combo step. Clearing the list
// forgets the bullets without destroying them.
void BulletsManager::ResetCheck() {
  avoidGameOver_ = false;
  didHeadShot_ = false;
  alreadyAddedHeadshot_ = false;
  bullets.clear();
}

// --- headshots, damage numbers, flash --------------------------------------------------------

HeadshotManager* HeadshotManager::instance() {
  return engine::SceneInstance<HeadshotManager>::get();
}
void HeadshotManager::awake() {
  engine::SceneInstance<HeadshotManager>::claim(this);
}
void HeadshotManager::onDestroy() {
  engine::SceneInstance<HeadshotManager>::release(this);
}

// Expects the combo to be up to date already. A combo below 2 shows the plain text; from 2 on the
// number is filled in.
void HeadshotManager::DoHeadshotEffect() {
  if (headshotText)
    headshotText->setText(headshotsCombo < 2 ? engine::tr("gunman.headshot")
                                             : engine::tr("gunman.headshot_combo",
                                                          {{"n", std::to_string(headshotsCombo)}}));
  restart(headshotAnimation);
  if (SoundsManager* s = SoundsManager::instance()) s->PlayHeadshotSound();
}

DamageText* DamageText::instance() {
  return engine::SceneInstance<DamageText>::get();
}
void DamageText::awake() {
  engine::Vec3 d = engine::random().insideUnitSphere();
  float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Shifts the number by exactly 0.2 in a random direction, so that numbers made at one spot don't
  // cover each other. A random vector of length 0.5 is scaled by 0.4. The length check avoids
  // dividing by zero.
  if (len > 0) transform().setPosition(transform().position() + d * (0.2f / len));
  engine::SceneInstance<DamageText>::claim(this);
  engine::destroy(&object(), 3);
}
void DamageText::onDestroy() {
  engine::SceneInstance<DamageText>::release(this);
}
// The minus sign is added here, so callers pass the bare amount.
void DamageText::SetText(const std::string& text) {
  if (textMesh) textMesh->setText("-" + text);
}

ScreenFlasher* ScreenFlasher::instance() {
  return engine::SceneInstance<ScreenFlasher>::get();
}
void ScreenFlasher::awake() {
  engine::SceneInstance<ScreenFlasher>::claim(this);
}
void ScreenFlasher::onDestroy() {
  engine::SceneInstance<ScreenFlasher>::release(this);
}
void ScreenFlasher::Flash() {
  restart(flashAnim);
  if (CCameraFollow* c = CCameraFollow::instance()) c->VibrateCamera();
}

// --- EnemyShooter ----------------------------------------------------------------------------

void EnemyShooter::ShootPlayer() {
  startRoutine(shoot());
}

// Direction in the gun's own terms, not normalised. An enemy at x > 0 has its axis reversed: from
// x 3 to a player level with it at x -2 the offset is (-5, 0), returned as (5, 0), so the gun
// turns to 0 and not 180. Without a player or gun it points along x.
engine::Vec3 EnemyShooter::GetCharacterDirection() const {
  Character* p = Character::player();
  if (!p || !EnemyGun) return {1, 0, 0};
  engine::Vec3 target =
      p->Graphics ? p->Graphics->transform().position() : p->transform().position();
  engine::Vec3 d = target - EnemyGun->transform().position();
  if (transform().position().x > 0) d = d * -1.0f;
  return d;
}

engine::Routine EnemyShooter::shoot() {
  Character* self = getComponent<Character>();
  if (!self || !EnemyGun) co_return;
  // The reference can be tested after the waits, when the character may have been destroyed; the
  // raw pointer could not.
  engine::Ref<Character> me = self;
  float lerper = 0;
  const float aimTime = 0.6f;
  engine::Vec3 from = aimRight(EnemyGun->transform());
  // The aim is fixed here; a player who moves later doesn't change where the gun turns.
  engine::Vec3 to = GetCharacterDirection();
  if (me->isDead()) {
    co_await engine::wait::nextFrame();
    co_return;
  }
  while (lerper <= 1) {
    lerper += engine::time().deltaTime() / aimTime;
    // The vectors are blended, not the angles, so the turn isn't even: from (1, 0) to (4, 4) the
    // midpoint (2.5, 2) is already at about 39 degrees.
    if (EnemyGun) setAimAngle(EnemyGun->transform(), angleOf(engine::Vec3::lerp(from, to, lerper)));
    co_await engine::wait::nextFrame();
  }
  if (!EnemyGun || !EnemyGunTip) co_return;
  restart(ShooterAnim);
  engine::Vec3 tip = EnemyGunTip->transform().position();
  engine::Vec3 dir = engine::Vec3::lerp(from, to, 1);
  // Undoes the reversal made by GetCharacterDirection(), since the flash and bullet need the true
  // direction of flight.
  if (transform().position().x > 0) dir = dir * -1.0f;
  engine::Quat along = engine::Quat::euler(0, 0, angleOf(dir));
  if (GunShotParticle.build) engine::destroy(engine::instantiate(GunShotParticle, tip, along), 2);
  if (shotSound) shotSound->play();
  engine::Ref<engine::Object> bullet;
  if (EnemyBullet.build) bullet = engine::instantiate(EnemyBullet, tip, along);
  engine::Vec3 start = tip;
  lerper = 0;
  const float flyTime = 0.25f;
  // The bullet is guided, not simulated: its end point is read again each frame, so it reaches a
  // moving player. The hit follows from the flight time running out, not from a collision.
  while (lerper <= 1) {
    lerper += engine::time().deltaTime() / flyTime;
    Character* p = Character::player();
    if (bullet && p) {
      bullet->transform().setPosition(engine::Vec3::lerp(start, aimPoint(*p), lerper));
    }
    co_await engine::wait::nextFrame();
  }
  engine::destroy(bullet.get());
  // An enemy that died or vanished while its bullet was in the air doesn't kill the player.
  if (!me || me->isDead()) {
    co_await engine::wait::nextFrame();
    co_return;
  }
  if (CharacterHitsManager* h = CharacterHitsManager::instance())
    h->KillCharacter(Character::player());
  if (BulletsManager* b = BulletsManager::instance()) b->OnBulletHitPlayer();
  if (GameEventsCollection* ev = GameEventsCollection::instance()) ev->GameFinished(true);
}

// --- particles -------------------------------------------------------------------------------

void HitPlayerParticle::start() {
  for (auto& p : particles) {
    if (!p) continue;
    engine::Vec3 d = engine::random().onUnitSphere();
    p->addForce(engine::Vec2{d.x, d.y} * 6.0f, engine::ForceMode2D::Impulse);
    p->addForce({0, 1}, engine::ForceMode2D::Impulse);
  }
}

void HitPlayerParticle::update() {
  if (!coloured_) {
    // The colour of the moment the burst starts (the frame after it was made).
    coloured_ = true;
    engine::Color c = BulletsManager::instance() ? BulletsManager::instance()->currentBloodColor
                                                 : engine::Color::white();
    for (auto& p : particles)
      if (p)
        if (auto* s = p->getComponent<engine::SpriteRenderer>()) s->setColor(c);
    if (expandCircle) expandCircle->setColor(c);
  }
  // The circle grows by 6 a second while it fades within a third of a second: at age 0.25 its
  // scale is 1.7 and its alpha 0.25.
  age_ += engine::time().deltaTime();
  if (expandCircle) {
    float s = 0.2f + age_ * 6;
    expandCircle->transform().setLocalScale({s, s, 1});
    engine::Color c = expandCircle->color();
    expandCircle->setColor(c.withAlpha(engine::mathf::clamp01(1 - age_ * 3)));
  }
  // The pieces stay opaque for half a second, then fade to nothing at age 1.5. Only alpha changes,
  // so the colour set on the first update is kept.
  for (auto& p : particles)
    if (p)
      if (auto* s = p->getComponent<engine::SpriteRenderer>())
        s->setColor(s->color().withAlpha(engine::mathf::clamp01(1.5f - age_)));
}

// Tints the debris with the stairs' base colour; without a stairs manager the particle keeps its
// own.
void ParticleStairColor::awake() {
  if (particle && StairsManager::instance())
    particle->startColor = StairsManager::instance()->baseColor;
}

}  // namespace gunman
