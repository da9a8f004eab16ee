/*
 * Packs made-up byte images into small pages and reads the pixels back, so placement, row copying
 * and dirty tracking are checked without any font. image() derives its pixels from an id, which
 * lets a test rebuild the expected bytes after the adds instead of storing them. The dirty-area
 * test depends on call order: add, read the page, mark it uploaded, then add again.
 */
#include "engine/text/atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine::text {
namespace {

// An image whose every pixel is non-zero and tells which image and pixel it is.
std::vector<std::uint8_t> image(int w, int h, int id) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h);
  // The remainder is 0..254, so adding 1 gives 1..255 and the cast cannot wrap to 0, the value
  // expected in borders. For id 2, pixel 3: 1 + (62 + 3) % 255 = 66.
  for (int i = 0; i < w * h; ++i) px[i] = static_cast<std::uint8_t>(1 + (id * 31 + i) % 255);
  return px;
}

struct Placed {
  Atlas::Slot slot;
  int w, h, id;
};

std::uint8_t at(const AtlasPage& p, int x, int y) {
  return p.alpha[static_cast<std::size_t>(y) * p.size + x];
}

TEST(Atlas, PacksImagesWithoutOverlapAndWithClearBorders) {
  Atlas atlas(64);
  std::vector<Placed> placed;
  const int sizes[][2] = {{10, 12}, {3, 3},  {20, 8},  {10, 12}, {30, 30}, {1, 1},   {12, 10},
                          {25, 20}, {5, 40}, {18, 18}, {40, 5},  {9, 9},   {14, 22}, {7, 7}};
  for (int id = 0; id < static_cast<int>(std::size(sizes)); ++id) {
    const int w = sizes[id][0], h = sizes[id][1];
    const auto px = image(w, h, id);
    const Atlas::Slot s = atlas.add(w, h, px.data(), w);
    ASSERT_GE(s.page, 0) << id;
    placed.push_back({s, w, h, id});
  }
  EXPECT_GT(atlas.pageCount(), 1) << "the images do not fit one 64x64 page";

  // Checked only after the last add, so an add that wrote over an earlier image or its border is
  // caught too.
  for (const Placed& p : placed) {
    const AtlasPage& page = atlas.page(p.slot.page);
    const int b = Atlas::kBorder;
    ASSERT_GE(p.slot.x - b, 0);
    ASSERT_GE(p.slot.y - b, 0);
    ASSERT_LE(p.slot.x + p.w + b, page.size);
    ASSERT_LE(p.slot.y + p.h + b, page.size);
    const auto px = image(p.w, p.h, p.id);
    for (int y = -b; y < p.h + b; ++y)
      for (int x = -b; x < p.w + b; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < p.w && y < p.h;
        const std::uint8_t want = inside ? px[static_cast<std::size_t>(y) * p.w + x] : 0;
        ASSERT_EQ(at(page, p.slot.x + x, p.slot.y + y), want)
            << "image " << p.id << " at " << x << "," << y;
      }
  }
}

TEST(Atlas, ReadsRowsByPitch) {
  Atlas atlas(32);
  // 3x2 image stored with 5 bytes per row; the padding bytes must not be copied.
  const std::uint8_t px[] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
  const Atlas::Slot s = atlas.add(3, 2, px, 5);
  ASSERT_EQ(s.page, 0);
  const AtlasPage& p = atlas.page(0);
  EXPECT_EQ(at(p, s.x + 2, s.y), 3);
  EXPECT_EQ(at(p, s.x, s.y + 1), 4);
  // This column is the right border; copying whole 5-byte rows would leave 99 here.
  EXPECT_EQ(at(p, s.x + 3, s.y), 0);
}

TEST(Atlas, TracksVersionAndDirtyAreaUntilUploaded) {
  Atlas atlas(64);
  const auto px = image(6, 4, 1);
  const Atlas::Slot a = atlas.add(6, 4, px.data(), 6);
  const AtlasPage& p = atlas.page(a.page);
  const std::uint64_t v1 = p.version;
  ASSERT_FALSE(p.dirty.empty());
  EXPECT_LE(p.dirty.x0, a.x - Atlas::kBorder);
  EXPECT_GE(p.dirty.x1, a.x + 6 + Atlas::kBorder);

  atlas.markUploaded(a.page);
  EXPECT_TRUE(atlas.page(a.page).dirty.empty());
  EXPECT_EQ(atlas.page(a.page).version, v1) << "uploading changes no pixels";

  const Atlas::Slot b = atlas.add(6, 4, px.data(), 6);
  ASSERT_EQ(b.page, a.page);
  const AtlasPage& q = atlas.page(b.page);
  EXPECT_GT(q.version, v1);
  EXPECT_TRUE(q.dirty.x0 <= b.x && q.dirty.x1 >= b.x + 6 && q.dirty.y0 <= b.y &&
              q.dirty.y1 >= b.y + 4);
  // Relies on b being packed to the right of a.
  EXPECT_GT(q.dirty.x0, a.x) << "the uploaded image is no longer dirty";

  // Without an upload in between, the dirty area grows to cover both.
  const Atlas::Slot c = atlas.add(6, 4, px.data(), 6);
  ASSERT_EQ(c.page, b.page);
  const AtlasPage& r = atlas.page(c.page);
  EXPECT_TRUE(r.dirty.x0 <= std::min(b.x, c.x) && r.dirty.x1 >= std::max(b.x, c.x) + 6);
}

TEST(Atlas, RefusesImagesLargerThanAPage) {
  Atlas atlas(16);
  const auto px = image(15, 15, 0);
  EXPECT_EQ(atlas.add(15, 15, px.data(), 15).page, -1) << "15 + border exceeds 16";
  EXPECT_EQ(atlas.pageCount(), 0);
  // Each side needs a border pixel: 14 + 2 = 16 just fits, 15 + 2 = 17 does not. The pitch stays
  // 15 because the 15x15 buffer is reused, and page 0 shows that the refused image opened no page.
  EXPECT_EQ(atlas.add(14, 14, px.data(), 15).page, 0);
}

}  // namespace
}  // namespace engine::text
