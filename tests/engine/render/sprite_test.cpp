// Sprites: where a picture lands in the world under scale, mirroring and flips.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

struct BoundsCase {
  const char* name;
  Vec3 scale;
  bool flipX, flipY;
  Vec2 expectedMin, expectedMax;  // around an object at (10, 20)
};

class SpriteBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(SpriteBounds, FollowScaleAndFlipsAboutThePivot) {
  const BoundsCase& c = GetParam();
  Sim sim;
  // 200 x 100 pixels at 100 per unit: 2 x 1 units, pivot a quarter from the left, at the bottom.
  Picture pic;
  pic.name = "test";
  pic.width = 200;
  pic.height = 100;
  pic.pivot = {0.25f, 0};
  Object* o = sim.world().createObject("Sprite");
  o->transform().setPosition({10, 20, 0});
  o->transform().setLocalScale(c.scale);
  auto* sprite = o->addComponent<SpriteRenderer>();
  sprite->setPicture(&pic);
  sprite->setFlipX(c.flipX);
  sprite->setFlipY(c.flipY);
  Bounds b = sprite->bounds();
  EXPECT_NEAR(b.min().x, 10 + c.expectedMin.x, 1e-4f);
  EXPECT_NEAR(b.min().y, 20 + c.expectedMin.y, 1e-4f);
  EXPECT_NEAR(b.max().x, 10 + c.expectedMax.x, 1e-4f);
  EXPECT_NEAR(b.max().y, 20 + c.expectedMax.y, 1e-4f);
  EXPECT_NEAR(b.size().z, 0, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteBounds,
    ::testing::Values(BoundsCase{"Plain", {1, 1, 1}, false, false, {-0.5f, 0}, {1.5f, 1}},
                      BoundsCase{"Scaled", {2, 3, 1}, false, false, {-1, 0}, {3, 3}},
                      BoundsCase{"MirroredX", {-1, 1, 1}, false, false, {-1.5f, 0}, {0.5f, 1}},
                      BoundsCase{"MirroredY", {1, -2, 1}, false, false, {-0.5f, -2}, {1.5f, 0}},
                      BoundsCase{"FlipX", {1, 1, 1}, true, false, {-1.5f, 0}, {0.5f, 1}},
                      BoundsCase{"FlipY", {1, 1, 1}, false, true, {-0.5f, -1}, {1.5f, 0}},
                      BoundsCase{
                          "FlipXUndoesMirror", {-1, 1, 1}, true, false, {-0.5f, 0}, {1.5f, 1}}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST(Sprite, CornersTurnWithTheObject) {
  Sim sim;
  Picture pic;
  pic.width = 100;
  pic.height = 100;
  Object* o = sim.world().createObject("Sprite");
  o->transform().setEulerAngles({0, 0, 90});
  auto* sprite = o->addComponent<SpriteRenderer>();
  sprite->setPicture(&pic);
  auto c = sprite->worldCorners();
  // A quarter turn about z takes the picture's bottom-left corner to the bottom-right.
  EXPECT_NEAR(c[0].x, 0.5f, 1e-4f);
  EXPECT_NEAR(c[0].y, -0.5f, 1e-4f);
  EXPECT_NEAR(c[2].x, -0.5f, 1e-4f);
  EXPECT_NEAR(c[2].y, 0.5f, 1e-4f);
}

TEST(Sprite, WithoutAPictureItCoversOnlyItsPosition) {
  Sim sim;
  Object* o = sim.world().createObject("Empty");
  o->transform().setPosition({1, 2, 3});
  Bounds b = o->addComponent<SpriteRenderer>()->bounds();
  EXPECT_EQ(b.center, (Vec3{1, 2, 3}));
  EXPECT_EQ(b.size(), Vec3{});
}

// The drawn quad of a trimmed picture: only its content, every corner at the texture coordinate
// the whole quad gave that point, under flips and mirroring.
struct TrimCase {
  const char* name;
  Vec3 scale;
  bool flipX, flipY;
  Vec2 expectedMin, expectedMax;  // the drawn part's world rectangle
};

// Keeps the listed test names stable (the default prints the bytes, pointers included).
void PrintTo(const TrimCase& c, std::ostream* os) {
  *os << c.name;
}

class SpriteTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(SpriteTrim, DrawsOnlyTheContentAtTheSameTexels) {
  const TrimCase& c = GetParam();
  Sim sim;
  // 2 x 1 units, pivot a quarter from the left at the bottom: x -0.5..1.5, y 0..1. Its content
  // is the middle half across and 0.1..0.5 up: x 0..1, y 0.1..0.5.
  Picture pic;
  pic.width = 200;
  pic.height = 100;
  pic.pivot = {0.25f, 0};
  pic.u0 = 0.1f, pic.u1 = 0.3f, pic.v0 = 0.5f, pic.v1 = 0.6f;
  pic.trimLo = {0.25f, 0.1f};
  pic.trimHi = {0.75f, 0.5f};
  Object* o = sim.world().createObject("Sprite");
  o->transform().setLocalScale(c.scale);
  auto* sprite = o->addComponent<SpriteRenderer>();
  sprite->setPicture(&pic);
  sprite->setFlipX(c.flipX);
  sprite->setFlipY(c.flipY);

  Vec3 drawn[4];
  Vec2 bl, tr;
  ASSERT_TRUE(sprite->drawnQuad(drawn, bl, tr));
  Bounds b(drawn[0], {});
  for (const Vec3& p : drawn) b.encapsulate(p);
  EXPECT_NEAR(b.min().x, c.expectedMin.x, 1e-4f);
  EXPECT_NEAR(b.min().y, c.expectedMin.y, 1e-4f);
  EXPECT_NEAR(b.max().x, c.expectedMax.x, 1e-4f);
  EXPECT_NEAR(b.max().y, c.expectedMax.y, 1e-4f);

  // The whole quad as drawn before trimming: corners and coordinates at its corners.
  const auto whole = sprite->worldCorners();
  const Vec2 wholeBl{c.flipX ? pic.u1 : pic.u0, c.flipY ? pic.v0 : pic.v1};
  const Vec2 wholeTr{c.flipX ? pic.u0 : pic.u1, c.flipY ? pic.v1 : pic.v0};
  const Vec3 across = whole[3] - whole[0], up = whole[1] - whole[0];
  const Vec2 uvAt[4] = {bl, {bl.x, tr.y}, tr, {tr.x, bl.y}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Vec3 d = drawn[i] - whole[0];
    const float fx = Vec3::dot(d, across) / Vec3::dot(across, across);
    const float fy = Vec3::dot(d, up) / Vec3::dot(up, up);
    EXPECT_NEAR(uvAt[i].x, wholeBl.x + fx * (wholeTr.x - wholeBl.x), 1e-5f);
    EXPECT_NEAR(uvAt[i].y, wholeBl.y + fy * (wholeTr.y - wholeBl.y), 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteTrim,
    ::testing::Values(TrimCase{"Plain", {1, 1, 1}, false, false, {0, 0.1f}, {1, 0.5f}},
                      TrimCase{"FlipX", {1, 1, 1}, true, false, {-1, 0.1f}, {0, 0.5f}},
                      TrimCase{"FlipY", {1, 1, 1}, false, true, {0, -0.5f}, {1, -0.1f}},
                      TrimCase{
                          "MirroredAndScaled", {-2, 1, 1}, false, false, {-2, 0.1f}, {0, 0.5f}},
                      TrimCase{"FlipXAndY", {1, 1, 1}, true, true, {-1, -0.5f}, {0, -0.1f}}),
    [](const ::testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(Sprite, AFullyTransparentPictureDrawsNothing) {
  Sim sim;
  Picture pic;
  pic.trimLo = pic.trimHi = {0, 0};
  auto* sprite = sim.world().createObject("Sprite")->addComponent<SpriteRenderer>();
  Vec3 drawn[4];
  Vec2 bl, tr;
  EXPECT_FALSE(sprite->drawnQuad(drawn, bl, tr));  // no picture
  sprite->setPicture(&pic);
  EXPECT_FALSE(sprite->drawnQuad(drawn, bl, tr));
}

}  // namespace

namespace {

// What scene builders make sprites with: each field lands where the sprite reads it, and a
// description left empty makes a plain white, pictureless sprite at the root.
TEST(MakeSprite, PlacesItsOwnObjectUnderTheParentAsDescribed) {
  Sim sim;
  Object* parent = sim.world().createObject("Sky");
  parent->transform().setPosition({10, 20, 0});
  parent->transform().setLocalScale({2, 2, 1});
  SpriteRenderer* moon = makeSprite(parent, {.name = "Moon",
                                             .picture = "circle",
                                             .position = {1, 0, 0},
                                             .scale = {0.5f, 0.25f},
                                             .order = 7,
                                             .colour = Color(1, 0, 0, 1),
                                             .flipX = true});
  Object& o = moon->object();
  EXPECT_EQ(o.name(), "Moon");
  EXPECT_EQ(o.transform().parent(), &parent->transform());
  EXPECT_NEAR(o.transform().position().x, 12, 1e-4f);
  EXPECT_NEAR(o.transform().lossyScale().x, 1, 1e-4f);
  EXPECT_NEAR(o.transform().lossyScale().y, 0.5f, 1e-4f);
  EXPECT_EQ(moon->picture(), picture("circle"));
  EXPECT_NE(moon->picture(), nullptr);
  EXPECT_EQ(moon->sortingOrder(), 7);
  EXPECT_EQ(moon->color().g, 0);
  EXPECT_TRUE(moon->flipX());

  SpriteRenderer* plain = makeSprite(nullptr, {});
  EXPECT_EQ(plain->object().name(), "Sprite");
  EXPECT_EQ(plain->object().transform().parent(), nullptr);
  EXPECT_EQ(plain->picture(), nullptr);
  EXPECT_NEAR(plain->object().transform().lossyScale().y, 1, 1e-4f);
  EXPECT_EQ(plain->sortingOrder(), 0);
  EXPECT_FALSE(plain->flipX());
}

}  // namespace
