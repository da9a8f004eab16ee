// Text on the CPU: fonts, a lazily filled glyph atlas, measuring and layout.
//
// All coordinates are in the caller's units (e.g. 1080x1920 reference pixels), y down, relative
// to the top-left of the box the text is aligned in. Measuring never rasterises and works with
// no GL context; layout rasterises glyphs it has not seen yet into the atlas pages, which the
// renderer uploads (compare AtlasPage::version, then Fonts::markUploaded()).
//
// Raster sizes: glyphs are rasterised unhinted into coverage bitmaps at one of four sizes,
// 20, 40, 80 or 160 px: the smallest that is at least the size the glyph will have on screen
// (font size x pixelsPerUnit()), else 160. The drawn quad is therefore scaled down by at most
// half, which bilinear filtering handles without mipmaps or shimmer, and on a 540x960 window
// (0.5 px per reference unit) the 24..160 unit UI range maps to the 20, 40 and 80 buckets. Only
// text above 160 screen pixels is magnified. Advances come from the font's design units, so
// measuring gives the same result at any window size.
//
// Line model: each line box is size x lineSpacing tall with the ideographic em box (0.88 above,
// 0.12 below the baseline for Noto Sans CJK) centred in it, so a single line of Chinese centres
// visually in its box.
//
// Not thread-safe: use from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/atlas.h"

namespace engine::text {

/// How lines line up across their box, and where the block sits down it.
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

/// A point of the 3 x 3 grid over a text block, numbered 0 (upper left) to 8 (lower right): where
/// UI text sits in its rect, and which point of world text sits at its object's origin.
enum class Anchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
constexpr HAlign horizontalOf(Anchor a) {
  return HAlign(int(a) % 3);
}
constexpr VAlign verticalOf(Anchor a) {
  return VAlign(int(a) / 3);
}

struct Size {
  float width = 0, height = 0;
};

struct TextStyle {
  float size = 48;  // em size, caller's units
  bool bold = false;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  float wrapWidth = 0;         // 0: lines break only at "\n"
  float lineSpacing = 1.25f;   // baseline to baseline, in multiples of size
  Size box;                    // alignment box; a zero extent aligns around its edge (x or y = 0)
  bool tabularDigits = false;  // 0-9 all advance as the widest digit (counters do not jiggle)
};

struct GlyphQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // corners, caller's units, y down
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // UV rect in the page, v down (row 0 at v = 0)
  int page = 0;
};

struct TextLine {
  float x = 0, y = 0;  // left edge and top of the line box
  float width = 0;     // trailing spaces excluded
  float baseline = 0;
  int firstQuad = 0, quadCount = 0;
  std::size_t textBegin = 0, textEnd = 0;  // the line's bytes in the input, trailing spaces kept
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  std::vector<TextLine> lines;
  float width = 0;   // preferred width: the widest line
  float height = 0;  // preferred height: lines x size x lineSpacing
};

struct FontPaths {
  std::string regular;
  std::string bold;
  int faceIndex = 2;  // Simplified Chinese in the Noto CJK collections
  /// Noto Sans CJK SC from Debian's fonts-noto-cjk.
  static FontPaths system();
};

class Fonts {
 public:
  /// Opens nothing yet: the files are opened on first use. A missing file logs one line naming
  /// the package; a missing weight uses the other one; with neither, text measures as zero and
  /// draws nothing.
  explicit Fonts(FontPaths paths = FontPaths::system());
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  /// Lays text out into `out`, reusing its storage: no allocation once it has grown.
  void layout(const TextStyle& style, std::string_view utf8, TextLayout& out);
  TextLayout layout(const TextStyle& style, std::string_view utf8);
  /// Preferred size only, without rasterising.
  Size measure(const TextStyle& style, std::string_view utf8);

  /// Rasterises every glyph of `utf8` as it would be drawn in `style`, so first use does not
  /// hitch.
  void prewarm(std::string_view utf8, const TextStyle& style);
  /// Both weights, at every raster size that UI text of 24..160 units can use at the current
  /// pixelsPerUnit().
  void prewarm(std::string_view utf8);

  /// Screen pixels per caller unit (e.g. 0.5 for a 540x960 window over 1080x1920 units); picks
  /// the raster size. Layout positions do not depend on it.
  void setPixelsPerUnit(float ppu);
  float pixelsPerUnit() const;

  /// True when at least one weight opened (opens the files if not yet done).
  bool available();

  int pageCount() const;
  const AtlasPage& page(int i) const;
  void markUploaded(int i);

  /// The raster size used for glyphs `screenPx` pixels tall.
  static int rasterSize(float screenPx);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// The process-wide fonts (system paths), opened on first use.
Fonts& fonts();

}  // namespace engine::text
