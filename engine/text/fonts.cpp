/*
 * Turns UTF-8 text into positioned glyph quads, with FreeType for the glyphs and an atlas for
 * their pixels. A layout decodes the text into items, breaks these into line spans, then places a
 * quad for each visible glyph, rasterizing it on first use. Metrics and rasters are kept in em
 * units, so one raster serves many font sizes. Fonts are opened at the first need of a face, and
 * when one weight is missing the other stands in. The item and span buffers are shared by
 * measuring and layout, so each call overwrites the results of the one before.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/text/text.h"
#include "engine/text/utf8.h"

namespace engine::text {
namespace {

// Each size doubles the one before, so between 20 and 160 pixels a glyph is shrunk to no less than
// about half its raster, the limit the atlas border is made for.
constexpr std::array<int, 4> kRasterSizes{20, 40, 80, 160};
// Both markers are negative because values from 0 up are indices into the glyph or raster lists.
constexpr int kNotLoaded = -1;
constexpr int kNoBitmap = -2;
constexpr char32_t kZeroWidthSpace = 0x200B;

// Quad corners relative to the pen on the baseline and UVs, in em units so any font size can
// use a raster of any bucket.
struct Raster {
  int page = 0;
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// One glyph of a face. `raster` holds, for each bucket, an index into Impl::rasters or one of the
// two markers: not tried yet, or tried with nothing to draw.
struct Glyph {
  FT_UInt index = 0;
  float advance = 0;  // em units
  std::array<int, kRasterSizes.size()> raster{kNotLoaded, kNotLoaded, kNotLoaded, kNotLoaded};
};

struct Face {
  FT_Face ft = nullptr;
  float unitsPerEm = 1000;
  // These values stand when the font file gives no usable metrics of its own.
  float ascent = 0.88f, descent = 0.12f;  // ideographic em box, em units
  float digitAdvance = 0;
  std::vector<int> bmp;  // BMP code point -> glyph slot; a flat table keeps lookups cheap
  std::unordered_map<char32_t, int> astral;
  std::unordered_map<FT_UInt, int> byIndex;  // shares one slot among code points of one glyph
  std::vector<Glyph> glyphs;
};

struct Item {
  char32_t cp;
  int glyph;                 // slot, or kNotLoaded for newline and zero-width characters
  float advance;             // caller's units
  float offset;              // shifts a tabular digit to the middle of its cell
  std::uint32_t begin, end;  // bytes in the input
};

// One line as the items [begin, end). A newline item belongs to no span, and `width` leaves out
// trailing spaces.
struct Span {
  int begin, end;
  float width;
};

bool isSpace(char32_t c) {
  return c == ' ' || c == 0xA0;
}

// Ideographs, kana, hangul and full-width forms: a line may break on either side of them.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Closing punctuation never starts a line, opening punctuation never ends one.
bool noLineStart(char32_t c) {
  static constexpr std::u32string_view kChars =
      U"，。、：；！？）】」』〕〉》｝］〙〗〛”’…‥・々ー～％!),.:;?]}%";
  return kChars.find(c) != std::u32string_view::npos;
}
bool noLineEnd(char32_t c) {
  static constexpr std::u32string_view kChars = U"（【「『〔〈《｛［〘〖〚“‘([{";
  return kChars.find(c) != std::u32string_view::npos;
}

// The order of the tests matters: closing punctuation is refused even after a space, and a break
// falls after a space, never before it. So "中文" can break in the middle, "中。" and "ab" cannot.
bool canBreakBefore(char32_t prev, char32_t cur) {
  if (isSpace(cur) || cur == kZeroWidthSpace || noLineStart(cur)) return false;
  if (isSpace(prev) || prev == kZeroWidthSpace) return true;
  if (noLineEnd(prev)) return false;
  return isCjk(prev) || isCjk(cur);
}

// Characters that take no room and draw nothing.
bool isInvisible(char32_t c) {
  // Tab, newline and the zero-width space also fall in these ranges, so shape() must deal with
  // them before it asks.
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF ||
         (c >= 0xFE00 && c <= 0xFE0F);
}

// Picks the smallest raster that is at least as large as the text: 24 pixels takes 40, while 200
// takes 160 and is enlarged.
int bucketFor(float screenPx) {
  for (std::size_t i = 0; i < kRasterSizes.size(); ++i)
    if (kRasterSizes[i] >= screenPx) return static_cast<int>(i);
  return static_cast<int>(kRasterSizes.size()) - 1;
}

}  // namespace

FontPaths FontPaths::system() {
#ifdef __EMSCRIPTEN__
  // The page carries the same faces, cut down to the games' characters, one face a file.
  return {"/fonts/Regular.otf", "/fonts/Bold.otf", 0};
#endif
  return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
          "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2};
}

struct Fonts::Impl {
  FontPaths paths;
  bool opened = false;
  FT_Library lib = nullptr;
  std::array<Face, 2> faces;  // regular, bold
  float ppu = 1;
  // A scene's texts take at most about a sixth of a 1024 page (measured over every scene); a
  // 2048 page held 4 MB on each side of the driver for nothing. A full page gets a second one.
  Atlas atlas{1024};
  // Grows as glyphs are drawn, so a pointer from raster() holds only until the next call that adds
  // one; glyphs keep indices instead.
  std::vector<Raster> rasters;
  std::vector<Item> items;
  std::vector<Span> spans;
  TextLayout prewarmScratch;

  ~Impl() {
    // Faces go first: FT_Done_FreeType frees the faces still open, and releasing one after that
    // would touch freed memory.
    for (Face& f : faces)
      if (f.ft) FT_Done_Face(f.ft);
    if (lib) FT_Done_FreeType(lib);
  }

  void open() {
    if (opened) return;
    // Set before the work, so a failed start is logged once and not tried again at each text.
    opened = true;
    if (FT_Init_FreeType(&lib) != 0) {
      lib = nullptr;
      log("Text: FreeType could not start; text will not be drawn");
      return;
    }
    std::string failed;
    for (int w = 0; w < 2; ++w) {
      const std::string& path = w ? paths.bold : paths.regular;
      if (FT_New_Face(lib, path.c_str(), paths.faceIndex, &faces[w].ft) != 0) {
        // A null `ft` is how face() knows to use the other weight.
        faces[w].ft = nullptr;
        failed += (failed.empty() ? "" : ", ") + path;
        continue;
      }
      initFace(faces[w]);
    }
    if (!failed.empty()) {
      const bool none = !faces[0].ft && !faces[1].ft;
      log("Text: cannot open font " + failed + " (face " + std::to_string(paths.faceIndex) +
          "): install the Debian package fonts-noto-cjk; " +
          (none ? "text will not be drawn" : "the other weight is used instead"));
    }
  }

  void initFace(Face& f) {
    f.unitsPerEm = f.ft->units_per_EM > 0 ? f.ft->units_per_EM : 1000;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    // The descender is normally negative, so its sign is turned: -120 of 1000 units gives a
    // descent of 0.12.
    if (os2 && os2->sTypoAscender - os2->sTypoDescender > 0) {
      f.ascent = os2->sTypoAscender / f.unitsPerEm;
      f.descent = -os2->sTypoDescender / f.unitsPerEm;
    } else if (f.ft->ascender - f.ft->descender > 0) {
      // Scales the two so that they add up to one em: 1160 and -288 give about 0.80 and 0.20.
      f.ascent = static_cast<float>(f.ft->ascender) / (f.ft->ascender - f.ft->descender);
      f.descent = 1 - f.ascent;
    }
    // Must come before the digit loop, since glyphSlot indexes this table.
    f.bmp.assign(0x10000, kNotLoaded);
    // The widest digit sets the cell for tabular digits.
    for (char32_t d = '0'; d <= '9'; ++d)
      f.digitAdvance = std::max(f.digitAdvance, f.glyphs[glyphSlot(f, d)].advance);
  }

  Face* face(bool bold) {
    open();
    if (faces[bold].ft) return &faces[bold];
    if (faces[!bold].ft) return &faces[!bold];
    return nullptr;
  }

  // Returns the slot of a character's glyph, loading it on first use. `entry` stays valid to the
  // end because nothing below inserts into `bmp` or `astral`.
  int glyphSlot(Face& f, char32_t cp) {
    int* entry;
    if (cp < 0x10000) {
      entry = &f.bmp[cp];
    } else {
      entry = &f.astral.try_emplace(cp, kNotLoaded).first->second;
    }
    if (*entry != kNotLoaded) return *entry;
    FT_UInt index = FT_Get_Char_Index(f.ft, cp);
    // Index 0 means the font lacks the character. All such characters end up sharing one slot.
    if (index == 0) index = FT_Get_Char_Index(f.ft, kReplacementChar);  // else .notdef
    // The slot number is the list's size before the push, so the push must follow exactly when the
    // entry is new.
    auto [it, added] = f.byIndex.try_emplace(index, static_cast<int>(f.glyphs.size()));
    if (added) {
      FT_Fixed advance = 0;
      // Unscaled advances come in font units: 500 of 1000 becomes 0.5 em.
      FT_Get_Advance(f.ft, index, FT_LOAD_NO_SCALE, &advance);
      f.glyphs.push_back({index, advance / f.unitsPerEm});
    }
    return *entry = it->second;
  }

  // Returns the glyph's raster for a bucket, drawing it and adding it to the atlas on first use;
  // null when there is nothing to draw.
  const Raster* raster(Face& f, int slot, int bucket) {
    int& r = f.glyphs[slot].raster[bucket];
    if (r != kNotLoaded) return r >= 0 ? &rasters[r] : nullptr;
    // Marked as failed up front, so each early return below is remembered and the glyph is not
    // tried again. Only the end of the method replaces it with an index.
    r = kNoBitmap;
    const int px = kRasterSizes[bucket];
    // Unhinted: the bitmap is scaled when drawn, so fitting it to this pixel grid would only
    // distort it.
    if (FT_Set_Pixel_Sizes(f.ft, 0, px) != 0 ||
        FT_Load_Glyph(f.ft, f.glyphs[slot].index, FT_LOAD_NO_HINTING) != 0 ||
        FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
      return nullptr;
    const FT_Bitmap& bm = f.ft->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    const std::uint8_t* top = bm.buffer;
    // With a negative pitch the buffer starts at the bottom row. For 3 rows at pitch -8 the top
    // row is 16 bytes further on, and adding the pitch then walks down the image.
    if (bm.pitch < 0) top -= static_cast<std::ptrdiff_t>(bm.pitch) * (h - 1);
    const Atlas::Slot slotInAtlas = atlas.add(w, h, top, bm.pitch);
    if (slotInAtlas.page < 0) return nullptr;

    // Quad and UVs both grow by the atlas border, so the glyph keeps its scale and its edge fades
    // into transparent pixels.
    const float b = Atlas::kBorder, inv = 1.0f / px, invPage = 1.0f / atlas.pageSize();
    const float left = static_cast<float>(f.ft->glyph->bitmap_left);
    const float above = static_cast<float>(f.ft->glyph->bitmap_top);
    Raster out;
    out.page = slotInAtlas.page;
    out.x0 = (left - b) * inv;
    out.x1 = (left + w + b) * inv;
    // FreeType measures bitmap_top upwards and y runs down here, hence the minus. At 40 pixels, a
    // glyph 32 rows high whose top is 30 above the baseline gets y0 = -31/40 and y1 = 3/40.
    out.y0 = (-above - b) * inv;
    out.y1 = (-above + h + b) * inv;
    out.u0 = (slotInAtlas.x - b) * invPage;
    out.u1 = (slotInAtlas.x + w + b) * invPage;
    out.v0 = (slotInAtlas.y - b) * invPage;
    out.v1 = (slotInAtlas.y + h + b) * invPage;
    r = static_cast<int>(rasters.size());
    rasters.push_back(out);
    return &rasters.back();
  }

  // Decodes into `items` and breaks into `spans`.
  void shape(Face& f, const TextStyle& style, std::string_view utf8) {
    items.clear();
    spans.clear();
    // nextCodepoint moves `pos` on, so the loop has no step of its own.
    for (std::size_t pos = 0; pos < utf8.size();) {
      const auto begin = static_cast<std::uint32_t>(pos);
      char32_t cp = nextCodepoint(utf8, pos);
      const auto end = static_cast<std::uint32_t>(pos);
      if (cp == '\t') cp = ' ';
      if (cp == '\n' || cp == kZeroWidthSpace) {
        // Kept without a glyph because breakLines needs them: the newline ends a line and the
        // zero-width space allows a break after it.
        items.push_back({cp, kNotLoaded, 0, 0, begin, end});
        continue;
      }
      if (isInvisible(cp)) continue;
      const int slot = glyphSlot(f, cp);
      float advance = f.glyphs[slot].advance, offset = 0;
      if (style.tabularDigits && cp >= '0' && cp <= '9') {
        // Centres the digit in its cell: an advance of 0.5 in a cell of 0.6 is shifted by 0.05.
        offset = (f.digitAdvance - advance) / 2;
        advance = f.digitAdvance;
      }
      items.push_back({cp, slot, advance * style.size, offset * style.size, begin, end});
    }
    breakLines(style.wrapWidth);
  }

  // Greedy: each line takes as much as fits, breaking at the last opportunity; a word longer
  // than the line breaks between characters. Trailing spaces hang outside the width.
  void breakLines(float wrap) {
    const int n = static_cast<int>(items.size());
    // A little slack, so that a box as wide as the measured text does not wrap through rounding:
    // 100 allows 100.0011.
    const float limit = wrap * (1 + 1e-5f) + 1e-4f;
    // `brk` is the item that could start the next line, -1 when there is none.
    int start = 0, brk = -1;
    // `x` counts spaces, `ink` stops at the last character that is not one, and `inkAtBrk` is the
    // line's width if it is cut at `brk`.
    float x = 0, ink = 0, inkAtBrk = 0;
    for (int i = 0; i < n; ++i) {
      const Item& it = items[i];
      if (it.cp == '\n') {
        spans.push_back({start, i, ink});
        start = i + 1;
        x = ink = 0;
        brk = -1;
        continue;
      }
      if (i > start && canBreakBefore(items[i - 1].cp, it.cp)) {
        brk = i;
        inkAtBrk = ink;
      }
      if (isSpace(it.cp)) {
        x += it.advance;
        continue;
      }
      // `i > start` leaves at least one item on a line, so a width narrower than a glyph still
      // ends the loop. It repeats because the part carried over may still leave no room for this
      // item. A wrap of 0 or less turns wrapping off.
      while (wrap > 0 && i > start && x + it.advance > limit) {
        if (brk > start) {
          // With wrap 5 and characters 1 wide, "ab cde" overflows at "e": the line "ab " is closed
          // with width 2, and "cd" is measured again as the start of the next, so x is 2 before
          // "e" is added.
          spans.push_back({start, brk, inkAtBrk});
          start = brk;
          x = ink = 0;
          for (int k = brk; k < i; ++k) {
            x += items[k].advance;
            if (!isSpace(items[k].cp)) ink = x;
          }
        } else {
          spans.push_back({start, i, ink});
          start = i;
          x = ink = 0;
        }
        // The opportunity is used up; keeping it would point at or before the new start.
        brk = -1;
      }
      x += it.advance;
      ink = x;
    }
    // Text ending in a newline gets a last, empty line, so "a\n" has two; text without items has
    // none.
    if (n > 0) spans.push_back({start, n, ink});
  }

  Size extent(const TextStyle& style) const {
    Size s;
    for (const Span& sp : spans) s.width = std::max(s.width, sp.width);
    s.height = static_cast<float>(spans.size()) * style.size * style.lineSpacing;
    return s;
  }

  void layout(const TextStyle& style, std::string_view utf8, TextLayout& out) {
    out.quads.clear();
    out.lines.clear();
    out.width = out.height = 0;
    Face* f = face(style.bold);
    // `out` is already emptied, so without a font the caller gets an empty layout, not the
    // previous one.
    if (!f) return;
    shape(*f, style, utf8);
    const Size s = extent(style);
    out.width = s.width;
    out.height = s.height;

    const float lineH = style.size * style.lineSpacing;
    float y = 0;
    // y runs down from the top of the box; text taller than the box starts above it: 140 in 100
    // starts at -20.
    if (style.vAlign == VAlign::Middle) y = (style.box.height - s.height) / 2;
    if (style.vAlign == VAlign::Bottom) y = style.box.height - s.height;
    // Half the room the line has beyond the em box. Size 20 at spacing 1.5 gives a line of 30 and,
    // for an em box of 1, 5 above it.
    const float emTop = (lineH - (f->ascent + f->descent) * style.size) / 2;
    // Pixels matter only for the choice of raster; the quads stay in the caller's units.
    const int bucket = bucketFor(style.size * ppu);

    for (const Span& sp : spans) {
      TextLine line;
      line.width = sp.width;
      line.y = y;
      line.baseline = y + emTop + f->ascent * style.size;
      if (style.hAlign == HAlign::Center) line.x = (style.box.width - sp.width) / 2;
      if (style.hAlign == HAlign::Right) line.x = style.box.width - sp.width;
      line.firstQuad = static_cast<int>(out.quads.size());
      if (sp.begin < sp.end) {
        line.textBegin = items[sp.begin].begin;
        line.textEnd = items[sp.end - 1].end;
      } else {
        // An empty line sits just after the newline that ended the one before it.
        line.textBegin = line.textEnd = sp.begin > 0 ? items[sp.begin - 1].end : 0;
      }
      float pen = line.x;
      for (int i = sp.begin; i < sp.end; ++i) {
        const Item& it = items[i];
        // Spaces draw nothing but still move the pen below.
        if (it.glyph >= 0 && !isSpace(it.cp)) {
          if (const Raster* r = raster(*f, it.glyph, bucket)) {
            const float x = pen + it.offset;
            out.quads.push_back({x + r->x0 * style.size, line.baseline + r->y0 * style.size,
                                 x + r->x1 * style.size, line.baseline + r->y1 * style.size, r->u0,
                                 r->v0, r->u1, r->v1, r->page});
          }
        }
        pen += it.advance;
      }
      line.quadCount = static_cast<int>(out.quads.size()) - line.firstQuad;
      out.lines.push_back(line);
      y += lineH;
    }
  }
};

Fonts::Fonts(FontPaths paths) : impl_(std::make_unique<Impl>()) {
  impl_->paths = std::move(paths);
}
Fonts::~Fonts() = default;

void Fonts::layout(const TextStyle& style, std::string_view utf8, TextLayout& out) {
  impl_->layout(style, utf8, out);
}

TextLayout Fonts::layout(const TextStyle& style, std::string_view utf8) {
  TextLayout out;
  impl_->layout(style, utf8, out);
  return out;
}

// Breaks lines just as layout() does but draws no glyph, so measuring adds nothing to the atlas.
Size Fonts::measure(const TextStyle& style, std::string_view utf8) {
  Face* f = impl_->face(style.bold);
  if (!f) return {};
  impl_->shape(*f, style, utf8);
  return impl_->extent(style);
}

void Fonts::prewarm(std::string_view utf8, const TextStyle& style) {
  // The quads are thrown away; what stays is the rasters this layout put in the atlas.
  impl_->layout(style, utf8, impl_->prewarmScratch);
}

void Fonts::prewarm(std::string_view utf8) {
  // Covers text from 24 to 160 units: at 1 pixel per unit that is the rasters 40, 80 and 160.
  const int lo = bucketFor(24 * impl_->ppu), hi = bucketFor(160 * impl_->ppu);
  for (bool bold : {false, true}) {
    Face* f = impl_->face(bold);
    // Null means that neither weight opened. With just one open, both passes get the same face and
    // the second finds its rasters ready.
    if (!f) return;
    for (std::size_t pos = 0; pos < utf8.size();) {
      const char32_t cp = nextCodepoint(utf8, pos);
      if (isInvisible(cp) || isSpace(cp)) continue;
      const int slot = impl_->glyphSlot(*f, cp);
      for (int b = lo; b <= hi; ++b) impl_->raster(*f, slot, b);
    }
  }
}

void Fonts::setPixelsPerUnit(float ppu) {
  // Rasters already made stay in use; the new scale only changes which bucket later calls pick.
  if (ppu > 0) impl_->ppu = ppu;
}
float Fonts::pixelsPerUnit() const {
  return impl_->ppu;
}

bool Fonts::available() {
  // Opens the fonts if nothing has yet; true when either weight can be used.
  return impl_->face(false) != nullptr;
}

int Fonts::pageCount() const {
  return impl_->atlas.pageCount();
}
const AtlasPage& Fonts::page(int i) const {
  return impl_->atlas.page(i);
}
void Fonts::markUploaded(int i) {
  impl_->atlas.markUploaded(i);
}

int Fonts::rasterSize(float screenPx) {
  return kRasterSizes[bucketFor(screenPx)];
}

Fonts& fonts() {
  static Fonts instance;
  return instance;
}

}  // namespace engine::text
