// ButtonEffect: the breathing and stretching of tagged buttons ("ButtonScale1" stretches in x
// then y over 2 s, "ButtonScale2" swells and shrinks over 1.2 s) and the pointer scales.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/events.h"

namespace knife {

class ButtonEffect : public engine::Component,
                     public engine::ui::PointerEnterHandler,
                     public engine::ui::PointerExitHandler,
                     public engine::ui::PointerDownHandler,
                     public engine::ui::PointerUpHandler {
 public:
  static ButtonEffect* Instance();

  void start() override;
  void update() override;
  void onPointerEnter(const engine::ui::PointerEvent&) override;
  void onPointerExit(const engine::ui::PointerEvent&) override;
  void onPointerDown(const engine::ui::PointerEvent&) override;
  void onPointerUp(const engine::ui::PointerEvent&) override;

 private:
  void SingleDirSelfScale();
  void SlowlySelfScale();
  void setScale(float uniform);
  float timer = 0, timer1 = 0, timer2 = 0, timer3 = 0;
  float scaleSpeed = 0.015f, scaleSpeed1 = 0.005f, scaleSpeed2 = 0.0015f;
};

}  // namespace knife
