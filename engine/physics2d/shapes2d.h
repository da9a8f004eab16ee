// Plane geometry behind the 2D colliders: the 2D part of a transform and the splitting of an
// outline into pieces the physics library accepts (convex, at most 8 corners).
#pragma once

#include <vector>

#include "engine/math/vec.h"

namespace engine::physics2d_detail {

/// x' = a*x + b*y + tx; y' = c*x + d*y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  float determinant() const { return a * d - b * c; }
  /// The larger scale of its two axes (how a circle's radius grows).
  float maxAxisScale() const;
  Affine2 inverse() const;
  Affine2 operator*(const Affine2& o) const;
  bool nearlyEquals(const Affine2& o, float eps) const;
  /// The plane part of a 3D matrix (x and y rows and columns, its translation).
  static Affine2 fromMat4(const Mat4& m);
  /// A rotation by `radians` then a move by `t`.
  static Affine2 rigid(Vec2 t, float radians);
};

/// Twice the signed area (positive when anticlockwise).
float signedArea2(const std::vector<Vec2>& poly);
/// True when every turn of the outline goes the same way (no reflex corner).
bool isConvex(const std::vector<Vec2>& poly);
/// Removes consecutive points closer than `minDistance` and straight-through corners.
std::vector<Vec2> cleanOutline(const std::vector<Vec2>& poly, float minDistance);
/// Splits a simple outline into triangles (ear clipping). Empty when the outline crosses
/// itself or has fewer than three usable corners.
std::vector<std::vector<Vec2>> triangulate(std::vector<Vec2> poly);
/// Convex pieces of at most `maxCorners` corners covering the outline; empty when refused.
std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& poly, int maxCorners);

}  // namespace engine::physics2d_detail
