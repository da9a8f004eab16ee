// Legs and chicks. On the hen and on every chick, each leg dips for a moment now and then
// (the left every second, the right every 1.3 seconds), so they seem to step. A chick (a copy
// of the chick template, named "Chicken(Clone)") opens its beak once when it hatches and walks
// off to the left; once it has left the view it is removed, so a long session does not pile
// up chicks nobody can see.
#pragma once

#include "engine/core/object.h"
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace chicken {

class CGameManager : public engine::Component {
 public:
  /// The object name of every chick.
  static constexpr const char* kChickName = "Chicken(Clone)";
  static constexpr float kLeftLegDownY = -1.35f;
  static constexpr float kRightLegDownY = -1.3f;
  static constexpr float kLegTweenSeconds = 1.0f;
  static constexpr float kLegBackAfterSeconds = 0.2f;
  static constexpr float kBeakOpenSeconds = 0.3f;
  static constexpr float kChickSpeed = 2.5f;  // units per second, to the left

  engine::Ref<engine::Object> left, right;  // the legs
  float coldTimeLeft = 1.0f;
  float coldTimeRight = 1.3f;
  float countTimeLeft = 0;
  float countTimeRight = 0;
  engine::Tween tweenLeft, tweenRight;
  engine::Ref<engine::SpriteRenderer> mouth;
  const engine::Picture* mouthOpen = nullptr;
  const engine::Picture* mouthOld = nullptr;

  bool isChick() const;

  void awake() override;
  void update() override;

 private:
  void stepLeg(float& sinceStep, float interval, const engine::Tween& leg);
  engine::Routine LegBack(engine::Tween leg);
  engine::Routine OpenBeakOnce();
  bool outOfView() const;
};

}  // namespace chicken
