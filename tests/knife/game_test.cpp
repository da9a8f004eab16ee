// The knife game flow through "1.Game", played with taps: sticking, failing, breaking a wheel,
// apples, levels and bosses, the continue offer and the game-over panel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "engine/physics2d/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "knife/bridge.h"
#include "knife/shop.h"
#include "knife/sound.h"
#include "knife_fixture.h"

using knifetest::KnifeGame;
using knifetest::testWheel;

namespace {

// Plays the knife game through simulated taps and frames, from a single throw to bosses, the
// continue offer and the game-over panel. A KnifeGame holds one fresh process with the game scene;
// a test swaps in small wheels, waits for a knife, throws it and then reads the wheel, the score,
// the store or the calls made to the host. Wheels put knives and apples at chosen angles, and 90
// is the bottom, where thrown knives land. A still wheel with a knife there therefore makes the
// next throw fail. Settings such as coins or switches are stored before the step that reads them.
int stuckOn(knife::Circle& c) {
  int n = 0;
  for (int i = 0; i < c.transform().childCount(); ++i)
    if (c.transform().child(i)->object().compareTag("Knife")) ++n;
  return n;
}

}  // namespace

TEST(KnifeFlow, AThrownKnifeSticksTurnsWithTheWheelAndScores) {
  KnifeGame g;
  g.useWheels(testWheel(5, 90));
  ASSERT_TRUE(g.knifeReady());
  // The counter shows one icon per knife of the wheel; a thrown knife's icon dims.
  engine::Object* counter = g.sim.find("Hud/KnifeCounter");
  ASSERT_NE(counter, nullptr);
  // Icons are looked up by position: icon 0 belongs to the first throw, so the thrown count and
  // the dimmed icons go together.
  auto icon = [&](int i) {
    return counter->transform().child(i)->object().getComponent<engine::ui::Image>();
  };
  ASSERT_EQ(counter->transform().childCount(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(icon(i)->color(), knife::KnifeCounter::intance()->activeColor);
  knife::Knife* k = g.throwAndSettle();
  EXPECT_EQ(icon(0)->color(), knife::KnifeCounter::intance()->deactiveColor);
  EXPECT_EQ(icon(1)->color(), knife::KnifeCounter::intance()->activeColor);
  ASSERT_NE(k, nullptr);
  EXPECT_TRUE(k->isHitted);
  EXPECT_FALSE(k->failed());
  // The knife becomes a child of the wheel, which is what makes it turn along without code of its
  // own.
  EXPECT_EQ(k->transform().parent(), &g.wheel()->transform());
  EXPECT_EQ(knife::Game2Manager::score(), 1);
  EXPECT_EQ(g.game().lblScore->text(), "1");
  ASSERT_EQ(g.wheel()->hitedKnife.size(), 1u);
  // It turns with the wheel: a quarter second later it has moved round the centre.
  engine::Vec3 before = k->transform().position();
  // At 90 degrees a second this is 22.5 degrees of turn, enough to move a knife on the rim by more
  // than 0.2.
  g.sim.runSeconds(0.25f);
  EXPECT_GT(engine::Vec3::distance(before, k->transform().position()), 0.2f);
  // The next knife waits at the spawn point.
  ASSERT_TRUE(g.knifeReady());
  // The name carries the spawn count, so it shows that a second knife was made.
  EXPECT_EQ(g.waiting()->object().name(), "Knife2");
  // Quick hits jolt the wheel and it always comes back to rest; the hit effects go away.
  for (int i = 0; i < 2; ++i) {
    // Four frames after a hit the jolt of the wheel may still be running when the next hit comes.
    // If a jolt started from the shifted position, the wheel would creep away from 0.
    ASSERT_TRUE(g.knifeReady());
    g.tapScreen();
    g.sim.runFrames(4);
  }
  EXPECT_NE(g.sim.find("HitChips"), nullptr);
  g.sim.runSeconds(1.5f);
  EXPECT_NEAR(g.wheel()->transform().localPosition().y, 0, 1e-4f);
  EXPECT_EQ(g.sim.find("HitChips"), nullptr);
  EXPECT_EQ(g.sim.find("HitDust"), nullptr);
}

TEST(KnifeFlow, AKnifeThatStrikesAStuckKnifeFailsAndLaterKnivesDoNothing) {
  KnifeGame g;
  g.useWheels(testWheel(5));  // a still wheel: the second knife lands on the first
  ASSERT_TRUE(g.knifeReady());
  ASSERT_TRUE(g.throwAndSettle()->isHitted);
  ASSERT_TRUE(g.knifeReady());
  knife::Knife* second = g.throwAndSettle();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->failed());
  // Without colliders the falling knife cannot touch the wheel or another knife.
  EXPECT_FALSE(second->collidersOn());
  EXPECT_TRUE(knife::Game2Manager::isGameOver());
  EXPECT_EQ(knife::Game2Manager::score(), 1) << "a failed knife adds nothing";
  EXPECT_EQ(g.wheel()->hitedKnife.size(), 1u);
  // While the game is over, no knife is thrown and nothing new is spawned.
  g.tapScreen();
  // Long enough for the offer to come up, while the spawn count stays at the stuck knife and the
  // failed one.
  g.sim.runSeconds(2.5f);
  EXPECT_EQ(g.game().totalSpawnKnife(), 2);
  EXPECT_TRUE(g.game().offerShowing());
}

TEST(KnifeFlow, AKnifeStuckInATurningWheelComesRoundAndFailsTheThrowThatMeetsIt) {
  KnifeGame g;
  g.useWheels(testWheel(5, 90));  // a quarter turn a second: round once in 4 s
  ASSERT_TRUE(g.knifeReady());
  engine::Ref<knife::Knife> first = g.waiting();
  // A plain tap followed by exactly 2 s, not throwAndSettle, keeps the time between throws known:
  // at 90 degrees a second the wheel makes half a turn.
  g.tapScreen();
  g.sim.runSeconds(2);  // half a turn: the second throw lands on the far side of the first
  ASSERT_TRUE(first && first->isHitted && !first->failed());
  engine::Ref<knife::Knife> second = g.waiting();
  ASSERT_TRUE(second);
  g.tapScreen();
  g.sim.runSeconds(2);  // a whole turn after the first throw: the first knife is back there
  ASSERT_TRUE(second && second->isHitted && !second->failed());
  EXPECT_EQ(knife::Game2Manager::score(), 2);
  // About 4 s after the first throw the wheel has made 360 degrees, so the first knife is back at
  // the bottom. The failed throw leaves both the score and the list of hits at 2.
  knife::Knife* third = g.throwAndSettle();
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->failed());
  EXPECT_TRUE(knife::Game2Manager::isGameOver());
  EXPECT_EQ(knife::Game2Manager::score(), 2);
  EXPECT_EQ(g.wheel()->hitedKnife.size(), 2u);
}

TEST(KnifeFlow, APreStuckKnifeFailsAThrowButDoesNotCount) {
  {
    KnifeGame g;  // a pre-stuck knife at the bottom, in the path of the first throw
    g.useWheels(testWheel(5, 0, {90}));
    ASSERT_TRUE(g.knifeReady());
    // The pre-stuck knife is a child tagged "Knife" but is not in hitedKnife, which holds the
    // thrown ones. Counting it there would break the wheel one throw too early.
    EXPECT_EQ(stuckOn(*g.wheel()), 1);
    EXPECT_TRUE(g.wheel()->hitedKnife.empty());
    EXPECT_TRUE(g.throwAndSettle()->failed());
    EXPECT_TRUE(knife::Game2Manager::isGameOver());
  }
  {
    KnifeGame g;  // three thrown knives break a wheel that also carries two pre-stuck ones
    g.useWheels(testWheel(3, 90, {20, 60}));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(g.knifeReady()) << i;
      ASSERT_TRUE(g.throwAndSettle()->isHitted) << i;
      EXPECT_FALSE(knife::Game2Manager::isGameOver()) << i;
      // At 90 degrees a second 0.4 s turns the wheel by 36 degrees, which moves the last knife out
      // of the way of the next.
      g.sim.runSeconds(0.4f);
    }
    EXPECT_TRUE(g.wheel()->broken());
    EXPECT_EQ(knife::Game2Manager::score(), 3);
  }
}

TEST(KnifeFlow, TheLastKnifeBreaksTheWheelAndTheNextLevelFollows) {
  KnifeGame g;
  // One knife breaks this wheel. The pre-stuck knife at 200 and the apple at 270 are away from the
  // landing point at 90, so the throw meets neither.
  g.useWheels(testWheel(1, 0, {200}, {270}));
  ASSERT_TRUE(g.knifeReady());
  engine::Ref<knife::Circle> first = g.wheel();
  ASSERT_TRUE(g.throwAndSettle()->isHitted);
  EXPECT_TRUE(first->broken());
  // The break: the wheel's picture and collider go, the knives fall and fade.
  g.sim.runSeconds(0.1f);
  // The wheel object itself lives on with its picture off, because the falling pieces are still
  // its children.
  EXPECT_FALSE(first->sprite()->enabled());
  int falling = 0;
  for (int i = 0; i < first->transform().childCount(); ++i) {
    engine::Object& piece = first->transform().child(i)->object();
    if (auto* k = piece.getComponent<knife::Knife>()) {
      EXPECT_FALSE(k->collidersOn());
    }
    // Knives and apples fall off the broken wheel as dynamic bodies at 2.5 times gravity.
    if (piece.compareTag("Knife") || piece.compareTag("Apple")) {
      auto* body = piece.getComponent<engine::Rigidbody2D>();
      ASSERT_NE(body, nullptr) << piece.name();
      EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Dynamic) << piece.name();
      EXPECT_FLOAT_EQ(body->gravityScale(), 2.5f) << piece.name();
      ++falling;
    }
  }
  EXPECT_EQ(falling, 3) << "the thrown knife, the pre-stuck one and the apple";
  // 1.5 s after the break the level moves on; the next wheel comes 0.3 s later.
  g.sim.runSeconds(1.3f);
  // About 1.4 s after the break, just short of the 1.5 s, so the wheel and the level number are
  // still the old ones. The next 0.2 s pass that mark.
  EXPECT_TRUE(first);
  EXPECT_EQ(knife::Game2Manager::Stage(), 1);
  g.sim.runSeconds(0.2f);
  EXPECT_FALSE(first);
  EXPECT_EQ(knife::Game2Manager::Stage(), 2);
  EXPECT_EQ(g.game().lblStage->text(), "关卡 2");
  g.sim.runSeconds(0.32f);
  ASSERT_NE(g.wheel(), nullptr);
  EXPECT_NE(g.wheel(), first.get());
}

TEST(KnifeFlow, AnAppleOnThePathPaysTwoApplesOnce) {
  KnifeGame g;
  g.useWheels(testWheel(5, 0, {}, {90}));
  ASSERT_TRUE(g.knifeReady());
  int apples = 0;
  for (int i = 0; i < g.wheel()->transform().childCount(); ++i)
    if (g.wheel()->transform().child(i)->object().compareTag("Apple")) ++apples;
  ASSERT_EQ(apples, 1);
  // The apple at 90 lies in the knife's path but does not stop it: the knife still sticks in the
  // wheel.
  ASSERT_TRUE(g.throwAndSettle()->isHitted);
  EXPECT_EQ(g.apples(), 2);
  g.sim.runSeconds(2.8f);
  EXPECT_NE(g.sim.world().findWithTag("Apple"), nullptr) << "the cut apple stays 3 s";
  g.sim.runSeconds(0.4f);
  // Read again after the apple has been removed, so a second payment during its 3 s would show.
  EXPECT_EQ(g.apples(), 2);
  EXPECT_EQ(g.sim.world().findWithTag("Apple"), nullptr) << "the cut apple is removed after 3 s";
}

TEST(KnifeFlow, LayoutsShowApplesByTheirChance) {
  // The two ends leave nothing to the draw: 0 shows no apple, and a chance above 1 is met by a
  // roll anywhere from 0 to 1.
  for (float chance : {0.0f, 1.01f}) {
    KnifeGame g;
    g.useWheels(testWheel(5, 0, {}, {0, 180}, chance));
    g.sim.frame();
    EXPECT_EQ(g.sim.world().findObjectsWithTag("Apple").size(), chance > 1 ? 2u : 0u) << chance;
  }
}

TEST(KnifeLevels, NormalWheelsAreBlueOnLevelsEndingFiveToNine) {
  const engine::Picture* wood = engine::picture("knife_wood");
  const engine::Picture* blue = engine::picture("knife_wood_blue");
  ASSERT_NE(wood, nullptr);
  struct Case {
    int level;
    bool blue;
  };
  // Both edges of the range are covered: 4 and 11 are wood, 6 and 9 are blue. Levels ending in 5
  // or 0 are missing because they are bosses.
  for (Case c : {Case{1, false}, Case{4, false}, Case{6, true}, Case{9, true}, Case{11, false},
                 Case{14, false}, Case{16, true}, Case{21, false}, Case{49, true}}) {
    KnifeGame g;
    g.startAt(c.level);
    g.sim.frame();
    ASSERT_NE(g.wheel(), nullptr) << c.level;
    EXPECT_EQ(g.wheel()->sprite()->picture(), c.blue ? blue : wood) << c.level;
    EXPECT_EQ(g.game().lblStage->text(), "关卡 " + std::to_string(c.level));
  }
}

TEST(KnifeLevels, WheelsComeFromTheTableUpToFiftyAndAtRandomAbove) {
  // Each template marks its index in its knife count.
  auto marked = [](KnifeGame& g) {
    // Template i asks for i + 1 knives, so totalKnife of the wheel that appears tells which
    // template was used.
    g.game().circlePrefabs.clear();
    for (int i = 0; i < 60; ++i)
      g.game().circlePrefabs.push_back(
          playbox::knife_scenes::wheelTemplate(testWheel(i + 1), false));
  };
  {
    KnifeGame g;
    marked(g);
    // Level 49 gives 49 knives, which is template 48: below 50 the index is the level minus one.
    g.startAt(49);
    g.sim.frame();
    EXPECT_EQ(g.wheel()->totalKnife, 49);
  }
  // Above 50 the draw is from index 11 to the one before the last: with 14 templates, 11 or 12.
  std::set<int> drawn;
  // Thirty fixed seeds make it very unlikely that one of two equally likely values is missed, and
  // the result is the same on each run.
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    KnifeGame g("1.Game", seed);
    knife::GamePlayManager& game = g.game();
    game.circlePrefabs.clear();
    for (int i = 0; i < 14; ++i)
      game.circlePrefabs.push_back(playbox::knife_scenes::wheelTemplate(testWheel(i + 1), false));
    game.isDebug = true;
    // The remainder is 0, 1 or 2, so levels 54 and 55 are not reached and the boss at 55 stays out
    // of the draw.
    game.cLevel = 51 + int(seed % 3);  // 51, 52, 53: all normal levels
    g.sim.frame();
    // Takes 1 off the knife count to get back the template's index. Of 14 templates the last is
    // 13, and it must not turn up.
    drawn.insert(game.currentCircle->totalKnife - 1);
  }
  EXPECT_EQ(drawn, (std::set<int>{11, 12})) << "the last template is never drawn";
}

TEST(KnifeLevels, TheTablesHoldFiftyWheelsBossesAndShopKnives) {
  const knife::KnifeTables& t = knife::tables();
  ASSERT_EQ(t.wheels.size(), 50u);
  EXPECT_GE(t.bosses.size(), 5u);
  EXPECT_GE(t.knives.size(), 12u);
  // The curve grows: later wheels ask for more knives and carry more pre-stuck ones.
  auto preStuck = [](const knife::WheelData& w) { return w.layouts.front().KnifeAngles.size(); };
  EXPECT_LT(t.wheels[0].totalKnife, t.wheels[49].totalKnife);
  EXPECT_LT(preStuck(t.wheels[0]), preStuck(t.wheels[49]));
  for (const knife::WheelData& boss : t.bosses) {
    // The boss's name is shown in the level label, so an empty one would leave a gap there.
    EXPECT_FALSE(boss.name.empty());
    EXPECT_NE(engine::picture(boss.picture), nullptr) << boss.picture;
  }
  for (const knife::ShopKnifeData& k : t.knives) EXPECT_NE(engine::picture(k.picture), nullptr);
}

TEST(KnifeLevels, EveryFifthLevelIsABossWithItsBannerLabelAndIcons) {
  KnifeGame g;
  // Wheels that break at one knife, so a single throw moves from level 4 to the boss and another
  // from the boss to level 6.
  g.useWheels(testWheel(1, 0, {}));
  g.useBoss(testWheel(1, 0, {}));
  g.startAt(4);
  ASSERT_TRUE(g.knifeReady());
  ASSERT_TRUE(g.throwAndSettle()->isHitted);
  g.sim.runSeconds(1.6f);  // the break, then the boss intro
  EXPECT_EQ(knife::Game2Manager::Stage(), 5);
  EXPECT_TRUE(g.game().bossFightStart->activeSelf());
  // The banner is up and there is no wheel yet, so a tap has nothing to hit during the intro.
  EXPECT_EQ(g.wheel(), nullptr);
  // About 3.4 s after the break: 1.5 s until the level moves on plus 2 s of banner make 3.5 s, so
  // the boss is still due. The following 0.3 s bring it.
  g.sim.runSeconds(1.8f);
  EXPECT_EQ(g.wheel(), nullptr) << "the boss wheel comes after the 2 s banner";
  g.sim.runSeconds(0.3f);
  EXPECT_FALSE(g.game().bossFightStart->activeSelf());
  ASSERT_NE(g.wheel(), nullptr);
  EXPECT_TRUE(g.wheel()->isBoss);
  EXPECT_EQ(g.game().lblStage->text(), "首领 : 测试首领");
  const auto& icons = g.game().stageIcons;
  // On a boss level the last icon stands alone. The condition is written i + 1 < size because
  // size() - 1 would wrap round for an empty list.
  for (size_t i = 0; i + 1 < icons.size(); ++i) EXPECT_FALSE(icons[i]->object().activeSelf());
  EXPECT_TRUE(icons.back()->object().activeSelf());
  EXPECT_EQ(icons.back()->color(), g.game().stageIconActiveColor);
  EXPECT_EQ(g.game().lblStage->color(), g.game().stageIconActiveColor);

  // Beating the boss: the boss-defeated banner for 2 s, then level 6.
  ASSERT_TRUE(g.knifeReady());
  ASSERT_TRUE(g.throwAndSettle()->isHitted);
  g.sim.runSeconds(1.6f);
  EXPECT_TRUE(g.game().bossFightEnd->activeSelf());
  // The level number moves on at the start of the banner, before the wheel of level 6 exists.
  EXPECT_EQ(knife::Game2Manager::Stage(), 6);
  g.sim.runSeconds(2.1f);
  EXPECT_FALSE(g.game().bossFightEnd->activeSelf());
  ASSERT_NE(g.wheel(), nullptr);
  EXPECT_FALSE(g.wheel()->isBoss);
  EXPECT_EQ(g.game().lblStage->text(), "关卡 6");
  // Level 6 is the first of the next group of five, so the first icon is lit and the second is
  // back to normal.
  EXPECT_EQ(icons[0]->color(), g.game().stageIconActiveColor);
  EXPECT_EQ(icons[1]->color(), g.game().stageIconNormalColor);
}

// --- continue and game over ----------------------------------------------------------------

namespace {
// Plays a still wheel until the second knife fails; runs the 0.5 s to the game-over step.
void failOnce(KnifeGame& g, bool stickFirst = true) {
  if (stickFirst) {
    ASSERT_TRUE(g.knifeReady());
    ASSERT_TRUE(g.throwAndSettle()->isHitted);
  }
  ASSERT_TRUE(g.knifeReady());
  ASSERT_TRUE(g.throwAndSettle()->failed());
  g.sim.runSeconds(0.55f);
}
}  // namespace

TEST(KnifeContinue, ExactlyTwoHundredCoinsBuyTheContinue) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  // Exactly the price: the continue must accept a balance equal to it and leave 0. The next test
  // has one coin less.
  engine::store().setInt("Coin", 200);
  failOnce(g);
  ASSERT_TRUE(g.game().offerShowing());
  EXPECT_EQ(g.game().coinText->text(), "200");
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/ContinueBtn"));
  EXPECT_EQ(g.coins(), 0);
  EXPECT_FALSE(g.game().offerShowing());
  EXPECT_FALSE(knife::Game2Manager::isGameOver());
  // The count had reached 2 with the failed knife. Taking it back to 1 keeps the number of throws
  // needed for this wheel right.
  EXPECT_EQ(g.game().totalSpawnKnife(), 1) << "the failed knife is given back";
  // Play goes on once the failed knife has faded.
  ASSERT_TRUE(g.knifeReady(3));
  // The name "Knife2" is used again, since the count was given back.
  EXPECT_EQ(g.waiting()->object().name(), "Knife2");
}

TEST(KnifeContinue, TooFewCoinsOnlyToastAndTheOfferRunsOut) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  engine::store().setInt("Coin", 199);
  failOnce(g);
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/ContinueBtn"));
  // Buying fails with a message alone: no coin is taken and the offer keeps counting down.
  ASSERT_EQ(g.host().count("showToast"), 1);
  EXPECT_EQ(g.host().callsTo("showToast")[0].textArg(0), "金币不足");
  EXPECT_EQ(g.coins(), 199);
  EXPECT_TRUE(g.game().offerShowing());
  // 101 steps of 0.034 s: about 3.4 s in all.
  g.sim.runSeconds(3.2f);
  EXPECT_TRUE(g.game().offerShowing());
  g.sim.runSeconds(0.4f);
  EXPECT_FALSE(g.game().offerShowing());
  EXPECT_TRUE(g.game().gameOverShowing());
}

TEST(KnifeContinue, AWatchedVideoContinuesAndTheContinueComesOncePerGame) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  engine::store().setInt("videoAppear", 1);
  // Enough coins to pay for the continue, so the untouched 1000 at the end show that the button
  // chose the video over the purchase.
  engine::store().setInt("Coin", 1000);
  failOnce(g);
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/ContinueBtn"));
  ASSERT_EQ(g.host().count("show_Inter_Video_Ad"), 1);
  // The continue asks with 5, while the video button on the game-over panel asks with 1.
  EXPECT_EQ(g.host().callsTo("show_Inter_Video_Ad")[0].intArg(0), 5);
  EXPECT_TRUE(g.game().offerShowing()) << "the offer keeps running while the video plays";
  // The reply comes later and separately from the request; the frame after it lets the game act on
  // it.
  g.host().answer("GetVideoCallback", "true");
  g.sim.frame();
  EXPECT_FALSE(g.game().offerShowing());
  EXPECT_FALSE(knife::Game2Manager::isGameOver());
  EXPECT_EQ(g.coins(), 1000) << "a video continue costs nothing";
  // The second failure goes straight to the game-over panel.
  failOnce(g, false);
  EXPECT_FALSE(g.game().offerShowing());
  EXPECT_TRUE(g.game().gameOverShowing());
  // The panel pays the score on top of the untouched 1000.
  EXPECT_EQ(g.coins(), 1000 + knife::Game2Manager::score());
}

TEST(KnifeContinue, AnUnwatchedOrLateVideoChangesNothing) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  engine::store().setInt("videoAppear", 1);
  failOnce(g);
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/ContinueBtn"));
  // "false" leaves the offer as it was, with its countdown running on to the panel.
  g.host().answer("GetVideoCallback", "false");
  g.sim.frame();
  EXPECT_TRUE(g.game().offerShowing());
  g.sim.runSeconds(3.6f);
  ASSERT_TRUE(g.game().gameOverShowing());
  // Taken after the panel has paid, so that a change caused by the late reply alone would show.
  int paid = g.coins();
  // A "watched" that arrives after the offer ran out must not bring the game back.
  g.host().answer("GetVideoCallback", "true");
  g.sim.frame();
  EXPECT_TRUE(knife::Game2Manager::isGameOver());
  EXPECT_TRUE(g.game().gameOverShowing());
  EXPECT_EQ(g.coins(), paid);
}

TEST(KnifeGameOver, ThePanelPaysTheScoreOnceAndShowsTheBest) {
  struct Case {
    int storedBest;
    bool badge;
  };
  // The score is 1 in both cases: it beats a stored 0 and earns the badge, but not a stored 5.
  for (Case c : {Case{0, true}, Case{5, false}}) {
    KnifeGame g;
    g.useWheels(testWheel(5));
    engine::store().setInt("Player's HighScore", c.storedBest);
    engine::store().setInt("Coin", 30);
    failOnce(g);
    ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
    ASSERT_TRUE(g.game().gameOverShowing());
    EXPECT_EQ(g.game().newBestScore->activeSelf(), c.badge) << c.storedBest;
    // The label shows the best from before this game, even when the score has just beaten it;
    // HighScore already holds the new one.
    EXPECT_EQ(g.game().gameoverHighScore->text(), "历史最高分：" + std::to_string(c.storedBest));
    EXPECT_EQ(g.game().gameOverSocreLbl->text(), "1");
    EXPECT_EQ(g.game().gameOverStageLbl->text(), "关卡 1");
    EXPECT_EQ(g.game().gameOverCoinReward->text(), "获得奖励：1金币");
    // 30 stored plus the score of 1.
    EXPECT_EQ(g.coins(), 31);
    EXPECT_EQ(knife::Game2Manager::HighScore(), std::max(1, c.storedBest));
    EXPECT_EQ(g.host().count("show_Inter_Ad"), 1);
    // Buttons on the panel call the game-over step's neighbours, never a second payment.
    g.game().showGameOverPopup();
    EXPECT_EQ(g.coins(), 31);
  }
}

TEST(KnifeGameOver, AFirstGameEndingAtZeroIsANewBest) {
  KnifeGame g;
  // A pre-stuck knife at the bottom makes the first throw fail, so the game ends with a score of
  // 0. That only equals the missing best, yet it counts as new.
  g.useWheels(testWheel(5, 0, {90}));
  failOnce(g, false);
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
  EXPECT_TRUE(g.game().newBestScore->activeSelf());
  EXPECT_EQ(g.coins(), 0);
}

TEST(KnifeGameOver, RestartLoadsAFreshGame) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  failOnce(g);
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
  g.sim.runSeconds(0.4f);
  ASSERT_TRUE(g.click("GameOverCanvas/GameOverView/Panel/Restart"));
  g.sim.frame();
  EXPECT_EQ(g.sim.world().activeSceneName(), "1.Game");
  EXPECT_EQ(knife::Game2Manager::score(), 0);
  EXPECT_FALSE(knife::Game2Manager::isGameOver());
  // Goes through instance() because the restart has destroyed the former manager and made another.
  EXPECT_FALSE(knife::GamePlayManager::instance()->gameOverShowing());
}

TEST(KnifeWheel, TheProgrammePlaysStepsOneTwoZeroAndAStillWheelNeverTurns) {
  {
    KnifeGame g;
    knife::WheelData w = testWheel(5);
    // Three steps of 0.5 s with different angles, so the angle reached tells which step is
    // playing. The linear curves make half the time half the angle.
    w.rotation = {{0.5f, 10, engine::Curve::linear(0, 0, 1, 1)},
                  {0.5f, 20, engine::Curve::linear(0, 0, 1, 1)},
                  {0.5f, 40, engine::Curve::linear(0, 0, 1, 1)}};
    g.useWheels(w);
    g.sim.frame();
    knife::Circle* c = g.wheel();
    auto angle = [&] { return c->transform().localEulerAngles().z; };
    EXPECT_EQ(c->currentRoationIndex(), 1);
    // Looks halfway through each step: step 1 (+20), step 2 (+40), step 0 (+10), step 1.
    g.sim.runSeconds(0.25f);
    // The expected angles add up: half of 20 is 10; 20 plus half of 40 is 40; 60 plus half of 10
    // is 65; 70 plus half of 20 is 80. The fastest step turns about 1.3 degrees a frame, so the
    // tolerance of 2 allows one frame of shift.
    EXPECT_NEAR(angle(), 10, 2) << "step 1 first";
    g.sim.runSeconds(0.5f);
    EXPECT_NEAR(angle(), 40, 2) << "then step 2";
    g.sim.runSeconds(0.5f);
    EXPECT_NEAR(angle(), 65, 2) << "then step 0";
    g.sim.runSeconds(0.5f);
    EXPECT_NEAR(angle(), 80, 2) << "and round again";
  }
  {
    KnifeGame g;
    g.useWheels(testWheel(5));
    g.sim.runSeconds(2);
    EXPECT_NEAR(g.wheel()->transform().localEulerAngles().z, 0, 1e-3f);
  }
}

TEST(KnifeWheel, SplintersAreBlueOnBlueLevelsAndWoodForEveryBoss) {
  struct Case {
    int level;
    const char* splinters;
  };
  // Level 15 ends in 5 and so falls in the blue range, but it is a boss and breaks into wood.
  // Levels 16 and 11 are the normal blue and wood cases.
  for (Case c : {Case{15, "WoodSplinters"}, Case{16, "BlueSplinters"}, Case{11, "WoodSplinters"}}) {
    KnifeGame g;
    g.useWheels(testWheel(1));
    g.useBoss(testWheel(1));
    g.startAt(c.level);
    ASSERT_TRUE(g.knifeReady()) << c.level;
    ASSERT_TRUE(g.throwAndSettle()->isHitted);
    g.sim.frame();
    EXPECT_NE(g.sim.find(c.splinters), nullptr) << c.level;
    // The other kind must be absent too, or a wheel throwing both kinds of splinters would pass.
    EXPECT_EQ(
        g.sim.find(std::string(c.splinters) == "WoodSplinters" ? "BlueSplinters" : "WoodSplinters"),
        nullptr)
        << c.level;
  }
}

TEST(KnifeGameOver, ThePanelShowsTheVideoAndRatingButtonsOnlyForSwitchesAtOne) {
  struct Case {
    int videoAppear, commentAppear;
  };
  // The pair of 2s shows that a switch is on for exactly 1, not for just any value other than 0;
  // the mixed pairs show that the two switches are independent.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE(std::to_string(c.videoAppear) + " " + std::to_string(c.commentAppear));
    KnifeGame g;
    g.useWheels(testWheel(5));
    engine::store().setInt("videoAppear", c.videoAppear);
    engine::store().setInt("commentAppear", c.commentAppear);
    failOnce(g);
    ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
    g.sim.runSeconds(0.3f);
    ASSERT_TRUE(g.game().gameOverShowing());
    EXPECT_EQ(g.game().videoBtn->object().activeSelf(), c.videoAppear == 1);
    EXPECT_EQ(g.game().starBtn->object().activeSelf(), c.commentAppear == 1);
  }
}

TEST(KnifeGameOver, ThePanelOffersAVideoAndTheRatingWhenTheHostDoes) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  engine::store().setInt("videoAppear", 1);
  engine::store().setInt("commentAppear", 1);
  failOnce(g);
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
  g.sim.runSeconds(0.3f);
  ASSERT_TRUE(g.click("GameOverCanvas/GameOverView/Panel/VideoBtn"));
  // Takes the last request, the one this button made.
  EXPECT_EQ(g.host().callsTo("show_Inter_Video_Ad").back().intArg(0), 1);
  g.host().answer("GetVideoCallback", "true");
  g.sim.frame();
  // One coin for the score and 500 for the watched video.
  EXPECT_EQ(g.coins(), 1 + 500);
  ASSERT_TRUE(g.click("GameOverCanvas/GameOverView/Panel/StarBtn"));
  EXPECT_EQ(g.host().callsTo("show_Cm_Dialog").back().intArg(0), 1);
}

TEST(KnifeCounters, ApplesAndTheGameOverPayoutHoldAtTheIntRange) {
  // Near the int maximum a credit stops at the maximum instead of wrapping negative.
  {
    KnifeGame g;  // an apple on the path of the first knife pays 2
    g.useWheels(testWheel(5, 0, {}, {90}));
    // An apple pays 2 and there is room for 1, so the sum would pass the maximum by one.
    engine::store().setInt("apple", INT_MAX - 1);
    ASSERT_TRUE(g.knifeReady());
    ASSERT_TRUE(g.throwAndSettle()->isHitted);
    EXPECT_EQ(g.apples(), INT_MAX);
  }
  {
    KnifeGame g;  // the game-over panel pays the score into the wallet
    g.useWheels(testWheel(5));
    // The wallet is already full, so the single coin for the score has to be dropped and reported
    // in the log.
    engine::store().setInt("Coin", INT_MAX);
    failOnce(g);
    ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
    ASSERT_TRUE(g.game().gameOverShowing());
    EXPECT_EQ(g.coins(), INT_MAX);
    EXPECT_TRUE(g.sim.logged("Settings: 'Coin' held at 2147483647 instead of going past it"));
  }
}

TEST(KnifeGameOver, APanelOpenedFromTheGameOverPanelIsOnTopAndARestartClosesIt) {
  struct Case {
    const char* button;  // on the game-over panel
    const char* panel;   // what it opens
    const char* inside;  // a control of that panel to use
    const char* close;
  };
  const Case cases[] = {
      {"Shop", "GeneralFunction/ShopUI", "GeneralFunction/ShopUI/ParentBG/Content/0",
       "GeneralFunction/ShopUI/ParentBG/Close"},
      {"Settings", "SettingsCanvas/Settings", "SettingsCanvas/Settings/Panel/Sound",
       "SettingsCanvas/Settings/Panel/Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    KnifeGame g;
    g.useWheels(testWheel(5));
    failOnce(g);
    ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
    g.sim.runSeconds(0.4f);
    const std::string gameOver = "GameOverCanvas/GameOverView/Panel/";
    ASSERT_TRUE(g.click(gameOver + c.button));
    g.sim.runSeconds(0.3f);
    // Looks the panel up again at each call, because the restart may destroy the object; a missing
    // panel counts as not shown.
    auto shown = [&] {
      engine::Object* o = g.sim.find(c.panel);
      return o && o->activeInHierarchy();
    };
    ASSERT_TRUE(shown());
    // Its controls take the taps, not the game-over panel beneath.
    ASSERT_TRUE(g.click(c.inside));
    if (std::string(c.button) == "Settings") {
      // The sound starts on, so finding it off means the tap reached the panel's switch.
      EXPECT_FALSE(knife::Game2Manager::Sound());
    } else {
      EXPECT_EQ(knife::KnifeShop::intance()->highlighted()->index, 0);
    }
    ASSERT_TRUE(g.click(c.close));
    g.sim.runSeconds(0.3f);
    EXPECT_FALSE(shown());

    // Opened again and left open, then the game restarts (as the autoplayer does).
    ASSERT_TRUE(g.click(gameOver + c.button));
    g.sim.runSeconds(0.3f);
    ASSERT_TRUE(shown());
    // Restarts through the manager, since the open panel covers the restart button.
    g.game().RestartGame();
    g.sim.runFrames(2);  // the load, then the new game's first frame
    ASSERT_EQ(g.sim.world().activeSceneName(), "1.Game");
    EXPECT_FALSE(shown()) << "the new game starts uncovered";
    // The restarted scene has a new manager with the standard wheels, so the test wheel has to be
    // set again.
    g.useWheels(testWheel(5));
    ASSERT_TRUE(g.knifeReady());
    EXPECT_TRUE(g.throwAndSettle()->isHitted) << "a tap plays the new game";
  }
}

TEST(KnifeLevels, BossBannersPlayAClipOtherThanTheLastOrTheOnlyOne) {
  // Clips of different lengths tell which one played: a one-shot keeps the source sounding for
  // its clip's length, and nothing else plays during the banner.
  struct Case {
    int clips;
    std::set<int> played;  // over the seeds below
  };
  // With one clip there is no choice; with two the last is left out, which leaves clip 0; with
  // three the draw is between 0 and 1.
  for (Case c : {Case{1, {0}}, Case{2, {0}}, Case{3, {0, 1}}}) {
    SCOPED_TRACE(c.clips);
    std::set<int> played;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      KnifeGame g("1.Game", seed);
      engine::Sim& sim = g.sim;
      knife::GamePlayManager& game = g.game();
      g.useWheels(testWheel(1));
      g.useBoss(testWheel(1));
      game.bossFightStartSounds.clear();
      // Samples at 100 a second: 30 of them last 0.3 s, 70 last 0.7 s and 110 last 1.1 s, all
      // shorter than the 2 s banner.
      for (int i = 0; i < c.clips; ++i)  // clip i lasts 0.3 + 0.4 i seconds
        game.bossFightStartSounds.push_back(engine::AudioClip::create(
            "banner" + std::to_string(i), std::vector<float>(size_t(30 + 40 * i), 0.1f), 1, 100));
      // Both values must be set before the first frame, when the game picks its level.
      game.isDebug = true;
      game.cLevel = 4;
      sim.runSeconds(0.5f);
      knife::Knife* k = game.currentKnife.get();
      ASSERT_NE(k, nullptr);
      sim.tap(sim.point(0.5f, 0.62f));
      sim.runSeconds(1.0f);
      engine::AudioSource* source = knife::AudioController::instance()->source();
      // Silences what is left of the throw and the break, so that the next sound measured is the
      // banner's own.
      source->stop();
      ASSERT_TRUE(sim.runUntil([&] { return game.bossFightStart->activeSelf(); }, 2));
      ASSERT_TRUE(source->isPlaying()) << "seed " << seed;
      float start = sim.world().time().unscaledTime();
      sim.runUntil([&] { return !source->isPlaying(); }, 2);
      float length = sim.world().time().unscaledTime() - start;
      // Turns the measured length back into the clip's number: 0.72 s gives (0.72 - 0.3) / 0.4 =
      // 1.05, rounded to 1. The rounding absorbs the frame or so by which the measurement is off.
      played.insert(int(std::lround((length - 0.3f) / 0.4f)));
    }
    EXPECT_EQ(played, c.played);
  }
}

// --- placing, sizing and throwing ------------------------------------------------------------

namespace {
// The difference of two angles in degrees, folded into [-180, 180).
float angleBetween(float a, float b) {
  // fmod keeps the sign of its argument, so 540 is added to make the value positive before the
  // second fold. For 350 and -10 the difference is 360, which ends as 0; for a difference of -190
  // the result is 170.
  return std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f;
}
}  // namespace

TEST(KnifeWheel, ApplesAndPreStuckKnivesSitOnTheRimAtTheirAngle) {
  struct Case {
    const char* tag;
    float space;   // outside the rim
    float offset;  // added to the turn of minus the angle
    float scale;
  };
  const std::vector<float> angles = {0, 90, 200, 270};
  for (Case c : {Case{"Apple", 0.28f, -90, 1}, Case{"Knife", 0.12f, 90, 0.65f}}) {
    SCOPED_TRACE(c.tag);
    KnifeGame g;
    bool apples = std::string(c.tag) == "Apple";
    // Puts one kind on the wheel at a time, with the same angles for both.
    g.useWheels(testWheel(5, 0, apples ? std::vector<float>{} : angles,
                          apples ? angles : std::vector<float>{}));
    g.sim.frame();
    knife::Circle* wheel = g.wheel();
    ASSERT_NE(wheel, nullptr);
    const engine::Vec3 centre = wheel->transform().localPosition();
    const float r = wheel->colliderRadius();
    size_t next = 0;
    for (int i = 0; i < wheel->transform().childCount(); ++i) {
      engine::Transform& t = *wheel->transform().child(i);
      if (!t.object().compareTag(c.tag)) continue;
      // Stops the test before an extra child would read past the end of the angle list; the check
      // after the loop finds missing ones.
      ASSERT_LT(next, angles.size());
      // Relies on the children being in the order of the listed angles.
      const float angle = angles[next++];
      // 0 is the right-hand side of the wheel, 90 the bottom, 180 the left, 270 the top.
      const float a = (angle + 90) * 3.14159265f / 180;
      // At angle 0 the value of a is 90 degrees, giving (1, 0), the right-hand side; at 90 it is
      // 180 degrees, giving (0, -1), the bottom.
      const engine::Vec3 want = centre + engine::Vec3{std::sin(a), std::cos(a), 0} * (r + c.space);
      EXPECT_NEAR(t.localPosition().x, want.x, 1e-3f) << angle;
      EXPECT_NEAR(t.localPosition().y, want.y, 1e-3f) << angle;
      // At the bottom a knife turns by -90 + 90 = 0 and stands upright, as a thrown one does. The
      // fold is needed because Euler angles may come back a full turn away.
      EXPECT_NEAR(angleBetween(t.localEulerAngles().z, -angle + c.offset), 0, 1e-2f) << angle;
      EXPECT_NEAR(t.localScale().x, c.scale, 1e-4f) << angle;
      EXPECT_NEAR(t.localScale().y, c.scale, 1e-4f) << angle;
    }
    EXPECT_EQ(next, angles.size());
  }
}

TEST(KnifeWheel, AHitJoltsTheWheelATenthUpAndBack) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  ASSERT_TRUE(g.knifeReady());
  const float rest = g.wheel()->transform().localPosition().y;
  g.tapScreen();
  // Stops at the very frame of the hit, so that the loop below sees the whole jolt; settling first
  // would miss its peak.
  ASSERT_TRUE(g.sim.runUntil([&] { return !g.wheel()->hitedKnife.empty(); }, 2));
  float highest = rest;
  for (int frame = 0; frame < 20; ++frame) {
    highest = std::max(highest, g.wheel()->transform().localPosition().y);
    g.sim.frame();
  }
  EXPECT_NEAR(highest, 0.1f, 0.01f) << "rest " << rest;
  EXPECT_NEAR(g.wheel()->transform().localPosition().y, rest, 1e-4f);
}

TEST(KnifeWheel, ANewWheelGrowsFromAFifthToHalfTheVisibleWidth) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  float smallest = 1e9f;
  engine::Ref<knife::Circle> wheel;
  for (float t = 0; t < 0.5f; t += 1.0f / 60) {
    g.sim.frame();
    // The wheel comes some frames after the start, so it is picked up when it appears and its
    // smallest scale is followed from there.
    if (!wheel) wheel = g.wheel();
    if (wheel) smallest = std::min(smallest, wheel->transform().localScale().x);
  }
  ASSERT_TRUE(wheel);
  EXPECT_NEAR(smallest, 0.2f, 0.02f);
  const engine::SpriteRenderer* s = wheel->sprite();
  ASSERT_TRUE(s && s->picture());
  // Picture size times world scale is the width as drawn, so the rule holds whatever size the
  // picture has.
  EXPECT_NEAR(s->picture()->worldSize().x * wheel->transform().lossyScale().x,
              0.5f * knife::Game2Manager::ScreenWidth(), 1e-3f);
}

TEST(KnifeFlow, ANewKnifeSlidesUpTwoUnitsIntoTheSpawnPointAtATenthOfTheHeight) {
  KnifeGame g;
  g.useWheels(testWheel(5, 90));
  ASSERT_TRUE(g.knifeReady());
  const float spawnY = g.game().KnifeSpawnPoint->transform().position().y;
  knife::Knife* first = g.waiting();
  auto* pic = first->object().getComponentInChildren<engine::SpriteRenderer>(true);
  ASSERT_TRUE(pic && pic->picture());
  // Measured on the knife's own picture with its world scale, so a picture of another size must
  // still come out at a tenth of the height.
  EXPECT_NEAR(pic->picture()->worldSize().y * first->transform().lossyScale().y,
              0.1f * knife::Game2Manager::ScreenHeight(), 1e-3f);
  g.tapScreen();
  // The next one appears 2 below the spawn point and slides up within 0.1 s.
  engine::Ref<knife::Knife> next;
  // Waits for a knife other than the thrown one, which may still be reported as waiting right
  // after the tap.
  ASSERT_TRUE(g.sim.runUntil([&] { return (next = g.waiting()) && next.get() != first; }, 2));
  const float lowest = next->transform().position().y;
  EXPECT_LT(lowest, spawnY - 1.2f) << "it starts 2 below and has moved at most a frame";
  EXPECT_GT(lowest, spawnY - 2.01f);
  // Slightly longer than the 0.1 s slide, so the knife must be exactly at the spawn point.
  g.sim.runSeconds(0.12f);
  EXPECT_NEAR(next->transform().position().y, spawnY, 1e-3f);
}

TEST(KnifeFlow, AFailedKnifeIsKnockedDownSpinningAndFadesForTwoSeconds) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  ASSERT_TRUE(g.knifeReady());
  ASSERT_TRUE(g.throwAndSettle()->isHitted);
  ASSERT_TRUE(g.knifeReady());
  engine::Ref<knife::Knife> k = g.throwAndSettle();
  ASSERT_TRUE(k && k->failed());
  // One frame lets the knock reach the body before its speeds are read.
  g.sim.frame();
  engine::Rigidbody2D* body = k->rb.get();
  ASSERT_NE(body, nullptr);
  EXPECT_LT(body->velocity().y, 0) << "knocked down";
  // 20 to 50 times 25 degrees a second.
  EXPECT_GE(std::abs(body->angularVelocity()), 20 * 25 - 1);
  EXPECT_LE(std::abs(body->angularVelocity()), 50 * 25 + 1);
  // Still inside the 2 s fade; the 0.25 s that follow bring the total to at least 2.1 s.
  g.sim.runSeconds(1.85f);
  EXPECT_TRUE(k) << "still fading";
  g.sim.runSeconds(0.25f);
  EXPECT_FALSE(k) << "gone after its 2 s fade";
}

TEST(KnifeFlow, KnivesFallingOffABrokenWheelAreThrownUpAndAllPiecesDrawnOverIt) {
  KnifeGame g;
  g.useWheels(testWheel(1, 0, {200, 330}, {30, 150}));
  ASSERT_TRUE(g.knifeReady());
  engine::Ref<knife::Circle> wheel = g.wheel();
  // Read before the break, as the pieces are later compared with the intact wheel's drawing order.
  const int order = wheel->sprite()->sortingOrder();
  ASSERT_TRUE(g.throwAndSettle()->isHitted);
  ASSERT_TRUE(wheel->broken());
  // The pieces fly once the wheel has vanished (0.02 s after the last hit), the knives up at
  // first.
  std::vector<engine::Object*> pieces;
  auto body = [](engine::Object* o) {
    return o->getComponentInChildren<engine::Rigidbody2D>(true);
  };
  ASSERT_TRUE(g.sim.runUntil(
      [&] {
        // The condition runs again on each frame, so the list is rebuilt from scratch; otherwise
        // the pieces would pile up in it.
        pieces.clear();
        bool knivesLoose = true;
        for (int i = 0; i < wheel->transform().childCount(); ++i) {
          engine::Object& o = wheel->transform().child(i)->object();
          if (!o.compareTag("Knife") && !o.compareTag("Apple")) continue;
          pieces.push_back(&o);
          if (o.compareTag("Knife"))
            knivesLoose = knivesLoose && body(&o)->bodyType() == engine::RigidbodyType2D::Dynamic;
        }
        return knivesLoose;
      },
      1));
  // Also guards the wait above, which would end at once if the wheel carried no knives.
  ASSERT_EQ(pieces.size(), 5u) << "three knives and two apples";
  for (engine::Object* o : pieces) {
    EXPECT_EQ(body(o)->bodyType(), engine::RigidbodyType2D::Dynamic) << o->name();
    // Checked on the frame the knives come loose, because gravity soon turns the upward speed
    // round.
    if (o->compareTag("Knife")) EXPECT_GT(body(o)->velocity().y, 0) << o->name();
    auto* s = o->getComponentInChildren<engine::SpriteRenderer>(true);
    ASSERT_NE(s, nullptr) << o->name();
    EXPECT_EQ(s->sortingOrder(), order + 1) << o->name();
  }
}

TEST(KnifeGameOver, TheShareTakesTheFrameAsScreenshot) {
  KnifeGame g;
  g.useWheels(testWheel(5));
  failOnce(g);
  ASSERT_TRUE(g.click("OfferCanvas/AdsShowView/Panel/Skip"));
  g.sim.runSeconds(0.4f);
  ASSERT_TRUE(g.click("GameOverCanvas/GameOverView/Panel/Share"));
  // The picture is taken at the end of a frame, not inside the click, so some frames must pass
  // before the log is read.
  g.sim.runFrames(3);
  // Headless, nothing is drawn: the platform says which picture it could not take.
  bool asked = false;
  for (const std::string& line : g.sim.logLines())
    asked = asked ||
            (line.find("Screenshot ") == 0 && line.find("/screenshot.png ") != std::string::npos);
  EXPECT_TRUE(asked) << "no screenshot named screenshot.png was asked for";
}
