// World-space text: style, anchoring and the cached layout.
#include "engine/render/text_mesh.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine {
// Setters that affect glyph placement return early when the value is unchanged and otherwise bump
// version_ through changed(). layout() compares that version and the raster size with those of its
// last run to decide whether its cached quads still hold. The local rectangle and bounds bypass
// this cache and measure the text on each call.
void TextMesh::setText(std::string s) {
  if (s == text_) return;
  text_ = std::move(s);
  changed();
}

void TextMesh::setSize(float worldUnits) {
  // The negated comparison also rejects NaN, which would pass a plain `<= 0` test.
  if (!(worldUnits > 0)) {
    log("TextMesh size must be positive, not " + std::to_string(worldUnits));
    return;
  }
  if (worldUnits == size_) return;
  size_ = worldUnits;
  changed();
}

void TextMesh::setAnchor(text::Anchor a) {
  if (a == anchor_) return;
  anchor_ = a;
  changed();
}

void TextMesh::setAlignment(text::HAlign a) {
  if (a == alignment_) return;
  alignment_ = a;
  changed();
}

void TextMesh::setBold(bool on) {
  if (on == bold_) return;
  bold_ = on;
  changed();
}

void TextMesh::setLineSpacing(float s) {
  if (!(s > 0)) {
    log("TextMesh line spacing must be positive, not " + std::to_string(s));
    return;
  }
  if (s == lineSpacing_) return;
  lineSpacing_ = s;
  changed();
}

text::TextStyle TextMesh::style() const {
  // Rows come from the anchor, but lines line up by `alignment` (the anchor places the block).
  text::TextStyle st =
      anchoredTextStyle(size_, bold_, lineSpacing_, alignment_, text::verticalOf(anchor_));
  st.box = {0, 0};  // aligned around the origin
  return st;
}

// Lines are aligned around x = 0 by `alignment`; the anchor decides where the whole block sits.
Vec2 TextMesh::blockShift(float width) const {
  // Shifts the block from where the alignment put its left edge to where the anchor wants it. With
  // width 4, alignment index 0 and anchor index 1, the shift is (-0.5 - 0) * 4 = -2.
  const float offsets[3] = {0, -0.5f, -1};
  return {(offsets[int(text::horizontalOf(anchor_))] - offsets[int(alignment_)]) * width, 0};
}

Vec2 TextMesh::localMin() const {
  text::Size s = text::fonts().measure(style(), text_);
  // For height 2 the bottoms are -2, -1 and 0, putting the origin at the block's top, middle or
  // bottom.
  const float bottoms[3] = {-s.height, -s.height * 0.5f, 0};
  const float lefts[3] = {0, -0.5f, -1};
  return {lefts[int(text::horizontalOf(anchor_))] * s.width,
          bottoms[int(text::verticalOf(anchor_))]};
}

Vec2 TextMesh::localMax() const {
  text::Size s = text::fonts().measure(style(), text_);
  Vec2 lo = localMin();
  return {lo.x + s.width, lo.y + s.height};
}

Bounds TextMesh::bounds() const {
  Vec2 lo = localMin(), hi = localMax();
  return Bounds::fromMinMax({lo.x, lo.y, 0}, {hi.x, hi.y, 0})
      .transformed(transform().drawnToWorld());
}

const text::TextLayout& TextMesh::layout(float pixelsPerUnit) const {
  const int raster = text::Fonts::rasterSize(size_ * pixelsPerUnit);
  // Scales that give the same raster size share one layout.
  if (laidOutVersion_ == version_ && laidOutRaster_ == raster) return layout_;
  text::Fonts& fonts = text::fonts();
  const float previous = fonts.pixelsPerUnit();
  fonts.setPixelsPerUnit(pixelsPerUnit);
  fonts.layout(style(), text_, layout_);
  // The fonts object is shared, so its previous scale is put back.
  fonts.setPixelsPerUnit(previous);
  const Vec2 shift = blockShift(layout_.width);
  for (text::GlyphQuad& q : layout_.quads) {
    // Flips y and swaps the ends so y0 stays the lower edge: 1 and 3 become -3 and -1.
    const float top = -q.y0, bottom = -q.y1;
    q.x0 += shift.x;
    q.x1 += shift.x;
    q.y0 = bottom;
    q.y1 = top;
  }
  laidOutVersion_ = version_;
  laidOutRaster_ = raster;
  return layout_;
}

}  // namespace engine
