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

}  // namespace
