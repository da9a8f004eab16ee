// Input scripts: parsing, refusal of malformed lines, and playback into a world.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/input_script.h"
#include "engine/testing/sim.h"

using namespace playbox;

namespace {

// Checks the events and error texts that parseInputScript returns, how ScriptPlayer plays them
// into a simulated world, and that a ScriptRecorder file plays back the same. The playback tests
// call feed with the current time and then run a frame, while small Watch components count the
// input that reaches game code. Clicks go through a function handed to the player that turns an
// object into a screen point.
TEST(InputScript, ParsesEveryEventKindAndSkipsComments) {
  ParsedScript s = parseInputScript(
      "# a demo\n"
      "0.5 tap 0.5 0.25\n"
      "\n"
      "1 down 0 1   # corner\n"
      "1.1 move 0.2 0.8\n"
      "1.2 up 0.2 0.8\n"
      "2 key Escape\n"
      "2.5 host GetVideoCallback true\n"
      "3 click Canvas/Shop/Buy1\n");
  ASSERT_TRUE(s.ok()) << s.error;
  // Nine lines give seven events: the comment line and the blank one add nothing, and the comment
  // after "0 1" does not spoil its line.
  ASSERT_EQ(s.events.size(), 7u);
  EXPECT_EQ(s.events[0].kind, ScriptEvent::Kind::Tap);
  EXPECT_FLOAT_EQ(s.events[0].y, 0.25f);
  EXPECT_EQ(s.events[4].name, "Escape");
  EXPECT_EQ(s.events[5].name, "GetVideoCallback");
  EXPECT_EQ(s.events[5].argument, "true");
  EXPECT_EQ(s.events[6].name, "Canvas/Shop/Buy1");
}

TEST(InputScript, MalformedLinesAreRefusedWithTheirLineNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"0 tap 0.5\n", "line 1: tap needs X and Y"},
      {"0 tap 0.5 0.5\nx tap 0.5 0.5\n", "line 2: bad time 'x'"},
      {"1 tap 0.5 0.5\n0.5 tap 0.5 0.5\n", "line 2: time goes backwards"},
      {"0 tap 1.5 0.5\n", "line 1: tap needs X and Y between 0 and 1"},
      {"#c\n\n0 jump 1 1\n", "line 3: unknown event 'jump'"},
      {"0 key NoSuchKey\n", "line 1: key needs one known key name"},
      {"0 keydown\n", "line 1: keydown needs one known key name"},
      {"0 keyup Left Right\n", "line 1: keyup needs one known key name"},
      {"0 host\n", "line 1: host needs METHOD and an optional ARG"},
      {"0\n", "line 1: missing event"},
      // Numbers that pass a range check written as "below 0 or above 1" fail here.
      {"nan tap 0.5 0.5\n", "line 1: bad time 'nan'"},
      {"0 tap 0.5 0.5\nNaN tap 0.5 0.5\n2 tap 0.5 0.5\n", "line 2: bad time 'NaN'"},
      {"inf key Space\n", "line 1: bad time 'inf'"},
      {"1e400 key Space\n", "line 1: bad time '1e400'"},
      {"0 tap nan nan\n", "line 1: tap needs X and Y between 0 and 1"},
      {"0 down 0.5 -nan\n", "line 1: down needs X and Y between 0 and 1"},
      {"0 move inf 0.5\n", "line 1: move needs X and Y between 0 and 1"},
  };
  for (auto [text, error] : cases) {
    ParsedScript s = parseInputScript(text);
    EXPECT_EQ(s.error, error) << text;
    // One bad line rejects the whole script, so good events before it are dropped too.
    EXPECT_TRUE(s.events.empty());
  }
}

TEST(InputScript, PlaybackFeedsEventsWhenTheirTimeComes) {
  engine::Sim sim;
  ParsedScript s = parseInputScript("0.1 tap 0.5 0.25\n0.2 key Space\n0.2 host Ping hello\n");
  ASSERT_TRUE(s.ok());
  // No click in this script, so the player needs no function to locate objects.
  ScriptPlayer player(s.events, nullptr);
  struct Watch : engine::Component {
    int downs = 0, ups = 0, spaces = 0;
    engine::Vec3 at;
    std::string ping;
    void awake() override {
      // The name given to expose is the METHOD of the script's host line, and its ARG arrives as
      // the parameter.
      expose("Ping", [this](const std::string& a) { ping = a; });
    }
    void update() override {
      auto& in = engine::input();
      if (in.getMouseButtonDown(0)) {
        ++downs;
        at = in.mousePosition();
      }
      // Adds 0 or 1 per frame, so a button reported as released for two frames would show up as 2.
      ups += in.getMouseButtonUp(0);
      spaces += in.getKeyDown(engine::Key::Space);
    }
  };
  auto* w = sim.world().createObject("Main Camera")->addComponent<Watch>();
  double now = 0;
  // 30 frames cover half a second, well past the last event at 0.2 s, so finished() must be true
  // by the end.
  for (int i = 0; i < 30; ++i, now += 1 / 60.0) {
    player.feed(sim.world(), now);
    sim.frame();
  }
  // One tap has to arrive as exactly one press and one release.
  EXPECT_EQ(w->downs, 1);
  EXPECT_EQ(w->ups, 1);
  EXPECT_EQ(w->spaces, 1);
  EXPECT_EQ(w->ping, "hello");
  // 0.25 from the top of a 960 px screen is 720 px from the bottom.
  EXPECT_FLOAT_EQ(w->at.x, 270);
  EXPECT_FLOAT_EQ(w->at.y, 720);
  EXPECT_TRUE(player.finished());
}

TEST(InputScript, ClickOnAMissingObjectIsLoggedAndSkipped) {
  engine::Sim sim;
  // Finds a point for any object it is given, so only the failed name lookup can cause the skip.
  ScriptPlayer player(parseInputScript("0 click Nope\n").events, [](const engine::Object&) {
    return std::optional<engine::Vec2>({1, 1});
  });
  player.feed(sim.world(), 0);
  sim.frame();
  EXPECT_FALSE(sim.world().input().getMouseButtonDown(0));
  EXPECT_TRUE(sim.logged("Input script: click Nope matches no active UI object; skipped"));
}

// A held key acts on every frame between its keydown and keyup; a recording of that play
// gives the same script back, so a replay holds the key just as long.
TEST(InputScript, HeldKeysActUntilTheirKeyupAndRecordAsPlayed) {
  // The last key is left down on purpose, to check that a key with no keyup stays held to the end.
  const std::string text =
      "0.1 keydown Left\n"
      "0.5 keyup Left\n"
      "0.6 key M\n"
      "0.7 keydown Up\n";
  ParsedScript s = parseInputScript(text);
  ASSERT_TRUE(s.ok()) << s.error;
  const ScriptEvent::Kind kinds[] = {ScriptEvent::Kind::KeyDown, ScriptEvent::Kind::KeyUp,
                                     ScriptEvent::Kind::Key, ScriptEvent::Kind::KeyDown};
  ASSERT_EQ(s.events.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s.events[i].kind, kinds[i]) << i;

  struct Watch : engine::Component {
    int steeringFrames = 0, switches = 0, taps = 0;
    bool tapHeld = false;
    void update() override {
      const engine::Input& in = engine::input();
      // A negative axis means steering left, so this counts the frames on which Left acts.
      steeringFrames += in.steerAxis() < 0;
      switches += in.actionDown(engine::Action::SoundSwitch);
      // actionDown counts presses while action tells whether the key is held, so a key held to the
      // end gives one tap and tapHeld true.
      taps += in.actionDown(engine::Action::Tap);
      tapHeld = in.action(engine::Action::Tap);
    }
  };
  const std::filesystem::path recording =
      std::filesystem::temp_directory_path() / "playbox-held-keys.txt";
  std::vector<ScriptEvent> played = s.events;
  // The first pass plays the script and records it; the second plays that recording in a new world
  // and must meet the same expectations.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "script" : "its recording");
    engine::Sim sim;
    auto* w = sim.world().createObject("Watch")->addComponent<Watch>();
    ScriptPlayer player(played, nullptr);
    std::optional<ScriptRecorder> recorder;
    // Only the first pass records, so the second cannot overwrite the file it was loaded from.
    if (pass == 0) recorder.emplace(recording.string());
    for (int i = 0; i < 60; ++i) {
      const double now = i / 60.0;
      player.feed(sim.world(), now);
      sim.frame();
      // Recorded after the frame with the same time that feed was given, so the recorded times
      // line up with the played ones.
      if (recorder) recorder->record(sim.world(), now);
    }
    // Frames 6 to 29: the key goes down at 0.1 * 60 = 6, and its release at 0.5 * 60 = 30 is no
    // longer counted.
    EXPECT_EQ(w->steeringFrames, 24);  // 0.1 s to 0.5 s at 60 frames a second
    EXPECT_EQ(w->switches, 1);
    EXPECT_EQ(w->taps, 1);
    EXPECT_TRUE(w->tapHeld) << "Up has no keyup yet";
    if (pass == 0) {
      // The recorder is still alive here, so its lines must be in the file without waiting for its
      // destructor.
      ParsedScript again = loadInputScript(recording.string());
      ASSERT_TRUE(again.ok()) << again.error;
      played = again.events;
    }
  }
  std::filesystem::remove(recording);
}

}  // namespace

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace {

TEST(InputScript, ClickPressesTheNamedButtonAtItsCentre) {
  engine::Sim sim;
  engine::Object* canvas = sim.world().createObject("Canvas");
  canvas->addComponent<engine::ui::Canvas>();
  engine::Object* shop = sim.world().createObject("Shop", &canvas->transform());
  engine::ui::rectOf(*shop)->stretch();
  engine::Object* buy = sim.world().createObject("Buy1", &shop->transform());
  engine::ui::rectOf(*buy)->place({0.8f, 0.2f}, {0, 0}, {200, 120});
  buy->addComponent<engine::ui::Image>();
  auto* button = buy->addComponent<engine::ui::Button>();
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });
  // Has to run before the player is fed, since the click point is taken from the laid-out
  // rectangle.
  sim.frame();  // canvases fit the screen
  ScriptPlayer player(parseInputScript("0 click Canvas/Shop/Buy1\n").events,
                      [](const engine::Object& o) { return engine::ui::screenCentre(o); });
  double now = 0;
  // Several frames leave room for the press and the release to fall on different ones; together
  // they must give a single click.
  for (int i = 0; i < 3; ++i, now += 1 / 60.0) {
    player.feed(sim.world(), now);
    sim.frame();
  }
  EXPECT_EQ(clicks, 1);
}

}  // namespace
