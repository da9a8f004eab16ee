// The screens of "VodUdid": the game-over screen and its interstitial, the daily reward, the
// revive offer, the reward count, the ad component's outcome rule and the share.
#include <gtest/gtest.h>

#include <set>

#include "kit/clock.h"
#include "shell/global_value.h"
#include "shell/service.h"
#include "zigzag/ads.h"
#include "zigzag/tick_text.h"
#include "zigzag_fixture.h"

using zigzag::GameState;
using zigzag::YGameManager;
using zigzagtest::inkBox;
using zigzagtest::rectBox;
using zigzagtest::ScreenBox;
using zigzagtest::ZigzagGame;

namespace {

// The kit clock is frozen at this value, so stored reward times can be written as exact offsets
// from it.
constexpr double kNow = 1767225600;  // a fixed local clock for the daily reward

// Counts over the host's whole call log, so the number runs up for the life of the fixture: after
// the third game over of one fixture it is 3, not 1.
int interstitials(ZigzagGame& g) {
  int n = 0;
  for (const auto& c : g.host().calls())
    if (c.method == "show_Inter_Ad") ++n;
  return n;
}

// Straightens the lane, starts a run and ends it with the O key. ASSERT_TRUE leaves just this
// helper when play fails, so the calling test carries on and its own checks fail after it.
void gameOver(ZigzagGame& g) {
  g.straightLane();
  ASSERT_TRUE(g.play());
  g.sim.key(engine::Key::O);
}

// Writes the reward time the way the game keeps it: local seconds plus the manager's own zone
// offset, encoded as tick text. Call it from a fixture's setup callback, so that the value is in
// the store before the scene reads it.
void storeNextReward(double localSeconds) {
  engine::store().setString(
      "TARVIKGAMES_DAILY_REWARD_TIME",
      zigzag::tick_text::encodeLocal(localSeconds, TarvikGames::DailyRewardManager::ZoneOffset()));
}

}  // namespace

TEST(ZigzagScreens, GameOverShowsItsScreenHalfASecondLaterAndAsksForOneInterstitial) {
  // Without a host the screen must come up just the same; the one difference is that no
  // interstitial is asked for.
  for (bool noHost : {false, true}) {
    ZigzagGame g("VodUdid", [&] { shell::Service::SetNoHost(noHost); });
    gameOver(g);
    EXPECT_EQ(g.game().GameState(), GameState::GameOver);
    // 0.4 s and then 0.2 s more bracket the 0.5 s delay: nothing may show or be asked at 0.4 s,
    // and both must have happened by 0.6 s.
    g.sim.runSeconds(0.4f);
    EXPECT_FALSE(g.ui().gameOverUI->activeSelf());
    EXPECT_EQ(interstitials(g), 0);
    g.sim.runSeconds(0.2f);
    EXPECT_TRUE(g.ui().gameOverUI->activeSelf());
    for (engine::Object* b : {g.ui().restartBtn.get(), g.ui().backgamestartBtn.get(),
                              g.ui().buttonawardBtn.get(), &g.ui().dailyRewardBtn->object()})
      EXPECT_TRUE(b->activeSelf()) << b->name();
    EXPECT_FALSE(g.ui().gameplayUI->activeSelf());
    EXPECT_FALSE(g.ui().gameName->activeSelf());
    EXPECT_EQ(interstitials(g), noHost ? 0 : 1) << "no-host " << noHost;
  }
}

// Every game over asks for one interstitial, run after run.
TEST(ZigzagScreens, EveryGameOverAsksForAnInterstitial) {
  // One fixture serves all three runs. The call log keeps growing across the restarts, which is
  // why the count is compared with the run number.
  ZigzagGame g;
  for (int run = 1; run <= 3; ++run) {
    g.straightLane();
    ASSERT_TRUE(g.play()) << run;
    g.sim.runFrames(3);
    g.sim.key(engine::Key::O);
    // Long enough for the 0.5 s delay, after which the restart button is there to be clicked and
    // the interstitial has been asked for.
    g.sim.runSeconds(0.6f);
    EXPECT_EQ(interstitials(g), run);
    ASSERT_TRUE(g.click("Canvas/RestartBtn")) << run;
    // The restart takes some frames to reach the start menu, and the next round's play needs that
    // state. Two seconds is the limit before the test gives up.
    ASSERT_TRUE(g.sim.runUntil([&] { return g.game().GameState() == GameState::Prepare; }, 2));
    g.sim.frame();
  }
}

TEST(ZigzagScreens, TheVideoAndRatingButtonsShowByTheHostsSwitchesAndAsk) {
  struct Case {
    int video, comment;
  };
  // The switches are not read as plain booleans: 1 shows a button, while both 0 and 2 hide it. The
  // two are also independent, so {0, 1} shows the rating button alone.
  for (Case c : {Case{1, 1}, Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{0, 2}}) {
    ZigzagGame g("VodUdid", [&] {
      shell::GlobalValue::SetVideoAppear(c.video);
      shell::GlobalValue::SetCommentAppear(c.comment);
    });
    gameOver(g);
    g.sim.runSeconds(0.6f);
    bool video = g.ui().VideoBtn->object().activeSelf();
    bool comment = g.ui().CommentBtn->object().activeSelf();
    EXPECT_EQ(video, c.video == 1);
    EXPECT_EQ(comment, c.comment == 1);
    if (video) {
      // The reward goes to the "Coin" key, which the whole app shares, and not to this game's own
      // stored coins. The balance is read before the click so that the check is on the difference.
      int coins = engine::store().getInt("Coin", 0);
      ASSERT_TRUE(g.click("Canvas/GameOverUI/Panel/VideoBtn"));
      EXPECT_EQ(shell::Service::rewardID(), 1);
      // The click just records the request under reward id 1. The coins come when the host answers
      // "true", and two frames are run before the balance is read.
      g.host().answer("GetVideoCallback", "true");
      g.sim.runFrames(2);
      EXPECT_EQ(engine::store().getInt("Coin", 0), coins + 500) << "the app-wide wallet";
      EXPECT_EQ(g.coinsStored(), 0) << "not this game's";
    }
    if (comment) {
      ASSERT_TRUE(g.click("Canvas/GameOverUI/Panel/CommentBtn"));
      // The rating button makes its own request, seen as order number 1. In the {1, 1} case this
      // comes after the video has been asked for and paid.
      EXPECT_EQ(shell::Service::order_num2(), 1);
    }
  }
}

// Whatever the host offers, every element of the game-over screen is on the screen, apart
// from every other, and the panel's own ones inside the panel.
TEST(ZigzagScreens, TheGameOverScreenShowsEveryElementWhateverTheHostOffers) {
  // Four layouts are tried, from both buttons present to neither, because the remaining elements
  // must keep clear of each other in each.
  for (int video : {1, 0})
    for (int rating : {1, 0}) {
      const std::string offer =
          "videos " + std::to_string(video) + ", rating " + std::to_string(rating);
      ZigzagGame g("VodUdid", [&] {
        shell::GlobalValue::SetVideoAppear(video);
        shell::GlobalValue::SetCommentAppear(rating);
        engine::store().setInt("TARVIK_COINS", 1250);
      });
      gameOver(g);
      g.sim.runSeconds(1.0f);  // shown after 0.5 s, grown in by 1 s
      ASSERT_TRUE(g.ui().gameOverUI->activeInHierarchy()) << offer;
      EXPECT_EQ(g.ui().finalCoinsTxt->text(), "1250") << offer;
      // Name, place on the screen and whether the element belongs to the panel; the last decides
      // if it is also held against the panel's back.
      struct Element {
        std::string name;
        ScreenBox box;
        bool onPanel;
      };
      std::vector<Element> shown;
      // Adds an element if it is visible. A missing object fails the test, but a hidden one is
      // passed over without a word, so the size check below is what notices an element that should
      // have been showing. Text is measured by its drawn ink and anything else by its rectangle,
      // since a text's rectangle may be larger than what is seen.
      auto add = [&](engine::Object* o, const std::string& name, bool onPanel) {
        ASSERT_NE(o, nullptr) << name;
        if (!o->activeInHierarchy()) return;
        auto* text = o->getComponent<engine::ui::Text>();
        std::optional<ScreenBox> b = text ? inkBox(*text) : rectBox(*o);
        ASSERT_TRUE(b) << name;
        shown.push_back({name, *b, onPanel});
      };
      const std::string panel = "Canvas/GameOverUI/Panel/";
      for (const char* p : {"Title", "ScoreTitle", "Score", "Best", "Wallet/Coin", "Wallet/Coins"})
        add(g.sim.find(panel + p), p, true);
      add(&g.ui().VideoBtn->object(), "VideoBtn", true);
      add(&g.ui().CommentBtn->object(), "CommentBtn", true);
      for (const char* p : {"Canvas/RestartBtn", "Canvas/BackgamestartBtn", "Canvas/ButtonawardBtn",
                            "Canvas/DailyRewardBtn", "Canvas/TopBar/Wallet"})
        add(g.sim.find(p), p, false);
      // Six panel elements and five outside it make 11, and each offered button adds one: 13 with
      // both, 11 with neither.
      EXPECT_EQ(shown.size(), size_t(11 + video + rating)) << offer;
      const ScreenBox screen{0, 0, float(g.sim.world().screen().width),
                             float(g.sim.world().screen().height)};
      const std::optional<ScreenBox> back = rectBox(*g.sim.find(panel + "Back"));
      ASSERT_TRUE(back);
      // The top bar's balance stays inside its pill.
      const std::optional<ScreenBox> pill = rectBox(*g.sim.find("Canvas/TopBar/Wallet"));
      const std::optional<ScreenBox> balance = inkBox(*g.ui().coinsTxt);
      ASSERT_TRUE(pill && balance);
      EXPECT_TRUE(balance->inside(*pill)) << offer;
      for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i].box.inside(screen)) << shown[i].name << ", " << offer;
        if (shown[i].onPanel)
          EXPECT_TRUE(shown[i].box.inside(*back))
              << shown[i].name << " leaves the panel, " << offer;
        // Starting at i + 1 compares each pair once and never an element with itself.
        for (size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(shown[i].box.overlaps(shown[j].box))
              << shown[i].name << " and " << shown[j].name << ", " << offer;
      }
    }
}

// The caption counts down on one line inside its button. A stored time further ahead than one
// interval (6 h) cannot come from a claim on this clock (it was set back since): the reward is
// ready, with one log line, rather than locked away for a year.
TEST(ZigzagScreens, TheDailyRewardCaptionCountsDownOnOneLineAndReadsClaimWhenDue) {
  // Seconds from the frozen clock to the stored time, the caption that must follow, and whether
  // the button can be pressed.
  struct Case {
    double secondsLeft;
    const char* caption;
    bool clickable;
  };
  // The caption drops the fraction and pads nothing: 5 h 9 min 3.6 s reads "5:9:3". Exactly six
  // hours is still a normal wait, as a claim made this instant would store it, while two seconds
  // more is too far ahead and counts as ready. Zero and negative times are simply due.
  const Case cases[] = {
      {5 * 3600 + 9 * 60 + 3.6, "5:9:3", false},
      {6 * 3600, "6:0:0", false},
      {5 * 3600 + 59 * 60 + 59.5, "5:59:59", false},
      {59.9, "0:0:59", false},
      {0, "领取", true},
      {-30, "领取", true},
      {6 * 3600 + 2, "领取", true},
      {8759 * 3600 + 59 * 60 + 28.5, "领取", true},
  };
  for (const Case& c : cases) {
    ZigzagGame g("VodUdid", [&] {
      // The clock must be frozen before the scene loads and stay so. The simulated seconds below
      // do not move it, so 59.9 s left still reads "0:0:59" after more than a second of frames.
      kit::clock::freeze(kNow);
      storeNextReward(kNow + c.secondsLeft);
    });
    gameOver(g);
    // Gives the screen its 0.5 s delay and the time to grow to full size, so that the boxes are
    // measured at rest.
    g.sim.runSeconds(1.0f);
    engine::ui::Text& caption = *g.ui().rewardText;
    EXPECT_EQ(caption.text(), c.caption) << c.secondsLeft;
    EXPECT_EQ(g.ui().dailyRewardBtn->interactable(), c.clickable) << c.secondsLeft;
    EXPECT_EQ(caption.layout().lines.size(), 1u) << c.secondsLeft;
    std::optional<ScreenBox> ink = inkBox(caption);
    std::optional<ScreenBox> button = rectBox(g.ui().dailyRewardBtn->object());
    // The gift picture shares the button's face with the caption, so a caption that fits the
    // button could still run over it.
    std::optional<ScreenBox> gift = rectBox(*g.sim.find("Canvas/DailyRewardBtn/Face/Gift"));
    ASSERT_TRUE(ink && button && gift);
    EXPECT_TRUE(ink->inside(*button)) << c.secondsLeft;
    EXPECT_FALSE(ink->overlaps(*gift)) << c.secondsLeft;
    // The one second of slack falls between the table's 21600 s, which is a normal wait, and 21602
    // s, which is not. The log line must be present in the second kind and absent in the first.
    const bool farAhead = c.secondsLeft > 6 * 3600 + 1;
    EXPECT_EQ(
        g.sim.logged("Daily reward: stored time is more than one interval ahead; reward ready"),
        farAhead)
        << c.secondsLeft;
  }
  // The frozen clock belongs to the kit and not to the fixture, so it is let go here for the tests
  // that follow.
  kit::clock::release();
}

// The playing screen's best score stands apart from its label, on the same line.
TEST(ZigzagScreens, TheBestScoreKeepsAGapFromItsLabel) {
  // From one digit to six, because the number's width is what could push it into its label or off
  // the right edge.
  for (int best : {0, 7, 86, 4321, 987654}) {
    ZigzagGame g("VodUdid", [&] { engine::store().setInt("BESTSCORE1", best); });
    ASSERT_TRUE(g.play());
    g.sim.frame();
    engine::ui::Text& value = *g.ui().bestScoreTxt;
    ASSERT_EQ(value.text(), std::to_string(best));
    std::optional<ScreenBox> label =
        inkBox(*g.sim.get<engine::ui::Text>("Canvas/GameplayUI/BestTitle"));
    std::optional<ScreenBox> number = inkBox(value);
    ASSERT_TRUE(label && number);
    // The font size is scaled from a layout 1920 high to the real screen. With size 60 on a screen
    // 960 high, em is 30 pixels and the gap must lie between 9 and 30.
    const float em = value.fontSize() * float(g.sim.world().screen().height) / 1920;
    EXPECT_GE(number->x0 - label->x1, 0.3f * em) << best;
    EXPECT_LE(number->x0 - label->x1, 1.0f * em) << best << ": still reads as one pair";
    // The two vertical ranges must overlap, which holds for a label and a number on one line even
    // if their ink differs in height.
    EXPECT_TRUE(number->y0 < label->y1 && label->y0 < number->y1) << best << ": one line";
    EXPECT_LE(number->x1, float(g.sim.world().screen().width)) << best;
  }
}

// None of these texts decodes to a time. Reading them as now makes the reward due, so the player
// is not locked out by a damaged value.
TEST(ZigzagScreens, AnUnreadableStoredTimeReadsAsNowAndLogsOnce) {
  for (const char* text : {"soon", "12:30", "1e9", ""}) {
    ZigzagGame g("VodUdid",
                 [&] { engine::store().setString("TARVIKGAMES_DAILY_REWARD_TIME", text); });
    // Several frames, so that a message repeated on each of them would be counted more than once.
    g.sim.runFrames(5);
    EXPECT_EQ(g.ui().rewardText->text(), "领取") << text;
    int lines = 0;
    for (const std::string& l : g.sim.logLines())
      if (l.find("Daily reward") != std::string::npos) ++lines;
    // A time that was never stored is no error and logs nothing; other text that does not decode
    // gives one line.
    EXPECT_EQ(lines, std::string(text).empty() ? 0 : 1) << text;
  }
}

TEST(ZigzagScreens, ClaimingStoresNowPlusSixHoursAtOnceAndCountsTheCoinsIn) {
  // With the clock held still, the stored time can be checked against kNow plus six hours to
  // within a millisecond.
  ZigzagGame g("VodUdid", [] { kit::clock::freeze(kNow); });
  gameOver(g);
  g.sim.runSeconds(0.6f);
  ASSERT_TRUE(g.click("Canvas/DailyRewardBtn"));
  // Read straight after the click, with no frame run here. The time has to be stored by then and
  // not at the end of the count, or leaving early would allow another claim.
  std::optional<double> next =
      zigzag::tick_text::decodeLocal(engine::store().getString("TARVIKGAMES_DAILY_REWARD_TIME"),
                                     TarvikGames::DailyRewardManager::ZoneOffset());
  ASSERT_TRUE(next);
  EXPECT_NEAR(*next, kNow + 6 * 3600, 1e-3);
  EXPECT_EQ(engine::store().getString("TARVIKGAMES_DAILY_REWARD_TIME")[0], '-')
      << "a local time is a negative number";
  g.sim.frame();
  EXPECT_FALSE(g.ui().dailyRewardBtn->interactable());
  // The count starts 0.5 s later, one coin each 0.07 s.
  // The count starts 0.5 s (30 frames) after the click, one frame of which has gone.
  g.sim.runFrames(26);
  // 27 frames after the click, just short of the 30.
  EXPECT_FALSE(g.ui().rewardedCoinsControl->object().activeSelf());
  g.sim.runFrames(4);
  EXPECT_TRUE(g.ui().rewardedCoinsControl->object().activeSelf()) << "0.5 s after the claim";
  // At 0.07 s a coin, 0.95 s is about 13 coins, hence the range from 10 to 19. The smallest daily
  // reward, 50 coins, takes 3.5 s, so the count is sure to be still running.
  g.sim.runSeconds(0.95f);
  EXPECT_TRUE(g.ui().rewardedCoinsControl->object().activeSelf());
  int counted = g.coinsStored();
  EXPECT_GE(counted, 10);
  EXPECT_LT(counted, 20);
  // Leaving during the count keeps the coins counted and blocks a second claim.
  g.sim.world().loadScene("VodUdid");
  g.sim.runFrames(1);
  // Read again after the reload, so the half second that follows is compared with what had been
  // paid when the old scene ended.
  counted = g.coinsStored();
  g.sim.runSeconds(0.5f);
  EXPECT_EQ(g.coinsStored(), counted) << "the count ended with its scene";
  // The clock moves by hand alone, so two seconds off six hours must read exactly 5:59:58.
  kit::clock::advance(2);
  g.sim.frame();
  EXPECT_EQ(g.ui().rewardText->text(), "5:59:58");
  // Calls the handler directly, past the button's disabled state: the refusal must also hold in
  // the handler. The two seconds after it would be enough for the delay and many coins.
  g.ui().DailyRewardBtn();
  g.sim.runSeconds(2);
  EXPECT_EQ(g.coinsStored(), counted) << "no second reward";
  kit::clock::release();
}

TEST(ZigzagScreens, ARewardCountPaysEveryCoinThenShowsTheRaysAndCloses) {
  ZigzagGame g;
  // A delay of 0 and a reward of 20 coins, so the count opens almost at once.
  g.ui().StartReward(0, 20);
  g.sim.runSeconds(0.05f);
  EXPECT_TRUE(g.ui().rewardedCoinsControl->object().activeSelf());
  EXPECT_FALSE(g.ui().rewardedCoinsControl->sunbrust->activeSelf());
  // Twenty coins at 0.07 s take 1.4 s, plus a small margin. The rays stay hidden until the last
  // coin has been paid.
  g.sim.runSeconds(20 * 0.07f + 0.1f);
  EXPECT_EQ(g.coinsStored(), 20);
  EXPECT_EQ(g.ui().rewardedCoinsControl->coinTxt->text(), "20");
  EXPECT_TRUE(g.ui().rewardedCoinsControl->sunbrust->activeSelf());
  // The rays turn 100 degrees a second in the screen's plane.
  const float turned = g.ui().rewardedCoinsControl->sunbrust->transform().eulerAngles().z;
  g.sim.runSeconds(1);
  const float turn = g.ui().rewardedCoinsControl->sunbrust->transform().eulerAngles().z - turned;
  // The angle may pass 360 between the two readings. From 300 to 40 the difference is -260; adding
  // 360 and taking the remainder gives the true 100.
  EXPECT_NEAR(std::fmod(turn + 360, 360.0f), 100, 2);
  // Together with the second above, the rays have now had a little over three seconds, after which
  // the panel closes itself and pays nothing more.
  g.sim.runSeconds(2.1f);
  EXPECT_FALSE(g.ui().rewardedCoinsControl->object().activeSelf());
  EXPECT_EQ(g.coinsStored(), 20);
}

// The values are spread as if a whole number from 50 to 100 were rounded down to a multiple of
// five. Each value from 50 to 95 then stands for five of the 51 numbers, but 100 just for itself.
// In 5100 draws that is 500 of each and 100 of the last.
TEST(ZigzagScreens, TheDailyRewardIsAMultipleOfFiveFromFiftyToAHundred) {
  ZigzagGame g;
  auto* daily = TarvikGames::DailyRewardManager::Instance();
  std::map<int, int> seen;
  for (int i = 0; i < 5100; ++i) ++seen[daily->GetRandomReward()];
  ASSERT_EQ(seen.size(), 11u);
  for (auto [value, n] : seen) {
    EXPECT_EQ(value % 5, 0);
    EXPECT_GE(value, 50);
    EXPECT_LE(value, 100);
    // The margins are wide for chance: about five standard deviations (21) for the common values
    // and four and a half (10) for 100.
    EXPECT_NEAR(n, value == 100 ? 100 : 500, value == 100 ? 45 : 110) << value;
  }
}

TEST(ZigzagScreens, AReviveOfferLeftAloneEndsInGameOverAfterThreeSeconds) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  g.game().Revive();
  EXPECT_EQ(g.game().GameState(), GameState::Revive);
  // 27 frames are 0.45 s at 60 a second, and the four after them pass the half second, so the
  // offer's delay is pinned from both sides.
  g.sim.runFrames(27);
  EXPECT_FALSE(g.ui().reviveUI->activeSelf()) << "the offer shows 0.5 s later";
  g.sim.runFrames(4);
  ASSERT_TRUE(g.ui().reviveUI->activeSelf()) << "the offer shows 0.5 s later";
  g.sim.runFrames(2);
  EXPECT_NEAR(g.ui().reviveCoverImg->fillAmount(), 1, 0.03f);
  // The cover empties evenly over the three seconds, so half the time leaves half the fill.
  g.sim.runSeconds(1.5f);
  EXPECT_NEAR(g.ui().reviveCoverImg->fillAmount(), 0.5f, 0.03f);
  EXPECT_EQ(g.game().GameState(), GameState::Revive);
  // Takes the offer just past three seconds. Running out must both end the run and hide the panel.
  g.sim.runSeconds(1.6f);
  EXPECT_EQ(g.game().GameState(), GameState::GameOver);
  EXPECT_FALSE(g.ui().reviveUI->activeSelf());
  EXPECT_NEAR(g.ui().reviveCoverImg->fillAmount(), 0, 1e-4f);
}

TEST(ZigzagScreens, SkippingTheReviveOfferEndsTheRunOnce) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  int overs = 0;
  // Counts announcements and not the state itself: a countdown that still ran after the skip could
  // end the run again without the final state looking any different.
  YGameManager::statics->GameStateChanged.subscribe([&](GameState s) {
    if (s == GameState::GameOver) ++overs;
  });
  g.game().Revive();
  g.sim.runSeconds(1);
  ASSERT_TRUE(g.click("Canvas/ReviveUI/Panel/SkipBtn"));
  EXPECT_EQ(g.game().GameState(), GameState::GameOver);
  // Longer than the whole three-second offer, so a countdown left running would have ended by now.
  g.sim.runSeconds(4);
  EXPECT_EQ(overs, 1) << "the countdown stopped";
}

TEST(ZigzagAds, TheScheduleCountsAreTakenOnceAndAClosedVideoContinuesOrRewards) {
  ZigzagGame g;
  auto* ads = TarvikGames::AdManager::Instance();
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(ads->listShowAdCount, std::vector<int>{2});
  EXPECT_FALSE(ads->IsRewardedVideoAdReady());
  // In Revive the outcome rule is the continue: coins and obstacles go, the lane re-centres
  // and the ball lives again at x = 0 without a sweep.
  g.straightLane();
  ASSERT_TRUE(g.play());
  for (int i = 0; i < 2; ++i) g.untilLanding();
  // Places the pieces alternately at -1.2 and 1.2, so that none is at the centre already and the
  // re-centring can be seen on each.
  float x = -1.2f;
  for (auto* p : g.game().ArrangedList()) {
    engine::Vec3 at = p->transform().position();
    p->transform().setPosition({x, at.y, at.z});
    x = -x;
  }
  // Puts an obstacle and a coin on the lane, so that finding none after the continue shows they
  // were removed.
  g.game().GetObstacle()->setActive(true);
  g.game().GetCoinControl()->object().setActive(true);
  // The same order as in a real run: the ball dies, the offer is made, and the closed video then
  // decides.
  g.ball().PlayerDie();
  g.game().Revive();
  // Remembered to show that the continue starts no sweep of its own.
  int sweeps = g.game().sweepsStarted();
  engine::Object* camera = g.sim.find("Main Camera");
  engine::Vec3 c = camera->transform().position();
  // Starting at 2 and sliding linearly for 1 s, the camera must be at 1 after half a second.
  camera->transform().setPosition({2, c.y, c.z});
  // The handler is called directly, since no rewarded video is ready here. The state at this
  // moment, Revive, is what selects the continue.
  ads->HandleOnRewardedVideoClosed();
  EXPECT_TRUE(g.game().IsRevived());
  EXPECT_TRUE(g.sim.world().findObjectsOfType<zigzag::ObstacleController>().empty());
  EXPECT_TRUE(g.sim.world().findObjectsOfType<zigzag::CoinController>().empty());
  // The camera slides to x = 0 in 1 s, linearly.
  g.sim.runSeconds(0.5f);
  EXPECT_NEAR(camera->transform().position().x, 1, 0.05f);
  EXPECT_EQ(g.game().GameState(), GameState::Revive) << "the pieces slide in first";
  // Two seconds in all, enough for the pieces to slide in and play to resume.
  g.sim.runSeconds(1.5f);
  EXPECT_EQ(g.game().GameState(), GameState::Playing);
  EXPECT_EQ(g.ball().PlayerState(), zigzag::PlayerState::Living);
  EXPECT_EQ(g.game().sweepsStarted(), sweeps);
  for (auto* p : g.game().ArrangedList()) EXPECT_NEAR(p->transform().position().x, 0, 1e-4f);
  EXPECT_NEAR(g.ball().transform().position().x, 0, 1e-4f);
  EXPECT_NEAR(g.sim.find("Main Camera")->transform().position().x, 0, 1e-3f);
  // In any other state it is a coin reward of 50, 55, ... 95 (each a tenth of the time),
  // counted in after half a second: sixty rewards miss the ends once in a few hundred seeds.
  g.sim.key(engine::Key::O);
  std::set<int> paid;
  for (int i = 0; i < 60; ++i) {
    // The reward is random, so it is worked out from the stored coins before and after.
    const int before = g.coinsStored();
    ads->HandleOnRewardedVideoClosed();
    g.sim.runSeconds(0.45f);
    ASSERT_FALSE(g.ui().rewardedCoinsControl->object().activeSelf()) << i;
    g.sim.runSeconds(0.08f);
    ASSERT_TRUE(g.ui().rewardedCoinsControl->object().activeSelf()) << i << ": after 0.5 s";
    // The largest reward, 95 coins, takes 6.65 s to count and the rays about three more, so 12 s
    // is enough. Waiting for the panel to close keeps one reward from running into the next.
    ASSERT_TRUE(
        g.sim.runUntil([&] { return !g.ui().rewardedCoinsControl->object().activeSelf(); }, 12));
    const int reward = g.coinsStored() - before;
    EXPECT_EQ(reward % 5, 0) << reward;
    paid.insert(reward);
  }
  EXPECT_EQ(*paid.begin(), 50);
  EXPECT_EQ(*paid.rbegin(), 95);
}

TEST(ZigzagAds, TheShareSendsTheScreenshotWithTheTextAndAddress) {
  ZigzagGame g;
  auto* share = TarvikGames::ShareManager::Instance();
  // The screenshot must come first: it settles the path that the share then sends.
  share->CreateScreenshot();
  EXPECT_EQ(std::filesystem::path(share->ScreenshotPath).filename(), "screenshot.png");
  EXPECT_EQ(share->AppUrl(), share->appUrl);
  share->ShareScreenshotWithText();
  // The share is recorded as an intent in the statics, which lets the test read what would be
  // handed over.
  ASSERT_EQ(TarvikGames::ShareManager::statics->sent.size(), 1u);
  const TarvikGames::ShareIntent& i = TarvikGames::ShareManager::statics->sent.back();
  EXPECT_EQ(i.action, "ACTION_SEND");
  EXPECT_EQ(i.type, "image/png");
  EXPECT_EQ(i.stream, "file://" + share->ScreenshotPath);
  EXPECT_EQ(i.text, "Can you beat my score!!!  " + share->appUrl);
  EXPECT_EQ(i.chooserTitle, "Share Via");
}

// The sound switch shows one icon, the stored setting's, and nothing plain over it; a press
// flips it.
TEST(ZigzagScreens, TheSoundSwitchShowsOnlyTheIconOfTheStoredSetting) {
  ZigzagGame g;
  // Gathers the images on the switch or anywhere below it, by walking up each one's parents. The
  // list is made once, so it has to hold both icons, including the one not showing yet.
  std::vector<engine::ui::Image*> under;
  for (auto* img : g.sim.world().findObjectsOfType<engine::ui::Image>(true))
    for (engine::Transform* t = &img->transform(); t; t = t->parent())
      if (t->object().name() == "SoundBtn") {
        under.push_back(img);
        break;
      }
  ASSERT_FALSE(under.empty());
  // Names the icons visible now. Along the way it fails for a visible image without a picture,
  // which would cover the icon with a plain square; images with other names are checked but not
  // returned.
  auto shownIcons = [&] {
    std::vector<std::string> names;
    for (auto* img : under) {
      if (!img->object().activeInHierarchy() || !img->isActiveAndEnabled()) continue;
      EXPECT_NE(img->picture(), nullptr) << img->object().name() << " draws as a plain square";
      if (img->object().name() == "On" || img->object().name() == "Off")
        names.push_back(img->object().name());
    }
    return names;
  };
  // The settings row slides in from the side: open it first.
  ASSERT_TRUE(g.click("Canvas/StartMenuButtons/ServicesGroup/SettingBtn"));
  g.sim.runSeconds(0.5f);
  EXPECT_EQ(shownIcons(), std::vector<std::string>{"On"});
  ASSERT_TRUE(g.click("Canvas/StartMenuButtons/SettingGroup/SoundBtn"));
  g.sim.runFrames(2);
  EXPECT_TRUE(g.sounds().IsMuted());
  EXPECT_EQ(shownIcons(), std::vector<std::string>{"Off"});
}

// Every point shows at once: the score swells as it rises (more for a centre landing's two)
// and settles back to its size before the next landing.
TEST(ZigzagScreens, TheScoreSwellsWhenItRisesMoreForACentreLanding) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  engine::Transform& score = g.ui().scoreTxt->transform();
  EXPECT_FLOAT_EQ(score.localScale().x, 1);
  // The two ranges do not meet: the two-point swell is above 1.15 and the one-point swell below
  // 1.13, so the difference between them is tested too.
  const struct {
    float offCentre;
    int points;
    float least, most;
  } kCases[] = {{0, 2, 1.15f, 1.3f}, {0.9f, 1, 1.03f, 1.13f}};
  for (const auto& c : kCases) {
    engine::Vec3 p = g.ball().transform().position();
    // Moving the ball sideways before it lands chooses the kind of landing: 0 is the centre and
    // pays two, 0.9 is off it and pays one.
    g.ball().transform().setPosition({c.offCentre, p.y, p.z});
    const int before = g.score().Score;
    g.untilLanding();
    ASSERT_EQ(g.score().Score, before + c.points);
    g.sim.frame();
    EXPECT_GT(score.localScale().x, c.least) << c.points;
    EXPECT_LT(score.localScale().x, c.most) << c.points;
    // The next case measures its swell from a scale of 1, so the score must have settled by then.
    g.sim.runSeconds(0.3f);
    EXPECT_FLOAT_EQ(score.localScale().x, 1) << c.points;
  }
}

// The continue slides the pieces to x = 0 one after another, 0.08 s apart, each over 1 s, and
// play resumes once the last has started or 1 s has gone, whichever is later.
TEST(ZigzagAds, TheContinueSlidesPiecesInOneAfterAnotherThenPlays) {
  // Steps of 2 ms, since starts only 0.08 s apart would be timed too roughly at 60 frames a
  // second.
  const float frame = 1.0f / 500;
  ZigzagGame g("VodUdid", {}, ZigzagGame::frames(frame));
  g.straightLane();
  ASSERT_TRUE(g.play());
  g.ball().PlayerDie();
  // A copy of the list, so index i goes on meaning the same piece whatever happens to the game's
  // own list.
  std::vector<zigzag::PathController*> lane = g.game().ArrangedList();
  for (size_t i = 0; i < lane.size(); ++i) {
    engine::Vec3 p = lane[i]->transform().position();
    lane[i]->transform().setPosition({i % 2 ? 1.5f : -1.5f, p.y, p.z});
  }
  g.game().Revive();
  TarvikGames::AdManager::Instance()->HandleOnRewardedVideoClosed();
  // -1 stands for not seen yet. A piece that never moves keeps it and fails the checks below.
  std::vector<float> started(lane.size(), -1), ended(lane.size(), -1);
  float playing = -1;
  const float t0 = g.sim.world().time().time();
  // 1500 steps of 2 ms watch three seconds.
  for (int n = 0; n < 1500; ++n) {
    g.sim.frame();
    const float now = g.sim.world().time().time() - t0;
    for (size_t i = 0; i < lane.size(); ++i) {
      const float x = std::abs(lane[i]->transform().position().x);
      // A piece has started once it leaves 1.5 and has ended once it reaches 0. The small margins
      // keep rounding from counting as movement, and only the first such frame is kept.
      if (started[i] < 0 && x < 1.5f - 1e-5f) started[i] = now;
      if (ended[i] < 0 && x < 1e-5f) ended[i] = now;
    }
    if (playing < 0 && g.game().GameState() == GameState::Playing) playing = now;
  }
  for (size_t i = 0; i < lane.size(); ++i) {
    // Each wait can end up to a frame late and the delays add up, so the tolerance grows with the
    // index: piece 5 is due at 0.4 s, give or take 7 frames or 14 ms.
    EXPECT_NEAR(started[i], 0.08f * float(i), float(i + 2) * frame) << "piece " << i;
    EXPECT_NEAR(ended[i] - started[i], 1, 2 * frame) << "piece " << i;
  }
  // Ten pieces would need 0.8 s, so the one-second minimum decides; twenty would need 1.6 s, and
  // then the last start does.
  EXPECT_NEAR(playing, std::max(1.0f, 0.08f * float(lane.size())), float(lane.size() + 2) * frame)
      << lane.size() << " pieces";
}
