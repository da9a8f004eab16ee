// Runs through the scene: blocks cost balls and score, tokens grow the snake, the revive once
// per run, game over with its coins, best score and rank, the keys and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/internal/audio_system.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "knife/sound.h"
#include "shell/hubs.h"
#include "shell/service.h"
#include "snake/display.h"
#include "snake/rank.h"
#include "snake_fixture.h"

using snaketest::block;
using snaketest::kEmpty;
using snaketest::SnakeGame;
using snaketest::token;

namespace {

// A wall of blocks worth more than any snake here, across the first row.
const std::vector<snaketest::Slot> kDeadEnd = {block(40), block(40), block(40), block(40),
                                               block(40)};

// Dies on the first row with `size` balls; the revive runs out; the game-over panel shows.
void dieOnce(SnakeGame& g, int size) {
  // Must come before start, which builds the snake with beginsize balls. The blocks of 40 close
  // all five lanes, so there is no way round them, and each ball lost scores a point: the run ends
  // with a score equal to size.
  g.p().beginsize = size;
  g.clearCourse();
  g.setRow(g.rows()[0], kDeadEnd);
  g.start();
  // In a helper, a failed ASSERT leaves the helper only; the calling test goes on.
  ASSERT_TRUE(g.runToDeath());
}

// The dots of the bursts lying at `at` on the board (none when no burst is there).
std::vector<engine::SpriteRenderer*> burstDotsAt(SnakeGame& g, engine::Vec3 at) {
  std::vector<engine::SpriteRenderer*> dots;
  for (snake::Burst* b : g.sim.world().findObjectsOfType<snake::Burst>()) {
    // Matched on the board's plane, with height left out. The lanes lie one unit apart, so a reach
    // of 0.3 does not take in a burst from the next lane.
    const engine::Vec3 d = b->transform().position() - at;
    if (std::fabs(d.x) < 0.3f && std::fabs(d.z) < 0.3f)
      for (auto* s : b->object().getComponentsInChildren<engine::SpriteRenderer>())
        dots.push_back(s);
  }
  return dots;
}

void expectDotsOf(const std::vector<engine::SpriteRenderer*>& dots, engine::Color want) {
  // An empty list passes without a check, so the callers first assert that there are dots. Alpha
  // is not compared.
  for (engine::SpriteRenderer* d : dots) {
    EXPECT_NEAR(d->color().r, want.r, 0.02f);
    EXPECT_NEAR(d->color().g, want.g, 0.02f);
    EXPECT_NEAR(d->color().b, want.b, 0.02f);
  }
}

}  // namespace

TEST(SnakeRun, CoinsArePaidFromSixPointsOn) {
  struct Case {
    int size;
    int coins;
  };
  // Five and six lie on either side of the paying limit. From six on the whole score is paid, not
  // just the part above five.
  for (Case c : {Case{5, 0}, Case{6, 6}, Case{9, 9}}) {
    SCOPED_TRACE(c.size);
    SnakeGame g;
    shell::GlobalValue::SetVideoAppear(0);
    dieOnce(g, c.size);
    EXPECT_TRUE(g.shown(g.p()._Relife)) << "the first death offers the revive";
    // The offer lasts 5 s, so a wait of up to 7 s lets it run out without a press.
    ASSERT_TRUE(g.sim.runUntil([&] { return g.shown(g.p()._GameOver); }, 7));
    EXPECT_FALSE(g.shown(g.p()._Relife));
    EXPECT_EQ(g.p().score(), c.size);
    EXPECT_EQ(g.coins(), c.coins);
    EXPECT_EQ(engine::store().getInt("_HighScore"), c.size);
    EXPECT_EQ(g.p()._GetCoin->text(), "获得金币 : " + std::to_string(c.coins));
    // The panel still shows the old best, although the store already holds the new one.
    EXPECT_EQ(g.p()._HighScoreTextOver->text(), "历史最高分 : 0") << "the best before this run";
    EXPECT_EQ(g.host().count("show_Inter_Ad"), 1);
  }
}

TEST(SnakeRun, ABlockWorthMoreThanTheSnakeEndsTheRunAndTheLastBallScores) {
  SnakeGame g;
  dieOnce(g, 4);
  EXPECT_EQ(g.p().score(), 4);
  EXPECT_EQ(g.p()._ScoreText->text(), "4");
  EXPECT_FALSE(g.p()._isPlay);
  // A death clears _isPlay but leaves _isStart set: the run is halted, not back at the start menu,
  // and a revive can pick it up.
  EXPECT_TRUE(g.p()._isStart);
  EXPECT_EQ(g.balls(), 1) << "the last ball stays, hidden, for a revive";
  EXPECT_FALSE(g.head()->activeSelf());
  // The elements are single digits parted by bars, so five characters cover elements 0 to 2.
  EXPECT_EQ(engine::store().getString("TheRecordNumber").substr(0, 5), "0|1|0")
      << "the revive offer marks element 1";
}

TEST(SnakeRun, ABlockOfThreeCostsThreeOfFiveBallsAndBreaksOnTheFourthTouch) {
  SnakeGame g;
  g.p().beginsize = 5;
  g.clearCourse();
  snake::BlockScript* row = g.rows()[0];
  g.setRow(row, {block(9), block(9), block(3), block(9), block(9)});
  // Held by a Ref, because the block is still asked for its state and colour after it has been
  // broken.
  engine::Ref<snake::NormalBlock> three = row->_BlockSet[2]->getComponent<snake::NormalBlock>();
  g.start();
  // The count reaches 0 with the third ball. Breaking is left to the next touch, which costs no
  // ball: five less three leaves the two checked below.
  ASSERT_TRUE(g.sim.runUntil([&] { return three->_Count == 0; }, 10));
  EXPECT_TRUE(three->solid()) << "used up, but not broken before the next touch";
  ASSERT_TRUE(g.runPast(row->transform().position().z + 1, 5)) << "the fourth touch breaks it";
  EXPECT_FALSE(three->solid());
  EXPECT_EQ(g.balls(), 2);
  EXPECT_EQ(g.p().score(), 3);
  EXPECT_TRUE(g.p()._isPlay);
  // Each of the three hits keeps two thirds of what was left between the colour and white.
  const engine::Color drawn = three->targetColor();
  const engine::Color c = three->getComponent<engine::MeshRenderer>()->materialFor(0)->color();
  // 8/27, or about 0.3. A channel drawn at 0.4 lies 0.6 below white; after three hits it lies 0.18
  // below, at about 0.82.
  const float kept = (2.0f / 3) * (2.0f / 3) * (2.0f / 3);
  EXPECT_NEAR(c.r, 1 - (1 - drawn.r) * kept, 1e-4f);
  EXPECT_NEAR(c.g, 1 - (1 - drawn.g) * kept, 1e-4f);
  EXPECT_NEAR(c.b, 1 - (1 - drawn.b) * kept, 1e-4f);
  EXPECT_EQ(c.a, 1);
}

TEST(SnakeRun, ABrokenBlockBurstsInItsOwnColour) {
  SnakeGame g;
  g.p().beginsize = 5;
  g.clearCourse();
  snake::BlockScript* row = g.rows()[0];
  g.setRow(row, {block(9), block(9), block(1), block(9), block(9)});
  engine::Ref<snake::NormalBlock> one = row->_BlockSet[2]->getComponent<snake::NormalBlock>();
  // Taken before the run, as the colour to expect. The hit that uses the block up tints its
  // material towards white, so the material would no longer show it.
  const engine::Color palette = one->targetColor();
  // With a colour near white the test could not tell a burst in the block's colour from a plain
  // white one.
  ASSERT_LT(std::min({palette.r, palette.g, palette.b}), 0.9f) << "a palette colour, not white";
  g.start();
  ASSERT_TRUE(g.sim.runUntil([&] { return !one->solid(); }, 10));
  g.sim.runFrames(1);  // the burst lays out its dots
  // The broken block keeps its place in the scene, so its position still says where to look.
  const std::vector<engine::SpriteRenderer*> dots = burstDotsAt(g, one->transform().position());
  ASSERT_FALSE(dots.empty()) << "the break shows a burst";
  expectDotsOf(dots, palette);
  g.sim.runSeconds(0.5f);
  EXPECT_TRUE(burstDotsAt(g, one->transform().position()).empty()) << "the burst goes";
}

TEST(SnakeRun, ATakenTokenBurstsInItsOwnVioletWhereItLay) {
  SnakeGame g;
  g.p().beginsize = 3;
  g.clearCourse();
  snake::BlockScript* row = g.rows()[0];
  g.setRow(row, {kEmpty, kEmpty, token(4), kEmpty, kEmpty});
  // Read from the spawn point before the run, because the token itself is gone once it is taken.
  const engine::Vec3 at = row->_SpwanPoint[2]->transform().position();
  g.start();
  ASSERT_TRUE(g.sim.runUntil([&] { return g.p().increseCount() > 0; }, 5));
  g.sim.runFrames(1);  // the burst lays out its dots
  const std::vector<engine::SpriteRenderer*> dots = burstDotsAt(g, at);
  ASSERT_FALSE(dots.empty()) << "taking the token is answered with a burst";
  expectDotsOf(dots, engine::Color::hex(0xb9a6ff));
  g.sim.runSeconds(0.5f);
  EXPECT_TRUE(burstDotsAt(g, at).empty()) << "the burst goes";
}

TEST(SnakeRun, ATokenOfFourGrowsThreeBallsToSevenOnePerPhysicsStep) {
  SnakeGame g;
  g.sim.setFrameSeconds(0.02f);  // one physics step a frame
  g.p().beginsize = 3;
  g.clearCourse();
  g.setRow(g.rows()[0], {kEmpty, kEmpty, token(4), kEmpty, kEmpty});
  g.start();
  ASSERT_EQ(g.balls(), 3);
  // Returns on the frame the token is touched, while the snake still has three balls: the token
  // sets a count, and the balls follow in later steps.
  ASSERT_TRUE(g.sim.runUntil([&] { return g.p().increseCount() > 0; }, 5));
  std::vector<int> sizes{g.balls()};
  for (int i = 0; i < 6; ++i) {
    g.sim.frame();
    sizes.push_back(g.balls());
  }
  // One ball a step from 3 to 7. The two further 7s show that the growth stops when the count is
  // used up.
  EXPECT_EQ(sizes, (std::vector<int>{3, 4, 5, 6, 7, 7, 7}));
  EXPECT_EQ(g.p()._Text->getComponent<engine::TextMesh>()->text(), "7");
}

TEST(SnakeRun, ASecondTokenReplacesWhatTheFirstStillHadToAdd) {
  SnakeGame g;
  g.sim.setFrameSeconds(0.02f);
  g.p().beginsize = 3;
  g.clearCourse();
  std::vector<snake::BlockScript*> rows = g.rows();
  g.setRow(rows[0], {kEmpty, kEmpty, token(5), kEmpty, kEmpty});
  g.setRow(rows[1], {kEmpty, kEmpty, token(2), kEmpty, kEmpty});
  // The second token just past the first: touched while the first still adds.
  engine::Vec3 at = rows[0]->transform().position();
  // Moved to 0.2 behind the first row, so the head gets there within the five steps the first
  // token needs.
  rows[1]->transform().setPosition({at.x, at.y, at.z + 0.2f});
  engine::Ref<engine::Object> second = rows[1]->_BlockSet[0];
  g.start();
  ASSERT_TRUE(g.sim.runUntil([&] { return !second; }, 5));
  const int sizeThen = g.balls();
  EXPECT_LT(sizeThen, 3 + 5) << "the first token was not done";
  // With five balls at this moment, for example, the snake would end at 7, not at the 10 that both
  // tokens would give in full.
  EXPECT_EQ(g.p().increseCount(), 2) << "replaced, not added to";
  // Ten frames are more than the two steps left, so a leftover from the first token would show up
  // as extra balls.
  g.sim.runFrames(10);
  EXPECT_EQ(g.balls(), sizeThen + 2);
}

TEST(SnakeRun, TheReviveComesOncePerRunKeepsTheScoreAndRestartsTheClock) {
  SnakeGame g([] { engine::store().setInt("Coin", 500); });
  shell::GlobalValue::SetVideoAppear(0);
  dieOnce(g, 4);
  ASSERT_TRUE(g.shown(g.p()._Relife));
  EXPECT_EQ(g.p().showRelifeScore->text(), "4");
  EXPECT_EQ(g.p().showRelifeCoin->text(), "500");
  EXPECT_GT(g.p()._TimeCountSpeed, 0);
  g.sim.runSeconds(1);
  EXPECT_EQ(g.p().timeOutText->text(), "4");
  ASSERT_TRUE(g.click("RelifeCanvas/Relife/Panel/RelifeBtn"));
  EXPECT_TRUE(g.p()._isPlay);
  EXPECT_TRUE(g.sim.runUntil([&] { return !g.shown(g.p()._Relife); }, 1)) << "the offer leaves";
  EXPECT_EQ(g.p().relifeTimer, -1);
  // The price is 200, taken from the 500 in the store.
  EXPECT_EQ(g.coins(), 300);
  EXPECT_EQ(g.balls(), 4);
  EXPECT_EQ(g.p().score(), 4) << "the score carries on";
  // The clock gains 0.2 a second, so 0.05 is a quarter of a second of play. A clock carried over
  // from before the death would be well above that.
  EXPECT_LT(g.p()._TimeCountSpeed, 0.05f) << "the clock starts again";
  EXPECT_TRUE(g.head()->activeSelf());

  // Second death of the run: straight to the game-over panel.
  g.clearCourse();
  // A new dead end is laid on the row that is now first, since the revive cleared the old one.
  g.setRow(g.rows()[0], kDeadEnd);
  ASSERT_TRUE(g.runToDeath());
  EXPECT_TRUE(g.shown(g.p()._GameOver));
  EXPECT_FALSE(g.shown(g.p()._Relife));
  EXPECT_EQ(g.p().score(), 8);
  // 300 left after the revive plus the final score of 8. The first death paid nothing, as the run
  // was not over.
  EXPECT_EQ(g.coins(), 308);
  EXPECT_EQ(shell::GlobalValue::Record(4), 0) << "the next run offers the revive again";
}

TEST(SnakeRun, TheReviveClearsTheBlockThatEndedTheRun) {
  SnakeGame g([] { engine::store().setInt("Coin", 500); });
  shell::GlobalValue::SetVideoAppear(0);
  dieOnce(g, 4);
  // Read before the revive, because a row is moved ahead once the snake has passed it.
  const float rowZ = g.rows()[0]->transform().position().z;
  ASSERT_TRUE(g.click("RelifeCanvas/Relife/Panel/RelifeBtn"));
  ASSERT_TRUE(g.runPast(rowZ + 1, 3)) << "the revived snake runs on";
  // Still four balls after crossing the row, so no block there was left to cost one.
  EXPECT_EQ(g.balls(), 4);
}

TEST(SnakeRun, TheVideoReviveWaitsForTheHostAndANoLetsTheOfferRunOut) {
  struct Case {
    std::string answer;
    bool revived;
  };
  for (const Case& c : {Case{"true", true}, Case{"false", false}}) {
    SCOPED_TRACE(c.answer);
    SnakeGame g;
    shell::GlobalValue::SetVideoAppear(1);
    dieOnce(g, 4);
    ASSERT_TRUE(g.click("RelifeCanvas/Relife/Panel/RelifeBtn"));
    ASSERT_EQ(g.host().count("show_Inter_Video_Ad"), 1);
    // The revive's request carries 7, while the video button on the game-over panel sends 1.
    EXPECT_EQ(g.host().callsTo("show_Inter_Video_Ad")[0].intArg(0), 7);
    EXPECT_FALSE(g.p()._isPlay) << "nothing before the host answers";
    g.host().answer("GetVideoCallback", c.answer);
    // The host's answer takes effect in a later frame, not inside the call.
    g.sim.runFrames(2);
    EXPECT_EQ(g.p()._isPlay, c.revived);
    if (c.revived) {
      EXPECT_EQ(g.p().relifeTimer, -1);
      EXPECT_EQ(g.coins(), 0) << "a video costs no coins";
    } else {
      // A refusal does not close the offer; the countdown goes on and ends in the game-over panel.
      EXPECT_TRUE(g.sim.runUntil([&] { return g.shown(g.p()._GameOver); }, 6));
    }
  }
}

TEST(SnakeRun, TheCoinReviveTakesTwoHundredAndFewerOnlyToast) {
  struct Case {
    int coins;
    bool revived;
  };
  // One coin short, the exact price and one over. At exactly 200 the revive is granted and leaves
  // 0 coins; at 199 nothing is taken and the toast appears.
  for (Case c : {Case{199, false}, Case{200, true}, Case{201, true}}) {
    SCOPED_TRACE(c.coins);
    SnakeGame g([&] { engine::store().setInt("Coin", c.coins); });
    shell::GlobalValue::SetVideoAppear(0);
    dieOnce(g, 4);
    ASSERT_TRUE(g.click("RelifeCanvas/Relife/Panel/RelifeBtn"));
    EXPECT_EQ(g.p()._isPlay, c.revived);
    EXPECT_EQ(g.coins(), c.revived ? c.coins - 200 : c.coins);
    ASSERT_EQ(g.host().count("showToast"), c.revived ? 0 : 1);
    if (!c.revived) EXPECT_EQ(g.host().callsTo("showToast")[0].textArg(0), "金币不足!");
  }
}

TEST(SnakeRun, TheRankTextFollowsTheTable) {
  struct Case {
    int score;
    const char* text;
  };
  SnakeGame g;
  // Up to 100 points a point is worth 0.72, so 50 gives 36 and 4 gives 2.88, shown as 2.9. Up to
  // 200 it is worth 0.08 on top of 72, so 150 gives 76. Up to 500 a thirtieth is added to 80, and
  // 250 shows 81.7. Up to 1000 it is 0.01 on top of 90. From 1001 on the value is fixed at 99.2.
  for (Case c : {Case{0, "超越了全国0% 的玩家"}, Case{50, "超越了全国36% 的玩家"},
                 Case{150, "超越了全国76% 的玩家"}, Case{1000, "超越了全国95% 的玩家"},
                 Case{1001, "超越了全国99.2% 的玩家"}, Case{4, "超越了全国2.9% 的玩家"},
                 // Between the examples: each band's own slope from its lower bound.
                 Case{100, "超越了全国72% 的玩家"}, Case{101, "超越了全国72.1% 的玩家"},
                 Case{200, "超越了全国80% 的玩家"}, Case{250, "超越了全国81.7% 的玩家"},
                 Case{500, "超越了全国90% 的玩家"}, Case{700, "超越了全国92% 的玩家"},
                 Case{999, "超越了全国95% 的玩家"}, Case{5000, "超越了全国99.2% 的玩家"}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(snake::RankText(snake::RankPercent(g.p().rank, c.score)), c.text);
  }
  // Tenths round half to even.
  EXPECT_EQ(snake::RankPercentText(0.25f), "0.2");
  // Quarters and three quarters are exact in a float, so these are true ties: 2.5 tenths go down
  // to 2 and 7.5 tenths up to 8.
  EXPECT_EQ(snake::RankPercentText(0.75f), "0.8");
  EXPECT_EQ(snake::RankPercentText(12.25f), "12.2");
  // And the game-over panel shows it for the run's score.
  dieOnce(g, 4);
  ASSERT_TRUE(g.sim.runUntil([&] { return g.shown(g.p()._GameOver); }, 7));
  EXPECT_EQ(g.p().RankText->text(), "超越了全国2.9% 的玩家");
}

TEST(SnakeRun, HeldLeftSteersPastTheBlocksAhead) {
  SnakeGame g;
  g.clearCourse();
  snake::BlockScript* row = g.rows()[0];
  // The middle lane is closed with a block the snake cannot survive, so getting past proves that
  // the key steered the head.
  g.setRow(row, {kEmpty, kEmpty, block(40), block(40), block(40)});
  g.start();
  g.sim.keyDown(engine::Key::Left);
  ASSERT_TRUE(g.runPast(row->transform().position().z + 1, 5));
  g.sim.keyUp(engine::Key::Left);
  g.sim.frame();
  EXPECT_LT(g.head()->transform().position().x, -0.5f);
  // The board ends at -2.5 and the ball's centre stays one radius inside it.
  EXPECT_GE(g.head()->transform().position().x, -2.5f + g.p().ballRadius() - 1e-4f)
      << "the board's edge holds";
  EXPECT_EQ(g.p().score(), 0);
  EXPECT_EQ(g.balls(), 4);
}

TEST(SnakeRun, ADragMovesTheHeadWithTheFinger) {
  SnakeGame g;
  g.clearCourse();
  g.start();
  const float x0 = g.head()->transform().position().x;
  g.sim.down(g.sim.point(0.5f, 0.7f));
  g.sim.frame();
  // Ten moves of 0.02 add up to a fifth of the picture's width.
  for (int i = 1; i <= 10; ++i) {
    g.sim.move(g.sim.point(0.5f + 0.02f * float(i), 0.7f));
    g.sim.frame();
  }
  // The head covers part of the remaining gap in each physics step, so it needs a few frames after
  // the last move to catch up.
  g.sim.runFrames(3);
  const float moved = g.head()->transform().position().x - x0;
  g.sim.up(g.sim.point(0.7f, 0.7f));
  g.sim.frame();
  // A fifth of a 5.8-unit-wide view.
  EXPECT_NEAR(moved, 0.2f * 5.8f, 0.1f);
}

TEST(SnakeRun, KeysStartTheRunFlipTheSoundAndMeanNothingElsewhere) {
  SnakeGame g;
  EXPECT_EQ(engine::store().getInt("SnakeSound", 1), 1);
  g.sim.key(engine::Key::M);
  // The second argument is the value returned when nothing is stored, so the check before the key
  // press also passes on a fresh store.
  EXPECT_EQ(engine::store().getInt("SnakeSound", 1), 0);
  EXPECT_EQ(g.p().soundSwitchImage->picture(), g.p().soundOffPicture);
  EXPECT_TRUE(g.sim.find("Main Camera")->getComponent<engine::AudioSource>()->mute());
  g.sim.key(engine::Key::M);
  EXPECT_EQ(g.p().soundSwitchImage->picture(), g.p().soundOnPicture);

  g.clearCourse();
  g.sim.key(engine::Key::Space);
  ASSERT_TRUE(g.p()._isPlay);
  g.sim.runSeconds(1);
  // The later position is compared with this one, to show that neither key stopped the run.
  const float z = g.head()->transform().position().z;
  g.sim.key(engine::Key::Space);   // nothing to start during a run
  g.sim.key(engine::Key::Escape);  // the back key leaves from the start menu only
  g.sim.frame();
  EXPECT_EQ(g.sim.world().activeSceneName(), "Snake");
  EXPECT_GT(g.head()->transform().position().z, z);
  EXPECT_EQ(g.p().score(), 0);
}

TEST(SnakeRun, TheBackKeyOnTheStartMenuOpensTheHub) {
  SnakeGame g;
  g.sim.key(engine::Key::Escape);
  // The scene asked for is loaded with the next frame, so the name is read after it.
  g.sim.frame();
  EXPECT_EQ(g.sim.world().activeSceneName(), "Main");
}

TEST(SnakeRun, BothHubsOpenTheGame) {
  SnakeGame g;
  g.sim.world().loadScene("Main");
  g.sim.frame();
  ASSERT_NE(g.sim.world().findObjectOfType<shell::MainManager>(true), nullptr);
  g.sim.world().findObjectOfType<shell::MainManager>(true)->Snake();
  g.sim.runFrames(2);
  EXPECT_EQ(g.sim.world().activeSceneName(), "Snake");
  EXPECT_NE(snake::player(), nullptr);
  shell::GlobalValue::SetCommentAppear(0);
  g.sim.world().loadScene("Main1");
  g.sim.runFrames(2);
  auto* hub1 = g.sim.world().findObjectOfType<shell::MainGameManager>(true);
  ASSERT_NE(hub1, nullptr);
  hub1->OnSnakeBtnClick();
  g.sim.runFrames(2);
  EXPECT_EQ(g.sim.world().activeSceneName(), "Snake");
  EXPECT_NE(snake::player(), nullptr);
}

TEST(SnakeSound, TheSnakeBringsItsClipsWhenTheKnifeGameWasFirst) {
  // Uses a bare Sim instead of the fixture, because the knife scene has to be loaded first and
  // create the shared audio player.
  engine::Sim sim;
  playbox::registerShellScenes();
  playbox::registerKnifeScenes();
  playbox::registerSnakeScenes();
  sim.loadScene("1.Home");
  sim.frame();
  engine::Ref<knife::AudioController> first = knife::AudioController::instance();
  ASSERT_TRUE(first);
  // Makes sure the three clips found later came with the snake scene and were not there before.
  ASSERT_TRUE(first->_Sound.empty());
  sim.world().loadScene("Snake");
  sim.runFrames(2);
  EXPECT_EQ(knife::AudioController::instance(), first.get()) << "the first player stays";
  ASSERT_EQ(first->_Sound.size(), 3u);
  ASSERT_TRUE(first->bgm4);
  auto* music = sim.find("Main Camera")->getComponent<engine::AudioSource>();
  EXPECT_EQ(music->clip(), first->bgm4);
  EXPECT_TRUE(music->isPlaying());
  // The run's start sound plays on the shared player.
  first->source()->stop();
  // The shared source was stopped just before, so if it plays now, this call started it.
  snake::player()->_StartGame();
  EXPECT_TRUE(first->source()->isPlaying());
}

TEST(SnakeRun, AVideoAnswerAfterTheOfferRanOutRevivesNothing) {
  SnakeGame g;
  shell::GlobalValue::SetVideoAppear(1);
  // Six is the lowest score that pays. Had the late answer revived the run or paid it again, the
  // coins would no longer be 6.
  dieOnce(g, 6);
  ASSERT_TRUE(g.click("RelifeCanvas/Relife/Panel/RelifeBtn"));
  ASSERT_TRUE(g.sim.runUntil([&] { return g.shown(g.p()._GameOver); }, 7));
  ASSERT_EQ(g.coins(), 6);
  // The answer arrives once the game-over panel is up; by then the request it belongs to must have
  // no effect.
  g.host().answer("GetVideoCallback", "true");
  g.sim.runFrames(3);
  EXPECT_FALSE(g.p()._isPlay);
  EXPECT_TRUE(g.shown(g.p()._GameOver));
  EXPECT_EQ(g.coins(), 6) << "the run is paid once";
}

TEST(SnakeRun, TheBackKeyClosesTheShopBeforeItLeaves) {
  SnakeGame g;
  ASSERT_TRUE(g.click("Canvas/MainMenu/ShopBtn"));
  g.sim.key(engine::Key::Escape);
  // The shop takes some time to leave, hence the wait. The second press then finds no shop open
  // and goes to the hub.
  EXPECT_TRUE(g.sim.runUntil([&] { return !g.shown(g.p().Shop); }, 1)) << "the shop leaves";
  EXPECT_EQ(g.sim.world().activeSceneName(), "Snake");
  g.sim.key(engine::Key::Escape);
  g.sim.frame();
  EXPECT_EQ(g.sim.world().activeSceneName(), "Main");
}

TEST(SnakeRun, TheGameOverButtonsFollowTheHostsOffers) {
  struct Case {
    int video, comment;
    bool noHost;
  };
  for (Case c : {Case{1, 1, false}, Case{0, 1, false}, Case{1, 0, true}}) {
    // Puts both switches into one number: video 1 with comment 0 shows as 10.
    SCOPED_TRACE(c.video * 10 + c.comment);
    SnakeGame g;
    shell::GlobalValue::SetVideoAppear(c.video);
    shell::GlobalValue::SetCommentAppear(c.comment);
    shell::Service::SetNoHost(c.noHost);
    dieOnce(g, 4);
    ASSERT_TRUE(g.sim.runUntil([&] { return g.shown(g.p()._GameOver); }, 7));
    // Without a host the ad shown at game over is left out, yet the video button still appears and
    // its request still goes out, as the last case checks.
    EXPECT_EQ(g.host().count("show_Inter_Ad"), c.noHost ? 0 : 1);
    EXPECT_EQ(g.shown(&g.p().VideoBtn->object()), c.video == 1);
    EXPECT_EQ(g.shown(&g.p().CommentBtn->object()), c.comment == 1);
    if (c.video == 1) {
      ASSERT_TRUE(g.click("GameOverCanvas/GameOver/Panel/VideoBtn"));
      // The revive offer ran out without a press, so this is the first video request of the run.
      ASSERT_EQ(g.host().count("show_Inter_Video_Ad"), 1);
      EXPECT_EQ(g.host().callsTo("show_Inter_Video_Ad").back().intArg(0), 1);
    }
    if (c.comment == 1) {
      ASSERT_TRUE(g.click("GameOverCanvas/GameOver/Panel/CommentBtn"));
      ASSERT_EQ(g.host().count("show_Cm_Dialog"), 1);
      EXPECT_EQ(g.host().callsTo("show_Cm_Dialog")[0].intArg(0), 1);
    }
    ASSERT_TRUE(g.click("GameOverCanvas/GameOver/Panel/Restart"));
    g.sim.frame();
    // Asks snake::player() again instead of using the old one, since the restart builds a new
    // scene with a new player.
    EXPECT_FALSE(snake::player()->_isStart) << "a fresh scene on its start menu";
    EXPECT_EQ(shell::GlobalValue::Record(4), 0);
  }
}

TEST(SnakeRun, HoldingTheDevelopmentKeyGrowsTheSnakeEachStep) {
  SnakeGame g;
  g.sim.setFrameSeconds(0.02f);
  g.clearCourse();
  g.start();
  const int before = g.balls();
  g.sim.keyDown(engine::Key::Q);
  g.sim.runFrames(5);
  g.sim.keyUp(engine::Key::Q);
  g.sim.runFrames(3);
  // One physics step a frame, so five frames with the key down add five balls, and the three
  // frames after its release add none.
  EXPECT_EQ(g.balls(), before + 5);
}

TEST(SnakeSound, TheKnifeGameKeepsItsClipsWhenTheSnakeWasFirst) {
  engine::Sim sim;
  playbox::registerShellScenes();
  playbox::registerKnifeScenes();
  playbox::registerSnakeScenes();
  sim.loadScene("Snake");
  sim.frame();
  engine::Ref<knife::AudioController> first = knife::AudioController::instance();
  ASSERT_TRUE(first);
  // Shows that the clips checked below were brought by the knife scene: the player kept from the
  // snake lacked them.
  ASSERT_FALSE(first->StartClip) << "the snake's player has no knife effects of its own";
  sim.world().loadScene("1.Home");
  sim.runFrames(2);
  EXPECT_EQ(knife::AudioController::instance(), first.get());
  EXPECT_TRUE(first->StartClip);
  EXPECT_TRUE(first->FailClip);
  EXPECT_EQ(first->_Sound.size(), 3u) << "its own clips stay";
}

TEST(SnakeRun, TheBallCountStaysWholeOnScreenAtEitherEdge) {
  struct Case {
    engine::Key key;
    int balls;
  };
  // One digit and three digits, at both edges: the wider text is the harder one to keep on the
  // screen.
  for (Case c : {Case{engine::Key::Right, 4}, Case{engine::Key::Left, 4},
                 Case{engine::Key::Right, 120}, Case{engine::Key::Left, 120}}) {
    SCOPED_TRACE(std::to_string(int(c.key)) + " " + std::to_string(c.balls));
    SnakeGame g;
    g.p().beginsize = c.balls;
    g.clearCourse();
    g.start();
    g.sim.keyDown(c.key);
    // The head's centre stops one radius before the board's end at 2.5; the extra 0.001 allows for
    // rounding in that limit.
    const float edge = 2.5f - g.p().ballRadius() - 1e-3f;
    ASSERT_TRUE(
        g.sim.runUntil([&] { return std::fabs(g.head()->transform().position().x) >= edge; }, 5))
        << "the head reaches the board's edge";
    g.sim.runSeconds(0.5f);  // and runs along it
    g.sim.keyUp(c.key);
    auto* count = g.p()._Text->getComponent<engine::TextMesh>();
    ASSERT_EQ(count->text(), std::to_string(c.balls));
    const engine::Bounds b = count->bounds();
    engine::Camera* cam = engine::Camera::main();
    // The corners are projected to pixels, and the smaller and larger x are picked below, so the
    // check does not depend on which corner ends up on the left.
    const float left = cam->worldToScreenPoint(b.min()).x;
    const float right = cam->worldToScreenPoint(b.max()).x;
    EXPECT_GE(std::min(left, right), 0);
    EXPECT_LE(std::max(left, right), float(engine::screen().width));
    // Beside the head, not over it.
    const float headX = g.head()->transform().position().x, r = g.p().ballRadius();
    // The text lies wholly to the right or wholly to the left of the ball, with 0.05 of overlap
    // allowed.
    EXPECT_TRUE(b.min().x >= headX + r - 0.05f || b.max().x <= headX - r + 0.05f)
        << b.min().x << ".." << b.max().x << " head " << headX;
  }
}

TEST(SnakeSound, AStoredSwitchOtherThanZeroReadsAsOn) {
  struct Case {
    int stored;
    bool on;
  };
  for (Case c : {Case{1, true}, Case{2, true}, Case{-1, true}, Case{100, true}, Case{0, false}}) {
    SCOPED_TRACE(c.stored);
    SnakeGame g([&] { engine::store().setInt("SnakeSound", c.stored); });
    EXPECT_EQ(g.p().SoundOn(), c.on);
    EXPECT_EQ(g.p().soundSwitchImage->picture(),
              c.on ? g.p().soundOnPicture : g.p().soundOffPicture);
    auto* music = g.sim.find("Main Camera")->getComponent<engine::AudioSource>();
    EXPECT_EQ(music->mute(), !c.on);
    // The shared source is silenced first, so that a sound heard after start can only be the run's
    // own.
    knife::AudioController::instance()->source()->stop();
    g.clearCourse();
    g.start();
    EXPECT_EQ(knife::AudioController::instance()->source()->isPlaying(), c.on)
        << "the run's start sound";
    // The switch turns it the other way, and stores 0 or 1.
    g.sim.key(engine::Key::M);
    // The fallback of -5 is neither 0 nor 1, so a switch that stored nothing would be noticed. A
    // stored 100 counts as on and becomes 0.
    EXPECT_EQ(engine::store().getInt("SnakeSound", -5), c.on ? 0 : 1);
    EXPECT_EQ(music->mute(), c.on);
  }
}

TEST(SnakeSound, AReviveBreakingARowPlaysOneBreakALittleLouderAndTheMixStaysUnderFullScale) {
  SnakeGame g([] { engine::store().setInt("Coin", 500); });
  shell::GlobalValue::SetVideoAppear(0);
  dieOnce(g, 4);
  knife::AudioController* audio = knife::AudioController::instance();
  const engine::Clip breakClip = audio->_Sound[1];
  ASSERT_TRUE(g.click("RelifeCanvas/Relife/Panel/RelifeBtn"));
  int broken = 0;
  for (auto& o : g.rows()[0]->_BlockSet)
    if (o && !o->getComponent<snake::NormalBlock>()->solid()) ++broken;
  ASSERT_EQ(broken, 5) << "the revive cleared the whole row at once";
  std::vector<engine::audio::MixVoice> voices =
      g.sim.world().system<engine::AudioSystem>().mix(44100);
  std::vector<engine::audio::MixVoice> breaks;
  for (const auto& v : voices)
    if (v.clip == breakClip) breaks.push_back(v);
  ASSERT_EQ(breaks.size(), 1u) << "five breaks in one frame are one sound";
  // The gain of a single break: the source's volume times the listener's. The limits below, 1.05
  // and 1.6 times this, are set against it.
  const float single = audio->source()->volume() * engine::AudioListener::volume();
  EXPECT_GT(breaks[0].gain, single * 1.05f) << "a little louder than one";
  EXPECT_LE(breaks[0].gain, single * 1.6f + 1e-5f) << "not five times as loud";
  // What the speakers would get from this moment: music, tick and the break together.
  engine::audio::Mixer mixer;
  mixer.publish(voices);
  // A quarter of a second in stereo: 11025 frames with two samples each.
  std::vector<float> out(44100 / 4 * 2);
  mixer.render(out.data(), 44100 / 4);
  for (float x : out) ASSERT_LE(std::fabs(x), engine::audio::Mixer::kCeiling + 1e-6f);
}

TEST(SnakeRun, TheClockRisesAFifthASecondUpToFortyAndEachFifthOfItAddsASpeedUnit) {
  struct Case {
    float clockAtStart;
    float seconds;
    float clockAfter;
  };
  for (Case c : {Case{0, 2, 0.4f}, Case{20, 2, 20.4f}, Case{39.9f, 2, 40}, Case{40, 1, 40}}) {
    SCOPED_TRACE(c.clockAtStart);
    SnakeGame g;
    g.sim.setFrameSeconds(0.02f);  // one physics step a frame
    // An empty course: a block would hold the head up and spoil the distance measured.
    g.openCourse();
    g.start();
    g.p()._TimeCountSpeed = c.clockAtStart;
    const float z0 = g.head()->transform().position().z;
    // Rounded, not cut off: 2 / 0.02f can come out just below 100, and plain conversion would then
    // lose a step.
    g.sim.runFrames(int(std::lround(c.seconds / 0.02f)));
    // In the third case 39.9 plus 0.4 would be 40.3, so the cap at 40 takes effect during the run.
    EXPECT_NEAR(g.p()._TimeCountSpeed, c.clockAfter, 1e-3f);
    // The clock rises steadily (or stays capped), so the mean speed is taken at its mean.
    const float meanClock = (std::min(c.clockAtStart, 40.0f) + c.clockAfter) / 2;
    const float travelled = g.head()->transform().position().z - z0;
    // From 20 to 20.4 the mean clock is 20.2, which adds 4.04 to the base speed. The tolerance
    // allows a mean speed that is off by 0.02.
    EXPECT_NEAR(travelled, (g.p().speed + meanClock / 5) * c.seconds, 0.02f * c.seconds);
  }
}

TEST(SnakeRun, TheBodyFollowsAtTheSpacingTheFollowRuleSettlesOn) {
  // A ball closes in by speed x step x distance / mindistance of the distance to the ball ahead
  // (which has just moved), so on a straight run that distance settles at sqrt(mindistance):
  // the ball then moves as far as the head, and between steps lies one head step closer.
  SnakeGame g;
  g.sim.setFrameSeconds(0.02f);
  g.p().beginsize = 6;
  g.openCourse();
  g.start();
  // Gives the distances time to settle; just after the start they still depend on how the balls
  // were laid out.
  g.sim.runSeconds(3);
  for (size_t i = 1; i < g.p().BodyPart.size(); ++i) {
    const float d = engine::Vec3::distance(g.p().BodyPart[i - 1]->transform().position(),
                                           g.p().BodyPart[i]->transform().position());
    // The distance the head covers in one step at the present clock. After 3 s the clock stands
    // near 0.6 and adds about 0.12 to the speed.
    const float step = (g.p().speed + g.p()._TimeCountSpeed / 5) * 0.02f;
    EXPECT_NEAR(d, std::sqrt(g.p().mindistance) - step, 0.01f) << "ball " << i;
  }
  // Fixes the settled distance in figures: the root of 0.25 is half a unit.
  EXPECT_FLOAT_EQ(g.p().mindistance, 0.25f);
}

TEST(SnakeRun, TheRunStartsAtTheBoardsHeightAndTheMenuHoldsTheSnakeAbove) {
  SnakeGame g;
  EXPECT_EQ(g.p().transform().localPosition(), engine::Vec3(0, 1, 0));
  g.openCourse();
  g.start();
  EXPECT_EQ(g.p().transform().localPosition(), engine::Vec3(0, -7.91f, 0));
  EXPECT_EQ(g.balls(), g.p().beginsize);
  EXPECT_EQ(g.p()._ScoreText->text(), "0");
  EXPECT_EQ(g.p()._CoinText[0]->text(), "金币 : 0");
}

TEST(SnakeRun, TheReviveOfferedOnLoadEvenWhenTheLastRunLeftItUsed) {
  // Element 4 is stored as used before the scene loads. If the mark survived, the first death
  // would skip the offer, as the second death of a run does.
  SnakeGame g([] { engine::store().setString("TheRecordNumber", "0|0|0|0|1|0|0|0|0|0"); });
  EXPECT_EQ(shell::GlobalValue::Record(4), 0) << "reset as the scene loads";
  dieOnce(g, 4);
  EXPECT_TRUE(g.shown(g.p()._Relife));
  EXPECT_FALSE(g.shown(g.p()._GameOver));
}

TEST(SnakeRun, TheCountDownRingEmptiesInAHundredStepsOf36Milliseconds) {
  SnakeGame g;
  g.sim.setFrameSeconds(0.004f);  // fine frames, so each wait ends close to its 0.036 s
  shell::GlobalValue::SetVideoAppear(0);
  dieOnce(g, 4);
  ASSERT_TRUE(g.shown(g.p()._Relife));
  knife::AudioController* audio = knife::AudioController::instance();
  ASSERT_TRUE(audio->source()->clip()) << "the ticking starts with the ring";
  const double opened = engine::time().time();
  EXPECT_NEAR(g.p().adTimerImage->fillAmount(), 1, 0.011f);
  ASSERT_TRUE(g.sim.runUntil([&] { return engine::time().time() - opened >= 1.8; }, 3));
  // After 1.8 s 50 steps of 0.01 are gone and the ring is half full. The tolerance covers being
  // one step out.
  EXPECT_NEAR(g.p().adTimerImage->fillAmount(), 1 - 0.01f * std::floor(1.8f / 0.036f), 0.015f);
  ASSERT_TRUE(g.sim.runUntil([&] { return !audio->source()->clip(); }, 6))
      << "the ticking stops when the ring is empty";
  // 101 waits of 0.036 s are about 3.64 s, so the ring is empty well before the offer ends.
  EXPECT_NEAR(engine::time().time() - opened, 101 * 0.036, 0.06);
  EXPECT_LT(g.p().adTimerImage->fillAmount(), 0.011f);
  EXPECT_TRUE(g.shown(g.p()._Relife)) << "the offer itself lasts 5 s";
  // The seconds shown: 5 at first, then 4 .. 1; at 5 s the game-over panel.
  EXPECT_EQ(g.p().timeOutText->text(), "2");
  ASSERT_TRUE(g.sim.runUntil([&] { return engine::time().time() - opened >= 4.5; }, 2));
  // Four whole seconds have gone by at 4.5 s, and 5 less 4 leaves 1.
  EXPECT_EQ(g.p().timeOutText->text(), "1");
  ASSERT_TRUE(g.sim.runUntil([&] { return g.shown(g.p()._GameOver); }, 2));
  EXPECT_NEAR(engine::time().time() - opened, 5, 0.05);
}

TEST(SnakeRun, EachStepADragTakesTheHeadNineTenthsOfTheWayToTheFinger) {
  struct Case {
    float jump;  // of the picture's width, in one frame
  };
  for (Case c : {Case{0.1f}, Case{-0.15f}}) {
    SCOPED_TRACE(c.jump);
    SnakeGame g;
    g.sim.setFrameSeconds(0.02f);  // one physics step a frame
    g.openCourse();
    g.start();
    g.sim.down(g.sim.point(0.5f, 0.7f));
    // One frame with the finger still, so that the press is taken in before the starting x is read
    // and the jump is measured from there.
    g.sim.frame();
    const float x0 = g.head()->transform().position().x;
    g.sim.move(g.sim.point(0.5f + c.jump, 0.7f));
    g.sim.frame();
    // Twice _i is the width the picture spans on the board, so this turns a share of the picture
    // into board units.
    const float gap = c.jump * 2 * g.sim.find("Main Camera")->getComponent<snake::CameraMove>()->_i;
    EXPECT_NEAR(g.head()->transform().position().x - x0, 0.9f * gap, 0.01f);
    g.sim.frame();
    // A second step takes nine tenths of the tenth that was left: 0.9 + 0.09 = 0.99.
    EXPECT_NEAR(g.head()->transform().position().x - x0, 0.99f * gap, 0.01f);
    g.sim.up(g.sim.point(0.5f + c.jump, 0.7f));
  }
}

TEST(SnakeRun, TheCameraFollowsAgainATenthOfASecondAfterEachLostBall) {
  SnakeGame g;
  g.p().beginsize = 5;
  g.p().speed = 1;  // slow enough that the next ball takes longer than that to touch
  g.clearCourse();
  g.setRow(g.rows()[0], {kEmpty, kEmpty, block(3), kEmpty, kEmpty});
  g.start();
  auto* cam = g.sim.find("Main Camera")->getComponent<snake::CameraMove>();
  ASSERT_TRUE(g.sim.runUntil([&] { return g.p().score() == 1; }, 20));
  const double hit = engine::time().time();
  // 0.06 s lies inside the pause of a tenth of a second, and the later look at 0.2 s well beyond
  // it.
  g.sim.runUntil([&] { return engine::time().time() >= hit + 0.06; }, 1);
  EXPECT_TRUE(cam->_isStop) << "still paused just after the hit";
  const float z = cam->transform().position().z;
  g.sim.runUntil([&] { return engine::time().time() >= hit + 0.2; }, 1);
  // A second hit would start the pause again, and the camera check after it would then mean
  // nothing.
  ASSERT_EQ(g.p().score(), 1) << "the next ball has not touched yet";
  EXPECT_FALSE(cam->_isStop);
  EXPECT_LT(cam->transform().position().z, z) << "easing back to the new head, a ball behind";
}
