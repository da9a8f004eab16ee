// Keyframed curves: keys with time, value and in/out tangents, evaluated piecewise by cubic
// Hermite interpolation and held at the first and last key outside their range. Used as a
// custom ease (elapsed fraction -> fraction done) and as a property curve of animation clips.
#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  /// Slopes (value per second) arriving at and leaving the key. An infinite out tangent (or
  /// in tangent of the next key) holds the value until the next key: a step.
  float inTangent = 0;
  float outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  /// Keys in any order; they are sorted by time.
  Curve(std::initializer_list<Keyframe> keys);
  explicit Curve(std::vector<Keyframe> keys);

  /// From (t0, v0) to (t1, v1) in a straight line.
  static Curve linear(float t0, float v0, float t1, float v1);
  /// From (t0, v0) to (t1, v1) with flat ends (smooth start and stop).
  static Curve easeInOut(float t0, float v0, float t1, float v1);
  static Curve constant(float value);
  /// Values that jump at each key and hold until the next (e.g. an active flag: 1 or 0).
  static Curve steps(std::initializer_list<std::pair<float, float>> timeValues);

  void addKey(Keyframe key);
  void addKey(float time, float value) { addKey(Keyframe{time, value, 0, 0}); }

  /// The value at time t; the first/last key's value before/after the keys; 0 with no keys.
  float evaluate(float t) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
