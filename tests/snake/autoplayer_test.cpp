// The autoplayer: the lane it picks, and a minute of play in which it scores, grows and comes
// back from game over by itself.
#include <gtest/gtest.h>

#include "snake/autoplayer.h"
#include "snake_fixture.h"

using snaketest::block;
using snaketest::kEmpty;
using snaketest::SnakeGame;
using snaketest::token;

TEST(SnakeAutoplayer, PicksTheCheapestLaneAndTheNearestAmongEquals) {
  struct Case {
    std::vector<snake::LaneChoice> lanes;
    float headX;
    float want;
  };
  // Each lane is an x and a cost. In the first two cases lanes -1 and 1 tie at 3: from 0.8 lane 1
  // is 0.2 away and lane -1 is 1.8, so 1 wins, and -0.8 mirrors it. A cost below zero beats a free
  // lane that is nearer to the head, and a lone lane is taken whatever it costs.
  const std::vector<Case> cases = {
      {{{-2, 5}, {-1, 3}, {0, 9}, {1, 3}, {2, 8}}, 0.8f, 1},
      {{{-2, 5}, {-1, 3}, {0, 9}, {1, 3}, {2, 8}}, -0.8f, -1},
      {{{-2, 0}, {-1, 4}, {0, -3}, {1, 0}, {2, 2}}, 2, 0},
      {{{0, 7}}, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(snake::cheapestLane(c.lanes, c.headX).x, c.want);
}

TEST(SnakeAutoplayer, SteersToTheGapAndTheToken) {
  SnakeGame g;
  engine::application::setAutoplay(true);
  g.clearCourse();
  std::vector<snake::BlockScript*> rows = g.rows();
  // The only gap is in slot 3, x = 1, and the token behind it is in slot 0, x = -2, so the head
  // has to cross the board between the rows. A score of 0 then shows that no block was hit on the
  // way.
  g.setRow(rows[0], {block(9), block(9), block(9), kEmpty, block(9)});
  g.setRow(rows[1], {token(5), block(3), block(3), block(3), block(3)});
  ASSERT_TRUE(g.sim.runUntil([&] { return g.p()._isPlay; }, 3)) << "it starts the run";
  const bool past = g.runPast(rows[1]->transform().position().z + 1, 10);
  ASSERT_TRUE(past) << g.head()->transform().position().x << " "
                    << g.head()->transform().position().z << " balls " << g.balls() << " score "
                    << g.p().score();
  engine::application::setAutoplay(false);
  EXPECT_EQ(g.p().score(), 0);
  EXPECT_NEAR(g.head()->transform().position().x, -2, 0.3f);
  EXPECT_GT(g.balls(), 4) << "the token was taken";
}

TEST(SnakeAutoplayer, PlaysOnThroughGameOver) {
  SnakeGame g;
  engine::application::setAutoplay(true);
  int best = 0;
  // Over 4 minutes the clock makes blocks bigger than any snake: runs end and start again.
  for (int s = 0; s < 240; ++s) {
    g.sim.runSeconds(1);
    if (snake::player()) best = std::max(best, snake::player()->score());
  }
  engine::application::setAutoplay(false);
  EXPECT_GT(best, 20);
  EXPECT_GE(engine::store().getInt("_HighScore"), best);
  // Its taps never hit the sound switch: the player's choice and the music carry on.
  EXPECT_EQ(engine::store().getInt("SnakeSound", 1), 1);
  auto* music = g.sim.find("Main Camera")->getComponent<engine::AudioSource>();
  EXPECT_FALSE(music->mute());
  EXPECT_TRUE(music->isPlaying());
}
