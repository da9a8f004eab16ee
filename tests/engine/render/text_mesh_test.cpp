// World-space text: the anchor decides where the block sits around the object's origin, and
// the drawn glyphs stay inside the block.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/text_mesh.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

struct AnchorCase {
  const char* name;
  engine::text::Anchor anchor;
  float left, bottom;  // of the block, in fractions of its width and height
};

class TextMeshAnchor : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(TextMeshAnchor, PlacesTheBlockAroundTheOrigin) {
  if (!text::fonts().available()) GTEST_SKIP() << "Noto Sans CJK is not installed";
  Sim sim;
  auto* t = sim.world().createObject("Label")->addComponent<TextMesh>();
  t->setText("关卡 12\n历史最高分：345");
  t->setSize(0.5f);
  t->setAnchor(GetParam().anchor);
  Vec2 lo = t->localMin(), hi = t->localMax();
  float w = hi.x - lo.x, h = hi.y - lo.y;
  EXPECT_GT(w, 0.5f * 5);  // the longer line is eight wide characters
  EXPECT_NEAR(h, 2 * 0.5f * 1.25f, 1e-3f);
  EXPECT_NEAR(lo.x, GetParam().left * w, 1e-3f);
  EXPECT_NEAR(lo.y, GetParam().bottom * h, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, TextMeshAnchor,
    ::testing::Values(AnchorCase{"UpperLeft", engine::text::Anchor::UpperLeft, 0, -1},
                      AnchorCase{"MiddleCenter", engine::text::Anchor::MiddleCenter, -0.5f, -0.5f},
                      AnchorCase{"LowerRight", engine::text::Anchor::LowerRight, -1, 0},
                      AnchorCase{"UpperRight", engine::text::Anchor::UpperRight, -1, -1}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

TEST(TextMesh, GlyphsStayInsideTheBlockForEveryAlignment) {
  if (!text::fonts().available()) GTEST_SKIP() << "Noto Sans CJK is not installed";
  Sim sim;
  auto* t = sim.world().createObject("Label")->addComponent<TextMesh>();
  t->setText("欢迎\n来到游戏盒子");
  t->setAnchor(engine::text::Anchor::MiddleLeft);
  for (auto align :
       {engine::text::HAlign::Left, engine::text::HAlign::Center, engine::text::HAlign::Right}) {
    t->setAlignment(align);
    Vec2 lo = t->localMin(), hi = t->localMax();
    EXPECT_NEAR(lo.x, 0, 1e-4f);  // the anchor, not the alignment, places the block
    const auto& layout = t->layout(100);
    ASSERT_FALSE(layout.quads.empty());
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& q : layout.quads) {
      EXPECT_LT(q.y0, q.y1);  // y up
      minX = std::min(minX, q.x0);
      maxX = std::max(maxX, q.x1);
      EXPECT_GE(q.y0, lo.y - 0.3f);
      EXPECT_LE(q.y1, hi.y + 0.3f);
    }
    EXPECT_GE(minX, lo.x - 0.2f);
    EXPECT_LE(maxX, hi.x + 0.2f);
  }
  // The short first line moves with the alignment: its first glyph starts further right.
  t->setAlignment(engine::text::HAlign::Left);
  float leftStart = t->layout(100).quads[0].x0;
  t->setAlignment(engine::text::HAlign::Right);
  float rightStart = t->layout(100).quads[0].x0;
  EXPECT_GT(rightStart - leftStart, 3.0f);  // four characters' width of slack, less slop
}

TEST(TextMesh, RefusesASizeThatIsNotPositive) {
  Sim sim;
  auto* t = sim.world().createObject("Label")->addComponent<TextMesh>();
  logging::clearCaptured();
  t->setSize(0);
  t->setSize(-1);
  t->setLineSpacing(0);
  EXPECT_EQ(logging::captured().size(), 3u);
  EXPECT_EQ(t->size(), 1);
}

}  // namespace
