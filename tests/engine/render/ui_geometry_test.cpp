// UI geometry as the renderer records it, read back from the batcher before anything reaches
// the GL (so no window is needed): nine-slice corners, fills and text placement, and which
// atlas pages are asked for a mipmap chain. A page is sampled trilinearly only where a picture
// on it is drawn well under the size the page is held at (so it does not shimmer), and
// bilinearly everywhere else (trilinear sampling costs software GL a third of the frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/gl/batch.h"
#include "engine/render/gl/textures.h"
#include "engine/render/gl/ui_draw.h"
#include "engine/testing/sim.h"
#include "engine/ui/ui.h"

using namespace engine;
using render::gl::Batcher;
using render::gl::Textures;
using render::gl::UiDrawer;
using render::gl::Vertex;

namespace {

// A 540 x 960 screen: the overlay canvas shows reference units at half size, and the pages are
// held at half size, so a picture placed at its own size is drawn at one pixel per texel.
class UiGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = sim.world().createObject("Canvas");
    canvas->addComponent<ui::Canvas>();
    textures.setPictureScale(0.5f);
  }

  ui::Image* image(const char* pictureName, Vec2 size) {
    Object* o = sim.world().createObject("Image", &canvas->transform());
    ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, size);
    auto* img = o->addComponent<ui::Image>();
    img->setPicture(picture(pictureName));
    return img;
  }

  // Records the overlay UI; with page sizes, quads that shrink their picture are marked.
  const std::vector<Vertex>& record(bool withTextures = false) {
    sim.frame();  // the canvas fits itself to the screen
    ui::buildDrawList(sim.world(), list);
    if (withTextures)
      batcher.begin(Mat4::ortho(0, 540, 0, 960, -100000, 100000), 540, 960, &textures);
    else
      batcher.begin();
    drawer.emitOverlayCanvases(list, batcher);
    return batcher.vertices();
  }

  // The pages the recorded UI wants a chain for.
  std::vector<int> shrunkPages(bool withTextures = true) {
    record(withTextures);
    return batcher.shrunkPages();
  }

  static bool wants(const std::vector<int>& pages, const char* pictureName) {
    return std::find(pages.begin(), pages.end(), picture(pictureName)->page) != pages.end();
  }

  static std::vector<float> distinct(const std::vector<Vertex>& v, float Vertex::*field) {
    std::set<long> seen;
    std::vector<float> out;
    for (const Vertex& x : v)
      if (seen.insert(std::lround(x.*field * 1000)).second) out.push_back(x.*field);
    std::sort(out.begin(), out.end());
    return out;
  }

  Sim sim;
  Object* canvas = nullptr;
  ui::DrawList list;
  Batcher batcher;
  UiDrawer drawer;
  Textures textures;
};

TEST_F(UiGeometry, NineSliceCornersKeepTheirSizeWhileTheMiddleStretches) {
  // gallery_round: 128 px with corners of 32; a 600 x 200 panel shows as 300 x 100 pixels.
  ui::Image* img = image("gallery_round", {600, 200});
  img->setType(ui::Image::Type::Sliced);
  img->setBorder({32, 32, 32, 32});
  const auto& v = record();
  ASSERT_EQ(v.size(), 9u * 6u);
  const auto xs = distinct(v, &Vertex::x), ys = distinct(v, &Vertex::y);
  ASSERT_EQ(xs.size(), 4u);
  ASSERT_EQ(ys.size(), 4u);
  EXPECT_NEAR(xs[3] - xs[0], 300, 0.01f);
  EXPECT_NEAR(xs[1] - xs[0], 16, 0.01f);  // 32 reference units at half size
  EXPECT_NEAR(xs[3] - xs[2], 16, 0.01f);
  EXPECT_NEAR(ys[1] - ys[0], 16, 0.01f);
  // The corners sample the picture's corners: a quarter of it across.
  const Picture* p = picture("gallery_round");
  const auto us = distinct(v, &Vertex::u);
  ASSERT_EQ(us.size(), 4u);
  EXPECT_NEAR(us[1] - us[0], (p->u1 - p->u0) * 32 / 128, 1e-5f);
}

TEST_F(UiGeometry, AThinSlicedBarShrinksItsCornersEvenly) {
  ui::Image* img = image("gallery_round", {600, 28});
  img->setType(ui::Image::Type::Sliced);
  img->setBorder({32, 32, 32, 32});
  const auto& v = record();
  const auto xs = distinct(v, &Vertex::x), ys = distinct(v, &Vertex::y);
  // 14 pixels tall: each end is a 7 x 7 corner above another, nothing between them.
  ASSERT_EQ(ys.size(), 3u);
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_NEAR(ys[1] - ys[0], 7, 0.01f);
  EXPECT_NEAR(xs[1] - xs[0], 7, 0.01f);
}

TEST_F(UiGeometry, ARadialFillFromTheTopCoversOnlyItsQuarter) {
  ui::Image* img = image("circle", {400, 400});
  img->setType(ui::Image::Type::Filled);
  img->setFillMethod(ui::Image::FillMethod::Radial360);
  img->setFillOrigin(ui::Image::FromTop);
  img->setFillAmount(0.25f);  // clockwise from the top: the top-right quarter
  const auto& v = record();
  ASSERT_FALSE(v.empty());
  ASSERT_EQ(v.size() % 3, 0u);
  const float cx = 270, cy = 480;  // the screen's centre
  for (const Vertex& x : v) {
    EXPECT_GE(x.x, cx - 0.01f);
    EXPECT_GE(x.y, cy - 0.01f);
  }
  const auto xs = distinct(v, &Vertex::x), ys = distinct(v, &Vertex::y);
  EXPECT_NEAR(xs.back() - cx, 100, 0.01f);
  EXPECT_NEAR(ys.back() - cy, 100, 0.01f);
}

// A plain image draws only its picture's trimmed part, each corner at the texture coordinate
// the whole quad gave that point; sliced and filled images keep the whole picture.
TEST_F(UiGeometry, APlainImageDrawsOnlyItsTrimmedPartAtTheSameTexels) {
  Picture pic = *picture("circle");
  pic.u0 = 0.1f, pic.u1 = 0.5f, pic.v0 = 0.2f, pic.v1 = 0.4f;  // v0 is the top row
  pic.trimLo = {0.25f, 0.1f};
  pic.trimHi = {0.75f, 0.5f};
  ui::Image* img = image("circle", {400, 400});
  img->setPicture(&pic);
  const auto& v = record();
  ASSERT_EQ(v.size(), 6u);
  // The whole image spans x 170..370 and y 380..580 on the screen.
  const auto xs = distinct(v, &Vertex::x), ys = distinct(v, &Vertex::y);
  ASSERT_EQ(xs.size(), 2u);
  ASSERT_EQ(ys.size(), 2u);
  EXPECT_NEAR(xs[0], 170 + 0.25f * 200, 0.01f);
  EXPECT_NEAR(xs[1], 170 + 0.75f * 200, 0.01f);
  EXPECT_NEAR(ys[0], 380 + 0.1f * 200, 0.01f);
  EXPECT_NEAR(ys[1], 380 + 0.5f * 200, 0.01f);
  for (const Vertex& x : v) {
    const float fx = (x.x - 170) / 200, fy = (x.y - 380) / 200;
    EXPECT_NEAR(x.u, pic.u0 + fx * (pic.u1 - pic.u0), 1e-5f);
    EXPECT_NEAR(x.v, pic.v1 + fy * (pic.v0 - pic.v1), 1e-5f);
  }

  for (ui::Image::Type type : {ui::Image::Type::Sliced, ui::Image::Type::Filled}) {
    SCOPED_TRACE(int(type));
    img->setType(type);
    const auto& whole = record();
    const auto wx = distinct(whole, &Vertex::x), wy = distinct(whole, &Vertex::y);
    EXPECT_NEAR(wx.front(), 170, 0.01f);
    EXPECT_NEAR(wx.back(), 370, 0.01f);
    EXPECT_NEAR(wy.front(), 380, 0.01f);
    EXPECT_NEAR(wy.back(), 580, 0.01f);
  }

  img->setType(ui::Image::Type::Simple);
  pic.trimLo = pic.trimHi = {0, 0};  // fully transparent
  EXPECT_TRUE(record().empty());
}

TEST_F(UiGeometry, TextGlyphsStandUprightInsideTheirRect) {
  if (!text::fonts().available()) GTEST_SKIP() << "Noto Sans CJK is not installed";
  Object* o = sim.world().createObject("Label", &canvas->transform());
  ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, {800, 200});
  auto* t = o->addComponent<ui::Text>();
  t->setText("关卡 12");
  t->setFontSize(96);
  t->setAlignment(engine::text::Anchor::MiddleCenter);
  const auto& v = record();
  ASSERT_FALSE(v.empty());
  for (size_t q = 0; q < v.size(); q += 6) {
    // Corners in the order bottom-left, top-left, top-right: the top samples nearer v = 0.
    const Vertex &bottomLeft = v[q], &topLeft = v[q + 1];
    EXPECT_GT(topLeft.y, bottomLeft.y);
    EXPECT_LT(topLeft.v, bottomLeft.v);
    for (int k = 0; k < 6; ++k) {
      EXPECT_GE(v[q + k].x, 270 - 200);
      EXPECT_LE(v[q + k].x, 270 + 200);
      EXPECT_GE(v[q + k].y, 480 - 50);
      EXPECT_LE(v[q + k].y, 480 + 50);
    }
  }
}

TEST_F(UiGeometry, APageGetsAChainOnlyWhenAPictureIsDrawnWellUnderItsHeldSize) {
  // gallery_star: 200 x 200 reference pixels, 100 x 100 texels on the page as held.
  struct Case {
    const char* what;
    Vec2 size;  // reference units (half as many screen pixels)
    bool chain;
  };
  const Case cases[] = {
      {"at its size: one pixel per texel", {200, 200}, false},
      {"a little smaller (0.8)", {160, 160}, false},
      {"just over the line (0.76)", {152, 152}, false},
      {"just under it (0.74)", {148, 148}, true},
      {"at half size", {100, 100}, true},
      {"an icon at a tenth", {20, 20}, true},
      {"magnified twice", {400, 400}, false},
      {"squashed in one direction only", {200, 100}, true},
      {"stretched wide but squashed tall", {600, 120}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* holder = sim.world().createObject("Holder", &canvas->transform());
    ui::rectOf(*holder)->place({0.5f, 0.5f}, {0, 0}, {1080, 1920});
    Object* o = sim.world().createObject("Image", &holder->transform());
    ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, c.size);
    o->addComponent<ui::Image>()->setPicture(picture("gallery_star"));
    EXPECT_EQ(wants(shrunkPages(), "gallery_star"), c.chain);
    sim.world().destroyImmediate(holder);
  }
}

TEST_F(UiGeometry, NineSlicePanelsAndFillsAreJudgedByWhatTheyDraw) {
  // Sliced panels of a 64-pixel-cornered picture: the corners decide, not the stretched middle.
  struct Case {
    const char* what;
    Vec2 size;
    bool shrinks;
  };
  const Case sliced[] = {
      {"corners keep their size while the middle stretches", {600, 300}, false},
      {"a bar squeezed between its corners samples like them (one bilinear batch)",
       {600, 70},
       false},
      {"a button smaller than its corners shrinks them", {24, 24}, true},
  };
  for (const Case& c : sliced) {
    SCOPED_TRACE(c.what);
    ui::Image* panel = image("gallery_round", c.size);
    panel->setType(ui::Image::Type::Sliced);
    panel->setBorder({32, 32, 32, 32});
    EXPECT_EQ(wants(shrunkPages(), "gallery_round"), c.shrinks);
    sim.world().destroyImmediate(&panel->object());
  }
  {
    // A radial fill is drawn as triangles: judged by the whole picture's rect.
    ui::Image* ring = image("gallery_ring", {60, 60});
    ring->setType(ui::Image::Type::Filled);
    ring->setFillMethod(ui::Image::FillMethod::Radial360);
    ring->setFillAmount(0.6f);
    EXPECT_TRUE(wants(shrunkPages(), "gallery_ring"));
    ring->object().transform().setLocalScale({4, 4, 1});
    EXPECT_FALSE(wants(shrunkPages(), "gallery_ring"));
  }
}

TEST_F(UiGeometry, HeldSizeFollowsThePictureScale) {
  // At the reference size the pages are held whole: a picture at its size is drawn at one
  // pixel per texel only in a 1080 x 1920 picture, so in this 540 x 960 one it is shrunk.
  image("gallery_star", {200, 200});
  textures.setPictureScale(1.0f);
  EXPECT_TRUE(wants(shrunkPages(), "gallery_star"));
  textures.setPictureScale(0.5f);
  EXPECT_FALSE(wants(shrunkPages(), "gallery_star"));
  // Without page sizes (a geometry check) nothing is marked.
  image("gallery_gem", {10, 10});
  EXPECT_TRUE(shrunkPages(false).empty());
}

TEST_F(UiGeometry, TextAndPlainRectanglesNeverWantAChain) {
  Object* o = sim.world().createObject("Rect", &canvas->transform());
  ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, {10, 10});
  o->addComponent<ui::Image>();  // no picture: the white pixel
  if (text::fonts().available()) {
    Object* t = sim.world().createObject("Label", &canvas->transform());
    ui::rectOf(*t)->place({0.5f, 0.5f}, {0, 0}, {800, 200});
    t->addComponent<ui::Text>()->setText("12");
  }
  EXPECT_TRUE(shrunkPages().empty());
}

}  // namespace
