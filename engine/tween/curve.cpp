// Keyframed curves: sorted keys, cubic Hermite between neighbours, held ends.
#include "engine/tween/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Curve::Curve(std::initializer_list<Keyframe> keys) : Curve(std::vector<Keyframe>(keys)) {}

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A stable sort keeps keys of equal time in the given order, so two keys at one inner time form
  // a jump: evaluate() uses the first up to that time and the last from it on.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time get slope 0 instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return Curve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

Curve Curve::easeInOut(float t0, float v0, float t1, float v1) {
  return Curve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

Curve Curve::constant(float value) {
  return Curve{{0, value, 0, 0}};
}

Curve Curve::steps(std::initializer_list<std::pair<float, float>> timeValues) {
  constexpr float kHold = std::numeric_limits<float>::infinity();
  std::vector<Keyframe> keys;
  for (auto [t, v] : timeValues) keys.push_back({t, v, kHold, kHold});
  return Curve(std::move(keys));
}

void Curve::addKey(Keyframe key) {
  // Inserting after keys of equal time matches the order the constructor keeps.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (!(t > keys_.front().time)) return keys_.front().value;  // also NaN
  if (t >= keys_.back().time) return keys_.back().value;
  // The end checks above leave a time strictly inside the range, so `next` is neither the first
  // key nor end().
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  float span = b.time - a.time;
  if (span <= 0) return b.value;
  // Must come before the blend, where an infinite tangent times a zero weight would give NaN.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float s = (t - a.time) / span;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are per unit of time, so span rescales them to s. With linear(0, 0, 2, 10) at t =
  // 0.5: s = 0.25, and 1.40625 + 1.5625 - 0.46875 = 2.5.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine
