// Key actions: the one table every game reads instead of keys.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Presses and releases keys on a Sim and reads the outcome from the world's Input as actions and
// as a steering axis. Each key change is followed by a frame() call before anything is read.
TEST(KeyActions, EachKeyMeansItsActionOnlyWhileItActs) {
  struct Case {
    Key key;
    Action action;
  };
  const Case cases[] = {
      {Key::Space, Action::Tap},    {Key::Return, Action::Tap},
      {Key::Up, Action::Tap},       {Key::Left, Action::SteerLeft},
      {Key::A, Action::SteerLeft},  {Key::Right, Action::SteerRight},
      {Key::D, Action::SteerRight}, {Key::M, Action::SoundSwitch},
      {Key::Escape, Action::Back},
  };
  const Action all[] = {Action::Tap, Action::SteerLeft, Action::SteerRight, Action::SoundSwitch,
                        Action::Back};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    // A new Sim for each key keeps the state of the previous case out of this one.
    Sim sim;
    const Input& in = sim.world().input();
    sim.keyDown(c.key);
    sim.frame();
    for (Action a : all) {
      EXPECT_EQ(in.actionDown(a), a == c.action);
      EXPECT_EQ(in.action(a), a == c.action);
    }
    // With the key still held, the second frame drops the press edge but keeps the held state.
    sim.frame();
    EXPECT_FALSE(in.actionDown(c.action));
    EXPECT_TRUE(in.action(c.action));
    sim.keyUp(c.key);
    sim.frame();
    EXPECT_TRUE(in.actionUp(c.action));
    EXPECT_FALSE(in.action(c.action));
  }
}

TEST(KeyActions, SteerAxisFollowsHeldKeysAndBothCancel) {
  Sim sim;
  const Input& in = sim.world().input();
  EXPECT_EQ(in.steerAxis(), 0.0f);
  sim.keyDown(Key::Left);
  sim.frame();
  EXPECT_EQ(in.steerAxis(), -1.0f);
  sim.keyDown(Key::D);
  sim.frame();
  // Left counts -1 and D counts +1, so together they give 0; releasing Left leaves the 1 of D.
  EXPECT_EQ(in.steerAxis(), 0.0f);
  sim.keyUp(Key::Left);
  sim.frame();
  EXPECT_EQ(in.steerAxis(), 1.0f);
  EXPECT_FALSE(in.actionDown(Action::Tap));
}

}  // namespace

// A screen over the game (the host's) captures the keys: the game's polls read nothing while it
// shows, nor in the frame it goes, nor later for a key that went down under it and is still
// held; the screen itself reads what went down under it.
TEST(KeyCapture, KeysUnderACaptureNeverReachTheGame) {
  for (Key key : {Key::Space, Key::Return, Key::Up, Key::Left, Key::D, Key::M, Key::Escape}) {
    SCOPED_TRACE(keyName(key));
    Sim sim;
    Input& in = sim.world().input();
    in.setCaptured(true);
    sim.keyDown(key);
    sim.frame();
    EXPECT_TRUE(in.capturedKeyDown(key));
    EXPECT_FALSE(in.getKeyDown(key));
    EXPECT_FALSE(in.getKey(key));
    EXPECT_FALSE(in.anyKeyDown());
    EXPECT_EQ(in.steerAxis(), 0.0f);
    in.setCaptured(false);  // the press closed the screen, within this frame
    EXPECT_FALSE(in.getKeyDown(key));
    sim.frame();
    EXPECT_FALSE(in.getKey(key)) << "held on after the screen went";
    EXPECT_FALSE(in.capturedKeyDown(key));
    sim.keyUp(key);
    sim.frame();
    EXPECT_FALSE(in.getKeyUp(key));
    sim.keyDown(key);  // a new press is the game's
    sim.frame();
    EXPECT_TRUE(in.getKeyDown(key));
    EXPECT_FALSE(in.capturedKeyDown(key));
  }
}

TEST(KeyCapture, AKeyHeldFromBeforeTheScreenIsTheGamesAgainOnceItGoes) {
  Sim sim;
  Input& in = sim.world().input();
  sim.keyDown(Key::Left);
  sim.frame();
  EXPECT_EQ(in.steerAxis(), -1.0f);
  in.setCaptured(true);
  sim.frame();
  EXPECT_EQ(in.steerAxis(), 0.0f);
  EXPECT_FALSE(in.capturedKeyDown(Key::Left));  // it went down before the screen
  in.setCaptured(false);
  sim.frame();
  EXPECT_EQ(in.steerAxis(), -1.0f);
}

namespace {

// Focus going elsewhere releases every held key: a key-up each on the next frame, and no second
// one when the platform sends its own release later.
struct FocusCase {
  const char* name;
  std::vector<Key> held;     // pressed and read before the focus goes
  std::vector<Key> pressed;  // pressed in the frame the focus goes, not yet read
  bool platformReleases;     // the platform's own key-ups arrive after the focus loss
};

class FocusLoss : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusLoss, ReleasesEveryHeldKeyOnce) {
  const FocusCase& c = GetParam();
  Sim sim;
  const Input& in = sim.world().input();
  for (Key k : c.held) sim.keyDown(k);
  sim.frame();
  for (Key k : c.pressed) sim.keyDown(k);
  sim.world().sendApplicationFocus(false);
  sim.frame();
  std::vector<Key> all = c.held;
  all.insert(all.end(), c.pressed.begin(), c.pressed.end());
  for (Key k : c.held) {
    SCOPED_TRACE(keyName(k));
    EXPECT_TRUE(in.getKeyUp(k));
    EXPECT_FALSE(in.getKey(k));
  }
  for (Key k : c.pressed) {  // down and up in the one frame
    SCOPED_TRACE(keyName(k));
    EXPECT_TRUE(in.getKeyDown(k));
    EXPECT_TRUE(in.getKeyUp(k));
  }
  EXPECT_EQ(in.steerAxis(), 0.0f);
  if (c.platformReleases)
    for (Key k : all) sim.keyUp(k);
  sim.frame();
  for (Key k : all) {
    SCOPED_TRACE(keyName(k));
    EXPECT_FALSE(in.getKeyUp(k)) << "released twice";
    EXPECT_FALSE(in.getKey(k));
  }
  EXPECT_FALSE(in.action(Action::Tap));
  // Pressed again once the focus is back, it acts as before.
  sim.world().sendApplicationFocus(true);
  sim.keyDown(Key::Left);
  sim.frame();
  EXPECT_EQ(in.steerAxis(), -1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FocusLoss,
    ::testing::Values(FocusCase{"OneSteerKey", {Key::Left}, {}, false},
                      FocusCase{"SteerAndTap", {Key::D, Key::Space}, {}, false},
                      FocusCase{"PressedAsTheFocusGoes", {Key::A}, {Key::Return}, false},
                      FocusCase{"PlatformReleasesToo", {Key::Right, Key::Up}, {}, true},
                      FocusCase{"NothingHeld", {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FocusLoss, LeavesKeysThatAreNotHeldAlone) {
  Sim sim;
  const Input& in = sim.world().input();
  sim.key(Key::Space);  // pressed and released
  sim.world().sendApplicationFocus(false);
  sim.frame();
  EXPECT_FALSE(in.getKeyUp(Key::Space));
  EXPECT_FALSE(in.getKeyUp(Key::Left));
}

}  // namespace
