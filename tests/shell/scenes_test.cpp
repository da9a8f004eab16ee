// The shell's real scenes played as a player and the host would: start-up, both hubs, the
// coin shop, the information popup, the knife keeper and the placeholders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/audio/audio.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "kit/base_controller.h"
#include "scene_helpers.h"
#include "shell/global_value.h"
#include "shell/hubs.h"
#include "shell/navigation.h"
#include "shell/protocol.h"
#include "shell/scenes/shell_scenes.h"
#include "shell/service.h"
#include "tests/support/store_snapshot.h"

using shell::GlobalValue;
using shell::Service;
using shelltest::isShown;
using shelltest::tapObject;
using shelltest::textOf;

namespace {

// Every test here gets a new fixture, and so its own Sim. host() dereferences
// engine::host::scripted() without a check, so it only works while the scripted host is the one in
// use. Tests that need a desktop host or several Sims are plain TESTs that build their own.
struct ShellScenes : ::testing::Test {
  // Runs once for the suite, before the first Sim loads a scene by name. The plain TESTs do not
  // pass through here, so each calls registerShellScenes() itself.
  static void SetUpTestSuite() { playbox::registerShellScenes(); }
  engine::Sim sim;
  engine::host::ScriptedHost& host() { return *engine::host::scripted(); }
  const std::string& scene() { return sim.world().activeSceneName(); }
  // Delivers a host callback and steps one frame, so a caller can check its effect straight away.
  // Where a second frame follows in a test, it is for things the hub refreshes on its own step,
  // such as the coin label.
  void answer(const std::string& method, const std::string& arg) {
    host().answer(method, arg);
    sim.frame();
  }
};

// --- start-up ------------------------------------------------------------------------------------

TEST_F(ShellScenes, StartUpOpensHubMainAfterThreeSecondsWithoutAnAnswer) {
  ASSERT_EQ(engine::findScene(0)->name, "Launch");
  sim.loadScene("Launch");
  EXPECT_EQ(host().count("get_UI_Type"), 1);
  sim.runSeconds(1.5f);
  auto* bar = sim.get<shell::LoadingBar>("Canvas/BarFill");
  ASSERT_NE(bar, nullptr);
  // 1.5 s of the 3 s wait is half. The tolerance of 0.02 allows about 0.06 s of drift, a few
  // frames.
  EXPECT_NEAR(bar->progress(), 0.5f, 0.02f);
  EXPECT_NEAR(engine::ui::rectOf(bar->object())->rect().width, 360, 8);
  // 1.5 + 1.4 = 2.9 s, just short of the wait, so the scene must still be "Launch". The next 0.2 s
  // reaches 3.1 s and crosses it.
  sim.runSeconds(1.4f);
  EXPECT_EQ(scene(), "Launch");
  sim.runSeconds(0.2f);
  EXPECT_EQ(scene(), "Main");
  // The key is stored with this spelling. Correcting it here would read a different entry.
  EXPECT_EQ(engine::store().getInt("uiTpyeAppear"), 1);
}

TEST_F(ShellScenes, StartUpFollowsTheHostsLayoutWhenItAnswersInTime) {
  sim.loadScene("Launch");
  sim.runSeconds(2.5f);
  // The answer comes at 2.5 s, inside the 3 s wait, and layout 2 means "Main1". The hub still
  // opens only when the wait ends, at about 3.1 s here.
  answer("GetUIType", "2");
  sim.runSeconds(0.6f);
  EXPECT_EQ(scene(), "Main1");
}

TEST_F(ShellScenes, ALateLayoutAnswerOnlyCountsForTheNextNavigation) {
  sim.loadScene("Launch");
  sim.runSeconds(3.1f);
  ASSERT_EQ(scene(), "Main");
  // By now the hub is open, so the answer is kept but must not move the player. The back button
  // below reads it and leads to "Main1" instead of "Main".
  answer("GetUIType", "2");
  EXPECT_EQ(scene(), "Main");
  sim.world().loadScene("Snake");  // a placeholder game; its back button reads the layout
  sim.frame();
  tapObject(sim, "Canvas/BackBtn");
  EXPECT_EQ(scene(), "Main1");
}

TEST_F(ShellScenes, AnUnknownLayoutFallsBackToHubMain) {
  // The scripted host is given no answer in this test, so the stored 7 is what start-up finds when
  // the wait ends. Only 1 and 2 name a hub.
  GlobalValue::SetUITpyeAppear(7);
  sim.loadScene("Launch");
  sim.runSeconds(3.1f);
  EXPECT_EQ(scene(), "Main");
  EXPECT_TRUE(sim.logged("Unknown hub layout 7, opening Main"));
}

TEST_F(ShellScenes, StartUpWaitsWhileTheGameIsPaused) {
  sim.loadScene("Launch");
  // Scale 0 stops the wait itself: 5 s would otherwise be well past the limit. None of it counts
  // afterwards, which is why a full 3.1 s is run once the scale is back at 1.
  sim.world().time().setTimeScale(0);  // a host screen covers the game
  sim.runSeconds(5);
  EXPECT_EQ(scene(), "Launch");
  sim.world().time().setTimeScale(1);
  sim.runSeconds(3.1f);
  EXPECT_EQ(scene(), "Main");
}

// --- hub "Main" ----------------------------------------------------------------------------------

TEST(ShellRecord, HubMainKnifeLockAsksForARatingUntilItIsDoneWhateverRecordIsStored) {
  playbox::registerShellScenes();
  // A stored record shorter than ten elements, or no array at all, still reads as ten flags, so
  // the rating can unlock the knife game; the next change stores the whole array.
  struct Case {
    const char* name;
    // A function rather than a string, because one case stores nothing at all and another stores
    // an int under the same key.
    std::function<void()> store;  // the record as found on disk
    const char* storedAfter;
  };
  // Unlocking sets element 6, counted from 0. "1|0|0" is first filled with zeros to ten elements
  // and then becomes "1|0|0|0|0|0|1|0|0|0". Elements past the tenth are kept, so the 5 and 6 of
  // the last case survive the rewrite.
  const Case cases[] = {
      {"missing", [] {}, "0|0|0|0|0|0|1|0|0|0"},
      {"three elements", [] { engine::store().setString("TheRecordNumber", "1|0|0"); },
       "1|0|0|0|0|0|1|0|0|0"},
      {"empty text", [] { engine::store().setString("TheRecordNumber", ""); },
       "0|0|0|0|0|0|1|0|0|0"},
      {"not an array", [] { engine::store().setString("TheRecordNumber", "abc"); },
       "0|0|0|0|0|0|1|0|0|0"},
      {"an int", [] { engine::store().setInt("TheRecordNumber", 7); }, "0|0|0|0|0|0|1|0|0|0"},
      {"twelve elements",
       [] { engine::store().setString("TheRecordNumber", "0|1|0|0|0|0|0|0|0|0|5|6"); },
       "0|1|0|0|0|0|1|0|0|0|5|6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A Sim for each case keeps them apart: the "missing" case needs a store without a record, and
    // the wallet is expected to be 0 at the end.
    engine::Sim sim;
    auto& host = *engine::host::scripted();
    c.store();
    // The lock needs this switch at 1 as well as element 6 of the record at 0. With the switch off
    // the knife game would open at once.
    GlobalValue::SetCommentAppear(1);
    sim.loadScene("Main");
    sim.frame();
    tapObject(sim, "Canvas/MainMenuBackground/Featured/More");
    ASSERT_TRUE(isShown(sim, "Canvas/MainMenuBackground/Knife/Lock"));
    // Forgets the calls made while the hub opened, so the single dialog counted below belongs to
    // this tap.
    host.clear();
    tapObject(sim, "Canvas/MainMenuBackground/Knife");
    ASSERT_EQ(host.callsTo("show_Cm_Dialog").size(), 1u);
    EXPECT_EQ(host.callsTo("show_Cm_Dialog")[0].intArg(0), 2);
    EXPECT_EQ(sim.world().activeSceneName(), "Main");

    // The rating answer sets the record flag, and the lock object follows on a later step of the
    // hub, hence the extra frames before it is checked.
    host.answer("GetCmCallback", "true");
    sim.runFrames(2);
    EXPECT_FALSE(isShown(sim, "Canvas/MainMenuBackground/Knife/Lock"));
    EXPECT_EQ(GlobalValue::Coin(), 0);  // unlocking pays nothing
    EXPECT_EQ(engine::store().getString("TheRecordNumber"), c.storedAfter);
    tapObject(sim, "Canvas/MainMenuBackground/Knife");
    EXPECT_EQ(sim.world().activeSceneName(), "1.Home");
  }
}

TEST_F(ShellScenes, HubMainLockFollowsTheStoredValuesEveryFrame) {
  sim.loadScene("Main");
  sim.frame();
  // The same lock object is kept through the whole test and the hub is never reloaded, so each
  // change seen below comes from the per-frame update. The steps are switch off, hidden; switch on
  // with flag 0, shown; switch on with flag 1, hidden.
  engine::Object* lock = sim.find("Canvas")->getComponent<shell::MainManager>()->Lock.get();
  ASSERT_NE(lock, nullptr);
  EXPECT_FALSE(lock->activeSelf());
  GlobalValue::SetCommentAppear(1);
  sim.frame();
  EXPECT_TRUE(lock->activeSelf());
  GlobalValue::SetRecord(6, 1);
  sim.frame();
  EXPECT_FALSE(lock->activeSelf());
}

TEST_F(ShellScenes, HubMainCoinLabelFollowsTheWallet) {
  GlobalValue::SetCoin(250);
  sim.loadScene("Main");
  sim.frame();
  EXPECT_EQ(textOf(sim, "Canvas/MainMenuBackground/CoinPill/CoinText"), "250");
  GlobalValue::SetCoin(1234);
  sim.frame();
  EXPECT_EQ(textOf(sim, "Canvas/MainMenuBackground/CoinPill/CoinText"), "1234");
}

TEST_F(ShellScenes, HubMainPagesAndGameButtonsOpenTheirScenes) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (Case c : {Case{"Chicken", "Chicken"}, Case{"Chiji", "chiji"}, Case{"Qiuqiu", "VodUdid"},
                 Case{"Snake", "Snake"}, Case{"Knife", "1.Home"}}) {
    SCOPED_TRACE(c.button);
    // Tapping a game button leaves the hub, so each case loads it again and starts from the
    // featured page, where the game buttons are hidden.
    sim.loadScene("Main");
    sim.frame();
    std::string path = std::string("Canvas/MainMenuBackground/") + c.button;
    EXPECT_FALSE(isShown(sim, path));
    tapObject(sim, "Canvas/MainMenuBackground/Featured/More");
    EXPECT_FALSE(isShown(sim, "Canvas/MainMenuBackground/Featured"));
    EXPECT_FALSE(isShown(sim, "Canvas/MainMenuBackground/NewHint"));
    tapObject(sim, path);
    EXPECT_EQ(scene(), c.scene);
  }
  // The way back shows the featured page again.
  sim.loadScene("Main");
  sim.frame();
  tapObject(sim, "Canvas/MainMenuBackground/Featured/More");
  tapObject(sim, "Canvas/MainMenuBackground/Back");
  EXPECT_TRUE(isShown(sim, "Canvas/MainMenuBackground/Featured"));
  EXPECT_FALSE(isShown(sim, "Canvas/MainMenuBackground/Chicken"));
}

TEST_F(ShellScenes, EnteringTheChickenAndBirdGamesAsksTheHostFirst) {
  sim.loadScene("Main");
  sim.frame();
  // Opening the hub makes host calls of its own. They are dropped here because the order of the
  // calls after the tap is checked by index from 0.
  host().clear();
  tapObject(sim, "Canvas/MainMenuBackground/Featured/Sound");
  EXPECT_EQ(scene(), "SoundBird");
  // The bird placeholder's bridge asks for videos and rating after the two entry calls.
  ASSERT_GE(host().calls().size(), 2u);
  EXPECT_EQ(host().calls()[0].method, "get_UI_Type");
  EXPECT_EQ(host().calls()[1].method, "show_Need_Recording_Permission_Dialog");
}

TEST_F(ShellScenes, FreeCoinAndAdvertButtonsFollowTheVideoSwitch) {
  struct Case {
    int videoAppear;
    bool freeMoneyShown;
    bool adsShown;
  };
  for (Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true}}) {
    SCOPED_TRACE(c.videoAppear);
    // Set before the scene loads, because the buttons read the switch when they start. 0 hides
    // both, 1 shows both, and 2 leaves only the advert row.
    GlobalValue::SetVideoAppear(c.videoAppear);
    sim.loadScene("Main1");
    sim.frame();
    tapObject(sim, "Canvas/MainMenuBackground/RewardBtn");  // its buttons start when first shown
    engine::Object* reward =
        sim.find("Canvas")->getComponent<shell::MainGameManager>()->Reward.get();
    engine::Transform* free = reward->transform().find("FreeMoney");
    engine::Transform* adsRow = reward->transform().find("AdsRow");
    // activeSelf reads the object's own flag, so the result tells what the switch did and does not
    // depend on whether the parents are shown.
    EXPECT_EQ(free->object().activeSelf(), c.freeMoneyShown);
    EXPECT_EQ(adsRow->object().activeSelf(), c.adsShown);
  }
}

TEST_F(ShellScenes, TheFreeCoinVideoPaysTheBirdWallet) {
  GlobalValue::SetVideoAppear(1);
  sim.loadScene("Main");
  sim.frame();
  tapObject(sim, "Canvas/MainMenuBackground/Featured/FreeMoney");
  EXPECT_EQ(host().callsTo("show_Inter_Video_Ad").at(0).intArg(0), 2);
  answer("GetVideoCallback", "true");
  EXPECT_EQ(engine::store().getInt("Bill"), 100);
}

TEST_F(ShellScenes, TheCrossPromotionButtonShowsWhenTheHostOffersIt) {
  sim.loadScene("Main");
  sim.frame();
  EXPECT_EQ(host().count("get_Show_Hutui_Button"), 1);
  EXPECT_FALSE(isShown(sim, "Canvas/CrossPromo/Promo"));
  // The hub asks once when it opens and keeps the button hidden until the host replies; "1" is the
  // reply that shows it.
  answer("GetValueOfHutuiCallback", "1");
  sim.frame();
  ASSERT_TRUE(isShown(sim, "Canvas/CrossPromo/Promo"));
  tapObject(sim, "Canvas/CrossPromo/Promo");
  EXPECT_EQ(host().count("go_To_Hutui_App_Detail"), 1);
}

TEST_F(ShellScenes, ButtonsClickAndArrivingCoinsChime) {
  sim.loadScene("Main");
  sim.frame();
  auto* source = sim.find("Canvas")->getComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->isPlaying());
  tapObject(sim, "Canvas/MainMenuBackground/Featured/More");
  EXPECT_TRUE(source->isPlaying());
  // Long enough for the click to end. Both sounds play on this one source, so it has to be silent
  // first for the next check to prove that the coins made it play.
  sim.runSeconds(1);
  EXPECT_FALSE(source->isPlaying());
  GlobalValue::SetCoin(500);
  sim.frame();
  EXPECT_TRUE(source->isPlaying());
}

// --- hub "Main1" ---------------------------------------------------------------------------------

TEST_F(ShellScenes, HubMain1OpensItsGamesFromTwoPages) {
  struct Case {
    const char* page;
    const char* button;
    const char* scene;
  };
  for (Case c : {Case{"ViewGroup", "Paokuxia", "Loading"}, Case{"ViewGroup", "Knife", "1.Home"},
                 Case{"ViewGroup", "Block", "Block"}, Case{"View2Group", "Snake", "Snake"},
                 Case{"View2Group", "Jump", "2.StartJump"}}) {
    SCOPED_TRACE(c.button);
    sim.loadScene("Main1");
    sim.frame();
    EXPECT_TRUE(isShown(sim, "Canvas/MainMenuBackground/ViewGroup"));
    EXPECT_FALSE(isShown(sim, "Canvas/MainMenuBackground/View2Group"));
    // Each load starts on "ViewGroup", so only the games of the second page need the page turned
    // first.
    if (std::string(c.page) == "View2Group") tapObject(sim, "Canvas/MainMenuBackground/Page2");
    tapObject(sim, std::string("Canvas/MainMenuBackground/") + c.page + "/" + c.button);
    EXPECT_EQ(scene(), c.scene);
  }
}

// Unlike hub "Main", this hub decides its lock when it opens and looks only at the rating switch.
// That is why the lock stays on although the record flag is 1, and stays on after the switch goes
// to 0.
TEST_F(ShellScenes, HubMain1SnakeLockIsSetOnceFromTheRatingSwitch) {
  GlobalValue::SetCommentAppear(1);
  GlobalValue::SetRecord(6, 1);  // not consulted in this hub
  sim.loadScene("Main1");
  sim.frame();
  tapObject(sim, "Canvas/MainMenuBackground/Page2");
  EXPECT_TRUE(isShown(sim, "Canvas/MainMenuBackground/View2Group/Snake/Lock"));
  host().clear();
  tapObject(sim, "Canvas/MainMenuBackground/View2Group/Snake");
  EXPECT_EQ(host().callsTo("show_Cm_Dialog").at(0).intArg(0), 2);
  EXPECT_EQ(scene(), "Main1");
  GlobalValue::SetCommentAppear(0);
  sim.frame();
  EXPECT_TRUE(isShown(sim, "Canvas/MainMenuBackground/View2Group/Snake/Lock"));
}

TEST(ShellDesktopHost, ARatingIsRememberedAcrossRunsSoTheHubStaysUnlocked) {
  playbox::registerShellScenes();
  // The process id keeps test processes that run at the same time out of each other's folder.
  // Anything left under the same name is removed next, since the test needs a first run with an
  // empty folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("playbox-host-memory-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  engine::Sim::Options options;
  options.dataDir = dir;
  // Loads the hub twice on purpose. The first load puts the questions to the host and gives it
  // frames to answer; the lock is fixed when a hub opens, so only the second load shows what the
  // answers changed.
  auto snakeLocked = [](engine::Sim& sim) {
    sim.loadScene("Main1");
    sim.runFrames(3);  // the hub starts, the host answers the bridge's questions
    sim.loadScene("Main1");
    sim.frame();
    tapObject(sim, "Canvas/MainMenuBackground/Page2");
    return isShown(sim, "Canvas/MainMenuBackground/View2Group/Snake/Lock");
  };
  {
    // The inner scope ends this run completely before the next Sim opens the same folder, so the
    // second run can only know what was written to disk.
    engine::Sim sim(options);
    engine::host::set(std::make_unique<engine::host::DesktopHost>(shell::hostProtocol(),
                                                                  engine::host::Reports{}));
    ASSERT_TRUE(snakeLocked(sim)) << "the host offers the rating on a fresh install";
    tapObject(sim, "Canvas/MainMenuBackground/View2Group/Snake");
    ASSERT_TRUE(engine::host::current().covering());
    sim.runSeconds(0.3f);
    tapObject(sim, "HostOverlay/HostRating/Sheet/Yes");
    sim.runFrames(3);
    EXPECT_EQ(GlobalValue::Record(6), 1);
    // The record flag just checked does not matter to this hub. Its lock goes because the reload
    // picks up the rating switch, which the host no longer offers after a "Yes".
    EXPECT_FALSE(snakeLocked(sim));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "desktop_host.json"));
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.sqlite3"));
  {
    engine::Sim sim(options);  // the next run, with the same command line
    engine::host::set(std::make_unique<engine::host::DesktopHost>(shell::hostProtocol(),
                                                                  engine::host::Reports{}));
    EXPECT_FALSE(snakeLocked(sim)) << "the host remembers the player rated";
    EXPECT_EQ(GlobalValue::CommentAppear(), 0);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(ShellScenes, HubMain1CoinLabelIsSetWhenTheHubOpens) {
  GlobalValue::SetCoin(42);
  sim.loadScene("Main1");
  sim.frame();
  EXPECT_EQ(textOf(sim, "Canvas/MainMenuBackground/CoinPill/CoinText"), "42");
  // The hub is not reloaded after this change, so the label must keep the 42 it got on opening.
  // Hub "Main" differs: its label follows the wallet every frame.
  GlobalValue::SetCoin(43);
  sim.frame();
  EXPECT_EQ(textOf(sim, "Canvas/MainMenuBackground/CoinPill/CoinText"), "42");
}

TEST_F(ShellScenes, HubMain1RewardPanelReplacesTheBackground) {
  sim.loadScene("Main1");
  sim.frame();
  tapObject(sim, "Canvas/MainMenuBackground/RewardBtn");
  // The panel sits beside the background under the canvas, not inside it. It can therefore stay
  // shown while the background, with the button that opened it, is hidden.
  EXPECT_TRUE(isShown(sim, "Canvas/Reward"));
  EXPECT_FALSE(isShown(sim, "Canvas/MainMenuBackground"));
  tapObject(sim, "Canvas/Reward/Close");
  EXPECT_FALSE(isShown(sim, "Canvas/Reward"));
  EXPECT_TRUE(isShown(sim, "Canvas/MainMenuBackground"));
}

TEST_F(ShellScenes, GameExitFromTheBackKeyOnlyInHubs) {
  for (const char* hub : {"Main", "Main1"}) {
    sim.loadScene(hub);
    sim.frame();
    host().clear();
    sim.key(engine::Key::Escape);
    EXPECT_EQ(host().count("gameExit"), 1) << hub;
  }
  // Makes "Main1" the hub to return to, so the scene check below also shows that the stored layout
  // was used and not the default.
  GlobalValue::SetUITpyeAppear(2);
  sim.loadScene("Block");
  sim.frame();
  host().clear();
  sim.key(engine::Key::Escape);
  EXPECT_EQ(host().count("gameExit"), 0);
  EXPECT_EQ(scene(), "Main1");  // the back key leaves a game for its hub
}

TEST(ShellBackKey, TheBackKeyThatClosesAHostScreenIsUsedUpWhicheverStepsFirst) {
  playbox::registerShellScenes();
  // The desktop host's overlay is made by its first screen and survives scene loads: made in an
  // earlier scene it steps before the scene's back key, made in this one it steps after.
  struct Case {
    const char* scene;
    // True when the overlay exists before the scene is loaded and so steps first. Both orders are
    // needed because a press handled by one side could still be seen by the other in the same
    // frame.
    bool overlayFirst;
  };
  for (Case c : {Case{"Main", false}, Case{"Main", true}, Case{"Main1", true}, Case{"Block", false},
                 Case{"Block", true}}) {
    SCOPED_TRACE(std::string(c.scene) + (c.overlayFirst ? " overlay first" : " scene first"));
    engine::Sim sim;
    engine::host::set(std::make_unique<engine::host::DesktopHost>(shell::hostProtocol(),
                                                                  engine::host::Reports{}));
    GlobalValue::SetUITpyeAppear(2);  // a game's back key leaves for "Main1"
    if (c.overlayFirst) {
      // The toast is only a way to have the overlay made now; its text does not matter.
      Service::CallShowToast("你好");
      sim.frame();
    }
    sim.loadScene(c.scene);
    sim.runFrames(2);
    Service::CallComment(1);  // the rating sheet, as a rating button asks for it
    ASSERT_TRUE(engine::host::current().covering());
    sim.key(engine::Key::Escape);
    EXPECT_FALSE(engine::host::current().covering());
    // Extra frames, so that a quit or scene change left over from the first press would show up
    // before the checks.
    sim.runFrames(2);
    EXPECT_FALSE(engine::application::quitRequested());
    EXPECT_EQ(sim.world().activeSceneName(), c.scene) << "the press closed the sheet only";
    sim.key(engine::Key::Escape);  // now the scene's own back key
    sim.frame();
    // A second press in a hub asks the application to quit and stays in the scene. In "Block" it
    // goes to "Main1" and must not quit.
    bool hub = std::string(c.scene) != "Block";
    EXPECT_EQ(engine::application::quitRequested(), hub);
    EXPECT_EQ(sim.world().activeSceneName(), hub ? c.scene : "Main1");
  }
}

// --- the coin shop -------------------------------------------------------------------------------

TEST_F(ShellScenes, CoinShopPaysThroughTheHostAndSellsTheFirstPackOnce) {
  sim.loadScene("Main");
  sim.frame();
  tapObject(sim, "Canvas/MainMenuBackground/CoinPill/ShopBtn");
  const std::string shop = "Canvas/MainMenuBackground/Shop/MainMenuShop(Clone)/";
  ASSERT_TRUE(isShown(sim, shop + "Commodity1/Buy1"));
  sim.runSeconds(0.3f);  // the panel has grown in

  tapObject(sim, shop + "Commodity3/Buy3");
  auto pay = host().callsTo("SDKPay");
  ASSERT_EQ(pay.size(), 1u);
  EXPECT_EQ(pay[0].intArg(0), 103);
  EXPECT_EQ(pay[0].intArg(1), 3);
  // Coins are paid on this answer, not on the tap: pack 3 brings the wallet from 0 to 5000. Pack 1
  // below adds 500, which gives 5500, and its button then goes away.
  answer("GetPayCallback", "true");
  sim.frame();
  EXPECT_EQ(GlobalValue::Coin(), 5000);
  EXPECT_EQ(textOf(sim, "Canvas/MainMenuBackground/CoinPill/CoinText"), "5000");

  tapObject(sim, shop + "Commodity1/Buy1");
  answer("GetPayCallback", "true");
  EXPECT_FALSE(isShown(sim, shop + "Commodity1/Buy1"));
  EXPECT_EQ(GlobalValue::Coin(), 5500);

  // Sold out in a later visit too.
  sim.loadScene("Main");
  sim.frame();
  tapObject(sim, "Canvas/MainMenuBackground/CoinPill/ShopBtn");
  sim.frame();
  EXPECT_FALSE(isShown(sim, shop + "Commodity1/Buy1"));
  EXPECT_TRUE(isShown(sim, shop + "Commodity2/Buy2"));
  sim.runSeconds(0.3f);
  tapObject(sim, shop + "Close");
  // Closing takes some time, so this steps until the shop is hidden and gives up after one second.
  EXPECT_TRUE(sim.runUntil([&] { return !isShown(sim, "Canvas/MainMenuBackground/Shop"); }, 1))
      << "the shop leaves";
}

// While the settings cannot be saved the hubs say so once a run, and a pack is not sold.
TEST_F(ShellScenes, AHubSaysOnceThatProgressIsNotSavedAndSellsNoPack) {
  // Counts over the whole call list, so the host's calls must not be cleared anywhere in this
  // test. The text is compared after translation, as the host receives it.
  auto notices = [&] {
    int n = 0;
    for (const auto& c : host().callsTo("showToast"))
      n += c.textArg(0) == engine::tr(shell::kUnsavedProgressToast);
    return n;
  };
  sim.loadScene("Main");
  sim.frame();
  EXPECT_EQ(notices(), 0) << "a store that saves says nothing";
  // A store whose folder cannot be made falls back to memory: its changes are lost at exit.
  std::ofstream(sim.dataDir() / "blocker") << "a file where the folder should be";
  engine::setStore(engine::Store::open(sim.dataDir() / "blocker" / "data"));
  // Three openings over both hubs must give one notice in all: the notice counts per run, not per
  // hub or per visit.
  for (const char* hub : {"Main", "Main1", "Main"}) {
    sim.loadScene(hub);
    sim.frame();
  }
  EXPECT_EQ(notices(), 1);
  tapObject(sim, "Canvas/MainMenuBackground/CoinPill/ShopBtn");
  sim.runSeconds(0.3f);
  tapObject(sim, "Canvas/MainMenuBackground/Shop/MainMenuShop(Clone)/Commodity3/Buy3");
  // The purchase stops before the host is asked for payment, so no one pays for coins that would
  // be lost at exit. The last call is the toast that says so.
  EXPECT_EQ(host().count("SDKPay"), 0);
  EXPECT_EQ(host().calls().back().textArg(0), engine::tr(Service::kCannotSaveToast));
}

TEST_F(ShellScenes, EveryPackOfTheShopCallsItsPayOperation) {
  sim.loadScene("Main");
  sim.frame();
  tapObject(sim, "Canvas/MainMenuBackground/CoinPill/ShopBtn");
  sim.runSeconds(0.3f);
  // No payment is answered in this loop, so every pack stays on sale and each tap simply replaces
  // the current order. For pack 4 both order_num() and the second pay argument must be 4.
  for (int order = 1; order <= 6; ++order) {
    std::string n = std::to_string(order);
    tapObject(sim, "Canvas/MainMenuBackground/Shop/MainMenuShop(Clone)/Commodity" + n + "/Buy" + n);
    EXPECT_EQ(Service::order_num(), order);
    EXPECT_EQ(host().calls().back().intArg(1), order);
  }
}

// --- the information popup -----------------------------------------------------------------------

TEST_F(ShellScenes, InfoPopupGrowsInUnderTheCanvasAndHidesTheBackButton) {
  sim.loadScene("Main");
  sim.frame();
  tapObject(sim, "Canvas/BackBtn/Info");
  EXPECT_FALSE(isShown(sim, "Canvas/BackBtn"));
  engine::Object* popup = sim.find("Canvas/InfoPopup");
  ASSERT_NE(popup, nullptr);
  // Checked right after the tap, while the popup is still growing; 0.4 s later it must be at
  // exactly full size.
  EXPECT_LT(popup->transform().localScale().x, 1.0f);
  sim.runSeconds(0.4f);
  EXPECT_FLOAT_EQ(popup->transform().localScale().x, 1.0f);
  tapObject(sim, "Canvas/InfoPopup/Card/Close");
  // Closing removes the popup object, it does not just hide it, so the test waits until the path
  // finds nothing.
  EXPECT_TRUE(sim.runUntil([&] { return sim.find("Canvas/InfoPopup") == nullptr; }, 1))
      << "the popup leaves";
  EXPECT_TRUE(isShown(sim, "Canvas/BackBtn"));
}

// On desktop the popup lists the keys, on the card, between the text and the close button.
TEST_F(ShellScenes, InfoPopupListsTheKeysBetweenItsTextAndTheCloseButton) {
  sim.loadScene("Main");
  sim.frame();
  tapObject(sim, "Canvas/BackBtn/Info");
  sim.runSeconds(0.4f);
  const std::string keys = textOf(sim, "Canvas/InfoPopup/Card/Keys");
  for (const char* name : {"空格", "回车", "A", "D", "M", "Esc", "F11", "Alt+回车"})
    EXPECT_NE(keys.find(name), std::string::npos) << name;
  // Screen boxes: {bottom, top, left, right}.
  auto box = [&](const char* path) {
    auto corners = engine::ui::rectOf(*sim.find(path))->screenCorners();
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // lambda that returns a box. The zero-filled fallback in the next line keeps the indexing
    // valid when there are no corners.
    EXPECT_TRUE(corners.has_value()) << path;
    const std::array<engine::Vec2, 4> c = corners.value_or(std::array<engine::Vec2, 4>{});
    return std::array<float, 4>{c[0].y, c[1].y, c[0].x, c[2].x};
  };
  const auto card = box("Canvas/InfoPopup/Card"), body = box("Canvas/InfoPopup/Card/Body"),
             list = box("Canvas/InfoPopup/Card/Keys"), close = box("Canvas/InfoPopup/Card/Close");
  // Screen y grows upwards here, so "below" means the top of the key list is at or under the
  // bottom of the text.
  EXPECT_LE(list[1], body[0]) << "the keys start below the text";
  EXPECT_GE(list[0], close[1]) << "the keys end above the close button";
  EXPECT_GE(list[2], card[2]);
  EXPECT_LE(list[3], card[3]);
}

// Game keys mean nothing on the hubs: no page turns, nothing is stored, the host hears nothing.
TEST_F(ShellScenes, GameKeysChangeNothingOnTheHubs) {
  using engine::Key;
  for (const char* hub : {"Main", "Main1"}) {
    SCOPED_TRACE(hub);
    sim.loadScene(hub);
    // Lets the hub finish its opening calls and writes first, so that the snapshot and call count
    // taken next change only if a key does something.
    sim.runSeconds(0.5f);
    const std::string stored = playbox::testing::storeSnapshot();
    const size_t calls = host().calls().size();
    // isShown() gives false for an object that is not there, so comparing with this first reading
    // works in either hub.
    const bool featured = isShown(sim, "Canvas/MainMenuBackground/Featured");
    for (Key key :
         {Key::Space, Key::Return, Key::Up, Key::Left, Key::Right, Key::A, Key::D, Key::M}) {
      SCOPED_TRACE(engine::keyName(key));
      sim.key(key);
      sim.runSeconds(0.3f);
      EXPECT_EQ(scene(), hub);
      EXPECT_EQ(playbox::testing::storeSnapshot(), stored);
      EXPECT_EQ(host().calls().size(), calls);
      EXPECT_EQ(isShown(sim, "Canvas/MainMenuBackground/Featured"), featured);
      EXPECT_EQ(sim.find("Canvas/InfoPopup"), nullptr);
    }
  }
}

// --- the knife keeper ----------------------------------------------------------------------------

TEST_F(ShellScenes, TheKnifeKeeperLivesOnceWhileTheKnifeScenesAreShown) {
  // Returns a Ref because it turns false once its object is destroyed. The checks below read it
  // after scene changes, when a plain pointer could be left dangling.
  auto addKeeper = [&] {
    return engine::Ref<engine::Object>(
        &sim.world().createObject("GameMaster")->addComponent<kit::GameMaster>()->object());
  };
  sim.loadScene("1.Home");
  engine::Ref<engine::Object> first = addKeeper();
  sim.frame();
  sim.loadScene("1.Game");
  sim.frame();
  ASSERT_TRUE(first);
  sim.loadScene("1.Home");
  // The keeper from the first visit is still alive, so the newcomer must give way within a frame
  // and instance() must go on naming the first.
  engine::Ref<engine::Object> second = addKeeper();
  sim.frame();
  EXPECT_FALSE(second);
  EXPECT_TRUE(first);
  EXPECT_EQ(kit::GameMaster::instance(), first->getComponent<kit::GameMaster>());
  // Leaving the knife scenes ends the keeper, so it does not live on in the hubs.
  sim.loadScene("Main");
  sim.frame();
  EXPECT_FALSE(first);
}

// --- placeholders --------------------------------------------------------------------------------

TEST_F(ShellScenes, EveryPlaceholderSaysNotInThisVersionAndGoesBackToTheStoredHub) {
  for (const playbox::PlaceholderGame& g : playbox::placeholderGames()) {
    for (int layout : {1, 2}) {
      SCOPED_TRACE(std::string(g.scene) + " layout " + std::to_string(layout));
      GlobalValue::SetUITpyeAppear(layout);
      sim.loadScene(g.scene);
      sim.frame();
      ASSERT_NE(Service::Find(), nullptr);
      EXPECT_EQ(textOf(sim, "Canvas/Card/Notice"), "本版本暂未开放");
      EXPECT_EQ(textOf(sim, "Canvas/Card/Game"), engine::tr(g.title));
      // Drops the calls made while the placeholder opened, so the one layout question counted
      // below comes from the back button. The host does not answer it here, and the stored layout
      // decides the hub.
      host().clear();
      tapObject(sim, "Canvas/BackBtn");
      EXPECT_EQ(host().count("get_UI_Type"), 1);
      EXPECT_EQ(scene(), layout == 1 ? "Main" : "Main1");
    }
  }
}

}  // namespace
