// The staircase: luminosity maths, how flights are placed and coloured, the brightening at
// every climb, props, and more flights when a level runs past the first thirty.
#include "tests/gunman/gunman_fixture.h"

namespace {
using namespace gunmantest;
using engine::Color;
using gunman::ColorUtility;

// Checks the colour arithmetic alone first, then the flights and props that the loaded scene
// builds. Flights are read by number from 0 at the bottom; targetColor is where a flight's colour
// is heading, and the sprite's colour is what it shows now. Spawning carries its state in
// currentColor and OrderLayer on the manager and in lastYposition and directionTrigger on the
// spawner. Climbs change the targets, and running the simulator moves the sprites towards them.
// Colours are compared channel by channel with a tolerance, because they come from float products.
void expectColor(Color want, Color got, float eps = 1e-5f) {
  EXPECT_NEAR(want.r, got.r, eps);
  EXPECT_NEAR(want.g, got.g, eps);
  EXPECT_NEAR(want.b, got.b, eps);
  EXPECT_NEAR(want.a, got.a, eps);
}

TEST(Luminosity, MovesEachChannelByAPercentageOfItselfAndKeepsAlpha) {
  struct Case {
    Color in;
    float percentage;
    bool increase;
    Color out;
  };
  // Decreasing by 17 multiplies a channel by 0.83, so 0.5 becomes 0.415; increasing multiplies by
  // 1.17, so 0.5 becomes 0.585. Black stays black, since a percentage of zero is zero, and alpha
  // is copied unchanged.
  const Case cases[] = {
      {{0.5f, 0.2f, 1.0f, 0.4f}, 17, false, {0.415f, 0.166f, 0.83f, 0.4f}},
      {{0.5f, 0.2f, 1.0f, 0.4f}, 17, true, {0.585f, 0.234f, 1.17f, 0.4f}},  // not clamped
      {{0, 0, 0, 1}, 17, true, {0, 0, 0, 1}},
      {{0.8f, 0.6f, 0.4f, 1}, 0, true, {0.8f, 0.6f, 0.4f, 1}},
      {{0.8f, 0.6f, 0.4f, 1}, 100, false, {0, 0, 0, 1}},
  };
  for (const Case& c : cases)
    expectColor(c.out, ColorUtility::ChangeColorLuminosity(c.in, c.percentage, c.increase));
}

TEST(Luminosity, DarkeningThenBrighteningDoesNotRestoreTheColour) {
  Color c{1, 0.5f, 0.25f, 1};
  Color back = ColorUtility::ChangeColorLuminosity(
      ColorUtility::ChangeColorLuminosity(c, 17, false), 17, true);
  // The two steps multiply to 0.83 * 1.17 = 0.9711, not 1, so the halved green channel ends at
  // 0.48555.
  expectColor({0.9711f, 0.48555f, 0.242775f, 1}, back);
}

TEST(Luminosity, RepeatedBrighteningGoesPastOne) {
  Color c{0.9f, 0.9f, 0.9f, 1};
  for (int i = 0; i < 3; ++i) c = ColorUtility::ChangeColorLuminosity(c, 17, true);
  // The first step already gives 1.053, and the third about 1.441. Clamping at any step would hold
  // the result at 1.
  EXPECT_NEAR(0.9f * 1.17f * 1.17f * 1.17f, c.r, 1e-5f);
  EXPECT_GT(c.r, 1.0f);
}

TEST(Flights, ThirtyAlternateSidesEachStartingAtTheTopOfTheLast) {
  GunmanGame g;
  gunman::StairsManager& m = g.stairs();
  ASSERT_EQ(30, m.stairCount());
  float y = -3.1f;
  for (int k = 0; k < m.stairCount(); ++k) {
    gunman::Stairs* s = m.stair(k);
    SCOPED_TRACE(k);
    const engine::Vec3 at = s->transform().position();
    const bool mirrored = k % 2 == 1;
    EXPECT_FLOAT_EQ(mirrored ? -0.5f : 0.5f, at.x);
    EXPECT_NEAR(y, at.y, 1e-4f);
    EXPECT_EQ(mirrored, s->transform().localScale().x < 0);
    // Each flight is drawn one order lower than the one below it.
    if (k > 0) {
      EXPECT_EQ(m.stair(k - 1)->spriteRend->sortingOrder() - 1, s->spriteRend->sortingOrder());
    }
    for (auto& marker : s->debugSprites) EXPECT_FALSE(marker->enabled());
    // The two bottom flights are solid from the start; the others once they stand between
    // the player and an enemy.
    EXPECT_EQ(k < 2, s->collider->enabled());
    y = s->topPoint->transform().position().y;
  }
  EXPECT_EQ(m.stair(29), m.stair(m.stairCount() - 1));
  EXPECT_EQ(nullptr, m.stair(30));
  EXPECT_EQ(nullptr, m.stair(-1));
}

TEST(Flights, EachIsPlacedSeventeenPercentDarkerThanTheOneBelow) {
  GunmanGame g;
  gunman::StairsManager& m = g.stairs();
  const Color base = m.baseColor;
  // The base colour may be any of the palette's, so the test checks membership and works out its
  // expectations from whichever was picked.
  bool inPalette = false;
  for (const Color& c : m.levelColors) inPalette = inPalette || c == base;
  EXPECT_TRUE(inPalette);
  for (int k : {0, 1, 5, 29}) {
    SCOPED_TRACE(k);
    // The darkening compounds: the factor is 1 for flight 0, 0.83 for flight 1 and about 0.394 for
    // flight 5. Alpha takes no part.
    const float f = std::pow(0.83f, float(k));
    expectColor({base.r * f, base.g * f, base.b * f, base.a}, m.stair(k)->targetColor, 1e-4f);
  }
}

TEST(Flights, SpawningNoneChangesNothing) {
  GunmanGame g;
  gunman::StairsSpawner& s = *gunman::StairsManager::spawner();
  // All the state that spawning advances is saved first and compared exactly afterwards, since
  // nothing should be recomputed for a count of zero.
  const float y = s.lastYposition();
  const bool side = s.directionTrigger();
  const Color next = g.stairs().currentColor;
  const int order = g.stairs().OrderLayer;
  s.SpawnNewStair(0);
  EXPECT_EQ(30, g.stairs().stairCount());
  EXPECT_EQ(y, s.lastYposition());
  EXPECT_EQ(side, s.directionTrigger());
  EXPECT_EQ(next, g.stairs().currentColor);
  EXPECT_EQ(order, g.stairs().OrderLayer);
}

TEST(Flights, EveryClimbBrightensEveryFlightFromTheColourItShows) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  gunman::Stairs* top = g.stairs().stair(20);
  const Color shown = top->spriteRend->color();
  const Color next = g.stairs().currentColor;
  ASSERT_TRUE(g.killWithBodyShot());
  ASSERT_EQ(Status::climbing, g.status());
  // The new target is 1.17 times the colour shown when the climb began, unclamped.
  expectColor(ColorUtility::ChangeColorLuminosity(shown, 17, true), top->targetColor, 1e-5f);
  expectColor(ColorUtility::ChangeColorLuminosity(next, 17, true), g.stairs().currentColor);
  // The sprite eases towards it, each frame by the frame time's share of the gap: after a
  // second of 60 frames (1 - 1/60)^60 of the gap is left.
  const float before = std::fabs(top->targetColor.r - top->spriteRend->color().r);
  g.sim.runFrames(60);
  const float after = std::fabs(top->targetColor.r - top->spriteRend->color().r);
  EXPECT_NEAR(std::pow(1 - float(g.sim.frameSeconds()), 60.0f), after / before, 0.01f);
}

TEST(Flights, BrighteningWithoutClampingGoesPastOne) {
  GunmanGame g;
  gunman::Stairs* first = g.stairs().stair(0);
  // Setting the sprite's colour fixes the starting point, since the new target is worked out from
  // the colour shown and not from the old target.
  first->spriteRend->setColor({0.9f, 0.9f, 0.9f, 1});
  for (int i = 0; i < 3; ++i) {
    g.stairs().IncreaseStairsColorsByTick();
    // Without this the sprite would stay at 0.9 and every tick would give 1.053 again, so the
    // brightening would not compound.
    first->spriteRend->setColor(first->targetColor);  // fully eased before the next climb
  }
  EXPECT_NEAR(0.9f * 1.17f * 1.17f * 1.17f, first->targetColor.r, 1e-5f);
}

TEST(Props, AboutOneFlightInFiveCarriesOneOnItsTopLanding) {
  GunmanGame g;
  // 30 flights at load and 1970 more: the draw is made once per flight, one in five; a count
  // within four standard deviations (18 flights) of 400 tells one in five from one in four.
  gunman::StairsManager::spawner()->SpawnNewStair(1970);
  g.sim.frame();
  std::vector<gunman::Prop*> props = g.sim.world().findObjectsOfType<gunman::Prop>();
  EXPECT_GT(int(props.size()), 2000 / 5 - 72);
  EXPECT_LT(int(props.size()), 2000 / 5 + 72);
  for (gunman::Prop* p : props) {
    ASSERT_TRUE(p->stair);
    EXPECT_EQ(p->stair->spriteRend->sortingOrder(), p->spriteRend->sortingOrder());
    EXPECT_EQ(p->stair->spriteRend->color(), p->spriteRend->color());
    // Standing on the top point, leaning away from the centre.
    const engine::Vec3 top = p->stair->topPoint->transform().position();
    const engine::Vec2 size = p->spriteRend->picture()->worldSize() * 0.5f;
    EXPECT_NEAR(top.y + size.y * 0.5f, p->transform().position().y, 1e-4f);
    EXPECT_NEAR(top.x + (top.x > 0 ? 1 : -1) * size.x * 0.5f, p->transform().position().x, 1e-4f);
  }
}

TEST(Props, APropOnATopPointAtTheCentreLeansLeftAndFollowsItsFlight) {
  GunmanGame g;
  gunman::Stairs* flight = g.stairs().stair(3);
  engine::Vec3 top = flight->topPoint->transform().position();
  // An x of exactly 0 is the tie between the sides; only a top point above 0 leans right, so this
  // one must lean left.
  flight->topPoint->transform().setPosition({0, top.y, top.z});
  // Spawning directly on the flight avoids depending on the random draw made at load.
  gunman::PropsManager::instance()->SpawnPropOnStair(flight);
  g.sim.frame();
  gunman::Prop* prop = nullptr;
  for (gunman::Prop* p : g.sim.world().findObjectsOfType<gunman::Prop>())
    if (p->stair.get() == flight && p->transform().position().x <= 0) prop = p;
  ASSERT_NE(nullptr, prop);
  // A quarter of the picture's width: a picture 1 unit wide puts the centre at -0.25.
  const float halfWidth = prop->spriteRend->picture()->worldSize().x * 0.5f * 0.5f;
  EXPECT_NEAR(-halfWidth, prop->transform().position().x, 1e-4f);
  // The prop was coloured when it was made, so matching after a frame shows that it keeps copying
  // its flight's colour.
  flight->spriteRend->setColor({0.1f, 0.2f, 0.3f, 1});
  g.sim.frame();
  EXPECT_EQ(flight->spriteRend->color(), prop->spriteRend->color());
}

TEST(Flights, MoreArePlacedBeforeAClimbWouldRunPastTheTop) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  // A level long enough to use every flight: the player stands two below the last.
  g.player()->movement->currentStair = 29;
  g.bosses().enemyCount = -100;  // no boss, so the duels go on
  ASSERT_TRUE(g.killWithBodyShot());
  // Waiting for the next armed duel lets the climb finish, after which currentStair has moved from
  // 29 to 30.
  ASSERT_TRUE(g.armed());
  // Flight 30 alone needs 31 flights, so a larger count shows that there is already something
  // above it.
  EXPECT_GT(g.stairs().stairCount(), 31);
  EXPECT_EQ(30, g.player()->movement->currentStair);
  // The new enemy stands on the top point of the flight the player climbs next.
  EXPECT_EQ(g.stairs().stair(30)->topPoint->transform().position(),
            g.enemy()->transform().position());
}

}  // namespace
