// Easing functions: map the elapsed fraction of a tween (0..1) to the fraction of the change
// done. Back and elastic overshoot past 0..1 on purpose.
#pragma once

namespace engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// How far back and elastic easings overshoot unless a tween says otherwise.
inline constexpr float kDefaultOvershoot = 1.70158f;

/// The eased fraction for `t` in 0..1 (t outside is clamped). `overshoot` shapes the back
/// easings only (1.70158 gives about 10 % overshoot).
float ease(Ease e, float t, float overshoot = kDefaultOvershoot);

}  // namespace engine
