/*
 * Loads folders of atlas JSON files into an AtlasSet and checks its pages, the pictures found by
 * name and the lines logged on the way. Most tests write small atlases into a scratch folder with
 * the fixture's atlas(), call load() on that folder and only then look pictures up. A broken atlas
 * or a missing folder makes load() return false, but the good atlases beside it stay usable; a
 * duplicate name or a half level of the wrong size is only logged. The last two tests use real
 * output: one runs the packing tool on generated PNGs, the other compares the built atlases with
 * the SVG sources.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/atlas.h"
#include "engine/assets/image.h"
#include "fixture.h"

namespace {
using engine::assets::AtlasSet;
using engine::assets::Picture;
using nlohmann::json;
namespace fs = std::filesystem;

// The JSON library turns a brace list into an object when each element is a pair that starts with
// a string, so these nested braces give named fields and not arrays.
json page(const std::string& file, int w, int h) {
  return {{"file", file}, {"width", w}, {"height", h}};
}
json picture(const std::string& name, int page, int x, int y, int w, int h) {
  return {{"name", name}, {"page", page}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// The number in attr="..." of the <svg> element when it is plain pixels, else nullopt.
std::optional<double> svgPixels(const std::string& text, const std::string& attr) {
  // A failed find gives npos, and searching on from npos fails as well, so all three results can
  // be checked together afterwards.
  const size_t svg = text.find("<svg");
  const size_t end = text.find('>', svg);
  // The leading space keeps "width" from matching the end of a longer name such as "stroke-width".
  const size_t at = text.find(" " + attr + "=\"", svg);
  // A match after the closing bracket belongs to some later element and says nothing about the
  // size of the picture.
  if (svg == std::string::npos || at == std::string::npos || at > end) return std::nullopt;
  // Skips the space, the equals sign and the opening quote along with the name, which is where the
  // 3 comes from.
  const size_t from = at + attr.size() + 3, to = text.find('"', from);
  std::string value = text.substr(from, to - from);
  if (value.ends_with("px")) value.resize(value.size() - 2);
  // Rejects values such as "100%" or "2em", which have no fixed size in pixels. "24px" has already
  // become "24" and passes.
  if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos)
    return std::nullopt;
  return std::stod(value);
}

class AtlasSetTest : public assets_test::ScratchTest {
 protected:
  // Vectors, not braces: a one-element brace list would become the element itself.
  void atlas(const std::string& name, const std::vector<json>& pages,
             const std::vector<json>& pictures) {
    json doc;
    doc["pages"] = pages;
    doc["pictures"] = pictures;
    // The file name without its extension becomes the atlas name, so alpha.json gives pictures
    // whose atlas is "alpha".
    assets_test::writeFile(dir() / (name + ".json"), doc.dump());
  }
};

TEST_F(AtlasSetTest, FindsPicturesAcrossAtlasesWithPagesNumberedAcrossThemAll) {
  atlas("alpha", {page("alpha-0.png", 64, 64), page("alpha-1.png", 32, 32)},
        {picture("star", 1, 2, 2, 10, 12), picture("moon", 0, 20, 30, 40, 30)});
  // The picture says page 0 of its own atlas. The two pages of alpha come first, so in the set it
  // becomes page 2.
  atlas("beta", {page("beta-0.png", 128, 16)}, {picture("arrow", 0, 100, 2, 28, 14)});
  AtlasSet set;
  ASSERT_TRUE(set.load(dir()));

  struct Want {
    const char* name;
    const char* atlas;
    int page, x, y, w, h;
    const char* pageFile;
  };
  for (const Want& w : {Want{"star", "alpha", 1, 2, 2, 10, 12, "alpha-1.png"},
                        Want{"moon", "alpha", 0, 20, 30, 40, 30, "alpha-0.png"},
                        Want{"arrow", "beta", 2, 100, 2, 28, 14, "beta-0.png"}}) {
    SCOPED_TRACE(w.name);
    const Picture* p = set.find(w.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, w.name);
    EXPECT_EQ(p->atlas, w.atlas);
    EXPECT_EQ(p->page, w.page);
    EXPECT_EQ((std::vector{p->x, p->y, p->w, p->h}), (std::vector{w.x, w.y, w.w, w.h}));
    EXPECT_EQ(p->sourceW, w.w);  // defaults to the packed size
    EXPECT_EQ(set.pagePath(p->page), dir() / w.pageFile);
    EXPECT_EQ(set.pages()[p->page].atlas, w.atlas);
  }
  std::vector<std::string> names;
  for (const Picture* p : set.pictures()) names.push_back(p->name);
  // pictures() lists by name across all atlases and not in the order they were read: arrow comes
  // from beta, yet it is first.
  EXPECT_EQ(names, (std::vector<std::string>{"arrow", "moon", "star"}));
  // The set has pages 0 to 2. A number outside that range, on either side, gives an empty path.
  EXPECT_EQ(set.pagePath(3), fs::path());
  EXPECT_EQ(set.pagePath(-1), fs::path());
  EXPECT_TRUE(engine::logging::captured().empty());

  // Loading again replaces rather than adds.
  fs::remove(dir() / "beta.json");
  // Only alpha is left on disk. Two pages and no "arrow" show that load() starts from an empty
  // set.
  ASSERT_TRUE(set.load(dir()));
  EXPECT_EQ(set.pages().size(), 2u);
  EXPECT_FALSE(set.contains("arrow"));
}

TEST_F(AtlasSetTest, AMissingNameIsReportedOnce) {
  atlas("alpha", {page("alpha-0.png", 64, 64)}, {picture("star", 0, 2, 2, 10, 12)});
  AtlasSet set;
  ASSERT_TRUE(set.load(dir()));
  // contains() asks without logging, so it suits names that may be absent. The single line counted
  // below for "planet" comes from the two find() calls.
  EXPECT_FALSE(set.contains("planet"));
  EXPECT_EQ(set.find("planet"), nullptr);
  EXPECT_EQ(set.find("planet"), nullptr);
  // What was reported is remembered per name, so a second missing name still gets its own line.
  EXPECT_EQ(set.find("comet"), nullptr);
  EXPECT_EQ(assets_test::loggedLinesContaining("planet"), 1u);
  EXPECT_EQ(assets_test::loggedLinesContaining("comet"), 1u);
}

TEST_F(AtlasSetTest, ADuplicateNameIsLoggedAndTheFirstAtlasKeepsIt) {
  atlas("alpha", {page("alpha-0.png", 64, 64)}, {picture("star", 0, 2, 2, 10, 12)});
  atlas("beta", {page("beta-0.png", 64, 64)},
        {picture("star", 0, 30, 30, 5, 5), picture("moon", 0, 2, 2, 5, 5)});
  AtlasSet set;
  // A duplicate does not fail the load. Only the second "star" is dropped, and the "moon" beside
  // it in beta is kept.
  EXPECT_TRUE(set.load(dir()));
  ASSERT_NE(set.find("star"), nullptr);
  EXPECT_EQ(set.find("star")->atlas, "alpha");
  EXPECT_NE(set.find("moon"), nullptr);
  ASSERT_EQ(engine::logging::captured().size(), 1u);
  const std::string& line = engine::logging::captured()[0];
  // The line names the picture and both atlases, so a reader can tell which files to change.
  for (const char* part : {"star", "alpha", "beta"}) EXPECT_NE(line.find(part), std::string::npos);
}

TEST_F(AtlasSetTest, ABrokenAtlasIsSkippedNamingItsFile) {
  struct Case {
    const char* name;
    std::string text;
  };
  // One page of 32 by 32. Against it, page number 1 does not exist, and a picture 4 wide at x = 30
  // ends at 34, past the edge.
  const json onePage = json::array({page("p.png", 32, 32)});
  const Case cases[] = {
      {"not json", "{ this is not"},
      {"no pictures", json{{"pages", onePage}}.dump()},
      {"picture without a size",
       json{{"pages", onePage},
            {"pictures", json::array({{{"name", "a"}, {"page", 0}, {"x", 0}, {"y", 0}}})}}
           .dump()},
      {"page out of range",
       json{{"pages", onePage}, {"pictures", json::array({picture("a", 1, 0, 0, 4, 4)})}}.dump()},
      {"outside its page",
       json{{"pages", onePage}, {"pictures", json::array({picture("a", 0, 30, 0, 4, 4)})}}.dump()},
      {"negative place",
       json{{"pages", onePage}, {"pictures", json::array({picture("a", 0, -1, 0, 4, 4)})}}.dump()},
      {"page without a size",
       json{{"pages", json::array({page("p.png", 0, 32)})}, {"pictures", json::array()}}.dump()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with an empty folder and an empty log, so the single line expected below
    // can only come from this case.
    fs::remove_all(dir());
    fs::create_directories(dir());
    engine::logging::clearCaptured();
    atlas("good", {page("good-0.png", 64, 64)}, {picture("fine", 0, 2, 2, 10, 10)});
    assets_test::writeFile(dir() / "broken.json", c.text);
    AtlasSet set;
    // False tells that something was skipped, although the good atlas was loaded and can be used.
    EXPECT_FALSE(set.load(dir()));
    EXPECT_NE(set.find("fine"), nullptr);
    EXPECT_FALSE(set.contains("a"));
    // A broken atlas leaves nothing behind, not even its pages. In several cases its page entry is
    // valid by itself and would have shifted the numbers of later pages.
    EXPECT_EQ(set.pages().size(), 1u);
    ASSERT_EQ(engine::logging::captured().size(), 1u);
    EXPECT_NE(engine::logging::captured()[0].find((dir() / "broken.json").string()),
              std::string::npos);
  }
}

TEST_F(AtlasSetTest, AMissingFolderIsReported) {
  AtlasSet set;
  EXPECT_FALSE(set.load(dir() / "nowhere"));
  // The message carries the full path, and the set is left empty.
  EXPECT_EQ(assets_test::loggedLinesContaining((dir() / "nowhere").string()), 1u);
  EXPECT_TRUE(set.pictures().empty());
}

// Texture coordinates serve both levels, so a half level that is not half the page is not used.
TEST_F(AtlasSetTest, AHalfLevelOfTheWrongSizeIsLeftOutWithALogLine) {
  // Half of 64 by 30 is 32 by 15. The second page claims a half level 16 high, which does not
  // match, and the third page has none.
  json good = page("a-0.png", 64, 30), bad = page("a-1.png", 64, 30), none = page("a-2.png", 8, 8);
  good["half"] = {{"file", "a-0-half.png"}, {"width", 32}, {"height", 15}, {"premultiplied", true}};
  bad["half"] = {{"file", "a-1-half.png"}, {"width", 32}, {"height", 16}};
  good["premultiplied"] = true;
  atlas("a", {good, bad, none}, {picture("dot", 0, 1, 1, 4, 4)});
  AtlasSet set;
  ASSERT_TRUE(set.load(dir()));
  // The page with the bad half level stays in the set, so page numbers do not shift and its
  // pictures can still be drawn at full size.
  ASSERT_EQ(set.pages().size(), 3u);
  EXPECT_TRUE(set.pages()[0].premultiplied);
  EXPECT_EQ(set.pages()[0].half.file, dir() / "a-0-half.png");
  EXPECT_TRUE(set.pages()[0].half.premultiplied);
  // The flag is read as false when the JSON leaves it out.
  EXPECT_FALSE(set.pages()[1].premultiplied);
  EXPECT_TRUE(set.pages()[1].half.file.empty());
  EXPECT_EQ(assets_test::loggedLinesContaining("a-1-half.png"), 1u);
  // Having no half level is allowed and leaves the same empty path as a rejected one.
  EXPECT_TRUE(set.pages()[2].half.file.empty());
}

TEST_F(AtlasSetTest, ReadsEachPicturesContentAndRejectsContentOutsideIt) {
  json trimmed = picture("trimmed", 0, 2, 2, 20, 10);
  // The content box is measured from the picture's own corner, not the page's. Here it ends at 3 +
  // 12 = 15 of 20 across and exactly at 1 + 9 = 10 of 10 down, which still fits.
  trimmed["content"] = {{"x", 3}, {"y", 1}, {"w", 12}, {"h", 9}};
  json empty = picture("empty", 0, 30, 2, 8, 8);
  // A content box of zero size is valid, and it stays zero below: it is not taken for a missing
  // one and widened to the whole picture.
  empty["content"] = {{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}};
  atlas("a", {page("a-0.png", 64, 64)}, {trimmed, empty, picture("older", 0, 2, 20, 6, 4)});
  json outside = picture("outside", 0, 2, 2, 20, 10);
  // 10 + 11 = 21 is one pixel more than the picture's width of 20, so the whole of atlas b is
  // refused.
  outside["content"] = {{"x", 10}, {"y", 0}, {"w", 11}, {"h", 10}};
  atlas("b", {page("b-0.png", 64, 64)}, {outside});

  AtlasSet set;
  EXPECT_FALSE(set.load(dir()));
  EXPECT_EQ(assets_test::loggedLinesContaining("outside has content outside itself"), 1u);
  EXPECT_FALSE(set.contains("outside"));
  const Picture* p = set.find("trimmed");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->contentX, 3);
  EXPECT_EQ(p->contentY, 1);
  EXPECT_EQ(p->contentW, 12);
  EXPECT_EQ(p->contentH, 9);
  ASSERT_NE(set.find("empty"), nullptr);
  EXPECT_EQ(set.find("empty")->contentW, 0);
  EXPECT_EQ(set.find("empty")->contentH, 0);
  // An atlas written before content was recorded: all of the picture is content.
  p = set.find("older");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->contentX, 0);
  EXPECT_EQ(p->contentY, 0);
  EXPECT_EQ(p->contentW, 6);
  EXPECT_EQ(p->contentH, 4);
}

TEST_F(AtlasSetTest, ReadsWhatTheAtlasToolWrites) {
  // Pages of at most 64 pixels are too small for all six pictures together, so the tool has to
  // write more than one page.
  std::string cmd = assets_test::quoted(PLAYBOX_ATLASPACK) + " --max-size 64 --name made --out " +
                    assets_test::quoted((dir() / "atlases").string());
  for (int i = 0; i < 6; ++i) {
    const fs::path file = dir() / "in" / ("pic" + std::to_string(i) + ".png");
    const int w = 10 + 7 * i, h = 30 - 3 * i;
    // Every byte of a picture has the same value, from 1 for the first up to 201 for the last.
    // Colour equals alpha, and each picture can be told apart by its pixels.
    engine::assets::Image img{w, h, std::vector<uint8_t>(w * h * 4, uint8_t(40 * i + 1))};
    ASSERT_TRUE(engine::assets::writePng(file, img));
    cmd += " " + assets_test::quoted(file.string());
  }
  const auto result = assets_test::runTool(cmd);
  ASSERT_EQ(result.exitCode, 0) << result.output;

  AtlasSet set;
  ASSERT_TRUE(set.load(dir() / "atlases"));
  EXPECT_GT(set.pages().size(), 1u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Picture* p = set.find("pic" + std::to_string(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->w, 10 + 7 * i);
    EXPECT_EQ(p->h, 30 - 3 * i);
    const auto pageImage = engine::assets::loadPng(set.pagePath(p->page));
    ASSERT_TRUE(pageImage);
    const engine::assets::AtlasPage& page = set.pages()[p->page];
    EXPECT_EQ(pageImage->width, page.width);
    // Stored premultiplied, and said so.
    const unsigned v = 40 * i + 1;
    EXPECT_TRUE(page.premultiplied);
    // Index of the picture's first pixel at 4 bytes each. Premultiplied colour is colour times
    // alpha over 255, rounded: for v = 41, (1681 + 127) / 255 gives 7.
    EXPECT_EQ(pageImage->rgba[(p->y * pageImage->width + p->x) * 4], uint8_t((v * v + 127) / 255));
    // Alpha itself is stored unchanged.
    EXPECT_EQ(pageImage->rgba[(p->y * pageImage->width + p->x) * 4 + 3], uint8_t(v));
    EXPECT_TRUE(page.half.premultiplied);
    // Whole halves are what load() accepts, so a tool that rounded differently would lose its half
    // levels.
    EXPECT_EQ(page.half.width, page.width / 2);
    EXPECT_EQ(page.half.height, page.height / 2);
    EXPECT_TRUE(fs::exists(page.half.file)) << page.half.file;
  }
}

// The asset build: every SVG in the repo is in its group's atlas at the SVG's own size.
TEST_F(AtlasSetTest, TheBuiltAtlasesHoldEveryRepoPictureAtItsSvgSize) {
  AtlasSet set;
  ASSERT_TRUE(set.load(fs::path(PLAYBOX_BUILT_ASSETS) / "atlases"));
  int checked = 0;
  // Each folder under art is one group, and its pictures must be in the atlas of the same name.
  for (const auto& group : fs::directory_iterator(fs::path(PLAYBOX_SOURCE_ASSETS) / "art")) {
    if (!group.is_directory()) continue;
    for (const auto& svg : fs::directory_iterator(group.path())) {
      if (svg.path().extension() != ".svg") continue;
      SCOPED_TRACE(svg.path().string());
      const Picture* p = set.find(svg.path().stem().string());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->atlas, group.path().filename().string());
      const std::string text = assets_test::readFile(svg.path());
      const auto w = svgPixels(text, "width"), h = svgPixels(text, "height");
      if (!w || !h) continue;  // other units: the size is not checked
      // A fractional size is rounded up so that no edge is cut off: 23.5 becomes 24.
      EXPECT_EQ(p->w, static_cast<int>(std::ceil(*w)));
      EXPECT_EQ(p->h, static_cast<int>(std::ceil(*h)));
      ++checked;
    }
  }
  // Without this the test would pass even if no SVG had been found or none had a size in pixels.
  EXPECT_GT(checked, 0);
  for (const auto& pg : set.pages()) EXPECT_TRUE(fs::exists(pg.file)) << pg.file;
}

}  // namespace
