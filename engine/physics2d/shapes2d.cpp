// Plane geometry for the 2D colliders.
#include "engine/physics2d/shapes2d.h"

#include <algorithm>
#include <cmath>

namespace engine::physics2d_detail {

// Does the plane maths for turning a collider's outline into convex polygons. A transform places
// the points, cleanOutline thins them, and convexPieces then keeps a small convex outline whole or
// passes it on to triangulate. Both return anticlockwise pieces, reversing clockwise input such as
// a mirrored shape gives. The functions share no state, and the corner tests rest on the sign of
// one cross product.
float Affine2::maxAxisScale() const {
  return std::max(std::sqrt(a * a + c * c), std::sqrt(b * b + d * d));
}

Affine2 Affine2::inverse() const {
  float det = determinant();
  // A transform flattened to a line or a point has no inverse; the empty braces then give the
  // default members, which are the identity.
  if (std::fabs(det) < 1e-12f) return {};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
}

// Applies o first and this transform second, so the order of the operands matters.
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
          c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
}

bool Affine2::nearlyEquals(const Affine2& o, float eps) const {
  return std::fabs(a - o.a) <= eps && std::fabs(b - o.b) <= eps && std::fabs(c - o.c) <= eps &&
         std::fabs(d - o.d) <= eps && std::fabs(tx - o.tx) <= eps && std::fabs(ty - o.ty) <= eps;
}

Affine2 Affine2::fromMat4(const Mat4& m) {
  return {m.at(0, 0), m.at(0, 1), m.at(1, 0), m.at(1, 1), m.at(0, 3), m.at(1, 3)};
}

Affine2 Affine2::rigid(Vec2 t, float radians) {
  float cs = std::cos(radians), sn = std::sin(radians);
  return {cs, -sn, sn, cs, t.x, t.y};
}

// Shoelace sum: the unit square taken anticlockwise gives 2, clockwise -2, and an empty outline 0.
float signedArea2(const std::vector<Vec2>& poly) {
  float sum = 0;
  for (size_t i = 0, n = poly.size(); i < n; ++i) {
    Vec2 p = poly[i], q = poly[(i + 1) % n];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

namespace {
// Positive when q lies left of the line from o to p, zero when the three are in line.
float cross(Vec2 o, Vec2 p, Vec2 q) {
  return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Anticlockwise triangle; points on an edge count as inside so no ear swallows a corner.
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  // The signs are strict: segments that merely touch at an end or lie along each other do not
  // count as crossing.
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool selfCrossing(const std::vector<Vec2>& poly) {
  size_t n = poly.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (segmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) return true;
    }
  return false;
}
}  // namespace

bool isConvex(const std::vector<Vec2>& poly) {
  size_t n = poly.size();
  if (n < 3) return false;
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    float z = cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]);
    if (std::fabs(z) < 1e-9f) continue;
    int s = z > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  // Turning one way is not enough: a five-pointed star drawn in one stroke does so at each corner
  // yet crosses itself. A sign still at 0 means the corners are all in line.
  return sign != 0 && !selfCrossing(poly);
}

std::vector<Vec2> cleanOutline(const std::vector<Vec2>& poly, float minDistance) {
  std::vector<Vec2> out;
  for (Vec2 p : poly)
    if (out.empty() || Vec2::distance(out.back(), p) >= minDistance) out.push_back(p);
  while (out.size() > 1 && Vec2::distance(out.front(), out.back()) < minDistance) out.pop_back();
  // Drop corners that lie on the line through their neighbours.
  bool removed = true;
  while (removed && out.size() >= 3) {
    removed = false;
    for (size_t i = 0; i < out.size(); ++i) {
      size_t n = out.size();
      Vec2 prev = out[(i + n - 1) % n], cur = out[i], next = out[(i + 1) % n];
      float len = Vec2::distance(prev, next);
      // The cross product is the chord length times the corner's height above it, so for chords
      // longer than 1 this limits the height to 1e-6.
      if (std::fabs(cross(prev, cur, next)) <= 1e-6f * std::max(len, 1.0f)) {
        out.erase(out.begin() + long(i));
        removed = true;
        // Erasing changes the neighbours of nearby corners, so the scan starts again.
        break;
      }
    }
  }
  return out;
}

std::vector<std::vector<Vec2>> triangulate(std::vector<Vec2> poly) {
  std::vector<std::vector<Vec2>> triangles;
  if (poly.size() < 3 || selfCrossing(poly)) return triangles;
  if (signedArea2(poly) < 0) std::reverse(poly.begin(), poly.end());
  std::vector<size_t> idx(poly.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      size_t n = idx.size();
      Vec2 a = poly[idx[(i + n - 1) % n]], b = poly[idx[i]], c = poly[idx[(i + 1) % n]];
      if (cross(a, b, c) <= 0) continue;  // reflex corner: not an ear
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        size_t k = idx[j];
        if (k == idx[(i + n - 1) % n] || k == idx[i] || k == idx[(i + 1) % n]) continue;
        if (insideTriangle(poly[k], a, b, c)) empty = false;
      }
      if (!empty) continue;
      triangles.push_back({a, b, c});
      idx.erase(idx.begin() + long(i));
      clipped = true;
      break;
    }
    // No ear was found: the triangles made so far are dropped rather than returning part of the
    // outline.
    if (!clipped) return {};
  }
  if (idx.size() == 3) triangles.push_back({poly[idx[0]], poly[idx[1]], poly[idx[2]]});
  return triangles;
}

std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& poly, int maxCorners) {
  // A convex outline over the limit is triangulated too: nine corners with a limit of 8 become
  // seven triangles.
  if (isConvex(poly) && int(poly.size()) <= maxCorners) {
    std::vector<Vec2> piece = poly;
    if (signedArea2(piece) < 0) std::reverse(piece.begin(), piece.end());
    return {piece};
  }
  return triangulate(poly);
}

}  // namespace engine::physics2d_detail
