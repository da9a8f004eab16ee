// ButtonEffect. The per-frame steps are per frame on purpose: the scenes run at 60 fps.
#include "knife/button_effect.h"

#include <algorithm>

#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace knife {

namespace {}

ButtonEffect* ButtonEffect::Instance() {
  return engine::SceneInstance<ButtonEffect>::get();
}

void ButtonEffect::start() {
  engine::SceneInstance<ButtonEffect>::claim(this);
}

void ButtonEffect::update() {
  // The tag is tested every frame. A button with neither tag keeps still here and changes only
  // through the pointer handlers.
  if (compareTag("ButtonScale1")) SingleDirSelfScale();
  if (compareTag("ButtonScale2")) SlowlySelfScale();
}

void ButtonEffect::SingleDirSelfScale() {
  timer1 += engine::time().deltaTime();
  engine::Vec3 s = transform().localScale();
  // At 60 fps each half second has about 30 steps. Growing by 0.5% a step, x goes from 1 to the
  // 1.15 cap in 29, so it gets there just before the phase turns.
  if (timer1 < 0.5f) {
    s.x = std::min(s.x + s.x * scaleSpeed1, 1.15f);
    // Reaching the cap also puts y and z back to 1, which clears a uniform scale left by a pointer
    // handler before the y phase begins.
    if (s.x >= 1.15f) s = {1.15f, 1, 1};
  } else if (timer1 < 1.0f) {
    s.x = std::max(s.x - s.x * scaleSpeed1, 1.0f);
  } else if (timer1 < 1.5f) {
    s.y = std::min(s.y + s.y * scaleSpeed1, 1.15f);
  } else if (timer1 < 2.0f) {
    s.y = std::max(s.y - s.y * scaleSpeed1, 1.0f);
  } else {
    timer1 = 0;
  }
  transform().setLocalScale(s);
}

void ButtonEffect::SlowlySelfScale() {
  timer2 += engine::time().deltaTime();
  engine::Vec3 s = transform().localScale();
  if (timer2 < 0.6f) {
    s = s * (1 + scaleSpeed2);
  } else if (timer2 < 1.2f) {
    s = s * (1 - scaleSpeed2);
  } else {
    // Some 36 steps up reach about 1.055, but the same number down end near 0.9999, because 1.0015
    // * 0.9985 is just under 1. Snapping back to 1 keeps that loss from adding up over the cycles.
    if (s.x < 1) s = {1, 1, 1};
    timer2 = 0;
  }
  transform().setLocalScale(s);
}

void ButtonEffect::setScale(float uniform) {
  transform().setLocalScale({uniform, uniform, uniform});
}
void ButtonEffect::onPointerEnter(const engine::ui::PointerEvent&) {
  setScale(1.2f);
}
void ButtonEffect::onPointerExit(const engine::ui::PointerEvent&) {
  setScale(1);
}
void ButtonEffect::onPointerDown(const engine::ui::PointerEvent&) {
  setScale(0.8f);
}
void ButtonEffect::onPointerUp(const engine::ui::PointerEvent&) {
  setScale(1.2f);
}

}  // namespace knife
