// Sprite geometry: the picture's rectangle around its pivot, flipped and placed in the world.
#include "engine/render/sprite_renderer.h"

#include <utility>

#include "engine/core/world.h"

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
  const Mat4& m = transform().drawnToWorld();
  return {m.transformPoint({lo.x, lo.y, 0}), m.transformPoint({lo.x, hi.y, 0}),
          m.transformPoint({hi.x, hi.y, 0}), m.transformPoint({hi.x, lo.y, 0})};
}

bool SpriteRenderer::drawnQuad(Vec3 (&corners)[4], Vec2& uvBottomLeft, Vec2& uvTopRight) const {
  const Picture* p = picture_;
  if (!p || p->trimmedAway()) return false;
  // Fractions across the drawn quad from its bottom-left corner: a flip shows the picture's
  // far side there.
  const float x0 = flipX_ ? 1 - p->trimHi.x : p->trimLo.x;
  const float x1 = flipX_ ? 1 - p->trimLo.x : p->trimHi.x;
  const float y0 = flipY_ ? 1 - p->trimHi.y : p->trimLo.y;
  const float y1 = flipY_ ? 1 - p->trimLo.y : p->trimHi.y;
  const auto whole = worldCorners();
  const Vec3 across = whole[3] - whole[0], up = whole[1] - whole[0];
  auto at = [&](float fx, float fy) { return whole[0] + across * fx + up * fy; };
  corners[0] = at(x0, y0);
  corners[1] = at(x0, y1);
  corners[2] = at(x1, y1);
  corners[3] = at(x1, y0);
  // Atlas v grows downwards: the bottom edge samples v1.
  const Vec2 bl{flipX_ ? p->u1 : p->u0, flipY_ ? p->v0 : p->v1};
  const Vec2 tr{flipX_ ? p->u0 : p->u1, flipY_ ? p->v1 : p->v0};
  uvBottomLeft = {bl.x + (tr.x - bl.x) * x0, bl.y + (tr.y - bl.y) * y0};
  uvTopRight = {bl.x + (tr.x - bl.x) * x1, bl.y + (tr.y - bl.y) * y1};
  return true;
}

Bounds SpriteRenderer::bounds() const {
  if (!picture_) return Bounds(transform().position(), {});
  auto c = worldCorners();
  Bounds b(c[0], {});
  for (int i = 1; i < 4; ++i) b.encapsulate(c[i]);
  return b;
}

SpriteRenderer* makeSprite(Object* parent, const SpriteDesc& desc) {
  Object* o = makeChild(parent, desc.name, desc.position);
  o->transform().setLocalRotation(desc.rotation);
  o->transform().setLocalScale({desc.scale.x, desc.scale.y, 1});
  auto* s = o->addComponent<SpriteRenderer>();
  if (!desc.picture.empty()) s->setPicture(picture(desc.picture));
  s->setColor(desc.colour);
  s->setSortingOrder(desc.order);
  s->setFlipX(desc.flipX);
  return s;
}

}  // namespace engine
