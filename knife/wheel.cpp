// Circle (the wheel) and Apple.
#include "knife/wheel.h"

#include <cmath>

#include "engine/anim/particles.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "knife/bridge.h"
#include "knife/game2_manager.h"
#include "knife/game_play_manager.h"
#include "knife/knife.h"
#include "knife/sound.h"

namespace knife {

namespace {

// Runs the target wheel: its spin, the apples and knives it starts with, the hits it takes and its
// break-up. awake picks a layout and starts the rotation chain; OnKnifeHit then collects thrown
// knives until totalKnife is reached and starts RelaseAllKnife, which throws the pieces off and
// asks GamePlayManager for the next level. Apples hang on the wheel as children and are cut by
// their own trigger or by OnKnifeHit, both through Cut. Prefabs come from GamePlayManager, and
// sounds go through AudioController.
void playSfx(const engine::Clip& clip) {
  if (AudioController* a = AudioController::instance()) a->PlaySingle(clip, 1);
}

bool blueLevel() {
  // True for stages whose last digit is 5 to 9: 7 and 15 are blue, 10 and 14 are not.
  return Game2Manager::Stage() % 10 > 4;
}

// How long a played effect copy stays before it is removed (its longest particle life).
float effectLifetime(engine::Object& o) {
  // Half a second is the minimum, which also covers an effect without particle systems. A system
  // with duration 1, longest life 0.8 and longest delay 0.2 gives 2 seconds.
  float longest = 0.5f;
  for (auto* ps : o.getComponentsInChildren<engine::ParticleSystem>(true))
    longest = std::max(longest, ps->duration + ps->startLifetime.max + ps->startDelay.max);
  return longest;
}

}  // namespace

// --- Circle ------------------------------------------------------------------------------------

engine::SpriteRenderer* Circle::sprite() const {
  return getComponent<engine::SpriteRenderer>();
}

float Circle::colliderRadius() const {
  auto* c = getComponent<engine::CircleCollider2D>();
  return c ? c->radius() : 0.5f;
}

void Circle::awake() {
  if (!isBoss)
    if (engine::SpriteRenderer* s = sprite())
      s->setPicture(blueLevel() ? blueWoodSprite : woodSprite);
  // Comes before the layout check, so a wheel with rotation steps but no layouts still turns.
  if (!RandomRotation.empty()) ApplyRotation();
  if (RandomLevels.empty()) return;
  currentLevelndex_ = engine::random().range(0, int(RandomLevels.size()));
  // The chance applies to all apples of the layout together: at 0.5 they appear in about half of
  // the games on it, at 0 never. The layout's knives are placed regardless.
  if (RandomLevels[size_t(currentLevelndex_)].applePosibility > engine::random().value())
    SpawnApple();
  SpawnKnife();
}

// Plays one rotation step and calls itself when that step completes, wrapping from the last step
// to the first. The step's z is a turn relative to the present angle: from 30 with z 90, the
// target is 120.
void Circle::ApplyRotation() {
  if (RandomRotation.empty()) return;
  currentRoationIndex_ = (currentRoationIndex_ + 1) % int(RandomRotation.size());
  const RotationVariation& step = RandomRotation[size_t(currentRoationIndex_)];
  float from = transform().localEulerAngles().z;
  // The callback can run after the wheel is gone, so it holds a Ref and checks it.
  engine::Ref<Circle> self(this);
  // A zero-length step would complete and restart within the frame forever.
  float time = std::max(step.time, 0.02f);
  engine::tween::localRotate(&object(), {0, 0, from + step.z}, time, engine::RotateMode::Beyond360)
      .setEase(step.curve)
      .onComplete([self] {
        if (self) self->ApplyRotation();
      });
}

void Circle::setPosInCircle(Circle& circle, engine::Object& obj, float angle,
                            float spaceBetweenCircleAndObject, float objAngelOffset) {
  // Angles start at the right side and run clockwise: 0 becomes 90, with sine 1 and cosine 0, so
  // the direction is (1, 0); 90 becomes 180 and points straight down. The object's own turn works
  // out as objAngelOffset - angle, which keeps it at the same tilt to the rim all the way round.
  float a = angle + 90;
  float rad = a * engine::mathf::kDeg2Rad;
  engine::Vec3 d{std::sin(rad), std::cos(rad), 0};
  float r = circle.colliderRadius();
  obj.transform().setLocalPosition(circle.transform().localPosition() +
                                   d * (r + spaceBetweenCircleAndObject));
  obj.transform().setLocalEulerAngles({0, 0, 90 - a + objAngelOffset});
}

void Circle::SpawnApple() {
  GamePlayManager* game = GamePlayManager::instance();
  if (!game || !game->ApplePrefab.build) return;
  for (float angle : RandomLevels[size_t(currentLevelndex_)].AppleAngles) {
    engine::Object* apple = engine::instantiate(game->ApplePrefab, &transform());
    setPosInCircle(*this, *apple, angle, 0.28f, -90);
    apple->transform().setLocalScale({1, 1, 1});
  }
}

void Circle::SpawnKnife() {
  GamePlayManager* game = GamePlayManager::instance();
  if (!game || !game->knifePrefab.build) return;
  for (float angle : RandomLevels[size_t(currentLevelndex_)].KnifeAngles) {
    engine::Object* o = engine::instantiate(game->knifePrefab, &transform());
    // Knives placed here are marked as already fired and are not added to hitedKnife, so they do
    // not count towards totalKnife.
    if (Knife* k = o->getComponent<Knife>()) {
      k->holdInWheel();
      k->isFire = true;
      k->setColliders(true);
    }
    setPosInCircle(*this, *o, angle, 0.12f, 90);
    o->transform().setLocalScale({0.65f, 0.65f, 0.65f});
  }
}

void Circle::OnKnifeHit(Knife& k) {
  // A fast knife can pass an apple and reach the wood within one physics step, before the
  // apple's trigger reports it: the apples on its way are cut here.
  if (!k.isHitted)
    for (auto* apple : object().getComponentsInChildren<Apple>())
      if (!apple->cut() && apple->onPathOf(k)) apple->Cut();
  k.holdInWheel();
  k.transform().setParent(&transform(), true);
  hitedKnife.push_back(&k);

  playParticle(k.transform().position(), hitParticle);

  // One jolt at a time, from the resting height, so quick hits do not walk the wheel upwards.
  if (jolt_.isActive()) jolt_.kill();
  engine::Vec3 rest = transform().localPosition();
  rest.y = 0;
  transform().setLocalPosition(rest);
  // Rises to 0.1 and comes back, 0.05 seconds each way, so the wheel rests at height 0 again after
  // 0.1 seconds.
  jolt_ = engine::tween::localMoveY(&object(), 0.1f, 0.05f).setLoops(2, engine::LoopType::Yoyo);

  GamePlayManager* game = GamePlayManager::instance();
  // The new knife is already in the list: with totalKnife 5, hits one to four splash and the fifth
  // breaks the wheel.
  if (int(hitedKnife.size()) < totalKnife) {
    if (game && game->circleSpawnPoint)
      playParticle(game->circleSpawnPoint->transform().position(), splashParticle);
    playSfx(woodHitSfx);
  } else {
    startRoutine(RelaseAllKnife());
    playSfx(LasthitSfx);
  }
  Game2Manager::setScore(Game2Manager::score() + 1);
}

engine::Routine Circle::RelaseAllKnife() {
  broken_ = true;
  // Ends both the rotation chain and the jolt, which run on this object.
  engine::tween::kill(&object());
  bool blue = !isBoss && blueLevel();
  playParticle(transform().position(), blue ? BlueWoodSplatParticle : WoodSplatParticle);
  engine::SpriteRenderer* wheelSprite = sprite();
  if (wheelSprite) wheelSprite->setEnabled(false);
  int order = wheelSprite ? wheelSprite->sortingOrder() : 0;

  co_await engine::wait::seconds(0.02f);

  // The children are copied first, because the loop below acts on them and a change to the child
  // list would upset walking it directly. The Refs are checked again before use.
  std::vector<engine::Ref<engine::Object>> children;
  for (int i = 0; i < transform().childCount(); ++i)
    children.push_back(&transform().child(i)->object());
  engine::Random& rnd = engine::random();
  for (auto& ref : children) {
    engine::Object* child = ref.get();
    if (!child) continue;
    if (child->compareTag("Knife")) {
      Knife* k = child->getComponent<Knife>();
      if (!k) continue;
      // Colliders go off before the bodies turn dynamic, so the flying knives do not strike one
      // another.
      k->setColliders(false);
      if (engine::Rigidbody2D* body = k->rb.get()) {
        body->setBodyType(engine::RigidbodyType2D::Dynamic);
        body->setGravityScale(2.5f);
        body->setConstraints(engine::RigidbodyConstraints2D::None);
        // Gives a spin of up to 700 either way, as 20 * 35 = 700.
        body->setAngularVelocity(rnd.range(-20.0f, 20.0f) * 35);
        body->addForce({rnd.range(-10.0f, 10.0f), rnd.range(3.0f, 10.0f)},
                       engine::ForceMode2D::Impulse);
      }
      // One above the wheel's own order, so the pieces are drawn in front of where it was.
      if (engine::SpriteRenderer* s = k->sprite()) s->setSortingOrder(order + 1);
      k->DestroyMe();
    } else if (child->compareTag("Apple")) {
      Apple* apple = child->getComponent<Apple>();
      if (engine::Rigidbody2D* body = apple ? apple->rb.get() : nullptr) {
        body->setBodyType(engine::RigidbodyType2D::Dynamic);
        body->setConstraints(engine::RigidbodyConstraints2D::None);
        body->setGravityScale(2.5f);
        body->setConstraints(engine::RigidbodyConstraints2D::None);
        body->setAngularVelocity(rnd.range(-20.0f, 20.0f) * 35);
        body->addForce({rnd.range(-6.0f, 6.0f), rnd.range(3.0f, 10.0f)},
                       engine::ForceMode2D::Impulse);
      }
      if (auto* col = child->getComponent<engine::CircleCollider2D>()) col->setEnabled(false);
      if (apple && apple->Sprite) apple->Sprite->setSortingOrder(order + 1);
    }
  }
  if (auto* col = getComponent<engine::CircleCollider2D>()) col->setEnabled(false);

  // Leaves time for the pieces to fly off before the level changes.
  co_await engine::wait::seconds(1.5f);
  if (GamePlayManager* game = GamePlayManager::instance()) game->NextLevel();
}

void Circle::destroyMeAndAllKnives() {
  for (auto& k : hitedKnife)
    if (k) engine::destroy(&k->object());
  engine::destroy(&object());
}

void Circle::playParticle(engine::Vec3 pos, const engine::Template& particle) {
  if (!particle.build) return;
  engine::Object* o = engine::instantiate(particle, pos, engine::Quat::identity());
  for (auto* ps : o->getComponentsInChildren<engine::ParticleSystem>(true)) ps->play();
  // The copies would otherwise pile up for the whole game.
  engine::destroy(o, effectLifetime(*o));
}

// --- Apple -------------------------------------------------------------------------------------

void Apple::onTriggerEnter2D(const engine::Collision& c) {
  if (c.otherTag == "Knife") Cut();
}

bool Apple::onPathOf(const Knife& k) const {
  auto* col = getComponent<engine::CircleCollider2D>();
  // Cut disables the collider, so an apple already cut is not on any path.
  if (!col || !col->enabled()) return false;
  float radius = col->radius() * transform().lossyScale().x;
  float halfWidth = 0.18f * k.transform().lossyScale().x;
  float dx = std::fabs(transform().position().x - k.transform().position().x);
  // Sideways the two must overlap: with a radius of 0.3 and both scales at 1, the limit is 0.3 +
  // 0.18 = 0.48, so a gap of 0.4 counts and 0.5 does not. In height, the apple must be lower than
  // one radius above the knife's position.
  return dx < radius + halfWidth && transform().position().y < k.transform().position().y + radius;
}

void Apple::Cut() {
  // A knife has two colliders: both may enter on the same step, the apple pays once.
  if (cut_) return;
  cut_ = true;
  playSfx(appleHitSfx);
  bridge::addApple(2);
  // Detached with its world position kept, so the turning wheel no longer carries it and the
  // splash below appears where the apple was hit.
  transform().setParent(nullptr, true);
  if (auto* col = getComponent<engine::CircleCollider2D>()) col->setEnabled(false);
  if (Sprite) Sprite->setEnabled(false);
  Circle::playParticle(transform().position(), splatApple);
  engine::destroy(&object(), 3);
}

}  // namespace knife
