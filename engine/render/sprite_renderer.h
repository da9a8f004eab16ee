// Sprites: a picture drawn flat in the object's x-y plane, tinted, at its pixels-per-unit size.
// A negative scale mirrors it, as flipX / flipY do (about the pivot).
#pragma once

#include <array>
#include <string>

#include "engine/math/vec.h"
#include "engine/render/picture.h"
#include "engine/render/renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() : Renderer(Kind::Sprite) {}
  /// Null draws nothing.
  const Picture* picture() const { return picture_; }
  void setPicture(const Picture* p) { picture_ = p; }
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  bool flipX() const { return flipX_; }
  void setFlipX(bool on) { flipX_ = on; }
  bool flipY() const { return flipY_; }
  void setFlipY(bool on) { flipY_ = on; }

  /// The picture's rectangle in local units (flips applied), bottom-left and top-right.
  Vec2 localMin() const;
  Vec2 localMax() const;
  /// Corners in world space: bottom-left, top-left, top-right, bottom-right of the picture.
  std::array<Vec3, 4> worldCorners() const;
  Bounds bounds() const override;
  /// What is drawn: the corners (as worldCorners()) and texture coordinates at the bottom-left
  /// and top-right corner of the picture's trimmed part, flips applied. False when nothing of
  /// it shows (no picture, or a fully transparent one).
  bool drawnQuad(Vec3 (&corners)[4], Vec2& uvBottomLeft, Vec2& uvTopRight) const;

 private:
  const Picture* picture_ = nullptr;
  Color color_ = Color::white();
  bool flipX_ = false, flipY_ = false;
};

/// A sprite on a new object of its own. Fields left out keep these defaults, so a call names
/// only what differs: `makeSprite(root, {.name = "Moon", .picture = "moon", .order = 2})`.
struct SpriteDesc {
  std::string name = "Sprite";
  std::string picture;  // by name; empty draws nothing
  Vec3 position;        // local to the parent
  Quat rotation;
  Vec2 scale{1, 1};
  int order = 0;  // sorting order
  Color colour = Color::white();
  bool flipX = false;
};
/// The new object is a child of `parent` (null: at the root).
SpriteRenderer* makeSprite(Object* parent, const SpriteDesc& desc);

}  // namespace engine
