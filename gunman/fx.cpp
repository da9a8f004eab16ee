// SpriteFade and RiseAndFade.
#include "gunman/fx.h"

#include "engine/math/mathf.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"

namespace gunman {

// Drives two effects by elapsed frame time: a sprite scaled and faded from the values captured
// here, and a text that rises and fades.
void SpriteFade::start() {
  startScale_ = transform().localScale();
  if (auto* s = getComponent<engine::SpriteRenderer>()) startColor_ = s->color();
}

void SpriteFade::update() {
  age_ += engine::time().deltaTime();
  // A duration of zero or less goes straight to the end state.
  float t = seconds > 0 ? engine::mathf::clamp01(age_ / seconds) : 1;
  transform().setLocalScale(startScale_ * engine::mathf::lerp(1, endScale, t));
  if (auto* s = getComponent<engine::SpriteRenderer>())
    s->setColor(startColor_.withAlpha(startColor_.a * (1 - t)));
}

void RiseAndFade::update() {
  float dt = engine::time().deltaTime();
  age_ += dt;
  transform().setPosition(transform().position() + engine::Vec3{0, speed * dt, 0});
  if (auto* t = getComponent<engine::TextMesh>()) {
    engine::Color c = t->color();
    // With seconds at 1.2, alpha stays 1 until 0.6 s, is 0.5 at 1.2 s and reaches 0 at 1.8 s.
    t->setColor(c.withAlpha(engine::mathf::clamp01(1.5f - age_ / seconds)));
  }
}

}  // namespace gunman
