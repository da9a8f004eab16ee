// World-space text: a string drawn in the object's x-y plane (facing -z, like sprites), sized
// in world units, placed by an anchor point at the object's origin.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/math/vec.h"
#include "engine/render/renderer.h"
#include "engine/text/text.h"

namespace engine {

/// The style world text and UI text both start from: em size, weight, line spacing as a
/// multiple of the font's normal line height (1.25 em), and alignment.
inline text::TextStyle anchoredTextStyle(float size, bool bold, float lineSpacing,
                                         text::HAlign across, text::VAlign down) {
  text::TextStyle style;
  style.size = size;
  style.bold = bold;
  style.hAlign = across;
  style.vAlign = down;
  style.lineSpacing = 1.25f * lineSpacing;
  return style;
}

/// An outline round the letters and a soft drop shadow under them, for text over a busy
/// picture (clouds, stairs, blocks). Sizes are in the text's own units: reference pixels for UI
/// text, world units for world text. The colours' alpha is multiplied by the text's own.
struct TextEffects {
  Color outlineColor = Color::hex(0x2b2b3a);
  float outlineWidth = 0;  // 0: no outline
  Color shadowColor = Color(0, 0, 0, 0.35f);
  Vec2 shadowOffset;  // right and down; (0, 0): no shadow
  bool any() const { return outlineWidth > 0 || shadowOffset.x != 0 || shadowOffset.y != 0; }
};

/// The copies a renderer draws under a text for its effects, farthest first: the shadow (a
/// centre and a soft spread, under the outline's footprint), then the outline's eight
/// directions. `draw(dx, dy, colour)` gets offsets right and down in the text's units.
template <class Draw>
void drawTextEffects(const TextEffects& e, Color textColour, Draw&& draw) {
  const float a = textColour.a;
  const float w = e.outlineWidth;
  static constexpr float kDirections[8][2] = {
      {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {.71f, .71f}, {-.71f, .71f}, {.71f, -.71f}, {-.71f, -.71f}};
  if (e.shadowOffset.x != 0 || e.shadowOffset.y != 0) {
    const Vec2 o = e.shadowOffset;
    const float spread = 0.35f * std::max(std::fabs(o.x), std::fabs(o.y)) + w;
    const Color soft = e.shadowColor.withAlpha(e.shadowColor.a * a * 0.3f);
    for (int i = 4; i < 8; ++i)
      draw(o.x + spread * kDirections[i][0], o.y + spread * kDirections[i][1], soft);
    draw(o.x, o.y, e.shadowColor.withAlpha(e.shadowColor.a * a * 0.6f));
  }
  if (w > 0) {
    const Color c = e.outlineColor.withAlpha(e.outlineColor.a * a);
    for (const auto& d : kDirections) draw(w * d[0], w * d[1], c);
  }
}

class TextMesh : public Renderer {
 public:
  TextMesh() : Renderer(Kind::Text) {}

  const std::string& text() const { return text_; }
  void setText(std::string s);
  /// Em height in world units; must be positive.
  float size() const { return size_; }
  void setSize(float worldUnits);
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  /// Which point of the text block sits at the object's origin.
  text::Anchor anchor() const { return anchor_; }
  void setAnchor(text::Anchor a);
  /// How lines line up with each other inside the block.
  text::HAlign alignment() const { return alignment_; }
  void setAlignment(text::HAlign a);
  bool bold() const { return bold_; }
  void setBold(bool on);
  /// Baseline to baseline in multiples of the normal line height.
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float s);
  /// Outline and drop shadow (none by default).
  const TextEffects& effects() const { return effects_; }
  void setEffects(const TextEffects& e) { effects_ = e; }

  /// The block's rectangle in local units (y up), from the font's metrics; no rasterising.
  Vec2 localMin() const;
  Vec2 localMax() const;
  Bounds bounds() const override;

  /// Glyph quads in local units with y up: (x0, y0) is a glyph's bottom-left corner and
  /// (x0, y1) its top-left, which samples (u0, v0). Laid out for about `pixelsPerUnit` screen
  /// pixels per world unit; re-laid only when something changed. For the renderer; do not keep
  /// the reference.
  const text::TextLayout& layout(float pixelsPerUnit) const;

 private:
  text::TextStyle style() const;
  void changed() { ++version_; }
  Vec2 blockShift(float width) const;

  std::string text_;
  float size_ = 1;
  Color color_ = Color::white();
  text::Anchor anchor_ = text::Anchor::UpperLeft;
  text::HAlign alignment_ = text::HAlign::Left;
  bool bold_ = false;
  float lineSpacing_ = 1;
  TextEffects effects_;
  uint64_t version_ = 1;
  mutable uint64_t laidOutVersion_ = 0;
  mutable int laidOutRaster_ = 0;
  mutable text::TextLayout layout_;
};

}  // namespace engine
