// The hosts: the scripted default of every simulated process, the automatic hosts and the
// desktop simulator's screens, pause and answers, all through the real bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bridge_fixture.h"
#include "engine/core/log.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host_memory.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "scene_helpers.h"
#include "shell/global_value.h"
#include "shell/protocol.h"

using engine::host::AutoHost;
using engine::host::DesktopHost;
using engine::host::Screen;
using shell::GlobalValue;
using shell::Service;
using shelltest::BridgeScene;

namespace {

TEST(Hosts, EverySimulatedProcessStartsWithAFreshScriptedHost) {
  {
    engine::Sim sim;
    engine::host::set(std::make_unique<AutoHost>(AutoHost::Mode::Yes, engine::host::Reports{},
                                                 shell::hostProtocol()));
    EXPECT_EQ(engine::host::scripted(), nullptr);
  }
  engine::Sim sim;
  ASSERT_NE(engine::host::scripted(), nullptr);
  EXPECT_TRUE(engine::host::scripted()->calls().empty());
}

TEST(Hosts, AutomaticHostsAnswerOnTheNextFrameOrNever) {
  struct Case {
    AutoHost::Mode mode;
    int coinsAfterVideo;
    int coinsAfterPay;
    int uiType;  // stored after asking, 1 untouched
  };
  for (Case c : {Case{AutoHost::Mode::Yes, 500, 1500, 2}, Case{AutoHost::Mode::No, 0, 0, 2},
                 Case{AutoHost::Mode::Silent, 0, 0, 1}}) {
    SCOPED_TRACE(int(c.mode));
    BridgeScene s;
    engine::host::Reports reports;
    reports.uiType = 2;
    engine::host::set(std::make_unique<AutoHost>(c.mode, reports, shell::hostProtocol()));
    Service::CallVideo(1);
    EXPECT_EQ(GlobalValue::Coin(), 0);  // not within the call
    s.sim.frame();
    EXPECT_EQ(GlobalValue::Coin(), c.coinsAfterVideo);
    Service::CallPay2(0);
    s.sim.frame();
    EXPECT_EQ(GlobalValue::Coin(), c.coinsAfterPay);
    Service::CallUIType();
    s.sim.frame();
    EXPECT_EQ(GlobalValue::UITpyeAppear(), c.uiType);
  }
}

TEST(Hosts, ARatedPlayerIsNotOfferedTheRatingAgain) {
  BridgeScene s;
  engine::host::set(std::make_unique<AutoHost>(AutoHost::Mode::Yes, engine::host::Reports{},
                                               shell::hostProtocol()));
  Service::CallCommentAppeared();
  s.sim.frame();
  EXPECT_EQ(GlobalValue::CommentAppear(), 1);
  Service::CallComment(2);
  s.sim.runFrames(2);  // the answer, then the bridge's second question
  EXPECT_EQ(GlobalValue::Record(6), 1);
  EXPECT_EQ(GlobalValue::CommentAppear(), 0);
}

TEST(Hosts, GameExitEndsTheProgram) {
  BridgeScene s("Main");
  engine::host::set(std::make_unique<AutoHost>(AutoHost::Mode::Silent, engine::host::Reports{},
                                               shell::hostProtocol()));
  Service::GameExit();
  EXPECT_TRUE(engine::application::quitRequested());
}

// Records application pauses, as a game would see them.
class PauseProbe : public engine::Component {
 public:
  // Kept as a sequence instead of a count, so that {true, false} shows one pause followed by one
  // resume and no repeats.
  std::vector<bool> pauses;
  void onApplicationPause(bool paused) override { pauses.push_back(paused); }
};

struct Desktop : ::testing::Test {
  BridgeScene s;
  DesktopHost* host = nullptr;
  PauseProbe* probe = nullptr;
  void SetUp() override {
    auto h = std::make_unique<DesktopHost>(shell::hostProtocol(), engine::host::Reports{});
    host = h.get();
    engine::host::set(std::move(h));
    probe = s.sim.world().createObject("Probe")->addComponent<PauseProbe>();
  }
  void tap(const std::string& path) { shelltest::tapObject(s.sim, path); }
};

TEST_F(Desktop, TheVideoCountsDownThenPaysOnWatchedAfterTheGameResumes) {
  Service::CallVideo(1);
  EXPECT_EQ(host->showing(), Screen::Video);
  // The pause is in force when the call returns, before any frame has run.
  EXPECT_EQ(s.sim.world().time().timeScale(), 0.0f);
  EXPECT_EQ(probe->pauses, std::vector<bool>{true});
  s.sim.frame();
  EXPECT_FALSE(host->choose(true));  // still counting down
  EXPECT_EQ(shelltest::textOf(s.sim, "HostOverlay/HostVideo/Countdown"), "3");
  // An early tap must achieve as little as the early choose() above: both obey the countdown.
  tap("HostOverlay/HostVideo/Watched");
  EXPECT_EQ(host->showing(), Screen::Video);

  s.sim.runSeconds(DesktopHost::kVideoSeconds + 0.1f);  // runs on real time while paused
  // The end of the countdown alone pays nothing. The coins need the Watched button and then one
  // frame of the resumed game.
  EXPECT_EQ(GlobalValue::Coin(), 0);
  tap("HostOverlay/HostVideo/Watched");
  EXPECT_EQ(host->showing(), Screen::None);
  EXPECT_EQ(s.sim.world().time().timeScale(), 1.0f);
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
  s.sim.frame();
  EXPECT_EQ(GlobalValue::Coin(), 500);
  EXPECT_EQ(s.sim.find("HostOverlay/HostVideo"), nullptr);
}

TEST_F(Desktop, TheBackKeyClosesTheHostScreen) {
  Service::CallComment(1);
  s.sim.frame();
  s.sim.key(engine::Key::Escape);
  EXPECT_EQ(host->showing(), Screen::None);
  s.sim.frame();
  EXPECT_EQ(Service::order_num2(), 1);  // answered "false": still pending, nothing paid
  EXPECT_EQ(GlobalValue::Coin(), 0);
}

// The host's screens, each as a request opens it; its answer as the log names it.
struct ScreenCase {
  const char* name;
  void (*request)();
  Screen screen;
};
const ScreenCase kScreens[] = {
    {"HostVideo", [] { Service::CallVideo(1); }, Screen::Video},
    {"HostPay", [] { Service::CallPay3(7); }, Screen::Pay},
    {"HostRating", [] { Service::CallComment(1); }, Screen::Rating},
    {"HostPermission", [] { Service::Show_Need_Recording_Permission_Dialog(); },
     Screen::Permission},
    {"HostInterstitial", [] { Service::CallShowAds(); }, Screen::Interstitial},
};

// Counts every key action a game's own polling sees.
class ActionProbe : public engine::Component {
 public:
  int actions = 0;
  void update() override {
    const engine::Input& in = engine::input();
    for (auto a : {engine::Action::Tap, engine::Action::SteerLeft, engine::Action::SteerRight,
                   engine::Action::SoundSwitch, engine::Action::Back})
      actions += in.actionDown(a) || in.action(a) || in.actionUp(a);
    actions += in.anyKeyDown();
  }
};

TEST_F(Desktop, EscapeClosesEveryScreenAndReturnOrSpacePressesItsMainButton) {
  auto* game = s.sim.world().createObject("Game")->addComponent<ActionProbe>();
  struct KeyCase {
    engine::Key key;
    bool positive;  // the main button; an interstitial's only button closes it
  };
  for (const ScreenCase& c : kScreens)
    for (KeyCase k : {KeyCase{engine::Key::Escape, false}, KeyCase{engine::Key::Return, true},
                      KeyCase{engine::Key::Space, true}}) {
      SCOPED_TRACE(std::string(c.name) + " " + engine::keyName(k.key));
      host->forgetMicrophoneAnswer();  // an answered microphone question is not asked again
      c.request();
      ASSERT_EQ(host->showing(), c.screen);
      s.sim.runSeconds(DesktopHost::kVideoSeconds + 0.1f);  // a video may be watched by now
      s.sim.key(k.key);
      EXPECT_EQ(host->showing(), Screen::None);
      bool yes = k.positive && c.screen != Screen::Interstitial;
      EXPECT_TRUE(
          s.sim.logged(std::string("Host: ") + c.name + " answered " + (yes ? "yes" : "no")));
      engine::logging::clearCaptured();
      s.sim.runFrames(2);
    }
  EXPECT_EQ(game->actions, 0) << "a key under a host screen reached the game";
  EXPECT_EQ(GlobalValue::Coin(), 2 * (500 + 5000 + 5000));  // video, pack 3, rating: twice each
}

TEST_F(Desktop, ReturnDoesNothingWhileTheVideoCountsDown) {
  Service::CallVideo(1);
  s.sim.runSeconds(1);
  s.sim.key(engine::Key::Return);
  EXPECT_EQ(host->showing(), Screen::Video);
  s.sim.runSeconds(DesktopHost::kVideoSeconds);
  s.sim.key(engine::Key::Space);
  EXPECT_EQ(host->showing(), Screen::None);
}

// Under --autoplay the host's screens are answered as a player would, after a look: adverts
// closed, the microphone allowed, payments and ratings declined, a video watched to its end.
TEST_F(Desktop, TheAutoplayerAnswersEveryScreenAsAPlayerWould) {
  engine::application::setAutoplay(true);
  struct Off {
    ~Off() { engine::application::setAutoplay(false); }
  } off;
  const std::map<Screen, std::string> answers = {{Screen::Video, "yes"},
                                                 {Screen::Pay, "no"},
                                                 {Screen::Rating, "no"},
                                                 {Screen::Permission, "yes"},
                                                 {Screen::Interstitial, "no"}};
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.name);
    c.request();
    // A screen is looked at for a second; a video until "watched" may be chosen.
    float wait = c.screen == Screen::Video ? DesktopHost::kVideoSeconds : 1.0f;
    s.sim.runSeconds(wait - 0.1f);
    EXPECT_EQ(host->showing(), c.screen) << "answered before a look";
    ASSERT_TRUE(s.sim.runUntil([&] { return host->showing() == Screen::None; }, 0.25f))
        << "not answered once it had shown a second";
    EXPECT_TRUE(s.sim.logged(std::string("Host: ") + c.name + " answered " + answers.at(c.screen)));
    s.sim.runFrames(2);
  }
  EXPECT_EQ(GlobalValue::Coin(), 500);  // the video's reward; nothing paid, nothing rated
  EXPECT_EQ(Service::order_num(), 3);   // the declined payment stays pending, as on a phone
}

TEST_F(Desktop, ClosingTheVideoAnswersNotWatched) {
  Service::CallVideo(1);
  s.sim.frame();
  // Closed works during the countdown, unlike Watched.
  tap("HostOverlay/HostVideo/Closed");
  s.sim.runFrames(2);
  EXPECT_EQ(GlobalValue::Coin(), 0);
  EXPECT_EQ(Service::rewardID(), 1);  // still pending, as on a phone
  EXPECT_EQ(host->showing(), Screen::None);
}

TEST_F(Desktop, SheetsAnswerWithTheirButtons) {
  struct Case {
    // A lambda without captures converts to this plain function pointer, so a row can carry the
    // request itself.
    void (*request)();
    Screen screen;
    const char* button;
    int coins;
  };
  const Case cases[] = {
      {[] { Service::CallPay3(7); }, Screen::Pay, "Yes", 5000},
      {[] { Service::CallPay3(7); }, Screen::Pay, "No", 0},
      {[] { Service::CallComment(1); }, Screen::Rating, "Yes", 5000},
      {[] { Service::CallComment(1); }, Screen::Rating, "No", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The rows share one process and its wallet. Starting from 0 lets coins state the whole effect
    // of a single answer.
    GlobalValue::SetCoin(0);
    c.request();
    ASSERT_EQ(host->showing(), c.screen);
    s.sim.runSeconds(0.1f);
    tap(std::string("HostOverlay/") + (c.screen == Screen::Pay ? "HostPay" : "HostRating") +
        "/Sheet/" + c.button);
    s.sim.frame();
    EXPECT_EQ(host->showing(), Screen::None);
    EXPECT_EQ(GlobalValue::Coin(), c.coins);
  }
}

// Counts the presses and releases a game's own polling sees.
class PressProbe : public engine::Component {
 public:
  int downs = 0, ups = 0, touches = 0;
  // The button polls add 0 or 1 per frame. touches counts frames with a finger down, not separate
  // touches.
  void update() override {
    const engine::Input& in = engine::input();
    downs += in.getMouseButtonDown(0);
    ups += in.getMouseButtonUp(0);
    touches += in.touchCount() > 0;
  }
};

TEST_F(Desktop, TapsOnAHostScreenNeverReachTheGameUnderIt) {
  // The probe lives in the game's world and polls as a game would, so whatever it counts has
  // leaked past the host screen.
  auto* game = s.sim.world().createObject("Game")->addComponent<PressProbe>();
  Service::Show_Need_Recording_Permission_Dialog();
  s.sim.frame();
  s.sim.tap(s.sim.point(0.5f, 0.1f));           // on the dim, off the sheet
  tap("HostOverlay/HostPermission/Sheet/Yes");  // the release closes the screen
  EXPECT_EQ(host->showing(), Screen::None);
  // Extra frames would expose a release handed to the game late, after the screen that took the
  // press has gone.
  s.sim.runFrames(3);
  EXPECT_EQ(game->downs, 0);
  EXPECT_EQ(game->ups, 0);
  EXPECT_EQ(game->touches, 0);
  s.sim.tap(s.sim.point(0.5f, 0.5f));  // with the screen gone the game has the pointer again
  EXPECT_EQ(game->downs, 1);
  EXPECT_EQ(game->ups, 1);
}

TEST_F(Desktop, GameTimeStandsStillUnderAHostScreen) {
  float before = s.sim.world().time().time();
  Service::Show_Need_Recording_Permission_Dialog();
  s.sim.runSeconds(2);
  // Exact float comparison is right here: at time scale 0 a frame adds nothing to the clock.
  EXPECT_EQ(s.sim.world().time().time(), before);
  tap("HostOverlay/HostPermission/Sheet/Yes");
  s.sim.runSeconds(1);
  // The bound lies 0.1 s under the full second, which leaves room for frame steps around the
  // resume.
  EXPECT_GT(s.sim.world().time().time(), before + 0.9f);
}

TEST_F(Desktop, RequestsWaitTheirTurnAndQueriesAnswerAtOnce) {
  Service::CallShowAds();
  Service::CallPay2(1);
  Service::CallUIType();  // no screen: answered on the next frame even while covered
  EXPECT_EQ(host->showing(), Screen::Interstitial);
  s.sim.frame();
  EXPECT_EQ(engine::store().getInt("uiTpyeAppear"), 1);
  // Answering the interstitial opens the waiting payment within the same call, and the game is
  // still stopped afterwards.
  EXPECT_TRUE(host->choose(false));
  EXPECT_EQ(host->showing(), Screen::Pay);
  EXPECT_EQ(s.sim.world().time().timeScale(), 0.0f);
  EXPECT_TRUE(host->choose(true));
  s.sim.frame();
  EXPECT_EQ(GlobalValue::Coin(), 1000);
  EXPECT_FALSE(host->choose(true));  // nothing left to answer
}

// The store pages the desktop cannot open: each says so in its own words, over the game.
TEST_F(Desktop, StorePagesSayTheDesktopHasNoStore) {
  struct Case {
    void (*call)();
    const char* text;
  };
  for (Case c : {Case{&Service::OpenMoreGame, "engine.host.more_games"},
                 Case{&Service::CallHutui, "engine.host.promo"}}) {
    c.call();
    EXPECT_EQ(host->toastText(), engine::tr(c.text)) << c.text;
    EXPECT_EQ(host->showing(), Screen::None) << c.text;
    s.sim.runSeconds(DesktopHost::kToastSeconds + 0.2f);
  }
  EXPECT_NE(engine::tr("engine.host.more_games"), engine::tr("engine.host.promo"));
}

TEST_F(Desktop, ToastsShowWithoutPausingAndFade) {
  Service::CallShowToast("金币不足");
  EXPECT_EQ(host->toastText(), "金币不足");
  EXPECT_EQ(host->showing(), Screen::None);
  EXPECT_EQ(s.sim.world().time().timeScale(), 1.0f);
  // Runs 0.2 s past the toast's time, after which both its text and its object must be gone.
  s.sim.runSeconds(DesktopHost::kToastSeconds + 0.2f);
  EXPECT_EQ(host->toastText(), "");
  EXPECT_EQ(s.sim.find("HostOverlay/HostToast"), nullptr);
}

TEST_F(Desktop, TheOverlaySurvivesSceneLoadsAndKeepsTheGamePaused) {
  Service::CallVideo(2);
  s.sim.world().loadScene("BridgeTest");  // its new bridge sets the time scale to 1
  s.sim.runFrames(2);
  ASSERT_EQ(host->showing(), Screen::Video);
  // The host has to put the scale back to 0 after the load, or the new bridge's 1 would let the
  // game run beneath the video.
  EXPECT_EQ(s.sim.world().time().timeScale(), 0.0f);
  EXPECT_NE(s.sim.find("HostOverlay/HostVideo"), nullptr);
  s.sim.runSeconds(DesktopHost::kVideoSeconds + 0.1f);
  tap("HostOverlay/HostVideo/Watched");
  s.sim.frame();
  // Video 2 pays Bill, not Coin. The answer reaches the new scene's bridge although the old scene
  // made the request.
  EXPECT_EQ(engine::store().getInt("Bill"), 100);
}

TEST_F(Desktop, APaymentIsRememberedBesideTheStoreAndTheFileIsReplacedWhole) {
  std::filesystem::path file = s.sim.dataDir() / "desktop_host.json";
  ASSERT_EQ(engine::host::HostMemory::defaultFile(), file);
  Service::CallPay3(7);
  s.sim.runSeconds(0.1f);
  tap("HostOverlay/HostPay/Sheet/Yes");
  Service::CallPay2(7);
  s.sim.runSeconds(0.1f);
  tap("HostOverlay/HostPay/Sheet/No");  // a refused payment is not a purchase
  s.sim.frame();
  EXPECT_EQ(engine::host::HostMemory::load(file).bought, std::vector<int>{3});
  EXPECT_FALSE(engine::host::HostMemory::load(file).rated);
  // Only the file itself is left: the temporary copy was renamed over it.
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(s.sim.dataDir()))
    if (entry.path().filename().string().rfind("desktop_host", 0) == 0) ++files;
  EXPECT_EQ(files, 1);
  // A new host (the next run) starts from what this one was told.
  DesktopHost next(shell::hostProtocol(), engine::host::Reports{});
  EXPECT_EQ(next.memory().bought, std::vector<int>{3});
}

TEST(HostMemory, UnreadableFilesStartAfreshAndALinkIsReplacedNotFollowed) {
  engine::Sim sim;
  std::filesystem::path file = sim.dataDir() / "desktop_host.json";
  // The texts go wrong at different depths: no content, cut-off JSON, a list, null, and an object
  // whose fields have the wrong types. The last must not be half accepted, so rated 1 does not
  // count as true.
  const char* unreadable[] = {"", "{", "[1,2]", "null", "{\"rated\": 1, \"bought\": \"3\"}"};
  for (const char* text : unreadable) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before load
    // opens the file.
    std::ofstream(file) << text;
    engine::host::HostMemory m = engine::host::HostMemory::load(file);
    EXPECT_FALSE(m.rated) << text;
    EXPECT_TRUE(m.bought.empty()) << text;
  }
  // A link planted where the file goes: the write replaces the link; its target is untouched.
  std::filesystem::path target = sim.dataDir() / "elsewhere.txt";
  std::ofstream(target) << "keep me";
  // create_symlink fails when the name is taken, and the loop above leaves its last text there.
  std::filesystem::remove(file);
  std::filesystem::create_symlink(target, file);
  engine::host::HostMemory m;
  m.rated = true;
  ASSERT_TRUE(m.save(file));
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_TRUE(engine::host::HostMemory::load(file).rated);
  std::ifstream in(target);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");
  // A folder that cannot be written: one line, and the game goes on.
  EXPECT_FALSE(m.save(sim.dataDir() / "no-such-folder" / "desktop_host.json"));
  EXPECT_TRUE(sim.logged("Desktop host: could not write " +
                         (sim.dataDir() / "no-such-folder" / "desktop_host.json").string()));
}

// A payment the desktop host confirmed while the program died before the game took the
// answer is delivered once on the next run, with nothing asked of the player.
TEST(HostMemory, APaymentConfirmedButNotTakenIsDeliveredOnceOnTheNextRun) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("playbox-restore-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  engine::Sim::Options options;
  options.dataDir = dir;
  auto start = [] {
    engine::host::set(
        std::make_unique<DesktopHost>(shell::hostProtocol(), engine::host::Reports{}));
    shelltest::registerBridgeScene("BridgeTest");
    engine::world().loadSceneNow("BridgeTest");
  };
  {
    engine::Sim sim(options);
    start();
    Service::CallPay3(7);
    sim.runSeconds(0.1f);
    shelltest::tapObject(sim, "HostOverlay/HostPay/Sheet/Yes");
    // Killed here: the host has been paid, the game never took the answer.
  }
  EXPECT_EQ(engine::host::HostMemory::load(dir / "desktop_host.json").undelivered,
            std::vector<int>{3});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    engine::Sim sim(options);
    start();
    sim.runFrames(3);
    EXPECT_EQ(GlobalValue::Coin(), 5000) << "delivered once, in the first run after";
    EXPECT_EQ(engine::store().getString("PayJournal"), "");
    EXPECT_TRUE(engine::host::HostMemory::load(dir / "desktop_host.json").undelivered.empty());
  }
  {
    // A payment the game did take is not handed over again.
    engine::Sim sim(options);
    start();
    Service::CallPay2(7);
    sim.runSeconds(0.1f);
    shelltest::tapObject(sim, "HostOverlay/HostPay/Sheet/Yes");
    sim.runFrames(3);
    EXPECT_EQ(GlobalValue::Coin(), 6000);
    EXPECT_TRUE(engine::host::HostMemory::load(dir / "desktop_host.json").undelivered.empty());
    EXPECT_EQ(engine::host::HostMemory::load(dir / "desktop_host.json").bought,
              (std::vector<int>{3, 2}));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
