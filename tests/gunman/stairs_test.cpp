// The staircase through the scene: placement, colours, brightening and props.
#include "tests/gunman/gunman_fixture.h"

namespace {
using namespace gunmantest;

TEST(Probe, GunAngle) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  engine::Vec3 head = g.headOf(g.enemy());
  printf("head %f %f enemy life %d\n", head.x, head.y, g.enemy()->life);
  ASSERT_TRUE(g.aimAt(head));
  g.tapScreen();
  for (int i = 0; i < 40; ++i) {
    g.sim.frame();
    auto* bm = gunman::BulletsManager::instance();
    for (auto& b : bm->bullets)
      if (b)
        printf("frame %d bullet %f %f\n", i, b->transform().position().x,
               b->transform().position().y);
    if (i % 5 == 0)
      printf("frame %d status %d life %d\n", i, int(g.status()), g.enemy() ? g.enemy()->life : 99);
  }
}

}  // namespace
