// Key actions: the one table every game reads instead of keys.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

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
    Sim sim;
    const Input& in = sim.world().input();
    sim.keyDown(c.key);
    sim.frame();
    for (Action a : all) {
      EXPECT_EQ(in.actionDown(a), a == c.action);
      EXPECT_EQ(in.action(a), a == c.action);
    }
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
