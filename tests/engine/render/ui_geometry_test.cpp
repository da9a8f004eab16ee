// UI geometry as the renderer records it, read back from the batcher before anything reaches
// the GL (so no window is needed): nine-slice corners, fills and text placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/gl/batch.h"
#include "engine/render/gl/ui_draw.h"
#include "engine/testing/sim.h"
#include "engine/ui/ui.h"

using namespace engine;
using render::gl::Batcher;
using render::gl::UiDrawer;
using render::gl::Vertex;

namespace {

// A 540 x 960 screen: the overlay canvas shows reference units at half size.
class UiGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = sim.world().createObject("Canvas");
    canvas->addComponent<ui::Canvas>();
  }

  ui::Image* image(const char* pictureName, Vec2 size) {
    Object* o = sim.world().createObject("Image", &canvas->transform());
    ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, size);
    auto* img = o->addComponent<ui::Image>();
    img->setPicture(picture(pictureName));
    return img;
  }

  const std::vector<Vertex>& record() {
    sim.frame();  // the canvas fits itself to the screen
    ui::buildDrawList(sim.world(), list);
    batcher.begin();
    drawer.emitOverlayCanvases(list, batcher);
    return batcher.vertices();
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

TEST_F(UiGeometry, TextGlyphsStandUprightInsideTheirRect) {
  if (!text::fonts().available()) GTEST_SKIP() << "Noto Sans CJK is not installed";
  Object* o = sim.world().createObject("Label", &canvas->transform());
  ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, {800, 200});
  auto* t = o->addComponent<ui::Text>();
  t->setText("关卡 12");
  t->setFontSize(96);
  t->setAlignment(ui::Text::Anchor::MiddleCenter);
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

}  // namespace
