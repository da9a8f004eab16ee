/*
 * Float helpers for interpolation, angles in degrees, easing and rounding. The angle functions
 * rest on repeat(): deltaAngle() folds a difference into one turn and picks the short way, and
 * lerpAngle() and moveTowardsAngle() step from the current angle by that difference, so their
 * results may leave 0..360. Nothing is stored here; smoothDamp() keeps its state in the caller's
 * velocity.
 */
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::mathf {

float inverseLerp(float a, float b, float v) {
  if (a == b) return 0;
  return clamp01((v - a) / (b - a));
}

// floor() makes negative input wrap upwards: repeat(-30, 360) is -30 + 360 = 330. The clamp
// catches rounding just outside the range.
float repeat(float t, float length) {
  if (length == 0) return 0;
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
  t = repeat(t, length * 2);
  return length - std::fabs(t - length);
}

// From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) {
  return a + deltaAngle(a, b) * clamp01(t);
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  float d = deltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return moveTowards(current, current + d, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float k = omega * deltaTime;
  // The polynomial approximates exp(k), so e decays like exp(-k) without a call to exp().
  float e = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
  float change = current - target;
  float originalTarget = target;
  // The speed limit works by shortening the gap: with maxSpeed 10 and smoothTime 0.5 a gap of 20
  // is treated as 5. originalTarget keeps the real goal for the check below.
  float maxChange = maxSpeed * smoothTime;
  change = clamp(change, -maxChange, maxChange);
  target = current - change;
  float u = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * u) * e;
  float result = target + (change + u) * e;
  // Never overshoot the target.
  if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
    result = originalTarget;
    velocity = deltaTime > 0 ? (result - originalTarget) / deltaTime : 0;
  }
  return result;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  return smoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime) {
  return {smoothDamp(current.x, target.x, velocity.x, smoothTime, maxSpeed, deltaTime),
          smoothDamp(current.y, target.y, velocity.y, smoothTime, maxSpeed, deltaTime),
          smoothDamp(current.z, target.z, velocity.z, smoothTime, maxSpeed, deltaTime)};
}

float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float roundHalfEven(float v) {
  return std::nearbyint(v);
}  // default FE_TONEAREST is half-even
int roundToInt(float v) {
  return static_cast<int>(roundHalfEven(v));
}
int floorToInt(float v) {
  return static_cast<int>(std::floor(v));
}
int ceilToInt(float v) {
  return static_cast<int>(std::ceil(v));
}
float sign(float v) {
  return v >= 0 ? 1.0f : -1.0f;
}
// Below magnitude 8 the fixed tolerance of 8e-6 rules; above it the tolerance grows, to about
// 0.001 at 1000.
bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}

}  // namespace engine::mathf
