// UI geometry from the draw list.
#include "engine/render/gl/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/picture.h"
#include "engine/text/text.h"
#include "engine/ui/graphic.h"

namespace engine::render::gl {
namespace {

// One triangle fan in the graphic's local units with texture coordinates, mapped to the screen.
struct Mapper {
  // Held by reference, so a Mapper must not outlive the draw item whose matrix it wraps.
  const Mat4& toScreen;
  Vec3 operator()(float x, float y) const { return toScreen.transformPoint({x, y, 0}); }
};

// uv0 belongs to the corner (x0, y0) and uv1 to the opposite one, (x1, y1).
void emitQuad(Batcher& b, const Mapper& map, float x0, float y0, float x1, float y1, Vec2 uv0,
              Vec2 uv1, Color color, std::optional<bool> shrunk = std::nullopt) {
  const Vec3 c[4] = {map(x0, y0), map(x0, y1), map(x1, y1), map(x1, y0)};
  b.quad(c, uv0, uv1, color, shrunk);
}

int textureOf(const Picture* p) {
  return p && p->page >= 0 ? p->page : TextureId::kWhite;
}

// Screen pixels per local unit along the graphic's y axis.
float pixelsPerUnit(const ui::DrawItem& item, const Camera* camera) {
  const Mat4& m = item.localToScreen;
  // Without a camera the matrix already ends in screen pixels, so the length of its y column is
  // the scale: a column of (0, 2, 0) gives 2 pixels per unit.
  if (!camera) return Vec3{m.at(0, 1), m.at(1, 1), m.at(2, 1)}.length();
  // A world canvas goes through the camera, so the scale is measured between the item's origin and
  // the point one unit up. Under perspective this one value stands for the whole item.
  Vec3 a = camera->worldToScreenPoint(m.transformPoint({0, 0, 0}));
  Vec3 b = camera->worldToScreenPoint(m.transformPoint({0, 1, 0}));
  return Vec2::distance(a.xy(), b.xy());
}

void emitImage(const ui::Image& image, const ui::DrawItem& item, Batcher& b, Color color) {
  const Picture* p = image.picture() ? image.picture() : whitePicture();
  // Starts from the state emitCanvas has just set, so its depth, scissor and stencil settings
  // carry over. Only the texture, coverage and shrunk fields are changed here.
  DrawState st = b.state();
  st.texture = textureOf(p);
  st.coverage = false;
  b.setState(st);
  const Mapper map{item.localToScreen};
  const ui::Rect r = image.drawRect();
  const ui::Image::Border border = image.border();
  const bool sliced = image.type() == ui::Image::Type::Sliced &&
                      (border.left + border.right + border.top + border.bottom) > 0;
  if (sliced) {
    // Nine pieces: the corners keep their size, the edges and middle stretch. When the rect
    // is smaller than its borders they all shrink by the same factor, so round corners stay
    // round (a thin bar gets round ends).
    const float pw = float(p->width), ph = float(p->height);
    // Borders of 20 on all sides in a 100 x 20 rect give min(1, 100/40, 20/40) = 0.5, so each
    // corner is drawn 10 units wide and high. The 1e-4 floor avoids dividing by zero when two
    // opposite borders are both 0.
    const float fit = std::min({1.0f, r.width / std::max(border.left + border.right, 1e-4f),
                                r.height / std::max(border.bottom + border.top, 1e-4f)});
    const float sx = fit, sy = fit;
    const float xs[4] = {r.x, r.x + border.left * sx, r.x + r.width - border.right * sx,
                         r.x + r.width};
    const float ys[4] = {r.y, r.y + border.bottom * sy, r.y + r.height - border.top * sy,
                         r.y + r.height};
    const float du = p->u1 - p->u0, dv = p->v0 - p->v1;  // dv < 0: rows run downwards
    // Texture coordinates use the unscaled borders: a border of 16 on a picture 64 wide always
    // takes the first quarter of the u range, even when fit draws that corner smaller.
    const float us[4] = {p->u0, p->u0 + border.left / pw * du, p->u1 - border.right / pw * du,
                         p->u1};
    const float vs[4] = {p->v1, p->v1 + border.bottom / ph * dv, p->v0 - border.top / ph * dv,
                         p->v0};
    // All nine pieces sample alike, as the corners are drawn: the stretched or squeezed middle
    // of a panel is plain, and one panel stays one batch.
    const Vec3 asCorners[4] = {map(r.x, r.y), map(r.x, r.y + ph * sy),
                               map(r.x + pw * sx, r.y + ph * sy), map(r.x + pw * sx, r.y)};
    const bool shrunk = b.shrinks(asCorners, {p->u0, p->v1}, {p->u1, p->v0});
    // Pieces without area are skipped, such as the middle row when the top and bottom borders fill
    // the whole height.
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          emitQuad(b, map, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j]},
                   {us[i + 1], vs[j + 1]}, color, shrunk);
    return;
  }
  ui::Image::FillShape shape;
  // The points are fractions of the rect, with y running upwards, and are drawn below as a fan
  // around shape[0].
  int n = image.fillShape(shape);
  if (image.type() == ui::Image::Type::Simple) {
    // Only the picture's trimmed part: its transparent margins would be shaded for nothing.
    if (p->trimmedAway()) return;
    shape[0] = p->trimLo;
    shape[1] = {p->trimLo.x, p->trimHi.y};
    shape[2] = p->trimHi;
    shape[3] = {p->trimHi.x, p->trimLo.y};
    n = 4;
  }
  if (n < 3) return;
  // Measured on the whole rect because that is what spans u0 to u1; a partial fill or a trimmed
  // margin leaves the ratio of texels to pixels unchanged.
  const Vec3 whole[4] = {map(r.x, r.y), map(r.x, r.y + r.height),
                         map(r.x + r.width, r.y + r.height), map(r.x + r.width, r.y)};
  st.shrunk = b.shrinks(whole, {p->u0, p->v1}, {p->u1, p->v0});
  b.setState(st);
  // A fan of n points has n - 2 triangles, so 4 points need 6 vertices. The loop below must write
  // exactly as many as are requested here.
  Vertex* v = b.triangles((n - 2) * 3);
  // The same fraction sets both position and texture coordinate, so a partly filled image is cut
  // off rather than squeezed: f.x = 0.5 is the middle of the rect and of the u range.
  auto put = [&](Vertex& out, Vec2 f) {
    Vec3 pos = map(r.x + f.x * r.width, r.y + f.y * r.height);
    out = {pos.x, pos.y, pos.z, p->u0 + f.x * (p->u1 - p->u0), p->v1 + f.y * (p->v0 - p->v1), 0,
           0,     0,     0};
    setColor(out, color);
  };
  for (int i = 1; i + 1 < n; ++i) {
    put(*v++, shape[0]);
    put(*v++, shape[size_t(i)]);
    put(*v++, shape[size_t(i + 1)]);
  }
}

void emitText(const ui::Text& text, const ui::DrawItem& item, Batcher& b, Color color, float ppu) {
  text::Fonts& fonts = text::fonts();
  const float previous = fonts.pixelsPerUnit();
  fonts.setPixelsPerUnit(ppu);  // the raster size for glyphs not yet laid out
  const text::TextLayout& layout = text.layout();
  // The setting lives in the shared Fonts object, so the earlier value is put back before anything
  // else lays text out.
  fonts.setPixelsPerUnit(previous);
  const Mapper map{item.localToScreen};
  const float left = item.rect.x, top = item.rect.y + item.rect.height;
  DrawState st = b.state();
  st.coverage = true;
  auto glyphs = [&](float dx, float dy, Color c) {
    for (const text::GlyphQuad& q : layout.quads) {
      // Set for each quad because glyphs of one text can lie on different pages.
      st.texture = TextureId::glyphPage(q.page);
      b.setState(st);
      // Layout y runs down from the top of the rect while local y runs up: with top = 100, a glyph
      // from y0 = 0 to y1 = 20 covers 80 to 100. A positive dy therefore moves the text down.
      emitQuad(b, map, left + dx + q.x0, top - dy - q.y1, left + dx + q.x1, top - dy - q.y0,
               {q.u0, q.v1}, {q.u1, q.v0}, c);
    }
  };
  // Effects go first so that the text itself lies over them.
  drawTextEffects(text.effects(), color, glyphs);
  glyphs(0, 0, color);
}

}  // namespace

void UiDrawer::emitShape(const ui::DrawItem& item, Batcher& batcher, Color color,
                         const Camera* camera) {
  if (auto* image = dynamic_cast<const ui::Image*>(item.graphic))
    emitImage(*image, item, batcher, color);
  else if (auto* text = dynamic_cast<const ui::Text*>(item.graphic))
    emitText(*text, item, batcher, color, pixelsPerUnit(item, camera));
}

void UiDrawer::emitCanvas(const ui::DrawList& list, const ui::CanvasDraw& canvas, Batcher& batcher,
                          bool overlay, const Camera* camera) {
  masks_.clear();
  DrawState base;
  base.depthTest = !overlay;
  auto popMask = [&] {
    DrawState st = base;
    st.stencil = StencilMode::Pop;
    // Read before pop_back, so the reference equals the depth this mask was pushed at: 2 for the
    // inner of two open masks.
    st.stencilRef = int(masks_.size());
    batcher.setState(st);
    const ui::DrawItem& m = list.items[size_t(masks_.back())];
    emitShape(m, batcher, Color::white(), camera);
    masks_.pop_back();
  };
  for (int i = canvas.firstItem; i < canvas.firstItem + canvas.itemCount; ++i) {
    const ui::DrawItem& item = list.items[size_t(i)];
    // The masks this item lies inside, outermost first.
    chain_.clear();
    for (int m = item.stencilMask; m >= 0; m = list.items[size_t(m)].stencilMask)
      chain_.push_back(m);
    // Walking up gives the innermost mask first; reversed, the chain lines up with masks_ for
    // comparison. With masks_ at A, B and a chain of A, C, B is popped and A stays.
    std::reverse(chain_.begin(), chain_.end());
    // Leave the masks whose subtree has ended.
    while (!masks_.empty() && (masks_.size() > chain_.size() ||
                               masks_[masks_.size() - 1] != chain_[masks_.size() - 1]))
      popMask();

    DrawState st = base;
    if (overlay && item.clipped) {
      st.scissor = true;
      st.scissorX = int(std::floor(item.clip.x));
      st.scissorY = int(std::floor(item.clip.y));
      // Rounded outwards so partly covered pixels stay in: x = 10.4 and width = 20.3 give 10 to
      // 31, a width of 21. An inverted clip becomes empty, since GL rejects a negative size.
      st.scissorW = std::max(0, int(std::ceil(item.clip.x + item.clip.width)) - st.scissorX);
      st.scissorH = std::max(0, int(std::ceil(item.clip.y + item.clip.height)) - st.scissorY);
    }
    if (!chain_.empty()) {
      st.stencil = StencilMode::Test;
      st.stencilRef = int(chain_.size());
    }
    if (!item.maskOnly && item.color.a > 0) {
      batcher.setState(st);
      emitShape(item, batcher, item.color, camera);
      ++items_;
    }
    // A mask's own shape goes into the stencil for the items below it.
    const auto* mask = item.graphic->getComponent<ui::Mask>();
    if (mask && mask->enabled()) {
      st.stencil = StencilMode::Push;
      // One deeper than the masks around it, and pushed after the item's own drawing, so the item
      // is tested only against the outer masks. st still holds the item's scissor, which clips the
      // mask shape too.
      st.stencilRef = int(chain_.size()) + 1;
      batcher.setState(st);
      emitShape(item, batcher, Color::white(), camera);
      masks_.push_back(i);
    }
  }
  while (!masks_.empty()) popMask();
}

void UiDrawer::emitOverlayCanvases(const ui::DrawList& list, Batcher& batcher) {
  for (const ui::CanvasDraw& c : list.canvases)
    if (c.renderMode == ui::Canvas::RenderMode::ScreenSpaceOverlay)
      emitCanvas(list, c, batcher, true, nullptr);
}

void UiDrawer::emitWorldCanvases(const ui::DrawList& list, Batcher& batcher, const Camera& camera) {
  for (const ui::CanvasDraw& c : list.canvases)
    if (c.renderMode == ui::Canvas::RenderMode::WorldSpace)
      emitCanvas(list, c, batcher, false, &camera);
}

int UiDrawer::takeItemsDrawn() {
  return std::exchange(items_, 0);
}

}  // namespace engine::render::gl
