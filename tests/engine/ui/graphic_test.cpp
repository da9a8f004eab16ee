// Images (fill parameters and shapes, aspect), texts (preferred size), group alpha and what
// the draw list hands the renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui_scene.h"

namespace uitest {
namespace {

// Checks the drawing components by setting them up in a simulated world and reading back the
// values and geometry they produce. The image tests share a fixture and compare fill polygons by
// corner points and by area. The text tests measure strings under changing size and overflow
// settings, and skip themselves when the font is absent. The draw list tests build small trees of
// canvases, groups and masks, then compare the resulting items with what should show, in which
// order and with which alpha.
float fanArea(const Image::FillShape& p, int n) {
  // Shoelace over the polygon the fan outlines.
  float a = 0;
  for (int i = 0; i < n; ++i) {
    Vec2 u = p[i], v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) * 0.5f;
}

// Each test gets its own world holding one 200 x 200 image already switched to the filled type, so
// fill settings take effect from the start. The image belongs to an object in that world, hence
// the plain pointer.
class Fills : public ::testing::Test {
 protected:
  void SetUp() override {
    Object* canvas = makeCanvas(sim.world(), "Canvas");
    image = makeImage(canvas, "Ring", {0, 0}, {200, 200});
    image->setType(Image::Type::Filled);
  }
  Sim sim;
  Image* image = nullptr;
};

TEST_F(Fills, ParametersAreKeptInRange) {
  struct Case {
    float set, want;
  };
  // Amounts outside 0 to 1 are clamped to the nearer end: -0.5 becomes 0 and 1.7 becomes 1.
  // Clamping adds no log line, which the count at the end of the test relies on.
  for (Case c : {Case{0.3f, 0.3f}, Case{-0.5f, 0}, Case{1.7f, 1}, Case{1, 1}, Case{0, 0}}) {
    image->setFillAmount(c.set);
    EXPECT_FLOAT_EQ(image->fillAmount(), c.want) << "set " << c.set;
  }
  // NaN has no nearer end to clamp to, so it is refused and the earlier value stays. Setting 0.4
  // first makes the kept value distinguishable from a reset to 0 or 1.
  image->setFillAmount(0.4f);
  image->setFillAmount(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);

  image->setFillMethod(Image::FillMethod::Radial360);
  image->setFillOrigin(Image::FromLeft);
  EXPECT_EQ(image->fillOrigin(), 3);
  // Origins for this method run from 0 to 3, so 4 is just past the end and leaves 3 in place.
  image->setFillOrigin(4);
  EXPECT_EQ(image->fillOrigin(), 3);
  image->setFillMethod(Image::FillMethod::Horizontal);
  EXPECT_EQ(image->fillOrigin(), 0) << "left has no meaning for a horizontal fill";
  image->setFillOrigin(-1);
  // The three are the NaN amount, origin 4 and origin -1. The origin falling back to 0 on the
  // change of method is not a refusal and is not logged.
  EXPECT_EQ(sim.logLines().size(), 3u) << "one line per refused value";
}

TEST_F(Fills, ShapesCoverTheFilledPart) {
  struct Case {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vec2 firstEdge, lastEdge;  // where the filled part starts and ends (radial: on the edge)
  };
  using M = Image::FillMethod;
  // Points are in a unit square with y pointing up, so the top middle is (0.5, 1). A clockwise
  // quarter from there ends at the right middle (1, 0.5), while the same quarter counter-clockwise
  // ends at (0, 0.5). An eighth clockwise from the right middle ends exactly in the corner (1, 0).
  const Case cases[] = {
      {M::Radial360, Image::FromTop, true, 0.25f, {0.5f, 1}, {1, 0.5f}},
      {M::Radial360, Image::FromTop, false, 0.25f, {0.5f, 1}, {0, 0.5f}},
      {M::Radial360, Image::FromBottom, true, 0.5f, {0.5f, 0}, {0.5f, 1}},
      {M::Radial360, Image::FromRight, true, 0.125f, {1, 0.5f}, {1, 0}},
      {M::Radial360, Image::FromLeft, false, 0.75f, {0, 0.5f}, {0.5f, 1}},
      {M::Radial360, Image::FromBottom, true, 0.99f, {0.5f, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.origin) + (c.clockwise ? " cw " : " ccw ") +
                 std::to_string(c.amount));
    image->setFillMethod(c.method);
    image->setFillOrigin(c.origin);
    image->setFillClockwise(c.clockwise);
    image->setFillAmount(c.amount);
    Image::FillShape shape;
    int n = image->fillShape(shape);
    // Stops here on a degenerate fan, since the checks below read the second and last points.
    ASSERT_GE(n, 3);
    EXPECT_EQ(shape[0], (Vec2{0.5f, 0.5f})) << "a radial fan starts at the centre";
    EXPECT_NEAR(shape[1].x, c.firstEdge.x, 1e-5f);
    EXPECT_NEAR(shape[1].y, c.firstEdge.y, 1e-5f);
    // At 0.99 the sweep ends between two 45 degree steps, where the share of the angle and the
    // share of the area differ. The missing 3.6 degrees cut off a triangle of about 0.008, so the
    // area is near 0.992 and is only checked against bounds.
    if (c.amount < 0.9f) {
      EXPECT_NEAR(shape[n - 1].x, c.lastEdge.x, 1e-5f);
      EXPECT_NEAR(shape[n - 1].y, c.lastEdge.y, 1e-5f);
      // Sweeps in steps of 45 degrees from an edge's middle cover that share of the square.
      EXPECT_NEAR(fanArea(shape, n), c.amount, 1e-5f);
    } else {
      EXPECT_GT(fanArea(shape, n), 0.98f);
      EXPECT_LT(fanArea(shape, n), 1.0f);
      EXPECT_EQ(n, 7) << "centre, start, four corners, end";
    }
  }

  // A quarter filled from the right covers x from 0.75 to 1 at full height, so points 0 and 2 are
  // opposite corners of that strip.
  image->setFillMethod(M::Horizontal);
  image->setFillOrigin(Image::Right);
  image->setFillAmount(0.25f);
  Image::FillShape shape;
  ASSERT_EQ(image->fillShape(shape), 4);
  EXPECT_NEAR(shape[0].x, 0.75f, 1e-6f);
  EXPECT_NEAR(shape[2].x, 1, 1e-6f);
  EXPECT_NEAR(fanArea(shape, 4), 0.25f, 1e-6f);
  image->setFillAmount(0);
  EXPECT_EQ(image->fillShape(shape), 0) << "an empty fill draws nothing";
  // The fill amount is still 0 here, so getting the full square back shows that a simple image
  // ignores it.
  image->setType(Image::Type::Simple);
  EXPECT_EQ(image->fillShape(shape), 4) << "fill settings only matter for filled images";
  EXPECT_NEAR(fanArea(shape, 4), 1, 1e-6f);
}

TEST_F(Fills, PreserveAspectFitsThePictureInsideTheRect) {
  Picture wide;
  wide.width = 400;
  wide.height = 100;
  image->setPicture(&wide);
  image->setPreserveAspect(true);
  // The picture is 4:1, so a 200 x 200 rect limits it by width: 200 wide, 200 / 4 = 50 tall, and
  // centred, which puts its bottom at -25.
  Rect r = image->drawRect();
  EXPECT_EQ(r, (Rect{-100, -25, 200, 50}));
  image->setNativeSize();
  EXPECT_EQ(image->rectTransform()->rect().size(), (Vec2{400, 100}));
}

TEST(Texts, PreferredSizeFollowsTheString) {
  Sim sim;
  if (!text::fonts().available()) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Text* label = makeBox(canvas, "Label", {0, 0}, {300, 100})->addComponent<Text>();
  label->setFontSize(40);
  float previous = 0;
  // The order matters: each string must be wider than the one before it, starting from an empty
  // one that measures exactly 0.
  for (const char* s : {"", "关", "关卡", "关卡 12", "历史最高分：345"}) {
    label->setText(s);
    float w = label->preferredWidth();
    if (*s)
      EXPECT_GT(w, previous) << s;
    else
      EXPECT_EQ(w, 0);
    previous = w;
  }
  label->setText("历史最高分：345");
  float oneLine = label->preferredWidth();
  EXPECT_GT(oneLine, 300) << "wider than its rect at size 40";
  // Taken before overflow is switched on, so this height is that of the text wrapped at the 300
  // unit width.
  float wrappedHeight = label->preferredHeight();
  label->setHorizontalOverflow(Text::HorizontalOverflow::Overflow);
  float singleHeight = label->preferredHeight();
  // One line is 1.25 times the font size tall, so 50 units at size 40.
  EXPECT_NEAR(singleHeight, 40 * 1.25f, 1e-3f);
  EXPECT_GE(wrappedHeight, 2 * singleHeight) << "wrapping in 300 units takes two lines";
  EXPECT_EQ(label->preferredWidth(), oneLine) << "preferred width ignores wrapping";

  label->setFontSize(80);
  EXPECT_NEAR(label->preferredWidth(), 2 * oneLine, 1e-2f);
  // A negative size is refused and the previous 80 stays.
  label->setFontSize(-3);
  EXPECT_EQ(label->fontSize(), 80);
  // The layout the renderer draws is in the rect's units and stays within its width.
  label->setHorizontalOverflow(Text::HorizontalOverflow::Wrap);
  label->setFontSize(40);
  const text::TextLayout& layout = label->layout();
  EXPECT_GE(layout.lines.size(), 2u);
  for (const text::GlyphQuad& q : layout.quads) EXPECT_LE(q.x1, 300 + 1e-3f);
}

// A number label stays on one line inside its box for any int: it keeps its size while it fits
// and shrinks just enough when it does not; a count shows 0 for a negative stored value.
TEST(NumberLabels, OneLineInsideTheBoxForAnyInt) {
  Sim sim;
  if (!text::fonts().available()) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  struct Box {
    Vec2 size;
    float font;
    const char* prefix;
  };
  struct Value {
    int stored;
    const char* shown;
  };
  const Value values[] = {{0, "0"},
                          {9, "9"},
                          {99999, "99999"},
                          {999999, "999999"},
                          {2147483647, "2147483647"},
                          {-1000, "0"},
                          {std::numeric_limits<int>::min(), "0"}};
  // The third box has a font of 48 in a height of 40, so even its shortest text has to shrink. The
  // other two start with a font that fits the height and shrink only when the digits get too wide.
  for (Box b : {Box{{160, 70}, 60, ""}, Box{{300, 100}, 80, "金币 : "}, Box{{120, 40}, 48, "第"}}) {
    Text* label = makeBox(canvas, "Label", {0, 0}, b.size)->addComponent<Text>();
    label->setFontSize(b.font);
    for (Value v : values) {
      SCOPED_TRACE(std::string(b.prefix) + std::to_string(v.stored));
      ui::setCount(label, v.stored, b.prefix);
      EXPECT_EQ(label->text(), std::string(b.prefix) + v.shown);
      const text::TextLayout& layout = label->layout();
      ASSERT_EQ(layout.lines.size(), 1u);
      EXPECT_LE(layout.lines[0].width, b.size.x + 1e-2f);
      EXPECT_LE(label->drawnFontSize(), b.size.y + 1e-3f);
      const float pad = 0.08f * label->drawnFontSize();  // a glyph's picture passes its advance
      for (const text::GlyphQuad& q : layout.quads) {
        EXPECT_GE(q.x0, -pad);
        EXPECT_LE(q.x1, b.size.x + pad);
      }
      // Only as small as it must be: what fits keeps its size, what does not just fits.
      label->setFitOneLine(false);
      label->setHorizontalOverflow(Text::HorizontalOverflow::Overflow);
      // With fitting off and overflow on, this is the width at the full font size, which tells
      // whether shrinking was needed at all.
      const float natural = label->preferredWidth();
      label->setFitOneLine(true);
      if (natural <= b.size.x && b.font <= b.size.y)
        EXPECT_EQ(label->drawnFontSize(), b.font);
      else
        EXPECT_GT(std::max(layout.lines[0].width / b.size.x, label->drawnFontSize() / b.size.y),
                  0.99f);
      // Undoes the overflow used for measuring, so the next value is not tested with it left on.
      label->setHorizontalOverflow(Text::HorizontalOverflow::Wrap);
    }
  }
  // A signed int of ten digits fits too.
  Text* label = makeBox(canvas, "Signed", {0, 0}, {200, 80})->addComponent<Text>();
  label->setFontSize(72);
  // Unlike a count, this takes the finished string, so the minus sign stays and eleven characters
  // have to fit.
  ui::setNumberText(label, std::to_string(std::numeric_limits<int>::min()));
  ASSERT_EQ(label->layout().lines.size(), 1u);
  EXPECT_LE(label->layout().lines[0].width, 200 + 1e-2f);
}

TEST(DrawList, ListsWhatShowsInOrderWithGroupsAndMasks) {
  Sim sim;
  // The canvas with the higher order is created first, so creation order alone would give the
  // wrong drawing order.
  Object* top = makeCanvas(sim.world(), "Top", 10);
  Object* base = makeCanvas(sim.world(), "Base", 0);
  Image* background = makeImage(base, "Background", {0, 0}, {1080, 1920});
  Object* panel = makeBox(base, "Panel", {0, 0}, {600, 600});
  CanvasGroup* fade = panel->addComponent<CanvasGroup>();
  fade->setAlpha(0.5f);
  Image* frame = panel->addComponent<Image>();
  panel->addComponent<Mask>()->setShowMaskGraphic(false);
  // Wider than the 600 unit panel on purpose, so that the row sticks out on both sides of the
  // mask.
  Object* inner = makeBox(panel, "Inner", {0, 0}, {900, 100});
  inner->addComponent<CanvasGroup>()->setAlpha(0.5f);
  Image* row = inner->addComponent<Image>();
  row->setColor(Color{1, 0, 0, 0.8f});
  Image* hidden = makeImage(base, "Hidden", {0, 0}, {10, 10});
  hidden->object().setActive(false);
  Image* toast = makeImage(top, "Toast", {0, 0}, {500, 120});
  sim.frame();

  DrawList list;
  buildDrawList(sim.world(), list);
  ASSERT_EQ(list.canvases.size(), 2u);
  EXPECT_EQ(list.canvases[0].canvas->object().name(), "Base") << "lower order draws first";
  std::vector<const Graphic*> order;
  for (const DrawItem& item : list.items) order.push_back(item.graphic);
  // The inactive image is missing, yet the frame is listed although its mask hides it, because its
  // shape is still needed for masking.
  EXPECT_EQ(order, (std::vector<const Graphic*>{background, frame, row, toast}));

  const DrawItem& frameItem = list.items[1];
  const DrawItem& rowItem = list.items[2];
  EXPECT_TRUE(frameItem.maskOnly);
  EXPECT_FALSE(frameItem.clipped) << "a mask does not clip itself";
  EXPECT_FLOAT_EQ(frameItem.color.a, 0.5f);
  EXPECT_FLOAT_EQ(rowItem.color.a, 0.8f * 0.5f * 0.5f) << "nested groups multiply";
  EXPECT_EQ(rowItem.color, row->drawColor());
  EXPECT_EQ(rowItem.stencilMask, 1);
  ASSERT_TRUE(rowItem.clipped);
  // The canvas scale is 0.5 on a 540 x 960 screen, so the 600 unit panel becomes 300 pixels around
  // (270, 480). The row's corners below stay uncut at x 45 to 495, while the clip runs from 120 to
  // 420.
  EXPECT_EQ(rowItem.clip, (Rect{270 - 150, 480 - 150, 300, 300})) << "the panel, in pixels";
  EXPECT_EQ(rowItem.corners[0], (Vec3{270 - 225, 480 - 25, 0}));
  EXPECT_EQ(rowItem.corners[2], (Vec3{270 + 225, 480 + 25, 0}));

  fade->setIgnoreParentGroups(true);
  inner->getComponent<CanvasGroup>()->setIgnoreParentGroups(true);
  // The row's own group still counts and only the panel's 0.5 drops out, giving 0.4 instead of
  // 0.2.
  EXPECT_FLOAT_EQ(row->drawColor().a, 0.8f * 0.5f) << "ignoring parents stops at the group";
}

// The walk tells the parts of an object apart by kind, not by a cast per component: a game's
// own subclasses count as what they derive from, other components are passed over, and a
// part switched off and on again leaves the list and comes back.
TEST(DrawList, SubclassedPartsAreFoundDisabledOnesLeft) {
  // Badge and Fader add nothing to their bases, so they can only be found through what they derive
  // from. Counter is neither a graphic nor a group and must not disturb the search.
  struct Badge : Image {};
  struct Fader : CanvasGroup {};
  struct Counter : Component {
    int value = 0;
  };
  Sim sim;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* box = makeBox(canvas, "Box", {0, 0}, {200, 200});
  box->addComponent<Counter>();
  Fader* fader = box->addComponent<Fader>();
  fader->setAlpha(0.5f);
  Badge* badge = box->addComponent<Badge>();
  Image* plain = makeImage(box, "Plain", {0, 0}, {50, 50});
  sim.frame();
  EXPECT_EQ(ui::partOf<Graphic>(*box), badge);
  EXPECT_EQ(ui::partOf<CanvasGroup>(*box), fader);
  EXPECT_EQ(ui::partOf<RectTransform>(*box), box->getComponent<RectTransform>());
  EXPECT_EQ(ui::partOf<Mask>(*box), nullptr);

  // One list serves all three builds, so leftovers from an earlier build would show up as extra
  // items.
  DrawList list;
  auto drawn = [&] {
    buildDrawList(sim.world(), list);
    std::vector<std::pair<const Graphic*, float>> out;
    for (const DrawItem& item : list.items) out.emplace_back(item.graphic, item.color.a);
    return out;
  };
  using Drawn = std::vector<std::pair<const Graphic*, float>>;
  EXPECT_EQ(drawn(), (Drawn{{badge, 0.5f}, {plain, 0.5f}}));
  badge->setEnabled(false);
  fader->setEnabled(false);
  // Switching off the parent's graphic does not hide its child, and with the group off the child's
  // alpha returns from 0.5 to 1.
  EXPECT_EQ(drawn(), (Drawn{{plain, 1.0f}}));
  badge->setEnabled(true);
  fader->setEnabled(true);
  EXPECT_EQ(drawn(), (Drawn{{badge, 0.5f}, {plain, 0.5f}}));
}

}  // namespace
}  // namespace uitest
