// Window geometry: the letterbox of the portrait picture at any window size, pointers mapped
// through it, and which remembered window places still show on a screen.
#include <gtest/gtest.h>

#include "engine/platform/sdl/window_fit.h"

using namespace engine::platform;

namespace {

TEST(Letterbox, ThePictureIsAsLargeAsFitsAndCentred) {
  struct Case {
    int w, h;
    engine::render::PictureRect want;
  };
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},       // its own shape: no bars
      {1080, 1920, {0, 0, 1080, 1920}},   // the same shape, larger
      {1280, 720, {437, 0, 405, 720}},    // wide: bars left and right
      {400, 1000, {0, 144, 400, 711}},    // tall: bars above and below
      {1920, 1200, {622, 0, 675, 1200}},  // a fullscreen desktop
      {541, 960, {0, 0, 540, 960}},       // one pixel wider: a bar, not a stretch
      {1, 1, {0, 0, 1, 1}},               // never empty
      {0, -5, {0, 0, 1, 1}},              // nonsense sizes become the smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const engine::render::PictureRect r = letterbox(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
  }
}

TEST(Letterbox, PointersMapOntoThePictureWhereverItSits) {
  // 1280 x 720 window points on a 2560 x 1440 drawable (HiDPI): the picture is 810 x 1440 px
  // from x = 875.
  PointerMapper m{1280, 720, 2560, 1440, letterbox(2560, 1440)};
  ASSERT_EQ(m.picture.x, 875);
  struct Case {
    int x, y;
    engine::Vec2 want;
    bool onPicture;
  };
  const Case cases[] = {
      {640, 360, {406, 719}, true},    // the window's centre is the picture's centre
      {438, 0, {2, 1439}, true},       // the picture's top-left corner
      {842, 719, {810, 1}, false},     // just past its right edge
      {100, 360, {-674, 719}, false},  // on the left bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const engine::Vec2 p = m.fromWindow(c.x, c.y);
    EXPECT_FLOAT_EQ(p.x, c.want.x);
    EXPECT_FLOAT_EQ(p.y, c.want.y);
    EXPECT_EQ(m.onPicture(p), c.onPicture);
  }
  // Fingers come as fractions of the whole drawable.
  const engine::Vec2 f = m.fromFinger(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(f.x, 1280 - 875);
  EXPECT_FLOAT_EQ(f.y, 1080);
}

TEST(KeptPlace, APlaceOffEveryScreenIsIgnoredAndALargeOneShrinks) {
  // Two screens side by side: 1920 x 1080, then 1280 x 1024 to its right.
  const std::vector<WindowRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    WindowRect saved;
    std::optional<WindowRect> want;
  };
  const Case cases[] = {
      {"on the first screen", {100, 80, 540, 960}, WindowRect{100, 80, 540, 960}},
      {"on the second screen", {2000, 40, 540, 960}, WindowRect{2000, 40, 540, 960}},
      {"mostly off, a corner shows", {1800, 1000, 540, 960}, WindowRect{1800, 1000, 540, 960}},
      {"a sliver too thin to grab", {1880, 1050, 540, 960}, std::nullopt},
      {"on a screen since unplugged", {3400, 100, 540, 960}, std::nullopt},
      {"above every screen", {100, -2000, 540, 960}, std::nullopt},
      {"taller than its screen", {2000, 0, 540, 1400}, WindowRect{2000, 0, 540, 1024}},
      {"empty", {100, 100, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WindowRect> got = keptPlace(c.saved, screens);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->x, c.want->x);
    EXPECT_EQ(got->y, c.want->y);
    EXPECT_EQ(got->width, c.want->width);
    EXPECT_EQ(got->height, c.want->height);
  }
  EXPECT_FALSE(keptPlace({100, 80, 540, 960}, {}).has_value()) << "no screen at all";
}

}  // namespace
