/*
 * Runs the atlaspack tool as a separate process on generated PNG files and checks the pages and
 * test.json it writes. AtlaspackTest makes the pictures and keeps their pixels in sources_, so the
 * layout test can compare packed pixels with the originals. Tables of parameters drive the layout
 * and content rectangle tests; the plain tests cover rejected input, pictures grouped by a pages
 * file, repacking into a used folder and repeatable output. Pictures must be on disk before pack()
 * runs, and a zero exit code is asserted before test.json is parsed.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/image.h"
#include "engine/assets/pixels.h"
#include "fixture.h"

namespace {
using assets_test::quoted;
using assets_test::runTool;
using engine::assets::Image;
namespace fs = std::filesystem;

// Picture size in pixels, without the padding that the tool adds on each side.
struct Size {
  int w, h;
};

// Every pixel differs from its neighbours and from other pictures, alpha included.
Image patterned(int w, int h, uint32_t seed) {
  // The cast comes first so that the whole product is computed in size_t rather than int.
  Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Unsigned arithmetic wraps by definition, so the same size and seed give the same pixels on
      // each run and a failure can be repeated.
      uint32_t v = seed * 2654435761u ^ (x * 73856093u) ^ (y * 19349663u);
      v ^= v >> 13, v *= 0x5bd1e995u, v ^= v >> 15;
      // Storing into a byte keeps the low eight bits: c = 0 takes bits 0 to 7, and c = 3, the
      // alpha, takes bits 24 to 31.
      for (int c = 0; c < 4; ++c) img.rgba[(static_cast<size_t>(y) * w + x) * 4 + c] = v >> (8 * c);
    }
  return img;
}

// Points at the four RGBA bytes of one pixel. It does no bounds check, so the caller must keep x
// and y inside the image, and the image must outlive the pointer.
const uint8_t* pixel(const Image& img, int x, int y) {
  return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
}

class AtlaspackTest : public assets_test::ScratchTest {
 protected:
  // Writes pictures p0, p1, ... of the given sizes; returns their files.
  std::vector<fs::path> makePictures(const std::vector<Size>& sizes) {
    std::vector<fs::path> files;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const fs::path file = dir() / "in" / ("p" + std::to_string(i) + ".png");
      // The file stem, such as p0, is the key because test.json names the pictures the same way.
      // Seeds start at 1, since seed 0 would hash pixel (0, 0) to zero in all four channels.
      sources_[file.stem().string()] = patterned(sizes[i].w, sizes[i].h, i + 1);
      // EXPECT rather than ASSERT, because ASSERT returns without a value and won't compile in a
      // function that returns one.
      EXPECT_TRUE(engine::assets::writePng(file, sources_[file.stem().string()]));
      files.push_back(file);
    }
    return files;
  }

  // Options go into the command line as they stand, so a path inside them must already be quoted
  // by the caller. The atlas name is fixed to test, hence test.json and test-0.png in the output
  // folder.
  assets_test::ToolResult pack(const std::vector<fs::path>& files, const fs::path& out,
                               const std::string& options = "") {
    std::string cmd =
        quoted(PLAYBOX_ATLASPACK) + " --name test --out " + quoted(out.string()) + " " + options;
    for (const fs::path& f : files) cmd += " " + quoted(f.string());
    return runTool(cmd);
  }

  // Pixels as they were before packing, with straight alpha, keyed by file stem.
  std::map<std::string, Image> sources_;
};

struct PackCase {
  // Becomes part of the gtest test name, so it must be unique within the table and made of letters
  // and digits.
  const char* name;
  std::vector<Size> sizes;
  // Upper limit for both page width and page height; the padding has to fit inside it too.
  int maxSize;
  int padding;
};

// Keeps the listed test names stable (the default prints the bytes, pointers included).
void PrintTo(const PackCase& c, std::ostream* os) {
  *os << c.name;
}

class AtlaspackLayout : public AtlaspackTest, public ::testing::WithParamInterface<PackCase> {};

// Checks the pages first, then places each picture on them, and last compares the padded cells in
// pairs. The order matters: the picture checks index into the pages loaded before, and the overlap
// check needs the cells they collect.
TEST_P(AtlaspackLayout, PlacesEveryPictureOnceInsideItsPageWithoutOverlapAndCopiesItsPixels) {
  const PackCase& c = GetParam();
  const fs::path out = dir() / "out";
  const auto result =
      pack(makePictures(c.sizes), out,
           "--max-size " + std::to_string(c.maxSize) + " --padding " + std::to_string(c.padding));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(assets_test::readFile(out / "test.json"));
  const int pad = c.padding;
  ASSERT_EQ(doc["padding"], pad);

  std::vector<Image> pages;
  for (const auto& p : doc["pages"]) {
    auto page = engine::assets::loadPng(out / p["file"].get<std::string>());
    // Asserted, not expected, because the optional is dereferenced from here on.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, p["width"]);
    EXPECT_EQ(page->height, p["height"]);
    EXPECT_LE(page->width, c.maxSize);
    EXPECT_LE(page->height, c.maxSize);
    EXPECT_EQ(p["premultiplied"], true);
    // The half-size level is exactly the renderer's halving of the premultiplied page.
    const auto& half = p["half"];
    EXPECT_EQ(half["premultiplied"], true);
    auto halfImage = engine::assets::loadPng(out / half["file"].get<std::string>());
    ASSERT_TRUE(halfImage);
    EXPECT_EQ(halfImage->width, half["width"]);
    EXPECT_EQ(halfImage->height, half["height"]);
    const Image halved = engine::assets::halve(*page);
    EXPECT_EQ(halfImage->width, halved.width);
    EXPECT_EQ(halfImage->height, halved.height);
    // Comparing inside EXPECT_TRUE makes a mismatch print this message instead of pixel bytes.
    EXPECT_TRUE(halfImage->rgba == halved.rgba) << "the half level is not the page halved";
    pages.push_back(std::move(*page));
  }
  // Padded cells can't share pixels, so more area than one full page holds must give a second
  // page. Twenty 30x30 pictures with padding 2 need 20 * 34 * 34 = 23120 pixels, and a 128 page
  // has 16384. The reverse isn't checked, since a smaller total may still not fit on one page.
  long long cellArea = 0;
  for (const Size& s : c.sizes) cellArea += 1LL * (s.w + 2 * pad) * (s.h + 2 * pad);
  if (cellArea > 1LL * c.maxSize * c.maxSize) {
    EXPECT_GT(pages.size(), 1u);
  }

  // A picture's box with its padding ring, in page pixels. x1 and y1 lie one past the last column
  // and row.
  struct Cell {
    int page, x0, y0, x1, y1;
  };
  std::vector<Cell> cells;
  std::map<std::string, int> seen;
  for (const auto& p : doc["pictures"]) {
    const std::string name = p["name"];
    SCOPED_TRACE(name);
    // Must come before sources_[name], which would insert an empty image for an unknown name.
    ASSERT_TRUE(sources_.count(name));
    ++seen[name];
    const Image& src = sources_[name];
    const int page = p["page"], x = p["x"], y = p["y"], w = p["w"], h = p["h"];
    ASSERT_GE(page, 0);
    ASSERT_LT(page, static_cast<int>(pages.size()));
    EXPECT_EQ(w, src.width);
    EXPECT_EQ(h, src.height);
    EXPECT_EQ(p["sourceW"], src.width);
    EXPECT_EQ(p["sourceH"], src.height);
    const Image& pg = pages[page];
    // The padding ring must fit on the page too.
    ASSERT_GE(x - pad, 0);
    ASSERT_GE(y - pad, 0);
    ASSERT_LE(x + w + pad, pg.width);
    ASSERT_LE(y + h + pad, pg.height);
    cells.push_back({page, x - pad, y - pad, x + w + pad, y + h + pad});

    // The page holds the source premultiplied (the patterned alpha covers every value).
    Image want = src;
    // Works in place, so it runs on a copy and the picture in sources_ keeps its straight alpha.
    engine::assets::premultiply(want);
    int wrong = 0;
    // Walks the picture and its ring, clamping each position to the nearest source pixel. With w =
    // 10 and pad = 2, dx runs from -2 to 11, where -2 reads column 0 and 11 reads column 9; the
    // ring's corners repeat the corner pixel. Mismatches are counted so that a bad picture gives
    // one failure, not one for each pixel.
    for (int dy = -pad; dy < h + pad; ++dy)
      for (int dx = -pad; dx < w + pad; ++dx) {
        // This p is a pixel pointer and hides the JSON entry p of the outer loop.
        const uint8_t* p = pixel(want, std::clamp(dx, 0, w - 1), std::clamp(dy, 0, h - 1));
        wrong += !std::equal(p, p + 4, pixel(pg, x + dx, y + dy));
      }
    EXPECT_EQ(wrong, 0) << "pixels differ from the premultiplied source or its extruded edge";
  }
  // Each name was found in sources_, so the right number of distinct names, each seen once, means
  // no picture is missing or doubled.
  EXPECT_EQ(seen.size(), c.sizes.size());
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;

  for (size_t a = 0; a < cells.size(); ++a)
    for (size_t b = a + 1; b < cells.size(); ++b) {
      // Boxes on the same page overlap when their ranges cross on both axes. The strict
      // comparisons let neighbours touch: columns 0 to 34 and 34 to 68 share no pixel.
      const Cell &p = cells[a], &q = cells[b];
      const bool overlap =
          p.page == q.page && p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1;
      EXPECT_FALSE(overlap) << "pictures " << a << " and " << b << " overlap";
    }
}

std::vector<Size> repeated(Size s, int n) {
  return std::vector<Size>(n, s);
}

// The edge cases sit close to the limits: 60 + 2 * 2 is exactly the 64 page, a single pixel must
// fill its whole ring, and padding 0 leaves no ring at all.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AtlaspackLayout,
    ::testing::Values(
        PackCase{"OnePixel", {{1, 1}}, 2048, 2},
        PackCase{"Mixed",
                 {{30, 10}, {7, 7}, {64, 3}, {1, 40}, {16, 16}, {33, 17}, {5, 60}, {12, 2}},
                 2048,
                 2},
        PackCase{"FillsAMaxPageExactly", {{60, 60}}, 64, 2},
        PackCase{"SpillsOntoMorePages", repeated({30, 30}, 20), 128, 2},
        PackCase{"TallAndWide", {{100, 8}, {8, 100}, {120, 4}, {4, 120}, {50, 50}, {9, 9}}, 128, 2},
        PackCase{"NoPadding", {{10, 10}, {20, 5}, {5, 20}, {16, 16}}, 2048, 0},
        PackCase{"WidePadding", {{10, 10}, {3, 3}, {8, 1}}, 2048, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case must fail with a message that holds the given text. A non-zero exit code alone would
// also come from a tool that crashed or never started.
TEST_F(AtlaspackTest, RejectsWhatItCannotPackNamingTheFile) {
  const auto files = makePictures({{10, 10}, {70, 10}});
  // A --together file holding `body`.
  int written = 0;
  // Each call writes to a new numbered folder, because the cases array builds its option strings
  // before the first pack() and a shared file would keep only the last body.
  auto together = [&](const std::string& body) {
    const fs::path file = dir() / ("set" + std::to_string(written++)) / "pages.json";
    assets_test::writeFile(file, body);
    return "--together " + quoted(file.string());
  };
  assets_test::writeFile(dir() / "in" / "notpng.png", "this is no picture");
  assets_test::writeFile(dir() / "other" / "p0.png", assets_test::readFile(files[0]));
  struct Case {
    const char* what;
    std::vector<fs::path> files;
    std::string options, mentioned;
  };
  // The sizes are chosen around the limits. The 70 pixel width is over 64 by itself, while under
  // 72 it fits bare but not as 70 + 2 * 2 = 74. The copy in the other folder has the same stem,
  // p0, and so the same picture name.
  const Case cases[] = {
      {"too big for a page", {files[1]}, "--max-size 64", "p1.png"},
      {"fits only without padding", {files[0], files[1]}, "--max-size 72 --padding 2", "p1.png"},
      {"two pictures share a name", {files[0], dir() / "other" / "p0.png"}, "", "p0"},
      {"not a PNG", {files[0], dir() / "in" / "notpng.png"}, "", "notpng.png"},
      {"missing file", {dir() / "in" / "absent.png"}, "", "absent.png"},
      {"a set names a picture not packed",
       {files[0]},
       together(R"({"pages": [{"pictures": ["p0", "p7"]}]})"),
       "p7"},
      {"a picture in two sets",
       {files[0], files[1]},
       together(R"({"pages": [{"pictures": ["p0"]}, {"pictures": ["p1", "p0"]}]})"),
       "listed twice"},
      {"a broken pages file", {files[0]}, together(R"({"pages": ])"), "pages.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case text doubles as the output folder, so a test.json found there can't come from
    // another case.
    const auto result = pack(c.files, dir() / c.what, c.options);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find(c.mentioned), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir() / c.what / "test.json"));
  }
}

// A set listed together gets pages of its own; the pictures in no set share the others.
TEST_F(AtlaspackTest, PicturesListedTogetherShareOnlyTheirOwnPages) {
  // All six would fit on one page by area, so what separates them is the pages file.
  const auto files = makePictures({{30, 30}, {20, 20}, {10, 10}, {25, 5}, {8, 40}, {16, 16}});
  assets_test::writeFile(dir() / "pages.json", R"({"pages": [
      {"for": "one scene", "pictures": ["p4", "p1"]},
      {"for": "another", "pictures": ["p2"]}]})");
  const fs::path out = dir() / "out";
  const auto result = pack(files, out, "--together " + quoted((dir() / "pages.json").string()));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(assets_test::readFile(out / "test.json"));
  std::map<std::string, int> pageOf;
  for (const auto& p : doc["pictures"]) pageOf[p["name"]] = p["page"];
  // Asserted because pageOf[name] below would quietly give page 0 for a missing name.
  ASSERT_EQ(pageOf.size(), 6u);
  // One page for p4 and p1, one for p2 and one for the three pictures in no set.
  EXPECT_EQ(doc["pages"].size(), 3u);
  EXPECT_EQ(pageOf["p4"], pageOf["p1"]);
  const std::vector<std::string> rest = {"p0", "p3", "p5"};
  for (const std::string& name : rest) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pageOf[name], pageOf["p0"]);
    EXPECT_NE(pageOf[name], pageOf["p4"]);
    EXPECT_NE(pageOf[name], pageOf["p2"]);
  }
  EXPECT_NE(pageOf["p2"], pageOf["p4"]);
}

TEST_F(AtlaspackTest, RepackingIntoFewerPagesRemovesTheLeftoverPages) {
  const auto files = makePictures(repeated({30, 30}, 20));
  const fs::path out = dir() / "out";
  // Even without padding a 128 page holds at most 4 * 4 = 16 pictures of 30x30, so twenty of them
  // must reach page 1.
  ASSERT_EQ(pack(files, out, "--max-size 128").exitCode, 0);
  ASSERT_TRUE(fs::exists(out / "test-1.png"));
  ASSERT_TRUE(fs::exists(out / "test-1-half.png"));
  // Packs into the same folder on purpose: the second run has to delete what the first one left
  // there.
  ASSERT_EQ(pack({files[0]}, out, "--max-size 128").exitCode, 0);
  EXPECT_TRUE(fs::exists(out / "test-0.png"));
  EXPECT_TRUE(fs::exists(out / "test-0-half.png"));
  EXPECT_FALSE(fs::exists(out / "test-1.png"));
  EXPECT_FALSE(fs::exists(out / "test-1-half.png"));
  const auto doc = nlohmann::json::parse(assets_test::readFile(out / "test.json"));
  EXPECT_EQ(doc["pages"].size(), 1u);
}

// Builds are incremental: the same input must give the same bytes.
TEST_F(AtlaspackTest, SameInputGivesIdenticalFiles) {
  const auto files = makePictures({{30, 10}, {7, 7}, {64, 3}, {16, 16}});
  ASSERT_EQ(pack(files, dir() / "a").exitCode, 0);
  // The order on the command line must not matter either. The output folders differ too, so
  // test.json can't hold the output path.
  std::vector<fs::path> reversed(files.rbegin(), files.rend());
  ASSERT_EQ(pack(reversed, dir() / "b").exitCode, 0);
  for (const char* f : {"test.json", "test-0.png", "test-0-half.png"})
    EXPECT_EQ(assets_test::readFile(dir() / "a" / f), assets_test::readFile(dir() / "b" / f)) << f;
}

// The content rectangle: the bounds of the pixels with any alpha, in the picture's own pixels.
struct ContentCase {
  const char* name;
  int w, h;
  bool opaque;                             // every pixel at full alpha
  std::vector<std::pair<int, int>> shown;  // else the pixels given some alpha
  int x, y, cw, ch;                        // the rectangle the atlas should record
};

void PrintTo(const ContentCase& c, std::ostream* os) {
  *os << c.name;
}

class AtlaspackContent : public AtlaspackTest, public ::testing::WithParamInterface<ContentCase> {};

// Writes one picture whose alpha is zero except where the case says otherwise, then reads back the
// rectangle recorded for it.
TEST_P(AtlaspackContent, RecordsTheBoundsOfThePixelsWithAnyAlpha) {
  const ContentCase& c = GetParam();
  Image img{c.w, c.h, std::vector<uint8_t>(static_cast<size_t>(c.w) * c.h * 4, 0)};
  for (int i = 0; i < c.w * c.h; ++i) {
    img.rgba[i * 4] = 200;  // colour under zero alpha counts for nothing
    if (c.opaque) img.rgba[i * 4 + 3] = 255;
  }
  // Alpha 1 is the smallest value that isn't fully transparent, so a threshold above zero would
  // fail here.
  for (auto [x, y] : c.shown) img.rgba[(static_cast<size_t>(y) * c.w + x) * 4 + 3] = 1;
  const fs::path file = dir() / "in" / "pic.png";
  ASSERT_TRUE(engine::assets::writePng(file, img));
  const auto result = pack({file}, dir() / "out");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(assets_test::readFile(dir() / "out" / "test.json"));
  const auto& content = doc["pictures"][0]["content"];
  EXPECT_EQ(content["x"], c.x);
  EXPECT_EQ(content["y"], c.y);
  EXPECT_EQ(content["w"], c.cw);
  EXPECT_EQ(content["h"], c.ch);
}

// The size counts both end pixels: shown columns 5 to 14 give a width of 10 and rows 2 to 7 a
// height of 6. A picture with no alpha at all records four zeros.
INSTANTIATE_TEST_SUITE_P(
    Pictures, AtlaspackContent,
    ::testing::Values(
        // Rows count from the top; a lone faint pixel widens the rectangle.
        ContentCase{"TransparentMargins", 20, 10, false, {{5, 2}, {14, 3}, {9, 7}}, 5, 2, 10, 6},
        ContentCase{"FullyOpaque", 7, 5, true, {}, 0, 0, 7, 5},
        ContentCase{"FullyTransparent", 7, 5, false, {}, 0, 0, 0, 0},
        ContentCase{"TouchingTheRightAndBottomEdges", 9, 6, false, {{8, 5}, {3, 4}}, 3, 4, 6, 2},
        ContentCase{"OnePixelAtTheTopLeft", 9, 6, false, {{0, 0}}, 0, 0, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
