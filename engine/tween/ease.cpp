// The easing formulas (the usual Penner set).
#include "engine/tween/ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness. Each later one shifts t to its own lowest point and is lifted
// to 0.75, 0.9375 or 0.984375, so that neighbours meet at 1: at t = 2 / d, 0.25 + 0.75.
float outBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Ease-in of each power family; outs and in-outs are built from it.
float inPower(float t, int power) {
  float v = t;
  for (int i = 1; i < power; ++i) v *= t;
  return v;
}

}  // namespace

float ease(Ease e, float t, float overshoot) {
  // The circular formulas need this range, or they would take the square root of a negative
  // number.
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const float s = overshoot;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
    case Ease::InCubic:
    case Ease::InQuart:
    case Ease::InQuint:
      // The enum lists In, Out, InOut for each power in turn, so the same kind recurs every third
      // entry: InCubic is 3 after InQuad and gives power 3. Reordering the enum breaks this.
      return inPower(t, 2 + (int(e) - int(Ease::InQuad)) / 3);
    case Ease::OutQuad:
    case Ease::OutCubic:
    case Ease::OutQuart:
    case Ease::OutQuint:
      return 1 - inPower(1 - t, 2 + (int(e) - int(Ease::OutQuad)) / 3);
    case Ease::InOutQuad:
    case Ease::InOutCubic:
    case Ease::InOutQuart:
    case Ease::InOutQuint: {
      int power = 2 + (int(e) - int(Ease::InOutQuad)) / 3;
      // Each half is an ease-in at double speed and half height, the second one mirrored:
      // InOutCubic gives 0.0625 at 0.25 and 0.9375 at 0.75.
      return t < 0.5f ? inPower(2 * t, power) / 2 : 1 - inPower(2 - 2 * t, power) / 2;
    }
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo:
      // The power alone would give about 0.001 at t = 0, so the end is set exactly.
      return t == 0 ? 0 : std::exp2(10 * t - 10);
    case Ease::OutExpo:
      return t == 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
    case Ease::InBack:
      // The subtracted square pulls the start below zero: about -0.088 at t = 0.5 with the default
      // overshoot.
      return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float c = s * 1.525f;
      float u = 2 * t;
      if (t < 0.5f) return u * u * ((c + 1) * u - c) / 2;
      // The second half runs u from -1 to 0, so it ends at exactly 1.
      u -= 2;
      return (u * u * ((c + 1) * u + c) + 2) / 2;
    }
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      if (t == 0 || t == 1) return t;
      float w = std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f));
      return t < 0.5f ? -(std::exp2(20 * t - 10) * w) / 2 : std::exp2(10 - 20 * t) * w / 2 + 1;
    }
    case Ease::InBounce:
      return 1 - outBounce(1 - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  return t;
}

}  // namespace engine
