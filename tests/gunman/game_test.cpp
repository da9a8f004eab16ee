// The game flow through the scene: the menu's Play, bosses and their health bar, the
// progress bar, the level end with its coin shower and reload, death and game over, score and
// the stored counters.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "tests/gunman/gunman_fixture.h"

namespace {
using namespace gunmantest;
using gunman::GameState;

TEST(Levels, EnemiesPerLevelAndBossLifeFollowTheLevel) {
  struct Case {
    int level, enemies, bossLife;
  };
  for (const Case& c : {Case{1, 4, 3}, Case{2, 5, 4}, Case{11, 14, 13}, Case{12, 15, 14},
                        Case{40, 15, 42}, Case{98, 15, 100}, Case{200, 15, 100}}) {
    SCOPED_TRACE(c.level);
    GunmanGame g([&] { engine::store().setInt("CurrentLevel", c.level); });
    EXPECT_EQ(c.enemies, g.bosses().enemiesPerLevel());
    EXPECT_EQ(c.bossLife, g.bosses().GetBossLife());
    g.sim.frame();
    EXPECT_EQ("第" + std::to_string(c.level) + "关",
              gunman::ExpLevelManager::instance()->levelText->text());
  }
}

// Whatever level is stored, the level is played whole by the same rules: ordinary enemies
// first, then a boss with life, and the next level stored when it falls.
TEST(Levels, AnyStoredLevelPlaysByTheRules) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int stored, level, enemies, bossLife, next;
  };
  for (const Case& c :
       {Case{-5, 1, 4, 3, 2}, Case{0, 1, 4, 3, 2}, Case{1, 1, 4, 3, 2}, Case{50, 50, 15, 52, 51},
        Case{98, 98, 15, 100, 99}, Case{kMax, kMax, 15, 100, kMax}}) {
    SCOPED_TRACE(c.stored);
    GunmanGame g([&] { engine::store().setInt("CurrentLevel", c.stored); });
    g.sim.frame();
    EXPECT_EQ("第" + std::to_string(c.level) + "关",
              gunman::ExpLevelManager::instance()->levelText->text());
    ASSERT_TRUE(g.play());
    int ordinary = 0;
    while (!g.enemy()->isBoss) {
      ASSERT_FALSE(g.enemy()->isDead());
      ASSERT_TRUE(g.killWithHeadshot()) << ordinary;
      ++ordinary;
      ASSERT_TRUE(g.sim.runUntil([&] { return g.enemy() && !g.enemy()->isDead(); }, 5));
      ASSERT_LE(ordinary, c.enemies);
    }
    EXPECT_EQ(c.enemies - 1, ordinary);
    EXPECT_EQ(c.bossLife, g.enemy()->life);
    ASSERT_TRUE(g.armed(5));
    // Every hit scored the level number twice; a score past the int range stays at its top.
    const long long score = 2LL * c.level * ordinary;
    EXPECT_EQ(std::min<long long>(score, kMax), g.score().score());
    g.setGun(1, 1000);
    engine::Ref<Character> boss = g.enemy();
    ASSERT_TRUE(g.fireAt(g.headOf(boss.get())));
    ASSERT_TRUE(g.sim.runUntil([&] { return boss->isDead(); }, 2));
    EXPECT_TRUE(g.game().levelCompleted());
    EXPECT_EQ(c.next, g.stored("CurrentLevel"));
    // The scene is loaded again on the next level, its menu waiting for Play.
    ASSERT_TRUE(g.sim.runUntil([&] { return !boss; }, 5));
    g.sim.frame();
    EXPECT_TRUE(g.shown("Canvas/MainMenuGUI"));
  }
}

TEST(Levels, LevelOneHasThreeEnemiesThenABossWithLifeThree) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  engine::ui::Slider& progress = *g.bosses().slider;
  std::vector<float> bar;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(g.armed()) << i;
    EXPECT_FALSE(g.enemy()->isBoss);
    bar.push_back(progress.value());
    ASSERT_TRUE(g.killWithBodyShot()) << i;
  }
  EXPECT_NEAR(0, bar[0], 1e-6f);
  EXPECT_NEAR(2.0f / 3.0f, bar[1], 1e-6f);
  EXPECT_NEAR(1, bar[2], 1e-6f);
  // The fourth is the boss: its sign and name come first, the level label goes.
  ASSERT_TRUE(g.sim.runUntil([&] { return g.enemy() && g.enemy()->isBoss; }, 5));
  EXPECT_EQ(3, g.enemy()->life);
  EXPECT_TRUE(g.shown("Canvas/BossSign"));
  EXPECT_FALSE(g.shown("Canvas/InGameGUI/LevelLabel"));
  EXPECT_NE(Status::aiming, g.status());
  ASSERT_TRUE(g.armed(5));
  auto* sign = g.bosses().bossSignCanvas->getComponent<gunman::BossSign>();
  EXPECT_EQ(g.enemy()->graphicsProperty->enemyName, sign->bossName->text());
  EXPECT_NE("Unnamed", sign->bossName->text());
  EXPECT_FLOAT_EQ(3, sign->startValue());
  EXPECT_TRUE(g.shown("Canvas/BossSign/Banner/HealthBar"));
  EXPECT_FLOAT_EQ(1, sign->slider->value());
  // The bar follows the boss's life.
  g.enemy()->life = 1;
  g.sim.frame();
  EXPECT_NEAR(1.0f / 3.0f, sign->slider->value(), 1e-6f);
}

// The boss banner sits where the level label was, clear of the boss on the flight above, so
// the head stays a target and the damage numbers over it stay readable.
TEST(Levels, TheBossBannerLeavesTheBossHeadInTheClear) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.killWithBodyShot()) << i;
  ASSERT_TRUE(g.sim.runUntil([&] { return g.enemy() && g.enemy()->isBoss; }, 5));
  ASSERT_TRUE(g.armed(5));
  engine::Object* banner = g.sim.find("Canvas/BossSign/Banner");
  ASSERT_TRUE(banner && banner->activeInHierarchy());
  auto corners = engine::ui::rectOf(*banner)->screenCorners();
  ASSERT_TRUE(corners);
  float bottom = std::min((*corners)[0].y, (*corners)[2].y);
  auto* head = g.enemy()->graphicsProperty->head->getComponentInChildren<engine::SpriteRenderer>();
  ASSERT_TRUE(head);
  engine::Bounds b = head->bounds();
  // The top of the head, a little above it for the damage number.
  std::optional<engine::Vec2> top =
      engine::ui::eventSystem().worldToScreen(b.center + engine::Vec3{0, b.extents.y * 1.5f, 0});
  ASSERT_TRUE(top);
  EXPECT_LT(top->y, bottom) << "the banner covers the boss's head";
}

TEST(Levels, KillingTheBossShowersCoinsStoresTheNextLevelAndReloads) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.killWithBodyShot()) << i;
  ASSERT_TRUE(g.armed(6));
  ASSERT_TRUE(g.enemy()->isBoss);
  const int coins = g.stored("SPECIALPOINTS");
  // A level-ending kill leaves the status at shooting: wait for the boss to fall.
  g.setGun(1, 1000);
  engine::Ref<Character> boss = g.enemy();
  ASSERT_TRUE(g.fireAt(g.bodyOf(boss.get())));
  ASSERT_TRUE(g.sim.runUntil([&] { return boss->isDead(); }, 2));
  EXPECT_EQ(Status::shooting, g.status());
  EXPECT_TRUE(g.game().levelCompleted());
  EXPECT_EQ(2, g.stored("CurrentLevel"));
  g.sim.frame();
  const int shower = g.stored("SPECIALPOINTS") - coins;
  EXPECT_GE(shower, 20);
  EXPECT_LE(shower, 40);
  EXPECT_EQ(1, g.host().count("show_Inter_Ad"));
  // The fade starts after 1 s; the reload comes after the fade and 0.75 s more.
  engine::Ref<gunman::GameEngine> before = &g.game();
  g.sim.runSeconds(1.0f + 0.6f + 0.6f - g.sim.frameSeconds());
  EXPECT_TRUE(before);
  g.sim.runSeconds(0.3f);
  EXPECT_FALSE(before);
  ASSERT_NE(nullptr, gunman::GameEngine::instance());
  EXPECT_TRUE(g.shown("Canvas/MainMenuGUI"));
  EXPECT_EQ(5, g.bosses().enemiesPerLevel());
}

// The boss falls at the side of the screen; its coins burst out where the player sees them and
// every one of them ends in the wallet.
TEST(Levels, TheLevelEndCoinsBurstInViewAndFlyToTheWallet) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.killWithBodyShot()) << i;
  ASSERT_TRUE(g.armed(6));
  engine::Ref<Character> boss = g.enemy();
  ASSERT_TRUE(boss->isBoss);
  g.setGun(1, 1000);
  ASSERT_TRUE(g.fireAt(g.bodyOf(boss.get())));
  ASSERT_TRUE(g.sim.runUntil([&] { return boss->isDead(); }, 2));
  ASSERT_TRUE(g.game().levelCompleted());
  struct Seen {
    engine::Ref<gunman::ChijiCoin> coin;
    engine::Vec3 last;
  };
  std::vector<Seen> coins;
  for (gunman::ChijiCoin* c : g.sim.world().findObjectsOfType<gunman::ChijiCoin>())
    coins.push_back({c, {}});
  ASSERT_GE(coins.size(), 20u);
  ASSERT_LE(coins.size(), 40u);
  const engine::Vec2 screen{540, 960};
  std::optional<engine::Vec2> wallet;
  float t = 0;
  for (bool any = true; any && t < 3; t += g.sim.frameSeconds(), g.sim.frame()) {
    any = false;
    wallet = engine::ui::screenCentre(*g.sim.find("Canvas/InGameGUI/Coins/Coin"));
    ASSERT_TRUE(wallet);
    for (Seen& s : coins) {
      if (!s.coin || s.coin->object().markedForDestroy()) continue;
      any = true;
      s.last = engine::Camera::main()->worldToScreenPoint(s.coin->transform().position());
      ASSERT_TRUE(s.last.x > 0 && s.last.x < screen.x && s.last.y > 0 && s.last.y < screen.y)
          << "a coin at " << s.last.x << ", " << s.last.y << " after " << t << " s";
    }
  }
  // Every coin went into the wallet before its three seconds were up.
  EXPECT_LT(t, 2.9f);
  for (const Seen& s : coins) {
    EXPECT_NEAR(wallet->x, s.last.x, 8);
    EXPECT_NEAR(wallet->y, s.last.y, 8);
  }
}

// Clears level 1 and returns the coins the boss's fall showered, read as they appear: each
// coin's impulse up and sideways in `up` and `side`.
int clearLevelOne(GunmanGame& g, std::vector<float>* up = nullptr,
                  std::vector<float>* side = nullptr) {
  if (!g.play()) return -1;
  for (int i = 0; i < 3; ++i)
    if (!g.killWithBodyShot()) return -1;
  if (!g.armed(6) || !g.enemy()->isBoss) return -1;
  g.setGun(1, 1000);
  engine::Ref<Character> boss = g.enemy();
  const int before = g.stored("SPECIALPOINTS");
  if (!g.fireAt(g.bodyOf(boss.get())) || !g.sim.runUntil([&] { return boss->isDead(); }, 2))
    return -1;
  g.sim.frame();
  for (gunman::ChijiCoin* c : g.sim.world().findObjectsOfType<gunman::ChijiCoin>()) {
    if (up) up->push_back(c->rigid->velocity().y);
    if (side) side->push_back(c->rigid->velocity().x);
  }
  return g.stored("SPECIALPOINTS") - before;
}

// Each fall of a boss showers 20 to 40 coins (the whole part of a draw in [20, 40]), each
// thrown up by 3 to 6 and sideways by -3 to 3.
TEST(Levels, EveryLevelEndShowersTwentyToFortyCoins) {
  std::vector<int> showers;
  std::vector<float> up, side;
  for (int level = 0; level < 20; ++level) {
    GunmanGame g([&] { engine::random().setSeed(uint64_t(100 + level)); });
    const int coins = clearLevelOne(g, &up, &side);
    ASSERT_GE(coins, 0) << level;
    showers.push_back(coins);
  }
  for (int k : showers) {
    EXPECT_GE(k, 20);
    EXPECT_LE(k, 40);
  }
  EXPECT_LT(*std::min_element(showers.begin(), showers.end()),
            *std::max_element(showers.begin(), showers.end()));
  // The first physics step may already have pulled them down a little.
  const float g = 9.81f * 0.02f + 1e-3f;
  for (float v : up) {
    EXPECT_GE(v, 3 - g);
    EXPECT_LE(v, 6 + 1e-3f);
  }
  for (float v : side) {
    EXPECT_GE(v, -3 - 1e-3f);
    EXPECT_LE(v, 3 + 1e-3f);
  }
  EXPECT_GT(*std::max_element(up.begin(), up.end()), 5.5f);
  EXPECT_GT(*std::max_element(side.begin(), side.end()), 2.5f);
}

// Where no wallet is shown the coins fall away and are gone three seconds after they came.
TEST(Levels, CoinsWithNoWalletInViewGoAfterThreeSeconds) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.gui().HideInGameGUI();
  ASSERT_TRUE(g.killWithHeadshot());
  std::vector<gunman::ChijiCoin*> found = g.sim.world().findObjectsOfType<gunman::ChijiCoin>();
  ASSERT_EQ(1u, found.size());
  engine::Ref<gunman::ChijiCoin> coin = found.front();
  g.sim.runSeconds(2.9f);
  EXPECT_TRUE(coin);
  g.sim.runSeconds(0.2f);
  EXPECT_FALSE(coin);
}

TEST(Levels, ADeathKeepsTheLevelAndTheNextAttemptStartsAtItsFirstEnemy) {
  GunmanGame g([] { engine::store().setInt("CurrentLevel", 3); });
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.killWithBodyShot());
  ASSERT_TRUE(g.armed());
  ASSERT_TRUE(g.miss());
  ASSERT_TRUE(g.sim.runUntil([&] { return g.shown("Canvas/GameOverGUI"); }, 4));
  EXPECT_EQ(3, g.stored("CurrentLevel"));
  EXPECT_EQ(1, g.host().count("show_Inter_Ad"));
  // A death after the game has ended is ignored.
  gunman::GameEventsCollection::instance()->GameFinished(false);
  g.sim.runSeconds(3);
  EXPECT_EQ(3, g.stored("CurrentLevel"));
  EXPECT_TRUE(g.shown("Canvas/GameOverGUI"));

  ASSERT_TRUE(g.click("Canvas/GameOverGUI/Card/PlayButton"));
  g.sim.runFrames(2);
  ASSERT_TRUE(g.play());
  EXPECT_EQ(1, g.bosses().enemyCount);
  EXPECT_EQ(1, g.player()->movement->currentStair);
  EXPECT_EQ(0, g.score().score());
}

// The development keys and the lines that list them come and go together: a release build
// has neither.
TEST(DevelopmentKeys, TheirLogLinesAreWrittenOnlyWhereTheKeysWork) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    GunmanGame g([&] { gunman::setDevelopmentKeys(on); });
    for (const char* line :
         {" S : Spawn Stairs", " I : Increase Color of Stairs", " B : Begin game"})
      EXPECT_EQ(on, g.sim.logged(line)) << line;
    // I brightens every flight; B begins the duels without the menu.
    const engine::Color before = g.stairs().stair(3)->targetColor;
    g.sim.key(engine::Key::I);
    g.sim.frame();
    EXPECT_EQ(on, g.stairs().stair(3)->targetColor != before);
    g.sim.key(engine::Key::B);
    g.sim.frame();
    EXPECT_EQ(on, g.enemy() != nullptr);
  }
}

TEST(Score, EachSetAddsToTheLifetimeAndRaisesTheHighScoreAsItPassesIt) {
  GunmanGame g([] {
    engine::store().setInt("HIGHSCORE", 1);
    engine::store().setInt("LIFETIMESCORE", 100);
  });
  int raised = 0, raisedWith = 0;
  g.score().OnScoredHighscore.push_back([&](int v) {
    ++raised;
    raisedWith = v;
  });
  ASSERT_TRUE(g.play());
  EXPECT_EQ(1, g.stored("NUMBER_OF_GAMES"));
  ASSERT_TRUE(g.killWithBodyShot());  // score 1
  EXPECT_EQ(1, g.stored("HIGHSCORE"));
  EXPECT_EQ(0, raised);
  ASSERT_TRUE(g.killWithBodyShot());  // score 2: a new best
  EXPECT_EQ(2, g.stored("HIGHSCORE"));
  ASSERT_TRUE(g.killWithHeadshot());  // score 4
  EXPECT_EQ(4, g.stored("HIGHSCORE"));
  EXPECT_EQ(1, raised);  // announced once per attempt
  EXPECT_EQ(2, raisedWith);
  // Every value the score is set to is added: 0 at Play, then 1, 2 and 4.
  EXPECT_EQ(100 + 0 + 1 + 2 + 4, g.stored("LIFETIMESCORE"));
}

TEST(Score, StoredCountersSaturateInsteadOfWrapping) {
  GunmanGame g([] { engine::store().setInt("SPECIALPOINTS", 2147483647); });
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.killWithHeadshot());
  g.sim.frame();
  EXPECT_EQ(2147483647, g.stored("SPECIALPOINTS"));
}

TEST(Score, TheHudScoreIsBlankOutsidePlay) {
  GunmanGame g;
  auto* score = g.gui().inGameGUI->getComponent<gunman::InGameGUI>();
  EXPECT_FALSE(g.shown("Canvas/InGameGUI"));
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.killWithBodyShot());
  g.sim.frame();
  EXPECT_EQ("1", score->scoreText->text());
  ASSERT_TRUE(g.armed());
  ASSERT_TRUE(g.miss());
  ASSERT_TRUE(g.sim.runUntil([&] { return g.shown("Canvas/GameOverGUI"); }, 4));
  EXPECT_EQ("", score->scoreText->text());
  EXPECT_FALSE(g.shown("Canvas/InGameGUI"));
  EXPECT_EQ("1", g.gui().gameOverGUI->getComponent<gunman::GameOverGUI>()->scoreText->text());
}

TEST(Camera, RisesWithThePlayerGraduallyAndNeverSideways) {
  GunmanGame g;
  EXPECT_EQ(60, engine::time().targetFrameRate());
  engine::Object* cam = g.sim.find("Main Camera");
  const float startY = cam->transform().position().y;
  const float offset = startY - g.player()->transform().position().y;
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.killWithBodyShot());
  ASSERT_TRUE(g.sim.runUntil([&] { return !g.player()->movement->isClimbing; }, 5));
  const float target = g.player()->transform().position().y + offset;
  EXPECT_LT(cam->transform().position().y, target);
  // Each frame closes the frame time's share of the gap: half of it in about 0.7 s.
  const float gap = target - cam->transform().position().y;
  g.sim.runFrames(42);
  EXPECT_NEAR(std::pow(1 - float(g.sim.frameSeconds()), 42.0f),
              (target - cam->transform().position().y) / gap, 0.01f);
  g.sim.runSeconds(8);
  EXPECT_NEAR(target, cam->transform().position().y, 0.01f);
  EXPECT_EQ(0, cam->transform().position().x);
}

TEST(Camera, AHeadshotShakesTheCameraAndPausesTheFollow) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  gunman::CCameraFollow& follow = *gunman::CCameraFollow::instance();
  ASSERT_TRUE(g.killWithHeadshot());
  EXPECT_TRUE(follow.vibrate);
  g.sim.runSeconds(0.4f);
  EXPECT_FALSE(follow.vibrate);
  EXPECT_EQ(0, g.sim.find("Main Camera")->transform().position().x);
}

}  // namespace
