// The picture catalogue: names from the built atlases, texture coordinates that land on the
// picture's own pixels, and missing names.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/image.h"
#include "engine/core/log.h"
#include "engine/render/catalogue.h"
#include "engine/render/picture.h"

using namespace engine;

namespace {

// The page pixel under a texture coordinate (v grows downwards over rows stored top first).
const uint8_t* texel(const assets::Image& page, float u, float v) {
  int x = std::min(page.width - 1, int(u * float(page.width)));
  int y = std::min(page.height - 1, int(v * float(page.height)));
  return &page.rgba[size_t(y * page.width + x) * 4];
}

TEST(Picture, CoordinatesCoverThePictureOnItsPage) {
  // circle.svg: a white disc filling 64 x 64 pixels.
  const Picture* circle = picture("circle");
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->width, 64);
  EXPECT_EQ(circle->height, 64);
  EXPECT_NEAR(circle->worldSize().x, 0.64f, 1e-6f);
  ASSERT_GE(circle->page, 0);
  auto page = assets::loadPng(render::pictureCatalogue().pagePath(circle->page));
  ASSERT_TRUE(page);
  const float du = circle->u1 - circle->u0, dv = circle->v1 - circle->v0;
  EXPECT_NEAR(du * float(page->width), 64, 0.01f);
  EXPECT_NEAR(dv * float(page->height), 64, 0.01f);
  // Opaque white in the middle, clear just inside each corner.
  const uint8_t* mid = texel(*page, circle->u0 + du / 2, circle->v0 + dv / 2);
  EXPECT_EQ(mid[3], 255);
  EXPECT_GT(mid[0], 250);
  for (auto [fu, fv] : {std::pair{0.02f, 0.02f}, {0.98f, 0.02f}, {0.02f, 0.98f}, {0.98f, 0.98f}})
    EXPECT_EQ(texel(*page, circle->u0 + du * fu, circle->v0 + dv * fv)[3], 0);
}

TEST(Picture, RowsRunTopFirst) {
  // shadow.svg is 96 x 48 and darkest at its centre; the checker's top-left square is white
  // and the one to its right grey, which tells top from bottom.
  const Picture* checker = picture("checker");
  ASSERT_NE(checker, nullptr);
  auto page = assets::loadPng(render::pictureCatalogue().pagePath(checker->page));
  ASSERT_TRUE(page);
  const float du = checker->u1 - checker->u0, dv = checker->v1 - checker->v0;
  // checker.svg: grey squares at (8..16, 0..8) and (0..8, 8..16) of 32 px, counted from the top.
  EXPECT_GT(texel(*page, checker->u0 + du * 4 / 32, checker->v0 + dv * 4 / 32)[0], 250);
  EXPECT_LT(texel(*page, checker->u0 + du * 12 / 32, checker->v0 + dv * 4 / 32)[0], 210);
  EXPECT_LT(texel(*page, checker->u0 + du * 4 / 32, checker->v0 + dv * 12 / 32)[0], 210);
}

TEST(Picture, SameNameGivesTheSamePicture) {
  EXPECT_EQ(picture("circle"), picture("circle"));
  EXPECT_NE(picture("circle"), picture("checker"));
}

TEST(Picture, MissingNameIsNullAndLoggedOnce) {
  logging::clearCaptured();
  EXPECT_EQ(picture("no-such-picture"), nullptr);
  EXPECT_EQ(picture("no-such-picture"), nullptr);
  int lines = 0;
  for (const std::string& l : logging::captured())
    if (l.find("no-such-picture") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST(Picture, WhiteIsAPlainPixelOffTheAtlases) {
  const Picture* white = whitePicture();
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->page, -1);
  EXPECT_EQ(white, whitePicture());
}

}  // namespace
