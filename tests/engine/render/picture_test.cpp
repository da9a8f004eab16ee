// The picture catalogue: names from the built atlases, texture coordinates that land on the
// picture's own pixels, and missing names.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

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

// The trimmed part: the content with a margin for filtering, clamped to the picture, counted
// from the bottom.
TEST(Picture, TheTrimmedPartIsTheContentWithAMarginInsideThePicture) {
  const assets::AtlasPage page{"a", "a-0.png", 64, 64};
  assets::Picture packed;
  packed.x = packed.y = 10;
  packed.w = packed.sourceW = 40;
  packed.h = packed.sourceH = 20;
  packed.contentX = 12, packed.contentY = 3, packed.contentW = 10, packed.contentH = 6;
  Picture p = render::pictureFromAtlas(packed, page);
  const float m = float(kTrimMargin);
  EXPECT_FLOAT_EQ(p.trimLo.x, (12 - m) / 40);
  EXPECT_FLOAT_EQ(p.trimHi.x, (22 + m) / 40);
  EXPECT_FLOAT_EQ(p.trimLo.y, (20 - (9 + m)) / 20);
  EXPECT_FLOAT_EQ(p.trimHi.y, 1);  // the margin would pass the top row
  EXPECT_FALSE(p.trimmedAway());

  packed.contentW = packed.contentH = 0;
  EXPECT_TRUE(render::pictureFromAtlas(packed, page).trimmedAway());

  // Drawn at another size than it is packed: not trimmed.
  packed.contentW = 10, packed.contentH = 6, packed.sourceW = 80;
  p = render::pictureFromAtlas(packed, page);
  EXPECT_EQ(p.trimLo, (Vec2{0, 0}));
  EXPECT_EQ(p.trimHi, (Vec2{1, 1}));
}

// In the built atlases, every texel with alpha that a picture holds lies inside its trimmed
// part: trimming shows every picture whole.
TEST(Picture, NoBuiltPictureLosesATexelWithAlpha) {
  const assets::AtlasSet& set = render::pictureCatalogue();
  std::vector<std::optional<assets::Image>> pages(set.pages().size());
  int trimmed = 0;
  for (const assets::Picture* packed : set.pictures()) {
    SCOPED_TRACE(packed->name);
    const Picture* p = picture(packed->name);
    ASSERT_NE(p, nullptr);
    auto& page = pages[size_t(packed->page)];
    if (!page) page = assets::loadPng(set.pagePath(packed->page));
    ASSERT_TRUE(page);
    const int x0 = int(std::lround(p->trimLo.x * packed->w));
    const int x1 = int(std::lround(p->trimHi.x * packed->w));
    const int top = packed->h - int(std::lround(p->trimHi.y * packed->h));
    const int bottom = packed->h - int(std::lround(p->trimLo.y * packed->h));
    trimmed += x1 - x0 < packed->w || bottom - top < packed->h;
    int lost = 0;
    for (int y = 0; y < packed->h; ++y)
      for (int x = 0; x < packed->w; ++x) {
        const bool inside = !p->trimmedAway() && x >= x0 && x < x1 && y >= top && y < bottom;
        const size_t at = size_t((packed->y + y) * page->width + packed->x + x) * 4;
        lost += !inside && page->rgba[at + 3] > 0;
      }
    EXPECT_EQ(lost, 0);
  }
  EXPECT_GT(trimmed, 0);  // the atlases do have margins to save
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
