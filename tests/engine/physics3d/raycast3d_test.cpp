// Downward ray casts as the zig-zag ball makes them: which collider is hit, its tag, point,
// normal and distance; misses beyond the length; layer masks; rays starting inside colliders.
#include <optional>

#include "tests/engine/physics3d/physics3d_fixture.h"

namespace physics3d_test {
namespace {

// A path piece: a 2 x 0.5 x 2 box whose top is at y = 0, with a small centre point box as a
// child, raised a little above the top, tagged "CenterPoint".
class RaycastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    piece = staticBox("Piece", {0, -0.25f, 0}, {2, 0.5f, 2});
    centre = makeObject("CenterPoint", "CenterPoint", {0, 0.05f, 0}, &piece->transform());
    centre->addComponent<BoxCollider>()->setSize({0.5f, 0.1f, 0.5f});
    ball = sphere("Player", {0.8f, 1.0f, 0});
    ball->getComponent<Rigidbody>()->setIsKinematic(true);
    ball->getComponent<SphereCollider>()->setIsTrigger(true);
  }
  Sim sim;
  Object* piece = nullptr;
  Object* centre = nullptr;
  Object* ball = nullptr;
};

struct RayCase {
  const char* name;
  Vec3 origin;
  float maxDistance;
  uint32_t mask;
  const char* expectedTag;  // null: no hit
  float expectedDistance;
};

class DownwardRays : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(DownwardRays, HitTheNearestColliderBelow) {
  const RayCase& c = GetParam();
  sim.runSeconds(0.1f);
  auto hit = physics3d::raycast(c.origin, Vec3::down(), c.maxDistance, c.mask);
  if (!c.expectedTag) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->tag, c.expectedTag);
  EXPECT_EQ(
      hit->object.get(),
      sim.find(c.expectedTag == std::string("CenterPoint") ? "Piece/CenterPoint" : c.expectedTag));
  EXPECT_NEAR(hit->distance, c.expectedDistance, 1e-3f);
  EXPECT_NEAR(hit->point.y, c.origin.y - c.expectedDistance, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownwardRays,
    ::testing::Values(
        RayCase{"OnTheCentrePointsChild",
                {0, 1, 0},
                2,
                physics3d::kDefaultRaycastLayers,
                "CenterPoint",
                0.9f},
        RayCase{"BesideTheCentreOnThePiece",
                {0.5f, 1, 0.5f},
                2,
                physics3d::kDefaultRaycastLayers,
                "Piece",
                1.0f},
        RayCase{"ShorterThanTheGapMisses",
                {0.5f, 1, 0.5f},
                0.99f,
                physics3d::kDefaultRaycastLayers,
                nullptr,
                0},
        RayCase{"PastTheEdgeMisses", {1.2f, 1, 0}, 2, physics3d::kDefaultRaycastLayers, nullptr, 0},
        RayCase{"MaskWithoutTheLayerMisses", {0.5f, 1, 0.5f}, 2, ~1u, nullptr, 0},
        RayCase{"StartingInsideTheBallSkipsIt",
                {0.8f, 1.3f, 0},
                2,
                physics3d::kDefaultRaycastLayers,
                "Piece",
                1.3f},
        RayCase{"FromAboveTheBallHitsIt",
                {0.8f, 2, 0},
                2,
                physics3d::kDefaultRaycastLayers,
                "Player",
                0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, SeesCollidersWhereTheirTransformsAreNow) {
  sim.runSeconds(0.1f);
  piece->transform().setPosition({10, -0.25f, 0});  // no physics step since
  EXPECT_FALSE(physics3d::raycast({0.5f, 1, 0.5f}, Vec3::down(), 2).has_value());
  auto hit = physics3d::raycast({10.5f, 1, 0.5f}, Vec3::down(), 2);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->tag, "Piece");
}

TEST_F(RaycastTest, IgnoreRaycastLayerAndTriggersCanBeLeftOut) {
  sim.runSeconds(0.1f);
  ball->setLayer(2);
  auto hit = physics3d::raycast({0.8f, 2, 0}, Vec3::down(), 3);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->tag, "Piece");
  ball->setLayer(0);
  hit = physics3d::raycast({0.8f, 2, 0}, Vec3::down(), 3, ~0u, /*hitTriggers=*/false);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->tag, "Piece");
  hit = physics3d::raycast({0.8f, 2, 0}, Vec3::down(), 3, ~0u, /*hitTriggers=*/true);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->tag, "Player");
  EXPECT_EQ(hit->rigidbody.get(), ball->getComponent<Rigidbody>());
}

}  // namespace
}  // namespace physics3d_test

namespace physics3d_test {
namespace {

struct CapsuleRay {
  float x;
  std::optional<float> distance;  // from y = 1, straight down
};

// A capsule 2 long and 0.5 thick lying along x; its x scale of 2 makes it 4 long.
TEST(CapsuleRays, CapsuleLiesAlongItsAxisAndStretchesWithScale) {
  Sim sim;
  Object* token = makeObject("Token", "Token", {0, 0, 0});
  auto* capsule = token->addComponent<CapsuleCollider>();
  capsule->setDirection(0);
  capsule->setRadius(0.25f);
  capsule->setHeight(2);
  auto castAll = [](const std::vector<CapsuleRay>& rays) {
    for (const CapsuleRay& r : rays) {
      auto hit = physics3d::raycast({r.x, 1, 0}, Vec3::down(), 5);
      EXPECT_EQ(hit.has_value(), r.distance.has_value()) << "x = " << r.x;
      if (hit && r.distance) {
        EXPECT_NEAR(hit->distance, *r.distance, 2e-3f) << "x = " << r.x;
      }
    }
  };
  // The caps' centres are 0.75 from the middle: at x = 0.9 the surface is 0.2 high.
  castAll({{0, 0.75f}, {0.9f, 0.8f}, {-0.9f, 0.8f}, {1.1f, std::nullopt}});
  token->transform().setLocalScale({2, 1, 1});
  castAll({{1.7f, 0.75f}, {1.8f, 0.755f}, {2.1f, std::nullopt}});
}

}  // namespace
}  // namespace physics3d_test
