// Every game and hub under the desktop host's screens, as a player at a keyboard: keys pressed
// while a screen covers the game change nothing in it, Escape closes the screen, Return and
// Space press its main button and go no further.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bird/game_state.h"
#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/host/desktop_host.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "every_scene.h"
#include "scenes/registry.h"
#include "shell/protocol.h"
#include "snake/player_movment.h"
#include "tests/support/store_snapshot.h"
#include "zigzag/y_game_manager.h"

using engine::Key;
using engine::host::DesktopHost;
using engine::host::Screen;

namespace {

struct HostScreen {
  const char* method;
  std::vector<engine::host::Arg> args;
  Screen screen;
};
const HostScreen kHostScreens[] = {
    {"show_Inter_Video_Ad", {1}, Screen::Video},
    {"SDKPay", {0, 3}, Screen::Pay},
    {"show_Cm_Dialog", {1}, Screen::Rating},
    {"show_Need_Recording_Permission_Dialog", {}, Screen::Permission},
    {"show_Inter_Ad", {}, Screen::Interstitial},
};

void listShown(const engine::Transform& t, const std::string& path, std::string& out) {
  const engine::Object& o = t.object();
  if (o.markedForDestroy()) return;
  const std::string here = path + "/" + o.name();
  out += here + (o.activeInHierarchy() ? " on\n" : " off\n");
  for (int i = 0; i < t.childCount(); ++i) listShown(*t.child(i), here, out);
}

// What a key could change in a game: the scene and which of its objects are shown (the host's
// overlay left out).
std::string shownObjects(engine::Sim& sim) {
  std::string out = sim.world().activeSceneName() + "\n";
  for (engine::Object* root : sim.world().roots())
    if (root->name() != "HostOverlay") listShown(root->transform(), "", out);
  return out;
}

class GamesUnderHost : public ::testing::TestWithParam<const char*> {
 protected:
  engine::Sim sim;
  DesktopHost* host = nullptr;

  void SetUp() override {
    playbox::registerAllScenes();
    auto h = std::make_unique<DesktopHost>(shell::hostProtocol(), engine::host::Reports{});
    host = h.get();
    engine::host::set(std::move(h));
    sim.loadScene(GetParam());
    sim.runSeconds(1.5f);  // panels grow in, starts settle
    // The scene's own requests (the bird's microphone sheet) are answered first.
    for (int i = 0; i < 5 && host->showing() != Screen::None; ++i) {
      sim.runSeconds(DesktopHost::kVideoSeconds);
      host->choose(true);
      sim.runSeconds(0.5f);
    }
    ASSERT_EQ(host->showing(), Screen::None);
  }
  void open(const HostScreen& s) {
    host->forgetMicrophoneAnswer();  // an answered microphone question is not asked again
    engine::host::call(s.method, s.args);
    ASSERT_EQ(host->showing(), s.screen);
    sim.runSeconds(DesktopHost::kVideoSeconds + 0.1f);  // a video can be watched by now
  }
};

TEST_P(GamesUnderHost, KeysUnderAHostScreenChangeNothingAndEscapeClosesIt) {
  for (const HostScreen& s : kHostScreens) {
    SCOPED_TRACE(s.method);
    open(s);
    const std::string shown = shownObjects(sim);
    const std::string stored = playbox::testing::storeSnapshot();
    for (Key k : {Key::Up, Key::M, Key::Down, Key::Backspace, Key::O, Key::F1}) sim.key(k);
    for (Key k : {Key::Left, Key::Right, Key::A, Key::D}) {
      sim.keyDown(k);
      sim.runSeconds(0.3f);
      sim.keyUp(k);
      sim.frame();
    }
    EXPECT_EQ(host->showing(), s.screen);
    EXPECT_EQ(shownObjects(sim), shown) << "a key under the host's screen reached the game";
    EXPECT_EQ(playbox::testing::storeSnapshot(), stored);
    sim.key(Key::Escape);  // the screen's, not the game's back
    EXPECT_EQ(host->showing(), Screen::None);
    sim.runFrames(2);
    EXPECT_EQ(shownObjects(sim), shown) << "the Escape that closed the screen reached the game";
    sim.runSeconds(0.5f);
  }
}

TEST_P(GamesUnderHost, ReturnAndSpacePressTheScreensMainButtonOnly) {
  for (Key key : {Key::Return, Key::Space})
    for (const HostScreen& s : kHostScreens) {
      SCOPED_TRACE(std::string(s.method) + " " + engine::keyName(key));
      open(s);
      const std::string shown = shownObjects(sim);
      sim.key(key);
      EXPECT_EQ(host->showing(), Screen::None);
      sim.runFrames(2);
      // A payment or a rating pays coins (a label may change); nothing is shown or hidden.
      EXPECT_EQ(shownObjects(sim), shown) << "the key that closed the screen reached the game";
      sim.runSeconds(0.5f);
    }
}

// Ten minutes of --autoplay under the default desktop host: its adverts, the microphone sheet
// and the like are answered by the autoplayer, and the game is played all the time.
TEST(AutoplayUnderTheDesktopHost, EveryGamePlaysForTenMinutes) {
  struct Case {
    const char* scene;
    // Counts runs (flights), given whether a run is under way this frame.
    std::function<bool()> playing;
    int atLeast;
    bool oneEndlessRunWillDo;
  };
  const Case cases[] = {
      {"SoundBird", [] { return bird::GameStateManager::GameState() == bird::SGameState::Playing; },
       5, false},
      {"Snake",
       [] {
         auto* p = engine::world().findObjectOfType<snake::PlayerMovment>();
         return p && p->_isPlay;
       },
       3, true},
      {"VodUdid",
       [] {
         auto* g = zigzag::YGameManager::Instance();
         return g && g->GameState() == zigzag::GameState::Playing;
       },
       3, true},
      {"chiji", [] { return false; }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    engine::Sim sim;
    playbox::registerAllScenes();
    engine::host::set(
        std::make_unique<DesktopHost>(shell::hostProtocol(), engine::host::Reports{}));
    engine::application::setAutoplay(true);
    sim.loadScene(c.scene);
    int runs = 0;
    bool was = false;
    sim.runUntil(
        [&] {
          bool now = c.playing();
          runs += now && !was;
          was = now;
          return false;
        },
        600);
    if (std::string(c.scene) == "chiji") {  // its levels say how far it got
      std::printf("chiji: level %d after 600 s\n", engine::store().getInt("CurrentLevel"));
      EXPECT_GE(engine::store().getInt("CurrentLevel"), 5);
      continue;
    }
    std::printf("%s: %d runs in 600 s%s\n", c.scene, runs, was ? ", the last still going" : "");
    if (c.oneEndlessRunWillDo && runs == 1 && was) continue;
    EXPECT_GE(runs, c.atLeast);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryGameAndHub, GamesUnderHost,
                         ::testing::ValuesIn(shelltest::kEveryHubAndGame),
                         shelltest::SceneTestName());

}  // namespace
