// The autoplayer: it waits while a stuck knife guards the landing point, throws when the path
// is clear, and plays the real wheels well past the first levels, restarting after a loss.
#include <gtest/gtest.h>

#include "knife/autoplayer.h"
#include "knife_fixture.h"

using knifetest::KnifeGame;
using knifetest::testWheel;

namespace {
struct Autoplay {
  Autoplay() { engine::application::setAutoplay(true); }
  ~Autoplay() { engine::application::setAutoplay(false); }
};
}  // namespace

TEST(KnifeAutoplayer, WaitsWhileAKnifeGuardsTheLandingPoint) {
  KnifeGame g;  // a fresh process: autoplay is set after it starts
  Autoplay on;
  g.useWheels(testWheel(5, 0, {90}));  // a still wheel with a knife in the way
  g.sim.runSeconds(3);
  EXPECT_EQ(g.game().totalSpawnKnife(), 1);
  EXPECT_NE(g.waiting(), nullptr) << "never thrown";
  EXPECT_FALSE(knife::Game2Manager::isGameOver());
  auto* player = g.sim.get<knife::KnifeAutoplayer>("GamePlayManager");
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->pathClear(*g.wheel()));
}

TEST(KnifeAutoplayer, ClearsTurningWheelsWithPreStuckKnives) {
  KnifeGame g;  // a fresh process: autoplay is set after it starts
  Autoplay on;
  g.useWheels(testWheel(8, 120, {0, 90, 180, 270}));
  g.sim.runSeconds(12);
  EXPECT_GE(knife::Game2Manager::Stage(), 3);
  EXPECT_FALSE(knife::Game2Manager::isGameOver());
}

TEST(KnifeAutoplayer, PlaysTheRealWheelsPastTheFirstBoss) {
  KnifeGame g;  // a fresh process: autoplay is set after it starts
  Autoplay on;
  int best = 0;
  for (int i = 0; i < 60 * 120; ++i) {
    g.sim.frame();
    best = std::max(best, knife::Game2Manager::Stage());
  }
  EXPECT_GE(best, 8);
}

TEST(KnifeAutoplayer, LetsTheOfferRunOutAndRestartsFromThePanel) {
  KnifeGame g;  // a fresh process: autoplay is set after it starts
  Autoplay on;
  g.useWheels(testWheel(5, 90));
  g.sim.frame();
  engine::Ref<knife::GamePlayManager> first = &g.game();
  g.game().GameOver();
  g.sim.runSeconds(3.6f);
  ASSERT_TRUE(first->gameOverShowing());
  g.sim.runSeconds(1.2f);
  EXPECT_FALSE(first) << "the scene was loaded again";
  ASSERT_NE(knife::GamePlayManager::instance(), nullptr);
  EXPECT_FALSE(knife::GamePlayManager::instance()->gameOverShowing());
  EXPECT_FALSE(knife::Game2Manager::isGameOver());
}
