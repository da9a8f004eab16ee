// The page's copy of the atlases (web/pack_assets.py) against the native build's they were made
// from: every page decodes, with the program's own decoder, to the same pixels, and the
// catalogues place every picture alike; only the half-size levels are gone, and the program's
// own halving of a page is the level the native build ships. Skipped without a
// web build (the listing PLAYBOX_WEB_PAGES names is written when the page's assets are packed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets/atlas.h"
#include "engine/assets/image.h"
#include "engine/assets/pixels.h"

namespace {
namespace fs = std::filesystem;
using engine::assets::AtlasSet;
using engine::assets::decodePng;

// (native page, page's copy), as the packing listed them.
std::vector<std::pair<fs::path, fs::path>> packedPages() {
  const char* listing = std::getenv("PLAYBOX_WEB_PAGES");
  std::vector<std::pair<fs::path, fs::path>> pairs;
  std::ifstream in(listing ? listing : "");
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

TEST(PackedPages, DecodeToTheNativePixels) {
  const auto pairs = packedPages();
  if (pairs.empty()) GTEST_SKIP() << "no web build's page listing";
  for (const auto& [native, packed] : pairs) {
    SCOPED_TRACE(packed.string());
    std::string why;
    const auto a = decodePng(native, &why);
    ASSERT_TRUE(a) << native << ": " << why;
    const auto b = decodePng(packed, &why);
    ASSERT_TRUE(b) << why;
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_TRUE(a->rgba == b->rgba) << "the page's copy has other pixels";
  }
}

TEST(PackedPages, HalvingAPageGivesTheNativeHalfLevel) {
  const auto pairs = packedPages();
  if (pairs.empty()) GTEST_SKIP() << "no web build's page listing";
  AtlasSet native;
  ASSERT_TRUE(native.load(pairs.front().first.parent_path()));
  for (const auto& page : native.pages()) {
    if (page.half.file.empty()) continue;
    SCOPED_TRACE(page.file.string());
    ASSERT_TRUE(page.premultiplied && page.half.premultiplied);
    std::string why;
    const auto packed = decodePng(pairs.front().second.parent_path() / page.file.filename(), &why);
    ASSERT_TRUE(packed) << why;
    const auto half = decodePng(page.half.file, &why);
    ASSERT_TRUE(half) << why;
    const auto made = engine::assets::halve(*packed);
    EXPECT_EQ(made.width, half->width);
    EXPECT_EQ(made.height, half->height);
    EXPECT_TRUE(made.rgba == half->rgba) << "the page would draw other pixels at half size";
  }
}

TEST(PackedPages, CataloguesPlacePicturesAlike) {
  const auto pairs = packedPages();
  if (pairs.empty()) GTEST_SKIP() << "no web build's page listing";
  AtlasSet native, page;
  ASSERT_TRUE(native.load(pairs.front().first.parent_path()));
  ASSERT_TRUE(page.load(pairs.front().second.parent_path()));
  ASSERT_EQ(native.pages().size(), page.pages().size());
  for (size_t i = 0; i < page.pages().size(); ++i) {
    const auto& n = native.pages()[i];
    const auto& p = page.pages()[i];
    SCOPED_TRACE(p.file.string());
    EXPECT_EQ(n.file.filename(), p.file.filename());
    EXPECT_EQ(n.width, p.width);
    EXPECT_EQ(n.height, p.height);
    EXPECT_EQ(n.premultiplied, p.premultiplied);
    EXPECT_TRUE(p.half.file.empty()) << "the page names a half-size level it does not ship";
  }
  const auto nativePictures = native.pictures();
  const auto pagePictures = page.pictures();
  ASSERT_EQ(nativePictures.size(), pagePictures.size());
  for (size_t i = 0; i < pagePictures.size(); ++i) {
    const auto& n = *nativePictures[i];
    const auto& p = *pagePictures[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(n.name, p.name);
    EXPECT_EQ(n.page, p.page);
    EXPECT_EQ(std::make_tuple(n.x, n.y, n.w, n.h, n.sourceW, n.sourceH),
              std::make_tuple(p.x, p.y, p.w, p.h, p.sourceW, p.sourceH));
    EXPECT_EQ(std::make_tuple(n.contentX, n.contentY, n.contentW, n.contentH),
              std::make_tuple(p.contentX, p.contentY, p.contentW, p.contentH));
  }
}

}  // namespace
