/*
 * Checks how styled UTF-8 text becomes lines and glyph quads. A TextStyle and a string go to
 * Fonts, where measure gives only the size and layout also gives lines, which refer to byte ranges
 * of the text and runs of quads, and quads, which refer to rectangles in atlas pages. Laying out
 * or prewarming fills those pages; measuring does not. Most tests share the object behind fonts(),
 * while those that watch the atlas, change the pixel scale or name their own font files build a
 * separate Fonts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/text/text.h"

namespace engine::text {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so a machine without the fonts reports
    // this message instead of many wrong widths.
    ASSERT_TRUE(fonts().available()) << "install the Debian package fonts-noto-cjk";
    // The shared object keeps its scale between tests, so it is set each time; at 1, a text size
    // in units equals its size in pixels.
    fonts().setPixelsPerUnit(1);
  }
  // A wrap width of 0 means no wrapping; the text then breaks only at newlines.
  static TextStyle style(float size, float wrap = 0) {
    TextStyle s;
    s.size = size;
    s.wrapWidth = wrap;
    return s;
  }
  static float width(std::string_view text, float size = 48) {
    return fonts().measure(style(size), text).width;
  }
  // Each line's text without its trailing spaces.
  static std::vector<std::string> lineTexts(const TextLayout& l, std::string_view text) {
    std::vector<std::string> out;
    for (const TextLine& line : l.lines) {
      std::string s(text.substr(line.textBegin, line.textEnd - line.textBegin));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(TextLayoutTest, PreferredWidthGrowsWithLengthAndSize) {
  // The last unit has its space in front on purpose: trailing spaces are not counted, so "1 "
  // repeated would not grow by equal steps.
  for (std::string_view unit : {"中", "关卡", "a", "Score", " 1"}) {
    const float one = width(unit);
    ASSERT_GT(one, 0) << unit;
    std::string text;
    for (int n = 1; n <= 6; ++n) {
      text += unit;
      EXPECT_NEAR(width(text), n * one, 1e-3f * n * one) << text;
    }
    // Width is proportional to size, so the width at 24 must be half of that at 48. The tolerance
    // is relative because the error grows with the width.
    for (float size : {24.0f, 60.0f, 160.0f})
      EXPECT_NEAR(width(text, size), width(text, 48) * size / 48, 1e-3f * width(text, size))
          << text << " at " << size;
  }
  // Ideographs are one em wide.
  EXPECT_NEAR(width("中文", 50), 100, 1e-3f);
}

TEST_F(TextLayoutTest, PreferredHeightIsLinesTimesLineSpacing) {
  struct Case {
    std::string_view text;
    int lines;
  };
  // Each newline adds a line, even at the end of the text, but empty text has none. For "一\n\n二"
  // at size 40 and spacing 1.5 the height is 3 * 40 * 1.5 = 180.
  const Case cases[] = {{"", 0}, {"一", 1}, {"一\n二", 2}, {"一\n\n二", 3}, {"一\n", 2}, {"\n", 2}};
  for (const Case& c : cases) {
    for (float spacing : {1.0f, 1.5f}) {
      TextStyle s = style(40);
      s.lineSpacing = spacing;
      const TextLayout l = fonts().layout(s, c.text);
      EXPECT_EQ(static_cast<int>(l.lines.size()), c.lines) << c.text;
      EXPECT_FLOAT_EQ(l.height, c.lines * 40 * spacing) << c.text;
      EXPECT_FLOAT_EQ(fonts().measure(s, c.text).height, l.height) << c.text;
    }
  }
  EXPECT_EQ(fonts().measure(style(40), "").width, 0);
}

// Callers may size a box with measure and then draw with layout, so the two must agree with
// wrapping on and off.
TEST_F(TextLayoutTest, MeasureMatchesLayoutAndIgnoresTrailingSpaces) {
  const std::string_view texts[] = {"关卡 12 历史最高分：345", "Hello, 世界", "  indented", "x"};
  for (std::string_view t : texts)
    for (float wrap : {0.0f, 130.0f}) {
      const TextStyle s = style(36, wrap);
      const TextLayout l = fonts().layout(s, t);
      const Size m = fonts().measure(s, t);
      EXPECT_FLOAT_EQ(m.width, l.width) << t;
      EXPECT_FLOAT_EQ(m.height, l.height) << t;
    }
  EXPECT_FLOAT_EQ(width("ab   "), width("ab"));
  EXPECT_GT(width("   ab"), width("ab")) << "leading spaces indent";
}

TEST_F(TextLayoutTest, WrapsChineseLabelIntoLinesThatFitTheBox) {
  const std::string_view label = "关卡 12 历史最高分：345";
  const float size = 40;
  for (float boxEm : {2.5f, 3.5f, 4.0f, 6.0f}) {
    const float box = boxEm * size;
    const TextLayout l = fonts().layout(style(size, box), label);
    EXPECT_GE(l.lines.size(), 2u) << boxEm;
    EXPECT_LE(l.width, box) << boxEm;
    std::string joined;
    for (const std::string& line : lineTexts(l, label)) {
      EXPECT_FALSE(line.empty()) << boxEm;
      // rfind with position 0 can match only at the start, so it returns 0 exactly when the line
      // begins with the punctuation mark.
      EXPECT_NE(line.rfind("：", 0), 0u) << "a line starts with closing punctuation: " << line;
      // The line is measured again on its own, which checks its real extent and not just the width
      // that layout reported.
      EXPECT_LE(width(line, size), box) << line;
      joined += line;
    }
    // lineTexts drops the spaces at line ends, so spaces are removed from both sides before
    // comparing; all other characters must survive in order.
    std::string withoutSpaces(label);
    std::erase(withoutSpaces, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, withoutSpaces) << "every character is laid out once, in order";
    for (const TextLine& line : l.lines) EXPECT_LE(line.width, box);
  }
}

TEST_F(TextLayoutTest, BreaksBetweenIdeographsAndAtSpacesButNotInsideWords) {
  // Widths in ems of Noto Sans CJK: ideographs 1, digits 0.555, space 0.224.
  struct Case {
    std::string_view text;
    float wrapEm;
    std::vector<std::string> lines;
  };
  // At 4 em, "关卡 12" takes 2 + 0.224 + 2 * 0.555 = 3.334, and another ideograph would not fit. At
  // 3.5 em the same line still fits because the space after it is not counted. There "高分：" takes 3
  // em, and "345" moves down whole, since digits are not split when they fit on a line of their
  // own.
  const Case cases[] = {
      {"关卡 12 历史最高分：345", 4.0f, {"关卡 12", "历史最高", "分：345"}},
      {"关卡 12 历史最高分：345", 3.5f, {"关卡 12", "历史最", "高分：", "345"}},
      {"你好，世界", 2.0f, {"你", "好，", "世界"}},  // "，" never starts a line
      {"他说「好」", 3.0f, {"他说", "「好」"}},      // "「" never ends one
      {"一二\n三四五六", 2.0f, {"一二", "三四", "五六"}},
      {"一二三四", 0.0f, {"一二三四"}},
  };
  const float size = 50;
  for (const Case& c : cases) {
    const TextLayout l = fonts().layout(style(size, c.wrapEm * size), c.text);
    EXPECT_EQ(lineTexts(l, c.text), c.lines) << c.text << " in " << c.wrapEm << " em";
  }

  // Latin: whole words move down; a word longer than the line breaks between letters.
  const float twoWords = width("hello world", size);
  TextLayout l = fonts().layout(style(size, twoWords + 1), "hello world again");
  EXPECT_EQ(lineTexts(l, "hello world again"), (std::vector<std::string>{"hello world", "again"}));
  l = fonts().layout(style(size, twoWords - 1), "hello world again");
  EXPECT_EQ(lineTexts(l, "hello world again"),
            (std::vector<std::string>{"hello", "world", "again"}));
  // The extra 0.01 absorbs rounding, so exactly four letters fit and nine split as 4 + 4 + 1.
  l = fonts().layout(style(size, width("aaaa", size) + 0.01f), "aaaaaaaaa");
  EXPECT_EQ(lineTexts(l, "aaaaaaaaa"), (std::vector<std::string>{"aaaa", "aaaa", "a"}));
}

TEST_F(TextLayoutTest, AlignsLinesAndQuadsInTheBox) {
  const float size = 50, boxW = 500, boxH = 300;
  struct Case {
    HAlign h;
    VAlign v;
    float inkCentreX, inkCentreY;  // where the ink of "中中" should centre, as box fractions
  };
  const float w = 2 * size;  // "中中"
  // The style keeps its default line spacing, which this factor has to match; the distance between
  // two lines is checked against it further down.
  const float lineH = size * 1.25f;
  // Left and top put the centre half a text width and half a line from the corner: 50 / 500 = 0.1
  // across and 31.25 / 300 down. Right and bottom mirror that, giving 0.9 across.
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, (w / 2) / boxW, (lineH / 2) / boxH},
      {HAlign::Center, VAlign::Middle, 0.5f, 0.5f},
      {HAlign::Right, VAlign::Bottom, 1 - (w / 2) / boxW, 1 - (lineH / 2) / boxH},
      {HAlign::Center, VAlign::Top, 0.5f, (lineH / 2) / boxH},
      {HAlign::Right, VAlign::Middle, 1 - (w / 2) / boxW, 0.5f},
  };
  for (const Case& c : cases) {
    TextStyle s = style(size);
    s.hAlign = c.h;
    s.vAlign = c.v;
    s.box = {boxW, boxH};
    const TextLayout l = fonts().layout(s, "中中");
    ASSERT_EQ(l.quads.size(), 2u);
    // The bounds start inside out, so the first quad replaces all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const GlyphQuad& q : l.quads) {
      x0 = std::min(x0, q.x0), x1 = std::max(x1, q.x1);
      y0 = std::min(y0, q.y0), y1 = std::max(y1, q.y1);
    }
    // The element's distance from the start of the array is the case number.
    const std::string where = "case " + std::to_string(&c - cases);
    // The ideograph's ink is centred in its em box to within a few hundredths of an em.
    EXPECT_NEAR((x0 + x1) / 2, c.inkCentreX * boxW, 0.05f * size) << where;
    EXPECT_NEAR((y0 + y1) / 2, c.inkCentreY * boxH, 0.05f * size) << where;
    EXPECT_GE(x0, -0.05f * size) << where;
    EXPECT_LE(x1, boxW + 0.05f * size) << where;
  }

  // A zero-width box centres on its left edge, as for an anchor point.
  TextStyle s = style(size);
  s.hAlign = HAlign::Center;
  const TextLayout l = fonts().layout(s, "中中");
  ASSERT_EQ(l.lines.size(), 1u);
  // The text is 100 wide and is centred on x = 0, so its line starts at -50, which is -size.
  EXPECT_FLOAT_EQ(l.lines[0].x, -size);

  // Each line of a multi-line block aligns on its own.
  s.box = {boxW, 0};
  s.hAlign = HAlign::Right;
  const TextLayout two = fonts().layout(s, "中\n中中中");
  ASSERT_EQ(two.lines.size(), 2u);
  // With a right edge at 500, one ideograph starts at 450 and three start at 350.
  EXPECT_FLOAT_EQ(two.lines[0].x, boxW - size);
  EXPECT_FLOAT_EQ(two.lines[1].x, boxW - 3 * size);
  EXPECT_FLOAT_EQ(two.lines[1].y - two.lines[0].y, lineH);
  // Quads are stored line after line: the first line owns quad 0 and the second owns quads 1 to 3.
  EXPECT_EQ(two.lines[1].firstQuad, 1);
  EXPECT_EQ(two.lines[1].quadCount, 3);
}

TEST_F(TextLayoutTest, TabularDigitsAdvanceAsTheWidestDigit) {
  TextStyle s = style(64);
  s.tabularDigits = true;
  float widest = 0;
  // width uses a style without tabular digits, so this finds the widest natural advance to compare
  // with.
  for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, width(std::string(1, d), 64));
  EXPECT_FLOAT_EQ(fonts().measure(s, "111").width, fonts().measure(s, "888").width);
  EXPECT_NEAR(fonts().measure(s, "1234567890").width, 10 * widest, 1e-3f);
  EXPECT_FLOAT_EQ(fonts().measure(s, "分").width, width("分", 64)) << "only digits change";
}

// Noto Serif CJK has proportional digits, so tabular spacing has to do real work there.
TEST(TabularDigits, EvenOutProportionalDigitsAndCentreThem) {
  const std::string serif = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
  // This face is optional, so its absence skips the test, whereas the shared fixture fails without
  // its fonts.
  if (!std::filesystem::exists(serif)) GTEST_SKIP() << serif << " is not installed";
  Fonts f({serif, serif, 2});
  TextStyle s;
  s.size = 100;
  const float one = f.measure(s, "1").width, eight = f.measure(s, "8").width;
  ASSERT_LT(one, eight) << "this face is expected to have a narrow 1";
  // Laid out before the flag is set, because the same style object is reused for the tabular
  // layout.
  const TextLayout plain = f.layout(s, "1");
  s.tabularDigits = true;
  EXPECT_FLOAT_EQ(f.measure(s, "111").width, f.measure(s, "888").width);
  EXPECT_GE(f.measure(s, "1").width, eight);
  const TextLayout tab = f.layout(s, "1");
  ASSERT_EQ(plain.quads.size(), 1u);
  ASSERT_EQ(tab.quads.size(), 1u);
  // The added advance is split evenly on both sides of the glyph. If a digit grew from 40 to 56
  // units, its ink would move right by 8.
  EXPECT_NEAR(tab.quads[0].x0 - plain.quads[0].x0, (tab.width - plain.width) / 2, 1e-3f);
}

TEST_F(TextLayoutTest, QuadsPointAtRasterisedGlyphsInTheAtlas) {
  const TextLayout l = fonts().layout(style(72), "最高分 Best");
  // Three ideographs and four Latin letters give seven quads.
  ASSERT_EQ(l.quads.size(), 7u) << "spaces draw nothing";
  for (const GlyphQuad& q : l.quads) {
    ASSERT_GE(q.page, 0);
    ASSERT_LT(q.page, fonts().pageCount());
    const AtlasPage& p = fonts().page(q.page);
    ASSERT_TRUE(q.u0 >= 0 && q.u0 < q.u1 && q.u1 <= 1 && q.v0 >= 0 && q.v0 < q.v1 && q.v1 <= 1);
    EXPECT_LT(q.x0, q.x1);
    EXPECT_LT(q.y0, q.y1);
    // Ink inside, a clear border around.
    const int x0 = static_cast<int>(q.u0 * p.size + 0.5f),
              x1 = static_cast<int>(q.u1 * p.size + 0.5f);
    const int y0 = static_cast<int>(q.v0 * p.size + 0.5f),
              y1 = static_cast<int>(q.v1 * p.size + 0.5f);
    int ink = 0, border = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Rows are stored one after another, page size bytes each. The cast makes the index
        // arithmetic std::size_t instead of int.
        const std::uint8_t a = p.alpha[static_cast<std::size_t>(y) * p.size + x];
        // The outermost ring of texels has to be empty, so that filtered sampling at the edge of a
        // quad does not cut off ink.
        const bool edge = x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1;
        (edge ? border : ink) += a;
      }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(border, 0);
    // The raster is scaled uniformly: the same units per texel across and down.
    const float across = (q.x1 - q.x0) / (q.u1 - q.u0), down = (q.y1 - q.y0) / (q.v1 - q.v0);
    EXPECT_NEAR(across / down, 1, 1e-3f);
  }
}

// The page version serves as the witness here: it changes when a glyph is drawn into the page and
// holds still when cached glyphs are reused. The order matters, since measuring has to be checked
// while the atlas is still empty.
TEST_F(TextLayoutTest, GlyphsRasteriseOnceAndOnlyWhenLaidOut) {
  Fonts f;  // a fresh atlas
  const TextStyle s = style(48);
  EXPECT_GT(f.measure(s, "新的文字").width, 0);
  EXPECT_EQ(f.pageCount(), 0) << "measuring does not rasterise";

  f.layout(s, "新的文字");
  ASSERT_EQ(f.pageCount(), 1);
  const std::uint64_t v = f.page(0).version;
  EXPECT_FALSE(f.page(0).dirty.empty());
  // Clears the dirty area, so that a non-empty one after the next layout would mean new drawing.
  f.markUploaded(0);
  // The same four characters in another order, which shows that the cache works by glyph and not
  // by string.
  f.layout(s, "文字的新");
  EXPECT_EQ(f.page(0).version, v) << "cached glyphs are not drawn again";
  EXPECT_TRUE(f.page(0).dirty.empty());

  f.prewarm("开始", s);
  EXPECT_GT(f.page(0).version, v);
  const std::uint64_t warmed = f.page(0).version;
  f.layout(s, "开始");
  EXPECT_EQ(f.page(0).version, warmed) << "prewarmed glyphs are ready";

  // Without a style, prewarm has to cover regular and bold at the usual sizes; with one, as above,
  // the check is only for that style.
  f.prewarm("暂停");
  const std::uint64_t all = f.page(0).version;
  for (float size : {24.0f, 48.0f, 100.0f, 160.0f})
    for (bool bold : {false, true}) {
      TextStyle t = style(size);
      t.bold = bold;
      f.layout(t, "暂停");
    }
  EXPECT_EQ(f.page(0).version, all) << "prewarm covers both weights at UI sizes";
}

TEST_F(TextLayoutTest, RasterSizeFollowsScreenSizeButLayoutDoesNot) {
  struct Case {
    float px;
    int raster;
  };
  // The pixel size is rounded up to 20, 40, 80 or 160, so 20.5 already takes the 40 raster. Above
  // 160 the largest raster is kept and scaled up, as for 400.
  const Case cases[] = {{1, 20},  {12, 20}, {20, 20},     {20.5f, 40}, {40, 40},
                        {41, 80}, {80, 80}, {80.5f, 160}, {160, 160},  {400, 160}};
  for (const Case& c : cases) EXPECT_EQ(Fonts::rasterSize(c.px), c.raster) << c.px;

  Fonts f;
  const TextStyle s = style(64);
  // Size 64 at scale 1 is 64 pixels and takes the 80 raster; at scale 0.5 it is 32 pixels and
  // takes the 40 raster.
  f.setPixelsPerUnit(1);
  const TextLayout full = f.layout(s, "中");
  f.setPixelsPerUnit(0.5f);
  const TextLayout half = f.layout(s, "中");
  EXPECT_FLOAT_EQ(full.width, half.width);
  ASSERT_EQ(full.quads.size(), 1u);
  ASSERT_EQ(half.quads.size(), 1u);
  // Different rasters (80 px and 40 px) put the ink in the same place to within a pixel of the
  // coarser one; each quad also has a border of one of its own raster pixels.
  EXPECT_NE(full.quads[0].u1 - full.quads[0].u0, half.quads[0].u1 - half.quads[0].u0);
  // One raster pixel covers 64 / 80 = 0.8 units in the fine raster and 64 / 40 = 1.6 in the coarse
  // one.
  const float fullBorder = 64.0f / 80, halfBorder = 64.0f / 40, tolerance = 64.0f / 40;
  const GlyphQuad& a = full.quads[0];
  const GlyphQuad& b = half.quads[0];
  // Moving each edge inwards by its own border compares the ink and not the quads, whose borders
  // differ in width.
  EXPECT_NEAR(a.x0 + fullBorder, b.x0 + halfBorder, tolerance);
  EXPECT_NEAR(a.x1 - fullBorder, b.x1 - halfBorder, tolerance);
  EXPECT_NEAR(a.y0 + fullBorder, b.y0 + halfBorder, tolerance);
  EXPECT_NEAR(a.y1 - fullBorder, b.y1 - halfBorder, tolerance);
}

TEST_F(TextLayoutTest, BoldIsItsOwnFace) {
  TextStyle s = style(60);
  const TextLayout regular = fonts().layout(s, "Score 88");
  s.bold = true;
  const TextLayout bold = fonts().layout(s, "Score 88");
  EXPECT_GT(bold.width, regular.width) << "bold Latin is wider in Noto Sans CJK";
  ASSERT_EQ(bold.quads.size(), regular.quads.size());
  const GlyphQuad &b = bold.quads[0], &r = regular.quads[0];
  // A shared raster would have the same page and the same corner, so a difference in any one of
  // the three is enough.
  EXPECT_TRUE(b.page != r.page || b.u0 != r.u0 || b.v0 != r.v0) << "separate rasters";
}

TEST_F(TextLayoutTest, OddInputNeitherCrashesNorDrawsControls) {
  // Holds invalid and cut-off UTF-8, control characters, a zero-width space and a character
  // outside the basic plane.
  const std::string_view inputs[] = {"\xFF\xFE",     "a\r\nb",     "\t中", "\xE4\xB8",
                                     "\x01\x02\x7F", "一\u200B二", "😀"};
  for (std::string_view in : inputs) {
    // The wrap width of 20 is less than one em at size 30, so an ideograph is wider than the line
    // and layout must still finish.
    const TextLayout l = fonts().layout(style(30, 20), in);
    for (const GlyphQuad& q : l.quads) EXPECT_LT(q.x0, q.x1) << in;
  }
  // A carriage return and newline together make one line break, not two.
  EXPECT_EQ(fonts().layout(style(30), "a\r\nb").lines.size(), 2u);
  EXPECT_EQ(fonts().layout(style(30), "\x01\x02\x7F").quads.size(), 0u);
  EXPECT_EQ(fonts().layout(style(30), "\xFF").quads.size(), 1u) << "U+FFFD shows as a box";
  // A zero-width space is a break opportunity between Latin letters.
  const std::string_view zwText = "ab\u200Bcd";
  // There is room for three letters, so without the break opportunity "c" would stay on the first
  // line. The second line must start after the zero-width space, not on it.
  const TextLayout zw = fonts().layout(style(30, width("abc", 30) + 0.5f), zwText);
  ASSERT_EQ(zw.lines.size(), 2u);
  EXPECT_EQ(zwText.substr(zw.lines[1].textBegin), "cd");
}

TEST(MissingFont, LogsThePackageOnceAndMeasuresZero) {
  // The message is expected, so it is kept off the test output. Captured lines are shared by the
  // process and must be cleared before this Fonts can log.
  logging::setStderr(false);
  logging::clearCaptured();
  Fonts f({"/nonexistent/NotoSansCJK-Regular.ttc", "/nonexistent/NotoSansCJK-Bold.ttc", 2});
  TextStyle s;
  // Wrapping, alignment and a box are all set, so the paths that use them also run without a font.
  s.wrapWidth = 100;
  s.hAlign = HAlign::Center;
  s.box = {200, 100};
  // Repeated calls show that the failure is remembered: measure, layout and prewarm run three
  // times, yet the package is named in one log line.
  for (int i = 0; i < 3; ++i) {
    const Size m = f.measure(s, "关卡 12");
    EXPECT_EQ(m.width, 0);
    EXPECT_EQ(m.height, 0);
    TextLayout l = f.layout(s, "关卡 12");
    EXPECT_TRUE(l.quads.empty());
    EXPECT_TRUE(l.lines.empty());
    f.prewarm("关卡");
    f.prewarm("关卡", s);
  }
  EXPECT_FALSE(f.available());
  EXPECT_EQ(f.pageCount(), 0);
  int mentions = 0;
  for (const std::string& line : logging::captured())
    if (line.find("fonts-noto-cjk") != std::string::npos) {
      ++mentions;
      EXPECT_NE(line.find("/nonexistent/NotoSansCJK-Regular.ttc"), std::string::npos) << line;
    }
  EXPECT_EQ(mentions, 1);
}

TEST(MissingFont, OneMissingWeightFallsBackToTheOther) {
  logging::setStderr(false);
  logging::clearCaptured();
  const FontPaths system = FontPaths::system();
  // The regular path is the installed one and only the bold path is missing, so bold text has to
  // use the regular face and measure the same.
  Fonts f({system.regular, "/nonexistent/Bold.ttc", 2});
  TextStyle s;
  const float regular = f.measure(s, "Score").width;
  s.bold = true;
  EXPECT_FLOAT_EQ(f.measure(s, "Score").width, regular);
  // Rules out the two widths being equal merely because both are zero.
  EXPECT_GT(regular, 0);
  // One line in total: the missing weight is reported, and the weight that loads logs nothing.
  ASSERT_EQ(logging::captured().size(), 1u);
  EXPECT_NE(logging::captured()[0].find("/nonexistent/Bold.ttc"), std::string::npos);
  EXPECT_NE(logging::captured()[0].find("fonts-noto-cjk"), std::string::npos);
}

}  // namespace
}  // namespace engine::text
