// The autoplayer plays like a good player: it presses Play, fires when the aim line crosses
// the enemy's head, climbs, clears levels and starts again after a death; without --autoplay
// it does nothing.
#include <algorithm>

#include "gunman/autoplayer.h"
#include "tests/gunman/gunman_fixture.h"

namespace {
using namespace gunmantest;

gunman::GunmanAutoplayer* autoplayer() {
  return engine::world().findObjectOfType<gunman::GunmanAutoplayer>();
}

TEST(Autoplayer, ClearsALevelWithHeadshots) {
  GunmanGame g;
  engine::application::setAutoplay(true);
  const int level = g.stored("CurrentLevel", 1);
  // Within two minutes of play it reaches the next level (the scene reloads).
  ASSERT_TRUE(g.sim.runUntil([&] { return g.stored("CurrentLevel", 1) > level; }, 120));
  EXPECT_GT(g.stored("SPECIALPOINTS"), 20);
  EXPECT_GT(g.stored("HIGHSCORE"), 0);
  engine::application::setAutoplay(false);
}

TEST(Autoplayer, FiresOnlyWhenTheLineCrossesTheHead) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  engine::application::setAutoplay(true);
  const engine::Vec3 aim = g.headOf(g.enemy()) - engine::Vec3{0, autoplayer()->aimBelowHead, 0};
  float lastOff = 1e9f, closest = 1e9f;
  g.sim.runUntil(
      [&] {
        if (g.status() == Status::shooting) return true;
        lastOff = g.offLine(aim);
        closest = std::min(closest, lastOff);
        return false;
      },
      5);
  ASSERT_EQ(Status::shooting, g.status());
  // The line had swept through the head's point just as it fired (one frame moves the line
  // by about 0.04 at this distance), not before.
  EXPECT_LT(lastOff, autoplayer()->tolerance + 0.05f);
  EXPECT_GE(closest, lastOff - 0.05f);
  EXPECT_EQ(1, autoplayer()->volleys());
  engine::application::setAutoplay(false);
}

TEST(Autoplayer, DoesNothingWithoutAutoplay) {
  GunmanGame g;
  g.sim.runSeconds(5);
  EXPECT_TRUE(g.shown("Canvas/MainMenuGUI"));
  ASSERT_TRUE(g.play());
  g.sim.runSeconds(3);
  EXPECT_EQ(Status::aiming, g.status());
  EXPECT_EQ(0, autoplayer()->volleys());
}

}  // namespace
