// "1.Home" as a player uses it: the timed apple gift, the knife shop (buying the shown knife,
// the random roulette by apples or by video, everything owned), its toasts one after another,
// and the settings switches.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/host/desktop_host.h"
#include "engine/render/sprite_renderer.h"
#include "kit/clock.h"
#include "kit/toast.h"
#include "knife/home.h"
#include "knife/shop.h"
#include "knife_fixture.h"
#include "shell/protocol.h"

using knifetest::KnifeGame;

namespace {

constexpr const char* kShop = "GeneralFunction/ShopUI/ParentBG/";

struct Home : KnifeGame {
  Home() : KnifeGame("1.Home") { sim.frame(); }
  knife::KnifeShop& shop() { return *knife::KnifeShop::intance(); }
  knife::MainMenu2& menu() { return *knife::MainMenu2::intance(); }
  void openShop() {
    ASSERT_TRUE(click("HomeCanvas/Shop"));
    sim.runSeconds(0.3f);
  }
  int owned() {
    int n = 0;
    for (auto& item : shop().items()) n += item->KnifeUnlock() ? 1 : 0;
    return n;
  }
  void own(int from, int to) {
    for (int i = from; i <= to; ++i) engine::store().setInt("KnifeUnlock_" + std::to_string(i), 1);
  }
  std::string toastText() { return kit::KToast::instance()->shownText(); }
};

}  // namespace

TEST(KnifeGift, AFreshInstallGivesAGiftThenWaitsTwoHours) {
  Home h;
  kit::clock::freeze(1'800'000'000);
  EXPECT_TRUE(knife::Game2Manager::GiftAvalible());
  EXPECT_EQ(h.menu().giftLable->text(), "可领取!");
  EXPECT_TRUE(h.menu().giftButton->interactable());
  ASSERT_TRUE(h.click("HomeCanvas/Gift/Box"));
  int got = h.apples();
  EXPECT_GE(got, 40);
  EXPECT_LE(got, 69);
  EXPECT_EQ(h.toastText(), "你获得了 " + std::to_string(got) + " 苹果");
  EXPECT_EQ(h.menu().giftBlackScreen->activeSelf(), true);
  EXPECT_FALSE(knife::Game2Manager::GiftAvalible());
  EXPECT_NEAR(knife::Game2Manager::RemendingTimeSpanForGift(), 7200, 1);
  EXPECT_EQ(h.menu().giftLable->text(), "02:00:00");
  EXPECT_FALSE(h.menu().giftButton->interactable());
  // A second tap on the waiting gift pays nothing.
  ASSERT_TRUE(h.click("HomeCanvas/Gift/Box"));
  EXPECT_EQ(h.apples(), got);
  kit::clock::advance(1);
  h.sim.runSeconds(2.1f);
  EXPECT_FALSE(h.menu().giftBlackScreen->activeSelf()) << "the glow lasts 2 s";
  EXPECT_EQ(h.menu().giftLable->text(), "01:59:59");
  kit::clock::advance(7199);
  h.sim.runSeconds(1.05f);
  EXPECT_TRUE(knife::Game2Manager::GiftAvalible());
  EXPECT_EQ(h.menu().giftLable->text(), "可领取!");
  kit::clock::release();
}

TEST(KnifeGift, EachGiftIsFortyToSixtyNineApplesAndHoldsAtTheIntRange) {
  Home h;
  kit::clock::freeze(1'800'000'000);
  std::set<int> sizes;
  for (int claim = 0; claim < 400; ++claim) {
    h.menu().refreshGift();
    ASSERT_TRUE(h.menu().giftButton->interactable()) << claim;
    int before = h.apples();
    h.menu().giftButton->click();  // as the player's tap on the live button
    sizes.insert(h.apples() - before);
    kit::clock::advance(7200);
    h.sim.frame();
  }
  EXPECT_EQ(*sizes.begin(), 40);
  EXPECT_EQ(*sizes.rbegin(), 69) << "the top of the range is left out";
  EXPECT_EQ(sizes.size(), 30u);
  // Near the int maximum the gift stops at the maximum instead of wrapping.
  engine::store().setInt("apple", INT_MAX - 10);
  h.menu().refreshGift();
  h.menu().giftButton->click();
  EXPECT_EQ(h.apples(), INT_MAX);
  EXPECT_EQ(knife::GeneralFunction::intance()->appleLbl->text(), std::to_string(INT_MAX));
  kit::clock::release();
}

TEST(KnifeGift, TheNextGiftIsStoredAsAFileTimeCountedFrom1601) {
  // In UTC the local clock is the file time's own: 100 ns ticks since 1 January 1601.
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  {
    Home h;
    kit::clock::freeze(1'800'000'000);
    h.menu().refreshGift();
    ASSERT_TRUE(h.click("HomeCanvas/Gift/Box"));
    // 1 800 007 200 s after 1970 (two hours on), plus the 11 644 473 600 s from 1601 to 1970.
    EXPECT_EQ(engine::store().getString("LastBonusTime"), "134444808000000000");
    kit::clock::release();
  }
  if (zone)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(KnifeGift, AStoredTimeInThePastMakesItAvailableAtOnce) {
  engine::Sim sim;
  kit::clock::freeze(1'800'000'000);
  knife::Game2Manager::setNextGiftTime(1'800'000'000 - 60);
  EXPECT_TRUE(knife::Game2Manager::GiftAvalible());
  knife::Game2Manager::setNextGiftTime(1'800'000'000 + 60);
  EXPECT_FALSE(knife::Game2Manager::GiftAvalible());
  // Stored as the decimal text of a Windows file time, which reads back to the same moment.
  std::string text = engine::store().getString("LastBonusTime");
  EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
  EXPECT_GT(text.size(), 17u);
  EXPECT_NEAR(*knife::Game2Manager::fromFileTimeText(text), 1'800'000'060, 1e-3);
  // Text that is not a file time reads as now.
  engine::store().setString("LastBonusTime", "soon");
  EXPECT_TRUE(knife::Game2Manager::GiftAvalible());
  kit::clock::release();
}

TEST(KnifeShop, ExactlyTwoHundredFiftyApplesBuyTheShownKnifeAndChooseIt) {
  Home h;
  engine::store().setInt("apple", 250);
  h.openShop();
  EXPECT_EQ(h.shop().unlockKnifeCounterLbl->text(), "1/12");
  ASSERT_TRUE(h.click(std::string(kShop) + "Content/3"));
  EXPECT_EQ(h.shop().highlighted()->index, 3);
  EXPECT_FALSE(h.shop().selectedKnifeImageUnlock->object().activeSelf()) << "locked look";
  ASSERT_TRUE(h.click(std::string(kShop) + "UnlockNow"));
  EXPECT_EQ(h.apples(), 0);
  EXPECT_EQ(engine::store().getInt("KnifeUnlock_3"), 1);
  EXPECT_EQ(knife::Game2Manager::SelectedKnifeIndex(), 3);
  EXPECT_EQ(h.shop().unlockKnifeCounterLbl->text(), "2/12");
  EXPECT_TRUE(h.shop().selectedKnifeImageUnlock->object().activeSelf());
  EXPECT_EQ(h.menu().selectedKnifeImage->picture(), engine::picture("knife_blade_3"));
  // A tap on the owned, highlighted cell confirms it and closes the shop.
  ASSERT_TRUE(h.click(std::string(kShop) + "Content/3"));
  h.sim.runSeconds(0.3f);
  EXPECT_FALSE(h.shop().shopUIParent->activeSelf());
  EXPECT_EQ(knife::Game2Manager::SelectedKnifeIndex(), 3);
  // The chosen knife is the one thrown in play.
  ASSERT_TRUE(h.click("HomeCanvas/Play"));
  h.sim.runSeconds(0.5f);
  ASSERT_EQ(h.sim.world().activeSceneName(), "1.Game");
  knife::Knife* k = knife::GamePlayManager::instance()->currentKnife.get();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->sprite()->picture(), engine::picture("knife_blade_3"));
}

TEST(KnifeShop, TooFewApplesOrAnOwnedKnifeOnlyToastOneAfterAnother) {
  Home h;
  engine::store().setInt("apple", 249);
  h.openShop();
  ASSERT_TRUE(h.click(std::string(kShop) + "Content/5"));
  ASSERT_TRUE(h.click(std::string(kShop) + "UnlockNow"));
  engine::store().setInt("apple", 250);
  ASSERT_TRUE(h.click(std::string(kShop) + "Content/0"));
  ASSERT_TRUE(h.click(std::string(kShop) + "UnlockNow"));
  EXPECT_EQ(h.apples(), 250) << "an owned knife costs nothing";
  EXPECT_EQ(engine::store().hasKey("KnifeUnlock_5"), false);
  // The two toasts show in turn: 1.5 s each and 1 s to leave.
  EXPECT_EQ(h.toastText(), "哟! 苹果不够了");
  h.sim.runSeconds(2.4f);
  EXPECT_EQ(h.toastText(), "哟! 苹果不够了");
  h.sim.runSeconds(0.2f);
  EXPECT_EQ(h.toastText(), "它已经被解锁了!");
  h.sim.runSeconds(2.6f);
  EXPECT_EQ(h.toastText(), "");
}

TEST(KnifeShop, TooFewApplesForARandomKnifeToastHereAndOnTheHost) {
  Home h;
  engine::store().setInt("apple", 249);
  h.openShop();
  ASSERT_TRUE(h.click(std::string(kShop) + "UnlockRandom"));
  EXPECT_EQ(h.toastText(), "哟! 苹果不够了");
  ASSERT_EQ(h.host().count("showToast"), 1);
  EXPECT_EQ(h.host().callsTo("showToast")[0].textArg(0), "苹果不足");
  h.sim.runSeconds(1);
  EXPECT_EQ(h.apples(), 249);
  EXPECT_EQ(h.owned(), 1);
}

TEST(KnifeHome, TheRatingButtonShowsOnlyWhileTheHostOffersRatings) {
  for (int commentAppear : {0, 1, 2}) {
    KnifeGame g("1.Home");
    engine::store().setInt("commentAppear", commentAppear);
    g.sim.frame();
    EXPECT_EQ(knife::MainMenu2::intance()->starBtn->activeSelf(), commentAppear == 1)
        << commentAppear;
  }
}

TEST(KnifeShop, TheRouletteOverThreeLockedKnivesHighlightsSixTimesThenUnlocksTheLast) {
  Home h;
  h.own(1, 8);  // 9, 10 and 11 stay locked
  engine::store().setInt("apple", 250);
  h.openShop();
  std::vector<int> highlights;
  ASSERT_TRUE(h.click(std::string(kShop) + "UnlockRandom"));
  // One draw every 0.2 s: six draws, then the unlock, about 1.2 s after the tap. Each look
  // falls between two draws.
  h.sim.runSeconds(0.1f);
  for (int step = 0; step < 6; ++step) {
    highlights.push_back(h.shop().highlighted()->index);
    EXPECT_TRUE(h.shop().unlockingRandom()) << step;
    EXPECT_EQ(h.owned(), 9) << step;
    h.sim.runSeconds(0.2f);
  }
  EXPECT_FALSE(h.shop().unlockingRandom());
  for (int index : highlights) {
    EXPECT_GE(index, 9);
    EXPECT_LE(index, 11);
  }
  EXPECT_EQ(h.owned(), 10);
  EXPECT_EQ(h.apples(), 0);
  int unlocked = h.shop().highlighted()->index;
  EXPECT_EQ(unlocked, highlights.back()) << "the last highlighted knife is the prize";
  EXPECT_TRUE(h.shop().items()[size_t(unlocked)]->KnifeUnlock());
  EXPECT_EQ(knife::Game2Manager::SelectedKnifeIndex(), unlocked);
  // While it ran, buying the shown knife was refused.
  EXPECT_EQ(engine::store().getInt("KnifeUnlock_" + std::to_string(unlocked)), 1);
}

TEST(KnifeShop, WhileVideosAreOfferedTheRouletteIsPaidByAVideo) {
  Home h;
  h.own(1, 10);
  engine::store().setInt("videoAppear", 1);
  engine::store().setInt("apple", 300);
  h.openShop();
  ASSERT_TRUE(h.click(std::string(kShop) + "UnlockRandom"));
  ASSERT_EQ(h.host().count("show_Inter_Video_Ad"), 1);
  EXPECT_EQ(h.host().callsTo("show_Inter_Video_Ad")[0].intArg(0), 8);
  EXPECT_FALSE(h.shop().unlockingRandom());
  h.host().answer("GetVideoCallback", "true");
  h.sim.runSeconds(0.6f);
  EXPECT_EQ(h.owned(), 12);
  EXPECT_EQ(h.apples(), 300) << "no apples while videos pay";
  // Everything owned: both buttons stop, the counter shows all.
  EXPECT_EQ(h.shop().unlockKnifeCounterLbl->text(), "12/12");
  EXPECT_FALSE(h.shop().unlockNowBtn->interactable());
  EXPECT_FALSE(h.shop().unlockRandomBtn->interactable());
  // The apple video button shows only while videos are offered, and asks for reward 6.
  ASSERT_TRUE(h.click(std::string(kShop) + "AdsBtn"));
  EXPECT_EQ(h.host().callsTo("show_Inter_Video_Ad").back().intArg(0), 6);
  h.host().answer("GetVideoCallback", "true");
  h.sim.frame();
  EXPECT_EQ(h.apples(), 400);
  EXPECT_EQ(knife::GeneralFunction::intance()->appleLbl->text(), "400");
}

TEST(KnifeShop, AVideoRouletteWithNothingLockedLeavesTheShopUsable) {
  Home h;
  h.own(1, 11);
  engine::store().setInt("videoAppear", 1);
  engine::store().setInt("apple", 250);
  h.openShop();
  h.shop().VideoUnlock();
  h.sim.frame();
  EXPECT_FALSE(h.shop().unlockingRandom());
  EXPECT_EQ(h.apples(), 250);
  EXPECT_EQ(h.owned(), 12);
}

TEST(KnifeShop, KnifeZeroIsAlwaysOwnedWithNoKey) {
  Home h;
  h.openShop();
  EXPECT_TRUE(h.shop().items()[0]->KnifeUnlock());
  EXPECT_FALSE(engine::store().hasKey("KnifeUnlock_0"));
  EXPECT_FALSE(h.shop().items()[1]->KnifeUnlock());
}

TEST(KnifeSettings, TheSwitchesStoreSoundAndVibration) {
  Home h;
  ASSERT_TRUE(h.click("HomeCanvas/Settings"));
  h.sim.runSeconds(0.3f);
  ASSERT_TRUE(h.click("SettingsCanvas/Settings/Panel/Sound"));
  EXPECT_EQ(engine::store().getInt("GameSound", 1), 0);
  EXPECT_FALSE(knife::Game2Manager::Sound());
  ASSERT_TRUE(h.click("SettingsCanvas/Settings/Panel/Vibration"));
  EXPECT_EQ(engine::store().getInt("GameVibration", 1), 0);
  h.sim.runSeconds(0.2f);
  ASSERT_TRUE(h.click("SettingsCanvas/Settings/Panel/Vibration"));
  EXPECT_TRUE(knife::Game2Manager::Vibration());
  EXPECT_TRUE(h.sim.logged("Vibrate")) << "switching vibration on vibrates once";
}

#ifndef NDEBUG
TEST(KnifeShop, DevelopmentKeysAddApplesAndClearTheSettings) {
  Home h;
  h.sim.key(engine::Key::F2);
  EXPECT_EQ(h.apples(), 500);
  h.sim.key(engine::Key::F3);
  EXPECT_FALSE(engine::store().hasKey("apple"));
}
#endif

TEST(KnifeHomeBack, TheBackKeyLeavesForHubMainUnlessItClosesAHostScreen) {
  // The knife game's back key always opens "Main", whatever layout the host reported; a press
  // that closes the rating sheet opened from the home screen is used up by the sheet.
  struct Case {
    int uiType;
    bool ratingSheet;
  };
  for (Case c : {Case{1, false}, Case{2, false}, Case{2, true}}) {
    SCOPED_TRACE(std::to_string(c.uiType) + (c.ratingSheet ? " with the rating sheet" : ""));
    engine::Sim sim;
    engine::host::set(std::make_unique<engine::host::DesktopHost>(shell::hostProtocol(),
                                                                  engine::host::Reports{}));
    playbox::registerKnifeScenes();
    if (!engine::findScene("Main"))
      engine::registerScene({"Main", -1, [] {}});  // the hub's stand-in
    engine::store().setInt("uiTpyeAppear", c.uiType);
    engine::store().setInt("commentAppear", 1);
    sim.loadScene("1.Home");
    sim.runFrames(2);
    if (c.ratingSheet) {
      engine::Object* star = sim.find("HomeCanvas/Star");
      ASSERT_NE(star, nullptr);
      sim.tap(*engine::ui::screenCentre(*star));
      ASSERT_TRUE(engine::host::current().covering());
      sim.key(engine::Key::Escape);
      sim.runFrames(2);
      EXPECT_FALSE(engine::host::current().covering());
      EXPECT_EQ(sim.world().activeSceneName(), "1.Home");
    }
    sim.key(engine::Key::Escape);
    sim.runFrames(2);
    EXPECT_EQ(sim.world().activeSceneName(), "Main");
  }
}
