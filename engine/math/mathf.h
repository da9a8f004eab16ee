// Scalar helpers the games use (clamped and unclamped lerps, angles, springs, rounding).
#pragma once

#include "engine/math/vec.h"

namespace engine::mathf {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = __builtin_huge_valf();

constexpr float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr int clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float clamp01(float v) {
  return clamp(v, 0.0f, 1.0f);
}
constexpr float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}
constexpr float lerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
/// Where `v` lies between a and b, clamped to 0..1 (0 when a == b).
float inverseLerp(float a, float b, float v);
/// Wraps t into 0..length.
float repeat(float t, float length);
/// Bounces t back and forth between 0 and length.
float pingPong(float t, float length);
/// Shortest signed difference between two angles in degrees (-180..180].
float deltaAngle(float current, float target);
/// Lerp between angles in degrees along the shortest way.
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
/// Critically damped spring towards target; `velocity` is carried between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime);
float smoothStep(float from, float to, float t);
/// Rounds to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
float roundHalfEven(float v);
int roundToInt(float v);
int floorToInt(float v);
int ceilToInt(float v);
float sign(float v);  // 1 for v >= 0, else -1
bool approximately(float a, float b);

}  // namespace engine::mathf
