// Knife: throw, stick or fail, fade away.
#include "knife/knife.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "knife/game2_manager.h"
#include "knife/game_play_manager.h"
#include "knife/sound.h"
#include "knife/wheel.h"

namespace knife {

// Carries a knife from waiting to stuck or failed. The body is kinematic until ThrowKnife makes it
// dynamic and pushes it upwards; the first valid touch then decides: wood passes it to the wheel,
// another fired knife ends the game. isFire and isHitted guard these steps, so a knife is thrown
// once and fails at most once. A failure sets the shared game-over flag at once and reports to
// GamePlayManager 0.5 s later.
void Knife::awake() {
  rb = object().getComponentInChildren<engine::Rigidbody2D>(true);
  if (rb) rb->setIsKinematic(true);
}

engine::SpriteRenderer* Knife::sprite() const {
  return object().getComponentInChildren<engine::SpriteRenderer>(true);
}

void Knife::setColliders(bool on) {
  for (auto* box : object().getComponentsInChildren<engine::BoxCollider2D>(true))
    box->setEnabled(on);
}

bool Knife::collidersOn() const {
  for (auto* box : object().getComponentsInChildren<engine::BoxCollider2D>(true))
    if (box->enabled()) return true;
  return false;
}

void Knife::holdInWheel() {
  // Set even when there is no body, so that later touches are ignored.
  isHitted = true;
  if (!rb) return;
  rb->setVelocity({0, 0});
  rb->setAngularVelocity(0);
  rb->setBodyType(engine::RigidbodyType2D::Static);
}

void Knife::ThrowKnife() {
  if (isFire || Game2Manager::isGameOver()) return;
  isFire = true;
  setColliders(true);
  if (rb) {
    // Must come before the impulse: a kinematic body does not react to forces.
    rb->setBodyType(engine::RigidbodyType2D::Dynamic);
    rb->addForce({0, speed}, engine::ForceMode2D::Impulse);
  }
  if (AudioController* a = AudioController::instance()) a->PlaySingle(ThrowKnifeSfx, 1);
}

void Knife::onCollisionEnter2D(const engine::Collision& c) {
  engine::Object* other = c.other.get();
  if (!other) return;
  if (c.otherTag == "Knife") {
    Knife* otherKnife = other->getComponentInParent<Knife>();
    // The struck knife may get this call too, but once holdInWheel has set its isHitted, the
    // flying one alone fails.
    if (!isHitted && otherKnife && otherKnife->isFire && isFire && !Game2Manager::isGameOver()) {
      isHitted = true;
      failed_ = true;
      Game2Manager::setIsGameOver(true);
      // With its colliders off, the knife tumbles down without striking anything else.
      setColliders(false);
      if (AudioController* a = AudioController::instance()) {
        a->PlaySingle(knifeHitsfx, 1);
        a->playVibrate();
      }
      if (rb) {
        engine::Random& rnd = engine::random();
        rb->setConstraints(engine::RigidbodyConstraints2D::None);
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(rnd.range(20.0f, 50.0f) * 25);
        rb->addForce({rnd.range(-5.0f, 5.0f), -30}, engine::ForceMode2D::Impulse);
      }
      DestroyMe();
      engine::Ref<Knife> self(this);
      // Shorter than the 2 s fade, so the knife still exists when the call is due.
      invoke("gameOver", 0.5f, [self] {
        if (self) self->gameOver();
      });
      return;
    }
  }
  if (c.otherTag == "Wood" && !isHitted && !Game2Manager::isGameOver())
    if (Circle* wheel = other->getComponent<Circle>()) wheel->OnKnifeHit(*this);
}

void Knife::DestroyMe() {
  if (fading_) return;
  fading_ = true;
  engine::SpriteRenderer* s = sprite();
  engine::Ref<engine::Object> self(&object());
  // With no picture to fade, the knife still goes after the same 2 s.
  if (!s) {
    engine::destroy(&object(), 2.0f);
    return;
  }
  engine::Ref<engine::SpriteRenderer> pic(s);
  engine::tween::fade(
      self, [pic] { return pic ? pic->color().a : 0.0f; },
      [pic](float a) {
        if (pic) pic->setColor(pic->color().withAlpha(a));
      },
      0, 2.0f, pic)
      .setEase(engine::Ease::Linear)
      .onComplete([self] {
        if (self) engine::destroy(self.get());
      });
}

void Knife::gameOver() {
  if (GamePlayManager* g = GamePlayManager::instance()) g->GameOver();
}

}  // namespace knife
