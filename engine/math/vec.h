// Vectors, colours, quaternions and matrices for the engine and the games.
//
// Conventions: left-handed, y up, z forward (into the screen); angles in degrees at the API;
// Euler angles are applied z, then x, then y (roll, pitch, yaw) and read back in 0..360.
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  Vec2& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrLength() const { return x * x + y * y; }
  // A vector too short to have a usable direction becomes zero instead of being divided by almost
  // nothing; callers can test for that, as Quat::lookRotation() does.
  Vec2 normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec2{};
  }
  static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
  // t is limited to 0..1, so 1.5 gives b; Vec3::lerpUnclamped() goes past the ends.
  static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static Vec2 moveTowards(Vec2 current, Vec2 target, float maxDelta);
};
constexpr Vec2 operator*(float s, Vec2 v) {
  return v * s;
}

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 can be passed where a Vec3 is expected and lands at z = 0; xy() goes
  // back and drops z.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;
  // No range check: 0 is x, 1 is y, and any other index, negative ones included, is z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec3{};
  }
  static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: right x up is forward, (1, 0, 0) x (0, 1, 0) = (0, 0, 1), and swapping the
  // arguments negates the result. Quat::lookRotation() relies on this for its axes.
  static constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
  static constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}

/// RGBA in floats; not clamped (tweens may overshoot).
struct Color {
  // The default is opaque white, which leaves another colour unchanged when the two are
  // multiplied.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  /// From 0xRRGGBB (alpha 1).
  static constexpr Color hex(unsigned rgb, float alpha = 1) {
    // Each colour channel is one byte divided by 255: 0xFF8000 gives 1, 128 / 255 = 0.502 and 0.
    // Bits above the lowest 24 are masked off.
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
  }
  // Alpha is added like the other channels, so two opaque colours sum to alpha 2; withAlpha() sets
  // it back where that matters.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  // Works channel by channel, alpha included: a tint with alpha 0.5 also halves the opacity.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  static constexpr Color lerp(Color a, Color b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

// A rotation, expected to have unit length: inverse() and the product with a vector rely on it,
// and the constructor does not enforce it. Use normalized() after arithmetic that can let the
// length drift.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  /// Rotation by Euler angles in degrees: z first, then x, then y.
  static Quat euler(float xDeg, float yDeg, float zDeg);
  static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
  static Quat angleAxis(float deg, Vec3 axis);
  /// Rotation that turns forward (+z) towards `forward`, keeping `up` up.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  static Quat slerp(Quat a, Quat b, float t);
  static Quat rotateTowards(Quat from, Quat to, float maxDeg);
  static float angle(Quat a, Quat b);
  /// Euler angles in degrees, each in 0..360.
  Vec3 eulerAngles() const;
  // This is the conjugate, which equals the inverse only at length 1.
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  // a * b turns by b first and then by a, so (a * b) * v equals a * (b * v); swapping the factors
  // generally gives another rotation. Products of unit quaternions keep unit length apart from
  // rounding.
  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const;
  static constexpr float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Compares components exactly, so q and -q differ although they turn alike; compare rotations
  // with angle() instead.
  bool operator==(const Quat&) const = default;
};

/// Column-major 4x4 matrix (OpenGL layout): m[col*4 + row].
struct Mat4 {
  // Starts as identity, which ortho() builds on by setting only some entries and inverse() returns
  // when it cannot invert.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return {}; }
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
  static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  Mat4 operator*(const Mat4& o) const;
  // Takes the point with w = 1 and ignores the bottom row, which suits trs() matrices; a
  // perspective matrix needs project().
  Vec3 transformPoint(Vec3 p) const;
  // Leaves out the translation column, for directions and offsets that must turn and scale but not
  // move.
  Vec3 transformVector(Vec3 v) const;
  /// Full projective transform with divide by w.
  Vec3 project(Vec3 p) const;
  Mat4 inverse() const;
  // Hides the column-major order: at(0, 3) is m[12], the x translation.
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
};

}  // namespace engine
