// The autoplayer plays "SoundBird" like a good player: it picks touch control, starts, flies
// through the gaps, takes the locks, collects candies and restarts after a death.
#include "bird/autoplayer.h"
#include "bird_fixture.h"

using bird::SGameState;
using birdtest::BirdGame;

TEST(BirdAutoplayer, FliesThroughTheGapsCollectingCandies) {
  BirdGame g([] { engine::application::setAutoplay(true); });
  int flights = 0, deaths = 0, best = 0, gatesOpened = 0;
  SGameState last = g.state();
  // Addresses of locks already counted. A lock stays in the world for many frames after opening,
  // and insert reports true only the first time. The pointers are compared and never followed, so
  // a lock destroyed later does no harm.
  std::set<const void*> opened;
  // 60 frames a second for 90 seconds, 5400 frames in all.
  for (int i = 0; i < 60 * 90; ++i) {
    g.sim.frame();
    const SGameState now = g.state();
    // Counts changes of state, not frames spent in it: a flight is one step into Playing, however
    // long it lasts.
    if (now == SGameState::Playing && last != SGameState::Playing) ++flights;
    if (now == SGameState::Dead && last != SGameState::Dead) ++deaths;
    best = std::max(best, bird::ScoreManagerScript::Score());
    for (bird::LockBase* lock : g.sim.world().findObjectsOfType<bird::LockBase>())
      if (lock->opened() && opened.insert(lock).second) ++gatesOpened;
    last = now;
  }
  // The switch is global and would otherwise stay on for the tests that follow.
  engine::application::setAutoplay(false);
  EXPECT_TRUE(bird::BirdManager::IsTouching());
  EXPECT_GE(flights, 1);
  EXPECT_LE(deaths, 2) << "ninety seconds with few deaths";
  EXPECT_GE(best, 25) << "candies collected in one flight";
  EXPECT_GE(gatesOpened, 3);
  // The bill keeps adding up over flights while the score starts from zero, so it is at least the
  // best single score.
  EXPECT_GE(engine::store().getInt("Bill"), best);
}

TEST(BirdAutoplayer, RestartsFromTheGameOverPanel) {
  BirdGame g([] { engine::application::setAutoplay(true); });
  ASSERT_TRUE(g.sim.runUntil([&] { return g.state() == SGameState::Playing; }, 4));
  // Death is forced directly, so only the autoplayer can bring the state back to Playing.
  g.bird().FlappyDies();
  ASSERT_TRUE(g.sim.runUntil([&] { return g.state() == SGameState::Playing; }, 5))
      << "restarted and flying again";
  engine::application::setAutoplay(false);
  EXPECT_EQ(engine::store().getInt("DEATHCOUNT"), 1);
}

TEST(BirdAutoplayer, DoesNothingWithoutAutoplay) {
  BirdGame g;
  g.sim.runSeconds(3);
  EXPECT_EQ(g.state(), SGameState::Intro);
  EXPECT_TRUE(g.shown("ButtonStart"));
}
