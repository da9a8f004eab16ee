// The autoplayer through "VodUdid": it plays from the start menu, keeps the ball on the lane
// past coins and obstacles like a good player, and restarts after a game over.
#include <gtest/gtest.h>

#include "zigzag/autoplayer.h"
#include "zigzag_fixture.h"

using zigzag::GameState;
using zigzagtest::ZigzagGame;

TEST(ZigzagAutoplayer, PlaysALongRunOnAWideningLaneAndRestartsAfterItEnds) {
  ZigzagGame g;
  auto* bot = g.sim.get<zigzag::ZigzagAutoplayer>("Autoplayer");
  ASSERT_NE(bot, nullptr);
  engine::application::setAutoplay(true);
  struct Off {
    ~Off() { engine::application::setAutoplay(false); }
  } off;
  g.sim.frame();
  EXPECT_EQ(g.game().GameState(), GameState::Playing);
  int coinsSeen = 0, obstaclesSeen = 0;
  // Forty seconds take the band to its full width; a good player stays on.
  for (int i = 0; i < 40 * 4; ++i) {
    g.sim.runSeconds(0.25f);
    coinsSeen = std::max<int>(coinsSeen, int(g.game().listCoinControl.size()));
    obstaclesSeen = std::max<int>(obstaclesSeen, int(g.game().listObstacle.size()));
    ASSERT_EQ(g.game().GameState(), GameState::Playing) << "at " << (i + 1) * 0.25f << " s";
  }
  EXPECT_GE(g.game().xPathDistance, 4.0f);
  // Nearly every landing is on a centre point (2 points; 1 elsewhere on a piece).
  int landings = int(g.game().currentZPos - 50) / 5;
  EXPECT_GT(landings, 45);
  EXPECT_GE(g.score().Score, landings * 19 / 10) << landings << " landings";
  EXPECT_GT(g.coinsStored(), 15) << "coins on its way were picked";
  EXPECT_GT(obstaclesSeen, 0);
  // Pools stay bounded: pieces behind are recycled.
  EXPECT_LT(g.game().listPathControl.size(), 30u);
  // It restarts from the game-over screen and plays again.
  g.sim.key(engine::Key::O);
  ASSERT_TRUE(g.sim.runUntil([&] { return bot->restarts() == 1; }, 5));
  ASSERT_TRUE(g.sim.runUntil([&] { return g.game().GameState() == GameState::Playing; }, 3));
}
