// The lane through "VodUdid": the prepared start, the widening band, new pieces and their
// contents, the pools, colour sweeps and recycling.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/render/mesh_renderer.h"
#include "zigzag/ads.h"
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

// Enough pieces that every chance is pinned to well under a tenth of itself (each bound is
// four standard deviations of its count): the coin and obstacle chances, and the even split
// that puts a coin left or right and makes obstacles two or one.
TEST(ZigzagLane, ContentsFollowTheTableOfChances) {
  ZigzagGame g;
  enum Kind { CoinOnly, CoinAndObstacle, TwoObstacles, OneObstacleRight, Empty, Other };
  std::map<Kind, int> counts;
  int coinLeft = 0;
  const int draws = 20000;
  auto atPoint = [](engine::Object& o, const engine::Ref<engine::Object>& point) {
    return (o.transform().position() - point->transform().position()).length() < 1e-4f;
  };
  for (int i = 0; i < draws; ++i) {
    float z = g.game().currentZPos;
    g.game().CreatePath();
    PathController* p = g.pieceAt(z + 5);
    ASSERT_NE(p, nullptr);
    int coins = 0, obstaclesLeft = 0, obstaclesRight = 0;
    bool left = false;
    for (auto& c : g.game().listCoinControl)
      if (c->object().activeSelf()) {
        ++coins;
        left = atPoint(c->object(), p->leftPoint);
        EXPECT_TRUE(left || atPoint(c->object(), p->rightPoint)) << "a coin on a side point";
        c->object().setActive(false);
      }
    for (auto& o : g.game().listObstacle)
      if (o->activeSelf()) {
        obstaclesLeft += atPoint(*o, p->leftPoint);
        obstaclesRight += atPoint(*o, p->rightPoint);
        o->setActive(false);
      }
    Kind k = Other;
    if (coins == 1 && obstaclesLeft + obstaclesRight == 0) k = CoinOnly;
    if (coins == 1 && obstaclesLeft + obstaclesRight == 1)
      k = (left ? obstaclesRight : obstaclesLeft) == 1 ? CoinAndObstacle : Other;
    if (coins == 0 && obstaclesLeft == 1 && obstaclesRight == 1) k = TwoObstacles;
    if (coins == 0 && obstaclesLeft == 0 && obstaclesRight == 1) k = OneObstacleRight;
    if (coins == 0 && obstaclesLeft + obstaclesRight == 0) k = Empty;
    ++counts[k];
    coinLeft += coins == 1 && left;
    p->Recycle();
  }
  EXPECT_EQ(counts[Other], 0) << "no lone left obstacle, no obstacle under the coin";
  struct Chance {
    const char* what;
    double seen, expected;
    int of;
  };
  const int withCoin = counts[CoinOnly] + counts[CoinAndObstacle];
  const int obstaclesOnly = counts[TwoObstacles] + counts[OneObstacleRight];
  const Chance chances[] = {
      {"coin only", double(counts[CoinOnly]) / draws, 0.4, draws},
      {"coin and obstacle", double(counts[CoinAndObstacle]) / draws, 0.1, draws},
      {"two obstacles", double(counts[TwoObstacles]) / draws, 0.05, draws},
      {"one obstacle on the right", double(counts[OneObstacleRight]) / draws, 0.05, draws},
      {"empty", double(counts[Empty]) / draws, 0.4, draws},
      {"a coin (coinFrequency)", double(withCoin) / draws, 0.5, draws},
      {"obstacles (obstacleFrequency)", double(counts[CoinAndObstacle] + obstaclesOnly) / draws,
       0.2, draws},
      {"the coin on the left", double(coinLeft) / withCoin, 0.5, withCoin},
      {"two obstacles when no coin", double(counts[TwoObstacles]) / obstaclesOnly, 0.5,
       obstaclesOnly},
  };
  for (const Chance& c : chances)
    EXPECT_NEAR(c.seen, c.expected, 4 * std::sqrt(c.expected * (1 - c.expected) / c.of)) << c.what;
  // Two obstacles on one piece are two objects of the pool.
  EXPECT_GE(g.game().listObstacle.size(), 2u);
}

// After a continue the band widens twice as fast: the first run's widening goes on and the
// continue's PlayGame starts a second one.
TEST(ZigzagLane, AfterAContinueTwoWideningsRunTogether) {
  ZigzagGame g;
  g.straightLane();
  g.game().xPathDistance = g.game().originalXPathDistance = 1;
  g.game().maxXPathDistance = 4;
  ASSERT_TRUE(g.play());
  g.sim.runSeconds(3.5f);
  EXPECT_NEAR(g.game().xPathDistance, 1.3f, 1e-4f) << "one widening: 0.1 a second";
  g.ball().PlayerDie();
  g.game().Revive();
  TarvikGames::AdManager::Instance()->HandleOnRewardedVideoClosed();
  ASSERT_TRUE(g.sim.runUntil([&] { return g.game().GameState() == GameState::Playing; }, 3));
  const float at = g.game().xPathDistance;
  g.sim.runSeconds(3);
  EXPECT_NEAR(g.game().xPathDistance - at, 0.6f, 1e-3f) << "two widenings: 0.2 a second";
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

// A sweep starts piece after piece, 0.08 s apart from the nearest, and each piece blends to the
// new colour in 0.5 s.
TEST(ZigzagLane, ASweepStartsAPieceEvery008sAndEachBlendsInHalfASecond) {
  // Short frames, so that waits end close to their times.
  const float frame = 1.0f / 500;
  ZigzagGame g("VodUdid", {}, ZigzagGame::frames(frame));
  g.straightLane();
  ASSERT_TRUE(g.play());
  g.ball().PlayerDie();
  g.sim.runSeconds(2.5f);  // the first sweep is over
  std::vector<PathController*> lane = g.game().ArrangedList();
  ASSERT_EQ(lane.size(), 11u);
  std::vector<engine::Color> before;
  for (PathController* p : lane) before.push_back(colourOf(*p));
  g.game().ChangeGroundsColor();
  std::vector<float> started(lane.size(), -1), ended(lane.size(), -1);
  const float t0 = g.sim.world().time().time();
  for (int n = 0; n < 1500; ++n) {
    g.sim.frame();
    const float now = g.sim.world().time().time() - t0;
    const engine::Color target = g.game().groundColors[size_t(g.game().previousColorIndex)];
    for (size_t i = 0; i < lane.size(); ++i) {
      if (started[i] < 0 && colourOf(*lane[i]) != before[i]) started[i] = now;
      if (ended[i] < 0 && colourOf(*lane[i]) == target) ended[i] = now;
    }
  }
  for (size_t i = 0; i < lane.size(); ++i) {
    ASSERT_GE(started[i], 0) << "piece " << i;
    EXPECT_NEAR(started[i] - started[0], 0.08f * float(i), float(i + 1) * frame) << "piece " << i;
    EXPECT_NEAR(ended[i] - started[i], 0.5f, 2 * frame) << "piece " << i;
  }
}

// The fading ground spreads flat from (1, 1, 1) to (g, 0, g) as it fades out over 1 s, g being 4
// for a centre landing (the centre point grows the same) and 2 elsewhere on the piece.
TEST(ZigzagLane, ALandingsFadingGroundSpreadsAndFadesInOneSecond) {
  struct Case {
    float pieceX;
    float growth;
  };
  for (Case c : {Case{0, 4}, Case{1.0f, 2}}) {
    ZigzagGame g;
    g.straightLane();
    ASSERT_TRUE(g.play());
    PathController* next = g.pieceAt(5);
    next->transform().setPosition({c.pieceX, -5, 5});
    g.untilLanding();
    ASSERT_EQ(g.game().listFadingGroundControl.size(), 1u);
    auto* fade = g.game().listFadingGroundControl.front().get();
    auto alpha = [&] { return fade->render->color().a; };
    // The landing frame ran one step of the fade.
    const float frame = 1.0f / 60;
    g.sim.runSeconds(0.5f - frame);
    const float half = 1 + (c.growth - 1) * 0.5f;
    EXPECT_NEAR(fade->transform().localScale().x, half, 0.03f * c.growth) << c.growth;
    EXPECT_NEAR(fade->transform().localScale().y, 0.5f, 0.03f) << c.growth;
    EXPECT_NEAR(alpha(), 0.5f, 0.03f) << c.growth;
    engine::Object* point = next->centerPoint.get();
    EXPECT_NEAR(point->transform().localScale().x, c.growth == 4 ? half : 1, 0.1f) << c.growth;
    g.sim.runSeconds(0.5f + 2 * frame);
    EXPECT_FALSE(fade->object().activeSelf()) << c.growth;
    EXPECT_FLOAT_EQ(fade->transform().localScale().x, c.growth);
    EXPECT_FLOAT_EQ(fade->transform().localScale().y, 0);
    EXPECT_FLOAT_EQ(point->transform().localScale().x, c.growth == 4 ? 4 : 1);
  }
}

// A coin spins about the vertical at 200 degrees a second.
TEST(ZigzagLane, ACoinSpinsTwoHundredDegreesASecond) {
  ZigzagGame g;
  zigzag::CoinController* coin = g.game().GetCoinControl();
  coin->transform().setPosition({0, 5, 30});
  coin->object().setActive(true);
  g.sim.runSeconds(0.5f);
  EXPECT_NEAR(coin->transform().eulerAngles().y, 100, 200.0f / 60 + 0.01f);
}
