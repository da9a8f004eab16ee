// Duels through the scene, as a player's taps play them: the sweep, volleys and how they are
// judged, headshot combos and coins, the enemy's shot back, climbing and the slide-in.
#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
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
  // Killing the player still removes the current enemy 5 s later, not the player.
  engine::Ref<Character> enemy = g.enemy();
  g.sim.runSeconds(5 - 1.1f - 0.1f);
  EXPECT_TRUE(enemy);
  g.sim.runSeconds(0.2f);
  EXPECT_FALSE(enemy);
  EXPECT_NE(nullptr, g.player());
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

// A damage number starts 0.2 away from where it is made, in a random direction, and goes
// after 3 s.
TEST(Volley, ADamageNumberStartsAFifthOfAUnitFromItsPlaceAndLastsThreeSeconds) {
  GunmanGame g;
  const engine::Template& number = gunman::CharacterHitsManager::instance()->damageTextEffect;
  std::vector<engine::Ref<engine::Object>> made;
  for (int i = 0; i < 6; ++i) {
    engine::Object* o = engine::instantiate(number, Vec3{1, 2, 0}, engine::Quat::identity());
    const Vec3 d = o->transform().position() - Vec3{1, 2, 0};
    EXPECT_NEAR(0.2f, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1e-4f);
    made.push_back(o);
  }
  g.sim.runSeconds(2.95f);
  for (auto& o : made) EXPECT_TRUE(o);
  g.sim.runSeconds(0.1f);
  for (auto& o : made) EXPECT_FALSE(o);
}

TEST(Climb, AnOrdinaryEnemyThatSurvivesIsNotReplaced) {
  // A life left at exactly 0 is still alive.
  for (int life : {10, 3}) {
    SCOPED_TRACE(life);
    GunmanGame g;
    ASSERT_TRUE(g.play());
    engine::Ref<Character> enemy = g.enemy();
    enemy->life = life;
    const Vec3 at = enemy->transform().position();
    g.setGun(1, 3);
    ASSERT_TRUE(g.fireAt(g.bodyOf(enemy.get())));
    ASSERT_TRUE(g.judged());
    ASSERT_TRUE(g.armed());
    EXPECT_EQ(life - 3, enemy->life);
    EXPECT_EQ(enemy.get(), g.enemy());
    EXPECT_EQ(at, enemy->transform().position());
    EXPECT_EQ(2, g.player()->movement->currentStair);
  }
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

namespace {
using namespace gunmantest;
using engine::Vec3;

// --- hops, slide-in and ragdoll ----------------------------------------------------------------

// Every hop after the first rises 0.7 above its step point, and each half hop lasts 0.1 s.
TEST(Climb, EachHopRisesZeroPointSevenAndHalfAHopTakesATenth) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  gunman::Stairs& flight = *g.stairs().stair(1);
  const int steps = int(flight.steps.size());
  ASSERT_TRUE(g.killWithBodyShot());
  ASSERT_TRUE(g.player()->movement->isClimbing);
  float highest = -1e9f, seconds = 0;
  while (g.player()->movement->isClimbing && seconds < 5) {
    g.sim.frame();
    seconds += g.sim.frameSeconds();
    highest = std::max(highest, g.player()->transform().position().y);
  }
  float highestStep = -1e9f;
  for (int i = 1; i < steps; ++i)
    highestStep = std::max(highestStep, flight.steps[size_t(i)]->transform().position().y);
  EXPECT_NEAR(highestStep + 0.7f, highest, 1e-4f);
  // Two half hops per step, each a tenth of a second and at most a frame more.
  const float dt = float(g.sim.frameSeconds());
  EXPECT_GE(seconds, 2 * steps * 0.1f - dt);
  EXPECT_LE(seconds, 2 * steps * (0.1f + dt) + dt);
}

// An enemy slides in from x = +-5 on its own side: straight in 0.35 s, slowly in 0.7 s, or
// from one unit higher in 0.35 s.
TEST(SlideIn, EachOfTheThreeEntrancesStartsAtTheEdgeAndTakesItsTime) {
  GunmanGame g([] { engine::store().setInt("CurrentLevel", 12); });
  ASSERT_TRUE(g.play());
  std::set<int> seen;
  const float dt = float(g.sim.frameSeconds());
  for (int duel = 0; duel < 14 && seen.size() < 3; ++duel) {
    SCOPED_TRACE(duel);
    Character* e = g.enemy();
    auto* slide = e->getComponent<gunman::CharactersSpawnEffect>();
    ASSERT_NE(nullptr, slide);
    const Vec3 target =
        g.stairs().stair(g.player()->movement->currentStair)->topPoint->transform().position();
    const float time = slide->effect == 1 ? 0.7f : 0.35f;
    if (duel > 0) {
      // The first frame moved it dt / time of the way from its start: work the start out.
      const float k = dt / time;
      const Vec3 at = e->transform().position();
      const Vec3 start = (at - target * k) * (1 / (1 - k));
      EXPECT_NEAR(target.x < 0 ? -5.0f : 5.0f, start.x, 1e-3f);
      EXPECT_NEAR(target.y + (slide->effect == 2 ? 1.0f : 0.0f), start.y, 1e-3f);
      float took = dt;
      while (!slide->arrived() && took < 2) {
        g.sim.frame();
        took += dt;
      }
      EXPECT_NEAR(time, took, 2.5f * dt);
    }
    seen.insert(slide->effect);
    ASSERT_TRUE(g.armed());
    engine::Ref<Character> before = g.enemy();
    ASSERT_TRUE(g.killWithBodyShot());
    ASSERT_TRUE(g.sim.runUntil([&] { return g.enemy() && g.enemy() != before.get(); }, 5));
  }
  EXPECT_EQ((std::set<int>{0, 1, 2}), seen);
}

// The body falls with an impulse of (r, 5), r an integer in -3..2, spinning at 20 rad/s; the
// gun with (r2, 1), r2 in -2..1, spinning at r3 rad/s, r3 in -3..2.
TEST(Ragdoll, TheBodyAndTheGunFallWithTheirImpulses) {
  GunmanGame g;
  gunman::CharacterHitsManager& hits = *gunman::CharacterHitsManager::instance();
  std::set<int> bodyX, gunX, gunSpin;
  for (int i = 0; i < 60; ++i) {
    engine::Object* o = g.sim.world().createObject("Fallen");
    auto* c = o->addComponent<Character>();
    c->Graphics = g.sim.world().createObject("Graphics", &o->transform());
    c->GunGraphics = g.sim.world().createObject("Gun", &o->transform());
    hits.KillCharacter(c);
    auto* body = c->Graphics->getComponent<engine::Rigidbody2D>();
    auto* gun = c->GunGraphics->getComponent<engine::Rigidbody2D>();
    ASSERT_TRUE(body && gun);
    EXPECT_FLOAT_EQ(5, body->velocity().y);
    EXPECT_NEAR(20 * 57.29578f, body->angularVelocity(), 0.01f);
    EXPECT_FLOAT_EQ(1, gun->velocity().y);
    bodyX.insert(int(std::lround(body->velocity().x)));
    gunX.insert(int(std::lround(gun->velocity().x)));
    gunSpin.insert(int(std::lround(gun->angularVelocity() / 57.29578f)));
  }
  EXPECT_EQ((std::set<int>{-3, -2, -1, 0, 1, 2}), bodyX);
  EXPECT_EQ((std::set<int>{-2, -1, 0, 1}), gunX);
  EXPECT_EQ((std::set<int>{-3, -2, -1, 0, 1, 2}), gunSpin);
}

// --- the gun's sweep, line and pie -------------------------------------------------------------

// At x <= 0 the gun sweeps up to +45 degrees, at x > 0 to -45; the pie covers the angle (a
// full tilt is an eighth of the circle) and the aim line is longest at full tilt.
TEST(Sweep, TheSideDecidesTheTurnAndThePieAndLineFollowTheAngle) {
  struct Case {
    float playerX;
    float peak;  // degrees, 0..360
  };
  for (const Case& c : {Case{0, 45}, Case{-2.25f, 45}, Case{2.25f, 315}}) {
    SCOPED_TRACE(c.playerX);
    GunmanGame g;
    ASSERT_TRUE(g.play());
    Vec3 at = g.player()->transform().position();
    g.player()->transform().setPosition({c.playerX, at.y, at.z});
    engine::ui::Image& pie = *gunman::AimCanvas::instance()->aimImage;
    float peakOff = 360, widestPie = 0;
    float lineAtPeak = 0;
    // One whole sweep, up and back to level.
    for (int i = 0; i < 170; ++i) {
      g.sim.frame();
      const float a = gunman::aimAngle(g.gun().gun->transform());
      const float off = std::fabs(engine::mathf::deltaAngle(a, c.peak));
      if (off < peakOff) {
        peakOff = off;
        lineAtPeak = gunman::GunLine::instance()->transform().localScale().x;
      }
      widestPie = std::max(widestPie, pie.fillAmount());
    }
    EXPECT_LT(peakOff, 0.8f);
    EXPECT_NEAR(0.125f, widestPie, 0.003f);
    EXPECT_NEAR(2, lineAtPeak, 0.01f);
  }
}

// --- bullets -----------------------------------------------------------------------------------

TEST(Bullets, FlyAtTenUnitsASecondAlongTheirDirection) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.enemy()->life = 1000;
  ASSERT_TRUE(g.sim.runUntil([&] { return g.gun().lerper() > 0.5f; }, 3));
  g.tapScreen();
  g.sim.frame();
  std::vector<gunman::Bullet*> flying = g.sim.world().findObjectsOfType<gunman::Bullet>();
  ASSERT_FALSE(flying.empty());
  engine::Ref<gunman::Bullet> b = flying.front();
  const Vec3 before = b->transform().position();
  g.sim.frame();
  ASSERT_TRUE(b);
  const Vec3 moved = b->transform().position() - before;
  const Vec3 want = b->direction() * float(10 * g.sim.frameSeconds());
  EXPECT_NEAR(want.x, moved.x, 1e-4f);
  EXPECT_NEAR(want.y, moved.y, 1e-4f);
}

// The guns the shop sells, as shipped: each volley has the gun's number of bullets at the
// gun's delay, each hit takes the gun's damage, and no bullet turns by more than its spread.
TEST(Bullets, EveryShippedGunFiresAsItsDataSays) {
  struct Gun {
    const char* name;
    float shots, delay;
    int damage;
    float spread;
  };
  for (const Gun& want : {Gun{"Pistol", 2, 0.1f, 3, 0.1f}, Gun{"Revolver", 1, 0.1f, 6, 0.03f},
                          Gun{"Uzi", 5, 0.06f, 2, 0.14f}, Gun{"Shotgun", 4, 0.02f, 3, 0.3f}}) {
    SCOPED_TRACE(want.name);
    GunmanGame g([&] { engine::store().setString("SHOPITEMTOUSE", want.name); });
    ASSERT_TRUE(g.play());
    gunman::GunShooter& gun = *g.gun().shooter;
    EXPECT_EQ(std::string(want.name), g.gun().gun->name());
    EXPECT_FLOAT_EQ(want.shots, gun.numberOfShots);
    EXPECT_FLOAT_EQ(want.delay, gun.delayBetweenShots);
    EXPECT_EQ(want.damage, gun.bulletDamage);
    EXPECT_FLOAT_EQ(want.spread, gun.ySpread);

    engine::Ref<Character> enemy = g.enemy();
    enemy->life = 1000;
    ASSERT_TRUE(g.fireAt(g.bodyOf(enemy.get())));
    // Follow the volley: when each bullet appears, how it turned, what each hit took.
    std::set<gunman::Bullet*> known;
    std::vector<float> firedAt;
    int lifeBefore = enemy->life;
    float t = 0;
    bool multiples = true;
    for (; t < 1.5f; t += float(g.sim.frameSeconds())) {
      for (gunman::Bullet* b : g.sim.world().findObjectsOfType<gunman::Bullet>()) {
        if (!known.insert(b).second) continue;
        firedAt.push_back(t);
        // The spread changes only the direction's y: the rest is the gun's unit line, upwards.
        const Vec3 d = b->direction();
        const float unspread = std::sqrt(std::max(0.0f, 1 - d.x * d.x));
        EXPECT_LE(std::fabs(d.y - unspread), want.spread + 1e-4f);
      }
      if (enemy->life != lifeBefore) {
        multiples = multiples && (lifeBefore - enemy->life) % want.damage == 0;
        lifeBefore = enemy->life;
      }
      g.sim.frame();
    }
    // (A wide gun's whole volley may miss; each hit it lands takes its damage.)
    EXPECT_TRUE(multiples);
    ASSERT_EQ(size_t(want.shots), firedAt.size());
    const float dt = float(g.sim.frameSeconds());
    const float span = firedAt.back() - firedAt.front();
    EXPECT_GE(span, (want.shots - 1) * (want.delay - dt) - 1e-4f);
    EXPECT_LE(span, (want.shots - 1) * (want.delay + dt) + 1e-4f);
  }
}

// A bullet into a flight raises dust; one that leaves the view ends on the bounds unseen.
TEST(Bullets, AFlightShowsTheHitAndTheBoundsDoNot) {
  for (bool intoFlight : {true, false}) {
    SCOPED_TRACE(intoFlight);
    GunmanGame g;
    ASSERT_TRUE(g.play());
    g.setGun(1, 3);
    if (intoFlight) {
      ASSERT_TRUE(g.miss());
    } else {
      // Far above the enemy's head, where nothing but the bounds is in the way.
      ASSERT_TRUE(g.fireAt(g.headOf(g.enemy()) + Vec3{0, 1.5f, 0}, 0.2f));
    }
    ASSERT_TRUE(g.sim.runUntil([&] { return g.status() == Status::waitingDeath; }, 3));
    EXPECT_EQ(intoFlight, g.sim.find("StairHit") != nullptr);
  }
}

// Each blood piece bursts with 6 times a direction in space, seen in the plane, plus (0, 1):
// over many pieces the sideways part averages out and the (0, 1) remains.
TEST(Particles, BloodPiecesBurstAtSixAndRiseByOneOnAverage) {
  GunmanGame g;
  gunman::BulletsManager& bullets = *gunman::BulletsManager::instance();
  for (int i = 0; i < 40; ++i) bullets.SpawnBulletParticle(bullets.bloodParticle, {0, 0, 0});
  g.sim.frame();
  engine::Vec2 sum{0, 0};
  int pieces = 0;
  for (gunman::HitPlayerParticle* burst :
       g.sim.world().findObjectsOfType<gunman::HitPlayerParticle>())
    for (auto& piece : burst->particles) {
      const engine::Vec2 v = piece->velocity();
      const engine::Vec2 spread = v - engine::Vec2{0, 1};
      EXPECT_LE(std::sqrt(spread.x * spread.x + spread.y * spread.y), 6.25f);
      sum = sum + v;
      ++pieces;
    }
  ASSERT_EQ(40 * 9, pieces);
  // A piece's part along one axis has a standard deviation of 6 / sqrt(3): its mean over 360
  // pieces about 0.18.
  EXPECT_NEAR(0, sum.x / float(pieces), 0.6f);
  EXPECT_NEAR(1, sum.y / float(pieces), 0.6f);
}

// Once the enemy is dead, the volley's later bullets report it done again; the combo still
// rises by one only.
TEST(Volley, TheComboRisesOncePerVolleyEvenWhenLateBulletsReportAgain) {
  GunmanGame g;  // the shipped pistol: two bullets a tenth apart, 3 damage, 6 on the head
  ASSERT_TRUE(g.play());
  g.gun().shooter->ySpread = 0;  // the first bullet surely on the head
  engine::Ref<Character> enemy = g.enemy();
  ASSERT_LE(enemy->life, 5);
  ASSERT_TRUE(g.fireAt(g.headOf(enemy.get()), 0.02f));
  ASSERT_TRUE(g.sim.runUntil([&] { return enemy->isDead(); }, 2));
  // Both bullets resolved.
  ASSERT_TRUE(
      g.sim.runUntil([&] { return g.sim.world().findObjectsOfType<gunman::Bullet>().empty(); }, 3));
  EXPECT_EQ(1, g.headshots().headshotsCombo);
  g.sim.frame();
  EXPECT_EQ(1, g.stored("SPECIALPOINTS"));
}

// Blood pieces burst with an impulse of 6 in a random direction plus (0, 1); the burst goes
// after 10 s, a muzzle flash after 2 s.
TEST(Particles, BloodBurstsAndGoesAfterTenSecondsAFlashAfterTwo) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.enemy()->life = 100;
  g.setGun(1, 3);
  ASSERT_TRUE(g.fireAt(g.bodyOf(g.enemy())));
  g.sim.frame();
  engine::Ref<engine::Object> flash = g.sim.find("GunShot");
  ASSERT_TRUE(flash);
  const float dt = float(g.sim.frameSeconds());
  float flashLife = dt, bloodLife = 0;
  engine::Ref<engine::Object> blood;
  for (float t = 0; t < 12 && (flash || blood || bloodLife == 0); t += dt) {
    g.sim.frame();
    if (flash) flashLife += dt;
    if (blood) bloodLife += dt;
    if (!blood && bloodLife == 0 && (blood = g.sim.find("Blood"))) {
      bloodLife = dt;
      auto* burst = blood->getComponent<gunman::HitPlayerParticle>();
      ASSERT_FALSE(burst->particles.empty());
      // 6 times a direction in space, seen in the plane, and (0, 1).
      float fastest = 0;
      for (auto& piece : burst->particles) {
        const engine::Vec2 v = piece->velocity() - engine::Vec2{0, 1};
        const float speed = std::sqrt(v.x * v.x + v.y * v.y);
        EXPECT_LE(speed, 6.25f);
        fastest = std::max(fastest, speed);
      }
      EXPECT_GT(fastest, 5);
    }
  }
  EXPECT_NEAR(2, flashLife, 3 * dt) << "the flash";
  EXPECT_NEAR(10, bloodLife, 3 * dt);
}

}  // namespace
