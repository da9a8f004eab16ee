// Which full-size mipmap levels of the atlas pages are left out at a window's picture scale:
// only levels no picture on screen can sample, never one a picture at its size needs.
#include <gtest/gtest.h>

#include "engine/render/gl/textures.h"

using engine::render::gl::Textures;

namespace {

TEST(TextureLevels, OnlyLevelsThePictureCannotSampleAreLeftOut) {
  struct Case {
    const char* window;
    float scale;  // picture height / 1920
    int skipped;
  };
  const Case cases[] = {
      {"1080 x 1920, the reference", 1.0f, 0},
      {"a 4K portrait screen", 2.0f, 0},
      {"1280 x 1024 fullscreen, a little over half", 1024.0f / 1920.0f, 0},
      {"540 x 960, exactly half", 0.5f, 1},
      {"just under half", 0.49f, 1},
      {"270 x 480, a quarter", 0.25f, 2},
      {"a thumbnail", 0.05f, Textures::kMaxSkippedLevels},
      {"no picture yet", 0.0f, 0},
      {"a nonsense scale", -1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    EXPECT_EQ(Textures::levelsToSkip(c.scale), c.skipped);
  }
}

}  // namespace
