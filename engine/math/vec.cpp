/*
 * Rotation and matrix arithmetic behind the vector types. Rotations are unit quaternions: built
 * from angles, an axis or a look direction, blended by slerp(), which rotateTowards() calls with a
 * limited step, and read back by eulerAngles(). Mat4::trs() turns one into a matrix together with
 * a position and a scale. Matrices act on column vectors, so in a product the right-hand one
 * applies first, and project() adds the divide by w that a perspective matrix needs.
 */
#include "engine/math/vec.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace engine {

// Returns the exact target once it is within reach, so callers can compare with ==. From (0, 0) to
// (3, 4) with maxDelta 2 the length is 5 and the result (1.2, 1.6). The 1e-7 test keeps a
// near-zero length out of the division even when maxDelta is negative.
Vec2 Vec2::moveTowards(Vec2 current, Vec2 target, float maxDelta) {
  Vec2 d = target - current;
  float len = d.length();
  if (len <= maxDelta || len < 1e-7f) return target;
  return current + d / len * maxDelta;
}

Vec3 Vec3::moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = d.length();
  if (len <= maxDelta || len < 1e-7f) return target;
  return current + d / len * maxDelta;
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  // q = qy * qx * qz (z applied first, then x, then y), expanded.
  const float h = mathf::kDeg2Rad * 0.5f;
  float sx = std::sin(xDeg * h), cx = std::cos(xDeg * h);
  float sy = std::sin(yDeg * h), cy = std::cos(yDeg * h);
  float sz = std::sin(zDeg * h), cz = std::cos(zDeg * h);
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
  Vec3 n = axis.normalized();
  float half = deg * mathf::kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-9f) return identity();
  return {x / l, y / l, z / l, w / l};
}

// For a unit quaternion this equals q * v * inverse(q), written with two cross products: v + 2w(u
// x v) + 2u x (u x v).
Vec3 Quat::operator*(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = Vec3::cross(u, v) * 2.0f;
  return v + t * w + Vec3::cross(u, t);
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = mathf::clamp01(t);
  float d = dot(a, b);
  // q and -q are the same rotation; negating b when the dot product is negative makes the blend
  // take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) approaches 0 and the weights below become unstable, so
  // these are blended linearly and scaled back to unit length.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// The absolute value treats q and -q as equal, so the result lies in 0..180. The clamp keeps
// rounding above 1 from making acos() return NaN.
float Quat::angle(Quat a, Quat b) {
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  d = mathf::clamp(d, 0.0f, 1.0f);
  return 2.0f * std::acos(d) * mathf::kRad2Deg;
}

// The step becomes a fraction of the whole angle: 30 degrees out of 90 gives t = 1/3. The early
// return avoids dividing by an angle near 0.
Quat Quat::rotateTowards(Quat from, Quat to, float maxDeg) {
  float ang = angle(from, to);
  if (ang < 1e-4f) return to;
  return slerp(from, to, std::min(1.0f, maxDeg / ang));
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrLength() < 1e-8f) return identity();
  // In this left-handed frame up x forward is right. The product vanishes when forward is parallel
  // to up; for the default up that means looking straight up or down, where +x is still
  // perpendicular and serves instead.
  Vec3 r = Vec3::cross(up, f).normalized();
  if (r.sqrLength() < 1e-8f) r = Vec3::right();
  Vec3 u = Vec3::cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // The branches differ in which quaternion component they derive from the diagonal and divide by;
  // the choice keeps s well away from 0. A half turn about y has m00 = m22 = -1, m11 = 1 and trace
  // -1, so the m11 branch gives s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

namespace {
// fmod() keeps the sign of its input, so -90 needs the added turn to become 270.
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0;  // snap -0.00001 style results to 0
  return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
  // Inverse of q = qy * qx * qz (rotation matrix R = Ry * Rx * Rz).
  Quat q = normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  sinX = mathf::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // With x at 90 degrees, y and z turn about the same axis and only y - z can be recovered (y + z
  // at -90).
  if (std::fabs(sinX) > 0.99999f) {
    // Gimbal lock: put everything into y.
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(2.0f * (q.x * q.z - q.w * q.y), 1 - 2.0f * (q.y * q.y + q.z * q.z)) *
         mathf::kRad2Deg;
    ey = -ey;
    ez = 0;
  } else {
    ex = std::asin(sinX) * mathf::kRad2Deg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1 - 2.0f * (q.x * q.x + q.y * q.y)) *
         mathf::kRad2Deg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1 - 2.0f * (q.x * q.x + q.z * q.z)) *
         mathf::kRad2Deg;
  }
  return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

// Scale multiplies whole columns, so a point is scaled first, then rotated, then moved. q has to
// be of unit length; it is not normalized here.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

// Maps the box to -1..1 on each axis: with l = 0 and r = 800, x = 400 gives 1 - 1 = 0. Entries not
// set here keep their identity values.
Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = 2 / (f - n);  // left-handed: +z goes into the screen
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  return o;
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 p;
  float y = 1.0f / std::tan(fovYDeg * mathf::kDeg2Rad * 0.5f);
  // A new matrix starts as identity, and m[15] must be 0 for w to be z alone. After the divide,
  // depth n becomes -1 and f becomes 1.
  for (float& v : p.m) v = 0;
  p.m[0] = y / aspect;
  p.m[5] = y;
  p.m[10] = (f + n) / (f - n);
  p.m[11] = 1;  // w = z (left-handed)
  p.m[14] = -2 * f * n / (f - n);
  return p;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformVector(Vec3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Vec3 Mat4::project(Vec3 p) const {
  Vec3 r = transformPoint(p);
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // A point with w near 0 has no finite projection, so it is returned undivided.
  if (std::fabs(w) < 1e-9f) return r;
  return r / w;
}

// Divides the adjugate by the determinant, which is expanded from four cofactors already computed.
// A matrix with a determinant near 0 yields identity, not an error: a uniform scale of 1e-5 has
// determinant 1e-15 and falls under that.
Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  if (std::fabs(det) < 1e-12f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace engine
