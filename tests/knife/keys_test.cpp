// The knife game from the keyboard alone: each tap key throws, a game lost by keys ends and
// pays, M flips the stored sound switch through the switch on screen, and keys that mean
// nothing on a screen change nothing there.
#include <gtest/gtest.h>

#include "knife/home.h"
#include "tests/knife/knife_fixture.h"
#include "tests/support/store_snapshot.h"

namespace {

using engine::Key;
using knifetest::KnifeGame;
using knifetest::testWheel;

// Presses a key and runs until the knife waiting before it has stuck or failed.
knife::Knife* throwByKey(KnifeGame& g, Key key) {
  engine::Ref<knife::Knife> k = g.waiting();
  g.sim.key(key);
  g.sim.runUntil([&] { return !k || k->isHitted; }, 2);
  return k.get();
}

TEST(KnifeKeys, EachTapKeyThrowsAKnifeThatSticks) {
  for (Key key : {Key::Space, Key::Return, Key::Up}) {
    SCOPED_TRACE(engine::keyName(key));
    KnifeGame g;
    g.useWheels(testWheel(5, 90));
    ASSERT_TRUE(g.knifeReady());
    knife::Knife* k = throwByKey(g, key);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->isHitted);
    EXPECT_FALSE(k->failed());
    EXPECT_EQ(knife::Game2Manager::score(), 1);
    // A key held down throws once, not once a frame: the third knife waits.
    ASSERT_TRUE(g.knifeReady());
    g.sim.keyDown(key);
    g.sim.runSeconds(1);
    EXPECT_EQ(g.game().totalSpawnKnife(), 3);
    EXPECT_NE(g.waiting(), nullptr);
    EXPECT_EQ(knife::Game2Manager::score(), 2);
  }
}

TEST(KnifeKeys, AGameLostByKeysAloneEndsAndPaysItsScore) {
  KnifeGame g;
  g.useWheels(testWheel(5));  // a still wheel: the second knife lands on the first
  engine::store().setInt("Coin", 30);
  ASSERT_TRUE(g.knifeReady());
  ASSERT_TRUE(throwByKey(g, Key::Space)->isHitted);
  ASSERT_TRUE(g.knifeReady());
  ASSERT_TRUE(throwByKey(g, Key::Return)->failed());
  // The continue offer runs out by itself, then the panel pays the score once.
  ASSERT_TRUE(g.sim.runUntil([&] { return g.game().gameOverShowing(); }, 6));
  EXPECT_EQ(g.coins(), 31);
  EXPECT_EQ(g.game().gameOverSocreLbl->text(), "1");
  // Tap keys on the panel throw nothing and pay nothing more.
  g.sim.key(Key::Space);
  g.sim.key(Key::Up);
  g.sim.runSeconds(1);
  EXPECT_EQ(g.coins(), 31);
  EXPECT_EQ(g.game().totalSpawnKnife(), 2);
}

TEST(KnifeKeys, MFlipsTheStoredSoundSwitchAndTheSwitchOnScreenFollows) {
  for (const char* scene : {"1.Home", "1.Game"}) {
    SCOPED_TRACE(scene);
    KnifeGame g(scene);
    g.sim.frame();
    knife::SettingUI* settings = knife::SettingUI::intance();
    ASSERT_NE(settings, nullptr);
    engine::ui::Toggle* toggle = settings->soundToggle.get();
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isOn());
    ASSERT_TRUE(knife::Game2Manager::Sound());
    for (bool expected : {false, true, false}) {
      g.sim.key(Key::M);
      EXPECT_EQ(toggle->isOn(), expected);
      g.sim.reopenStore();  // kept as a restart would find it
      EXPECT_EQ(knife::Game2Manager::Sound(), expected);
    }
  }
}

TEST(KnifeKeys, KeysThatMeanNothingOnAScreenChangeNothing) {
  struct Case {
    const char* scene;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"1.Game", {Key::Left, Key::Right, Key::A, Key::D, Key::Down, Key::Backspace, Key::Z}},
      {"1.Home", {Key::Space, Key::Return, Key::Up, Key::Left, Key::D, Key::Down, Key::Num7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    KnifeGame g(c.scene);
    if (std::string(c.scene) == "1.Game") {
      g.useWheels(testWheel(5));
      ASSERT_TRUE(g.knifeReady());
    } else {
      g.sim.runSeconds(0.5f);
    }
    const std::string stored = playbox::testing::storeSnapshot();
    for (Key key : c.keys) {
      SCOPED_TRACE(engine::keyName(key));
      g.sim.key(key);
      g.sim.runSeconds(0.3f);
      EXPECT_EQ(g.sim.world().activeSceneName(), c.scene);
      EXPECT_EQ(playbox::testing::storeSnapshot(), stored);
      EXPECT_FALSE(knife::SettingUI::intance()->UIParent->activeInHierarchy());
      if (knife::GamePlayManager* game = knife::GamePlayManager::instance()) {
        EXPECT_EQ(game->totalSpawnKnife(), 1);
        EXPECT_NE(g.waiting(), nullptr);
      }
    }
  }
}

}  // namespace
