// The lane through "VodUdid": the prepared start, the widening band, new pieces and their
// contents, the pools, colour sweeps and recycling.
#include <gtest/gtest.h>

#include <map>

#include "engine/render/mesh_renderer.h"
#include "zigzag_fixture.h"

using zigzag::GameState;
using zigzag::PathController;
using zigzagtest::ZigzagGame;

namespace {

// Gives the colour this one piece shows. During a sweep it can differ from its neighbours and from
// the shared material.
engine::Color colourOf(PathController& p) {
  return p.getComponent<engine::MeshRenderer>()->materialFor(0)->color();
}

// Counts the pool objects in use: an active object is taken, an inactive one is free. Null entries
// are skipped.
int activeCount(const std::vector<engine::Ref<engine::Object>>& pool) {
  int n = 0;
  for (auto& r : pool)
    if (r && r->activeSelf()) ++n;
  return n;
}

}  // namespace

TEST(ZigzagLane, PreparingLaysTenCentredEmptyPiecesAheadOfTheFirst) {
  ZigzagGame g;
  EXPECT_EQ(g.game().GameState(), GameState::Prepare);
  EXPECT_FLOAT_EQ(g.game().GroundBottomPosition(), -5);
  float firstZ = g.game().firstGround->transform().position().z;
  std::vector<PathController*> lane = g.game().ArrangedList();
  ASSERT_EQ(lane.size(), 11u);
  for (int i = 0; i <= 10; ++i) {
    engine::Vec3 p = lane[size_t(i)]->transform().position();
    EXPECT_FLOAT_EQ(p.z, firstZ + 5.0f * float(i));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, -5);
  }
  // `currentZPos` is the z of the farthest piece laid, here ten spacings of 5 past the first. The
  // next piece goes 5 beyond it.
  EXPECT_FLOAT_EQ(g.game().currentZPos, firstZ + 50);
  EXPECT_TRUE(g.sim.world().findObjectsOfType<zigzag::CoinController>().empty());
  EXPECT_TRUE(g.sim.world().findObjectsOfType<zigzag::ObstacleController>().empty());
  EXPECT_FLOAT_EQ(g.game().xPathDistance, 1);
}

TEST(ZigzagLane, TheBandWidensEverySecondAndStopsAfterThirtyOneSteps) {
  ZigzagGame g;
  ASSERT_TRUE(g.play());
  g.ball().PlayerDie();  // the band widens whatever the ball does
  struct Check {
    float seconds;
    float halfWidth;
  };
  // Elapsed from PlayGame; each step lands a frame after its second.
  const Check checks[] = {{0.5f, 1.0f}, {1.5f, 1.1f}, {10.5f, 2.0f}, {30.5f, 4.0f}};
  float elapsed = 0;
  for (const Check& c : checks) {
    // The times in the table count from the start of play, so only the difference is run: from 0.5
    // s to 1.5 s is one second.
    g.sim.runSeconds(c.seconds - elapsed);
    elapsed = c.seconds;
    EXPECT_NEAR(g.game().xPathDistance, c.halfWidth, 2e-4f) << "at " << c.seconds << " s";
  }
  // Thirty float additions of 0.1 to 1 end just under 4, so the limit isn't reached yet and one
  // more step follows. That is why the band settles at 4.1 and not at 4.
  EXPECT_LT(g.game().xPathDistance, 4.0f) << "after 30 steps float sums are still below 4";
  g.sim.runSeconds(1);
  EXPECT_NEAR(g.game().xPathDistance, 4.1f, 2e-4f);
  EXPECT_GE(g.game().xPathDistance, 4.0f);
  g.sim.runSeconds(5);
  EXPECT_NEAR(g.game().xPathDistance, 4.1f, 2e-4f) << "no step after the limit";
}

TEST(ZigzagLane, NewPiecesLieInsideTheBandOfTheirMoment) {
  ZigzagGame g;
  for (float band : {0.0f, 1.0f, 2.5f, 4.1f}) {
    g.game().xPathDistance = band;
    float lo = 0, hi = 0;
    for (int i = 0; i < 300; ++i) {
      // Must be read before CreatePath, which moves `currentZPos` on by 5. The new piece is then
      // found at the old value plus 5.
      float z = g.game().currentZPos;
      g.game().CreatePath();
      PathController* p = g.pieceAt(z + 5);
      ASSERT_NE(p, nullptr);
      float x = p->transform().position().x;
      EXPECT_LE(std::abs(x), band + 1e-6f);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      // Hands the piece back, so that 300 draws reuse it and don't fill the pool with 300 pieces.
      p->Recycle();
    }
    // A band of 0 puts each piece at x = 0 and has no spread to test. For 2.5, some piece must lie
    // below -2 and another above 2.
    if (band > 0) {
      EXPECT_LT(lo, -band * 0.8f) << "the band is used to its edges";
      EXPECT_GT(hi, band * 0.8f);
    }
  }
}

TEST(ZigzagLane, ContentsFollowTheTableOfChances) {
  ZigzagGame g;
  enum Kind { CoinOnly, CoinAndObstacle, TwoObstacles, OneObstacleRight, Empty, Other };
  std::map<Kind, int> counts;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    float z = g.game().currentZPos;
    g.game().CreatePath();
    PathController* p = g.pieceAt(z + 5);
    ASSERT_NE(p, nullptr);
    float left = p->leftPoint->transform().position().x;
    float right = p->rightPoint->transform().position().x;
    int coins = 0, obstaclesLeft = 0, obstaclesRight = 0;
    bool coinLeft = false;
    for (auto* c : g.sim.world().findObjectsOfType<zigzag::CoinController>()) {
      ++coins;
      coinLeft = std::abs(c->transform().position().x - left) < 1e-4f;
      // Switching the contents off after counting frees them for the pools and keeps them out of
      // the next draw, whose search must find its own objects alone.
      c->object().setActive(false);
    }
    for (auto* o : g.sim.world().findObjectsOfType<zigzag::ObstacleController>()) {
      float x = o->transform().position().x;
      if (std::abs(x - left) < 1e-4f) ++obstaclesLeft;
      if (std::abs(x - right) < 1e-4f) ++obstaclesRight;
      o->object().setActive(false);
    }
    Kind k = Other;
    if (coins == 1 && obstaclesLeft + obstaclesRight == 0) k = CoinOnly;
    // A coin allows an obstacle only on the opposite side: with the coin on the left the obstacle
    // must be on the right. Anything else stays `Other`, which has to end at zero.
    if (coins == 1 && obstaclesLeft + obstaclesRight == 1)
      k = (coinLeft ? obstaclesRight : obstaclesLeft) == 1 ? CoinAndObstacle : Other;
    if (coins == 0 && obstaclesLeft == 1 && obstaclesRight == 1) k = TwoObstacles;
    if (coins == 0 && obstaclesLeft == 0 && obstaclesRight == 1) k = OneObstacleRight;
    if (coins == 0 && obstaclesLeft + obstaclesRight == 0) k = Empty;
    ++counts[k];
    p->Recycle();
  }
  EXPECT_EQ(counts[Other], 0) << "no lone left obstacle, no obstacle under the coin";
  struct Expect {
    Kind kind;
    double chance;
  };
  // The five chances add up to 1. With 4000 draws, a chance of 0.4 passes between 1500 and 1700
  // hits and one of 0.05 between 100 and 300, wide enough for random spread.
  for (Expect e : {Expect{CoinOnly, 0.4}, Expect{CoinAndObstacle, 0.1}, Expect{TwoObstacles, 0.05},
                   Expect{OneObstacleRight, 0.05}, Expect{Empty, 0.4}})
    EXPECT_NEAR(double(counts[e.kind]) / draws, e.chance, 0.025) << "kind " << e.kind;
  // Two obstacles on one piece are two objects of the pool.
  EXPECT_GE(g.game().listObstacle.size(), 2u);
}

TEST(ZigzagLane, PoolsGrowByOneWhenFullAndReuseAFreedObject) {
  ZigzagGame g;
  auto& pool = g.game().listPathControl;
  size_t before = pool.size();
  ASSERT_EQ(before, 11u) << "the first piece and ten laid ones";
  // The piece comes back inactive, and so still free: whoever fetches it must switch it on, or the
  // next fetch returns the same one.
  PathController* made = g.game().GetPathControl();
  EXPECT_EQ(pool.size(), before + 1);
  EXPECT_FALSE(made->object().activeSelf());
  EXPECT_EQ(made->transform().position(), engine::Vec3::zero());
  // Not laid: the next fetch takes the same free piece.
  EXPECT_EQ(g.game().GetPathControl(), made);
  EXPECT_EQ(pool.size(), before + 1);
  // A recycled laid piece is taken before a new one is made.
  made->object().setActive(true);
  // With `made` switched on, no piece is free until this one is recycled, so the next fetch can't
  // be satisfied by another.
  PathController* laid = g.game().ArrangedList()[3];
  laid->Recycle();
  EXPECT_EQ(g.game().GetPathControl(), laid);
  EXPECT_EQ(pool.size(), before + 1);

  // The obstacle pool: all in use grows, a freed one comes back.
  engine::Object* a = g.game().GetObstacle();
  // Without this `a` would still be free and the second fetch would return it again.
  a->setActive(true);
  engine::Object* b = g.game().GetObstacle();
  EXPECT_NE(a, b);
  EXPECT_EQ(activeCount(g.game().listObstacle), 1);
  a->setActive(false);
  // `b` was never switched on and is free too, so getting `a` back shows that the earlier object
  // is preferred.
  EXPECT_EQ(g.game().GetObstacle(), a);
}

TEST(ZigzagLane, TheFirstSweepNeverPicksTheFirstColourAndSweepsNeverRepeat) {
  // The colour is drawn at random, so one seed could pass by luck.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    engine::Sim::Options o;
    o.seed = seed;
    ZigzagGame g("VodUdid", {}, o);
    g.straightLane();
    ASSERT_TRUE(g.play());
    g.sim.frame();
    // Holds the index of the latest sweep's colour. Index 0 is the colour the lane starts in, and
    // a first sweep to it would not be seen.
    int first = g.game().previousColorIndex;
    EXPECT_NE(first, 0) << "seed " << seed;
    EXPECT_EQ(g.game().pathSharedMaterial->color(), g.game().groundColors[size_t(first)]);
    int last = first;
    for (int i = 0; i < 6; ++i) {
      // Called again after just two frames, while the last sweep is still running. The rule
      // against repeats must hold for overlapping sweeps too.
      g.game().ChangeGroundsColor();
      g.sim.runFrames(2);
      EXPECT_NE(g.game().previousColorIndex, last) << "seed " << seed;
      last = g.game().previousColorIndex;
    }
  }
}

TEST(ZigzagLane, ASweepRecoloursPiecesInOrderAndARecycledPieceKeepsItsColour) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  // With the ball dead no landing can lay a piece or start another sweep, so the target colour
  // stays the same throughout.
  g.ball().PlayerDie();
  g.sim.frame();
  engine::Color target = g.game().groundColors[size_t(g.game().previousColorIndex)];
  std::vector<PathController*> lane = g.game().ArrangedList();
  // After 0.2 s the nearest pieces are blending, the far ones untouched.
  g.sim.runSeconds(0.2f);
  EXPECT_NE(colourOf(*lane[0]), g.game().groundColors[0]);
  EXPECT_EQ(colourOf(*lane[10]), g.game().groundColors[0]);
  // A piece recycled in the middle of its blend shows the sweep colour when laid again.
  PathController* mid = lane[1];
  // Guards the next check: had the blend already finished, recycling would prove nothing about a
  // piece caught half way.
  ASSERT_NE(colourOf(*mid), target);
  mid->Recycle();
  EXPECT_EQ(colourOf(*mid), target);
  g.sim.runSeconds(1.5f);
  for (PathController* p : g.game().ArrangedList()) EXPECT_EQ(colourOf(*p), target);
  // Later pieces start in it: the template's shared material took the colour.
  float z = g.game().currentZPos;
  g.game().CreatePath();
  EXPECT_EQ(colourOf(*g.pieceAt(z + 5)), target);
}
