// Duels through the scene, as a player's taps play them: the sweep, volleys and how they are
// judged, headshot combos and coins, the enemy's shot back, climbing and the slide-in.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "tests/gunman/gunman_fixture.h"

namespace {
using namespace gunmantest;
using engine::Vec3;

bool ragdolled(Character* c) {
  return c && c->Graphics && c->Graphics->getComponent<engine::Rigidbody2D>();
}

// --- the sweep and the tap --------------------------------------------------------------------

TEST(Sweep, TheGunRisesToFortyFiveDegreesAndBackInTwoPointSevenSeconds) {
  GunmanGame g;
  g.sim.runSeconds(1);
  ASSERT_TRUE(g.click("Canvas/MainMenuGUI/PlayButton"));
  // The duel is armed at once; the enemy slides in while the gun already sweeps.
  ASSERT_TRUE(g.sim.runUntil([&] { return g.status() == Status::aiming; }, 1));
  // The player starts on the right half: the gun turns clockwise, to -45 (315).
  ASSERT_TRUE(g.player()->isRightOriented());
  float lowest = 360;
  float t = 0;
  bool back = false;
  while (t < 3.2f && !back) {
    g.sim.frame();
    t += g.sim.frameSeconds();
    float a = gunman::aimAngle(g.gun().gun->transform());
    if (a > 180) lowest = std::min(lowest, a);
    back = t > 1.5f && (a < 1 || a > 359.5f);
  }
  EXPECT_NEAR(315, lowest, 0.8f) << t;
  EXPECT_NEAR(2.7f, t, 0.15f);
  EXPECT_TRUE(g.gun().gunLine->enabled());
}

TEST(Sweep, KeysThatMeanNothingDoNotFireAndTheTapKeyFires) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  for (engine::Key k : {engine::Key::X, engine::Key::Left, engine::Key::Num5}) {
    g.sim.key(k);
    g.sim.frame();
    EXPECT_EQ(Status::aiming, g.status());
  }
  g.sim.key(engine::Key::Space);
  g.sim.frame();
  EXPECT_EQ(Status::shooting, g.status());
}

TEST(Sweep, ATapOnThePauseButtonDoesNotFire) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.click("Canvas/InGameGUI/PauseButton"));
  g.sim.frame();
  EXPECT_EQ(Status::aiming, g.status());
  EXPECT_TRUE(g.shown("Canvas/PauseGUI"));
}

// The flash turns with the gun on either half of the screen; where the gun points left it is
// mirrored, so its top stays up instead of turning upside down.
TEST(Sweep, TheMuzzleFlashPointsAlongTheShotWithItsTopUp) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  for (int duel = 0; duel < 2; ++duel) {
    SCOPED_TRACE(duel);
    ASSERT_TRUE(g.armed());
    const bool right = g.player()->isRightOriented();
    EXPECT_EQ(duel == 0, right);
    g.setGun(1, 1000);
    ASSERT_TRUE(g.fireAt(g.headOf(g.enemy())));
    g.sim.frame();
    engine::Object* flash = g.sim.find("GunShot");
    ASSERT_NE(nullptr, flash);
    const engine::Transform& t = flash->transform();
    const Vec3 at = t.position();
    const Vec3 forward = t.transformPoint({1, 0, 0}) - at;
    const Vec3 up = t.transformPoint({0, 1, 0}) - at;
    Vec3 shot = gunman::aimRight(g.gun().gun->transform());
    if (right) shot = shot * -1.0f;
    const float len = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    EXPECT_GT((forward.x * shot.x + forward.y * shot.y) / len, 0.99f);
    EXPECT_GT(up.y, 0);
    EXPECT_EQ(right, t.localScale().x < 0);
    ASSERT_TRUE(g.judged());
    ASSERT_TRUE(g.sim.runUntil([&] { return !g.sim.find("GunShot"); }, 3));
  }
}

// --- judging ----------------------------------------------------------------------------------

TEST(Volley, TwoBodyBulletsOnLifeFiveWithDamageThreeKillOnTheSecond) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.enemy()->life = 5;
  g.setGun(2, 3);
  g.gun().shooter->delayBetweenShots = 0.02f;  // both bullets along nearly the same line
  ASSERT_TRUE(g.fireAt(g.bodyOf(g.enemy())));
  std::vector<int> lives;
  engine::Ref<Character> enemy = g.enemy();
  g.sim.runUntil(
      [&] {
        if (lives.empty() || lives.back() != enemy->life) lives.push_back(enemy->life);
        return enemy->isDead();
      },
      2);
  EXPECT_EQ((std::vector<int>{5, 2, -1}), lives);
  EXPECT_TRUE(ragdolled(enemy.get()));
  // Dead pieces no longer count as hits.
  EXPECT_EQ("Untagged", enemy->graphicsProperty->head->tag());
  EXPECT_EQ("Untagged", enemy->graphicsProperty->body->tag());
  // Score: the level number per body hit.
  EXPECT_EQ(2, g.score().score());
  // The enemy's object goes 5 s later.
  g.sim.runSeconds(5.2f);
  EXPECT_FALSE(enemy);
}

TEST(Volley, AHeadshotTakesDoubleDamageAndScoresTwiceTheLevel) {
  struct Case {
    int level, life, damage, lifeAfter, score;
  };
  for (const Case& c : {Case{1, 10, 3, 4, 2}, Case{4, 20, 5, 10, 8}}) {
    SCOPED_TRACE(c.level);
    GunmanGame g([&] { engine::store().setInt("CurrentLevel", c.level); });
    ASSERT_TRUE(g.play());
    g.enemy()->life = c.life;
    g.setGun(1, c.damage);
    ASSERT_TRUE(g.fireAt(g.headOf(g.enemy())));
    ASSERT_TRUE(g.judged());
    EXPECT_EQ(c.lifeAfter, g.enemy()->life);
    EXPECT_EQ(c.score, g.score().score());
    // An ordinary enemy shows no damage number.
    EXPECT_EQ(nullptr, gunman::DamageText::instance());
  }
}

TEST(Volley, HeadshotCombosRaiseTheBannerAndDropThatManyCoins) {
  // Level 5: seven ordinary enemies before the boss.
  GunmanGame g([] { engine::store().setInt("CurrentLevel", 5); });
  ASSERT_TRUE(g.play());
  engine::ui::Text& banner = *g.headshots().headshotText;
  ASSERT_TRUE(g.killWithHeadshot());
  EXPECT_EQ(1, g.headshots().headshotsCombo);
  EXPECT_EQ("HEADSHOT", banner.text());
  EXPECT_TRUE(banner.object().activeInHierarchy());
  g.sim.frame();  // coins are credited when they appear
  EXPECT_EQ(1, g.stored("SPECIALPOINTS"));

  ASSERT_TRUE(g.killWithHeadshot());
  EXPECT_EQ(2, g.headshots().headshotsCombo);
  EXPECT_EQ("HEADSHOT X2", banner.text());
  g.sim.frame();
  EXPECT_EQ(1 + 2, g.stored("SPECIALPOINTS"));

  ASSERT_TRUE(g.killWithHeadshot());
  EXPECT_EQ("HEADSHOT X3", banner.text());
  g.sim.frame();
  EXPECT_EQ(1 + 2 + 3, g.stored("SPECIALPOINTS"));

  // A volley without a headshot ends the combo, even when it kills.
  ASSERT_TRUE(g.killWithBodyShot());
  EXPECT_EQ(0, g.headshots().headshotsCombo);
  g.sim.frame();
  EXPECT_EQ(6, g.stored("SPECIALPOINTS"));
  ASSERT_TRUE(g.killWithHeadshot());
  EXPECT_EQ("HEADSHOT", banner.text());
  g.sim.frame();
  EXPECT_EQ(7, g.stored("SPECIALPOINTS"));
}

TEST(Volley, AHeadshotThatDoesNotKillShowsTheEarlierComboAndRaisesItOnlyWhenJudged) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.enemy()->life = 100;
  g.setGun(2, 1);
  ASSERT_TRUE(g.fireAt(g.headOf(g.enemy())));
  // The first bullet's banner comes before the volley is judged: combo 0, no coin.
  ASSERT_TRUE(g.sim.runUntil([&] { return g.enemy()->life < 100; }, 2));
  EXPECT_EQ(0, g.headshots().headshotsCombo);
  EXPECT_EQ("HEADSHOT", g.headshots().headshotText->text());
  ASSERT_TRUE(g.judged());
  EXPECT_EQ(1, g.headshots().headshotsCombo);
  g.sim.frame();
  // The second bullet's banner read combo 0 too, or 1 once judged: at most one coin.
  EXPECT_LE(g.stored("SPECIALPOINTS"), 1);
}

TEST(Volley, ABulletTouchingAnUnlistedTagFliesOn) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.enemy()->life = 0;
  g.setGun(1, 3);
  // A tagged block in the line of fire, halfway to the head.
  Vec3 head = g.headOf(g.enemy());
  ASSERT_TRUE(g.aimAt(head));
  Vec3 tip = g.gun().gunTip->transform().position();
  engine::Object* block = g.sim.world().createObject("Block");
  block->setTag("Finish");
  block->transform().setPosition(Vec3::lerp(tip, head, 0.5f));
  block->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
  block->addComponent<engine::BoxCollider2D>()->setSize({0.5f, 0.5f});
  g.tapScreen();
  ASSERT_TRUE(g.judged());
  EXPECT_TRUE(g.enemy()->isDead());
}

TEST(Volley, AMissGetsThePlayerShotAboutPointEightFiveSecondsLater) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.setGun(1, 3);
  ASSERT_TRUE(g.miss());
  ASSERT_TRUE(g.sim.runUntil([&] { return g.status() == Status::waitingDeath; }, 2));
  float t = 0;
  ASSERT_TRUE(g.sim.runUntil(
      [&] {
        t += g.sim.frameSeconds();
        return ragdolled(g.player());
      },
      3));
  EXPECT_NEAR(0.85f, t, 0.06f);
  EXPECT_FALSE(g.enemy()->isDead());
  // The game is over a second later.
  EXPECT_FALSE(g.shown("Canvas/GameOverGUI"));
  g.sim.runSeconds(1.1f);
  EXPECT_TRUE(g.shown("Canvas/GameOverGUI"));
  EXPECT_EQ(gunman::GameState::gameover, gunman::GameFlowManager::instance()->gameState);
}

struct ScreenRect {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void add(engine::Vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool overlaps(const ScreenRect& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

// The screen rectangles of a character's shown sprites (body, head, gun).
std::vector<ScreenRect> spritesOnScreen(Character& c) {
  std::vector<ScreenRect> out;
  for (engine::SpriteRenderer* s : c.object().getComponentsInChildren<engine::SpriteRenderer>()) {
    if (!s->enabled() || !s->picture()) continue;
    const engine::Bounds b = s->bounds();
    ScreenRect r;
    for (float dx : {-1.0f, 1.0f})
      for (float dy : {-1.0f, 1.0f})
        if (auto p = engine::ui::eventSystem().worldToScreen(
                b.center + Vec3{b.extents.x * dx, b.extents.y * dy, 0}))
          r.add(*p);
    out.push_back(r);
  }
  return out;
}

// The banner shows for 1.1 s while the player climbs on and the next enemy slides in: it
// covers neither of them at any moment, on either side of the staircase.
TEST(Volley, TheHeadshotBannerNeverCoversThePlayerOrTheNextEnemy) {
  GunmanGame g([] { engine::store().setInt("CurrentLevel", 5); });
  ASSERT_TRUE(g.play());
  engine::Object& banner = *g.sim.find("Canvas/Headshot");
  engine::Object& text = g.headshots().headshotText->object();
  for (int kill = 0; kill < 5; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_TRUE(g.killWithHeadshot());
    ASSERT_TRUE(text.activeInHierarchy());
    int frames = 0;
    for (; text.activeInHierarchy(); ++frames, g.sim.frame()) {
      ScreenRect shown;
      for (const char* part : {"Text", "Backing"}) {
        engine::Transform* t = banner.transform().find(part);
        if (!t || !t->object().activeInHierarchy()) continue;
        auto corners = engine::ui::rectOf(t->object())->screenCorners();
        ASSERT_TRUE(corners);
        for (engine::Vec2 p : *corners) shown.add(p);
      }
      EXPECT_GE(shown.y0, 0);
      std::vector<Character*> watched{g.player()};
      if (g.enemy() && !g.enemy()->isDead()) watched.push_back(g.enemy());
      for (Character* c : watched)
        for (const ScreenRect& r : spritesOnScreen(*c))
          ASSERT_FALSE(shown.overlaps(r))
              << "frame " << frames << (c->isPlayer ? " player" : " enemy");
    }
    EXPECT_GT(frames, 55);
    ASSERT_TRUE(g.armed());
  }
}

// A falling corpse passes in front of the climbing player's flight: the living player is drawn
// over it, whatever gun he holds.
TEST(Volley, ThePlayerIsDrawnOverTheDead) {
  auto orders = [](engine::Object& o) {
    std::vector<int> out;
    for (engine::SpriteRenderer* s : o.getComponentsInChildren<engine::SpriteRenderer>(true))
      out.push_back(s->sortingOrder());
    return out;
  };
  for (const char* gun : {"Pistol", "Shotgun"}) {
    SCOPED_TRACE(gun);
    GunmanGame g([&] { engine::store().setString("SHOPITEMTOUSE", gun); });
    ASSERT_TRUE(g.play());
    engine::Ref<Character> dead = g.enemy();
    ASSERT_TRUE(g.killWithBodyShot());
    ASSERT_TRUE(ragdolled(dead.get()));
    const std::vector<int> corpse = orders(dead->object());
    const std::vector<int> player = orders(g.player()->object());
    ASSERT_FALSE(corpse.empty());
    ASSERT_FALSE(player.empty());
    EXPECT_GT(*std::min_element(player.begin(), player.end()),
              *std::max_element(corpse.begin(), corpse.end()));
  }
}

// --- climbing and the enemy -------------------------------------------------------------------

TEST(Climb, OnlyAStandingPlayerClimbsAndASecondRequestIsIgnored) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  gunman::CharacterMovement& m = *g.player()->movement;
  const Vec3 at = g.player()->transform().position();
  m.ClimbStairs();  // aiming: refused
  g.sim.runFrames(10);
  EXPECT_FALSE(m.isClimbing);
  EXPECT_EQ(at, g.player()->transform().position());
  EXPECT_EQ(1, m.currentStair);

  ASSERT_TRUE(g.killWithBodyShot());
  ASSERT_TRUE(m.isClimbing);
  gunman::PlayerStatusHandler::instance()->ChangeStatus(Status::standing);
  m.ClimbStairs();  // already climbing: ignored
  ASSERT_TRUE(g.sim.runUntil([&] { return !m.isClimbing; }, 5));
  EXPECT_EQ(2, m.currentStair);
  // The player ends on the last step of the flight he climbed, turned the other way.
  gunman::Stairs* flight = g.stairs().stair(1);
  EXPECT_EQ(flight->steps.back()->transform().position(), g.player()->transform().position());
  EXPECT_LT(g.player()->transform().localScale().x, 0);
}

TEST(Climb, TheFirstHopHasNoRise) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  const Vec3 start = g.player()->transform().position();
  ASSERT_TRUE(g.killWithBodyShot());
  // The first half hop pauses in place, then the player slides straight to step 0.
  std::vector<Vec3> path;
  for (int i = 0; i < 12; ++i) {
    path.push_back(g.player()->transform().position());
    g.sim.frame();
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(start, path[size_t(i)]) << i;
  const Vec3 step0 = g.stairs().stair(1)->steps[0]->transform().position();
  for (const Vec3& p : path) {
    EXPECT_LE(p.y, std::max(start.y, step0.y) + 1e-4f);  // never above the straight line
  }
}

TEST(Climb, ASurvivingBossRetreatsToTheTopPointAndTheDuelIsArmedAgain) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.killWithBodyShot()) << i;
  ASSERT_TRUE(g.armed(10));
  engine::Ref<Character> boss = g.enemy();
  ASSERT_TRUE(boss->isBoss);
  boss->life = 50;
  g.setGun(1, 3);
  ASSERT_TRUE(g.fireAt(g.bodyOf(boss.get())));
  ASSERT_TRUE(g.judged());
  ASSERT_TRUE(g.armed());
  EXPECT_EQ(boss.get(), g.enemy());
  EXPECT_EQ(47, boss->life);
  EXPECT_TRUE(g.sim.logged("boss not dead, continue"));
  // The boss stands on the top point of the flight above, not on its last step.
  gunman::Stairs* above = g.stairs().stair(g.player()->movement->currentStair);
  EXPECT_EQ(above->topPoint->transform().position(), boss->transform().position());
  EXPECT_NE(above->steps.back()->transform().position(), boss->transform().position());
  // A boss hit shows its damage as a number over it.
  ASSERT_NE(nullptr, gunman::DamageText::instance());
  EXPECT_EQ("-3", gunman::DamageText::instance()->textMesh->text());
}

TEST(Climb, AnOrdinaryEnemyThatSurvivesIsNotReplaced) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  engine::Ref<Character> enemy = g.enemy();
  enemy->life = 10;
  const Vec3 at = enemy->transform().position();
  g.setGun(1, 3);
  ASSERT_TRUE(g.fireAt(g.bodyOf(enemy.get())));
  ASSERT_TRUE(g.judged());
  ASSERT_TRUE(g.armed());
  EXPECT_EQ(enemy.get(), g.enemy());
  EXPECT_EQ(at, enemy->transform().position());
  EXPECT_EQ(2, g.player()->movement->currentStair);
}

TEST(SlideIn, AnEnemySlidesInFromTheSideItStandsOn) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  // The first enemy stands on the left half; after one climb the next stands on the right.
  for (int duel = 0; duel < 2; ++duel) {
    SCOPED_TRACE(duel);
    engine::Ref<Character> before = g.enemy();
    ASSERT_TRUE(g.killWithBodyShot());
    ASSERT_TRUE(g.sim.runUntil([&] { return g.enemy() != before.get(); }, 5));
    Character* e = g.enemy();
    const Vec3 target =
        g.stairs().stair(g.player()->movement->currentStair)->topPoint->transform().position();
    const float side = target.x < 0 ? -5.0f : 5.0f;
    const float x = e->transform().position().x;
    // Within its first frames it is nearer the edge than the top point.
    EXPECT_LT(std::fabs(x - side), std::fabs(x - target.x));
    ASSERT_TRUE(g.armed());
    EXPECT_EQ(target, e->transform().position());
    auto* slide = e->getComponent<gunman::CharactersSpawnEffect>();
    EXPECT_GE(slide->effect, 0);
    EXPECT_LE(slide->effect, 2);
  }
}

TEST(SlideIn, ThePlayerStartsOnTheLastStepOfTheBottomFlight) {
  GunmanGame g;
  EXPECT_EQ(g.stairs().stair(0)->steps.back()->transform().position(),
            g.player()->transform().position());
  EXPECT_EQ(Status::standing, g.status());
  EXPECT_EQ(nullptr, g.enemy());
}

}  // namespace
