// Sprite geometry: the picture's rectangle around its pivot, flipped and placed in the world.
#include "engine/render/sprite_renderer.h"

#include <utility>

namespace engine {

namespace {
// The picture's rectangle around the pivot; a flip mirrors it about the pivot.
std::pair<Vec2, Vec2> localRect(const Picture* p, bool flipX, bool flipY) {
  if (!p) return {};
  Vec2 size = p->worldSize();
  Vec2 lo{-p->pivot.x * size.x, -p->pivot.y * size.y};
  Vec2 hi = lo + size;
  if (flipX) lo.x = -std::exchange(hi.x, -lo.x);
  if (flipY) lo.y = -std::exchange(hi.y, -lo.y);
  return {lo, hi};
}
}  // namespace

Vec2 SpriteRenderer::localMin() const {
  return localRect(picture_, flipX_, flipY_).first;
}

Vec2 SpriteRenderer::localMax() const {
  return localRect(picture_, flipX_, flipY_).second;
}

std::array<Vec3, 4> SpriteRenderer::worldCorners() const {
  Vec2 lo = localMin(), hi = localMax();
  const Mat4& m = transform().localToWorld();
  return {m.transformPoint({lo.x, lo.y, 0}), m.transformPoint({lo.x, hi.y, 0}),
          m.transformPoint({hi.x, hi.y, 0}), m.transformPoint({hi.x, lo.y, 0})};
}

Bounds SpriteRenderer::bounds() const {
  if (!picture_) return Bounds(transform().position(), {});
  auto c = worldCorners();
  Bounds b(c[0], {});
  for (int i = 1; i < 4; ++i) b.encapsulate(c[i]);
  return b;
}

}  // namespace engine
