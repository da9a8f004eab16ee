/*
 * Checks that writePng and loadPng agree with each other and fail in a predictable way. Pixels
 * must survive a round trip unchanged, and greyscale and RGB files made directly with stb must
 * load as opaque RGBA. A failure must give an empty or false result and one log line naming the
 * file, so the captured log is cleared before each failing call.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/image.h"
#include "fixture.h"

namespace {
using engine::assets::Image;
using engine::assets::loadPng;
using engine::assets::writePng;
namespace fs = std::filesystem;

class ImageTest : public assets_test::ScratchTest {};

// The casts keep the low byte, so values wrap: x = 7 gives 7 * 37 = 259, stored as 3.
Image gradient(int w, int h) {
  Image img{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      // Colour under zero alpha too: straight alpha must keep it.
      img.rgba.insert(img.rgba.end(),
                      {uint8_t(x * 37), uint8_t(y * 53), uint8_t(x ^ y), uint8_t((x + y) * 29)});
  return img;
}

TEST_F(ImageTest, WriteThenLoadGivesTheSamePixels) {
  for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {17, 2}, {64, 64}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Image img = gradient(w, h);
    // The folders don't exist at first, so writePng has to create them; later sizes overwrite the
    // same file.
    const fs::path file = dir() / "deep" / "folder" / "img.png";
    ASSERT_TRUE(writePng(file, img));
    const auto back = loadPng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, w);
    EXPECT_EQ(back->height, h);
    EXPECT_EQ(back->rgba, img.rgba);
  }
}

TEST_F(ImageTest, LoadsGreyAndRgbAsOpaqueRgba) {
  const std::vector<uint8_t> grey = {0, 128, 255, 7}, rgb = {1, 2, 3, 4, 5, 6};
  // The last argument is the bytes per row: 2 * 1 here and 2 * 3 for the RGB file.
  ASSERT_TRUE(stbi_write_png((dir() / "grey.png").c_str(), 2, 2, 1, grey.data(), 2));
  ASSERT_TRUE(stbi_write_png((dir() / "rgb.png").c_str(), 2, 1, 3, rgb.data(), 6));
  const auto g = loadPng(dir() / "grey.png");
  const auto c = loadPng(dir() / "rgb.png");
  ASSERT_TRUE(g && c);
  EXPECT_EQ(g->rgba, (std::vector<uint8_t>{0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 7,
                                           7, 7, 255}));
  EXPECT_EQ(c->rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST_F(ImageTest, FailuresGiveNothingAndOneLineNamingTheFile) {
  assets_test::writeFile(dir() / "text.png", "not a picture");
  for (const fs::path& file : {dir() / "absent.png", dir() / "text.png"}) {
    SCOPED_TRACE(file.string());
    engine::logging::clearCaptured();
    EXPECT_FALSE(loadPng(file));
    ASSERT_EQ(engine::logging::captured().size(), 1u);
    EXPECT_NE(engine::logging::captured()[0].find(file.string()), std::string::npos);
  }
  struct Bad {
    const char* what;
    Image image;
  };
  // Four bytes per pixel are required: 2x2 needs 16 and gets 15, 1x1 needs 4 and gets 5.
  const Bad bad[] = {{"no pixels", Image{}},
                     {"too few bytes", Image{2, 2, std::vector<uint8_t>(15)}},
                     {"too many bytes", Image{1, 1, std::vector<uint8_t>(5)}}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    engine::logging::clearCaptured();
    const fs::path file = dir() / "bad.png";
    EXPECT_FALSE(writePng(file, b.image));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(assets_test::loggedLinesContaining(file.string()), 1u);
  }
  engine::logging::clearCaptured();
  // A plain file stands where the folder should be, so the folder can't be created.
  assets_test::writeFile(dir() / "file", "");
  EXPECT_FALSE(writePng(dir() / "file" / "inside.png", gradient(2, 2)));
  EXPECT_EQ(assets_test::loggedLinesContaining("inside.png"), 1u);
}

}  // namespace
