// Tweens driven through the simulator's frames: values over time, loops, control, callbacks,
// ends by kill or by the target's destruction, and the time modes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

// A simulator with 1/50 s frames, so tween lengths land on whole frames.
class TweenTest : public ::testing::Test {
 protected:
  TweenTest() : sim(Sim::Options{.frameSeconds = 0.02f}) {}
  Object* make(const char* name, Vec3 at = {}) {
    Object* o = sim.world().createObject(name);
    o->transform().setLocalPosition(at);
    return o;
  }
  float y(Object* o) { return o->transform().localPosition().y; }
  Sim sim;
};

TEST_F(TweenTest, MovesToTheEndCompletesOnceAndLetsGo) {
  Object* o = make("Knife", {1, -2, 0});
  int completed = 0;
  Tween t = tween::localMoveY(o, 0, 0.1f).setEase(Ease::Linear).onComplete([&] { ++completed; });
  sim.runFrames(2);
  EXPECT_NEAR(y(o), -1.2f, 1e-4f);
  EXPECT_EQ(o->transform().localPosition().x, 1);  // the other axes are left alone
  EXPECT_TRUE(t.isPlaying());
  sim.runFrames(3);
  EXPECT_NEAR(y(o), 0, 1e-5f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.isActive());  // auto-killed: the handle reads as dead
  sim.runFrames(5);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Object* o = make("A");
  tween::localMoveX(o, 10, 1.0f);
  sim.runFrames(25);  // half way
  EXPECT_NEAR(o->transform().localPosition().x, 7.5f, 1e-3f);
}

TEST_F(TweenTest, WorldAndLocalMovesUseTheirOwnSpace) {
  Object* parent = make("Wheel", {0, 5, 0});
  Object* child = sim.world().createObject("Apple", &parent->transform());
  tween::moveY(child, 1, 0.1f);
  sim.runFrames(5);
  EXPECT_NEAR(child->transform().position().y, 1, 1e-4f);
  EXPECT_NEAR(child->transform().localPosition().y, -4, 1e-4f);
  tween::localMove(child, {2, 0, 0}, 0.1f);
  sim.runFrames(5);
  EXPECT_NEAR(child->transform().position().y, 5, 1e-4f);
  EXPECT_NEAR(child->transform().position().x, 2, 1e-4f);
}

TEST_F(TweenTest, YoyoLoopGoesThereAndBack) {
  // The wheel's jolt: local y to 0.1 and back once.
  Object* o = make("Wheel");
  int steps = 0, completed = 0;
  tween::localMoveY(o, 0.1f, 0.1f)
      .setEase(Ease::Linear)
      .setLoops(2, LoopType::Yoyo)
      .onStepComplete([&] { ++steps; })
      .onComplete([&] { ++completed; });
  std::vector<float> seen;
  for (int i = 0; i < 10; ++i) {
    sim.frame();
    seen.push_back(y(o));
  }
  const float expected[10] = {0.02f, 0.04f, 0.06f, 0.08f, 0.1f, 0.08f, 0.06f, 0.04f, 0.02f, 0};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << "frame " << i + 1;
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, RestartAndIncrementalLoops) {
  Object* a = make("A");
  Object* b = make("B");
  tween::localMoveX(a, 1, 0.1f).setEase(Ease::Linear).setLoops(3, LoopType::Restart);
  tween::localMoveX(b, 1, 0.1f).setEase(Ease::Linear).setLoops(3, LoopType::Incremental);
  sim.runFrames(7);  // 0.14 s: 0.4 into the second loop
  EXPECT_NEAR(a->transform().localPosition().x, 0.4f, 1e-4f);
  EXPECT_NEAR(b->transform().localPosition().x, 1.4f, 1e-4f);
  sim.runFrames(8);
  EXPECT_NEAR(a->transform().localPosition().x, 1, 1e-4f);
  EXPECT_NEAR(b->transform().localPosition().x, 3, 1e-4f);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  Object* o = make("Logo");
  bool completed = false;
  Tween t = tween::scale(o, 1.2f, 0.1f).setLoops(-1, LoopType::Yoyo).onComplete([&] {
    completed = true;
  });
  sim.runSeconds(3);
  EXPECT_TRUE(t.isActive());
  EXPECT_FALSE(completed);
  EXPECT_GE(t.completedLoops(), 29);
  t.complete();  // has no end to jump to
  EXPECT_TRUE(t.isActive());
}

TEST_F(TweenTest, KillStopsWhereItStandsOrCompletes) {
  Object* wheel = make("Wheel");
  Object* other = make("Other");
  int wheelDone = 0, killed = 0;
  tween::localMoveY(wheel, 1, 0.2f).setEase(Ease::Linear).onComplete([&] { ++wheelDone; });
  tween::scale(wheel, 2, 0.2f).onKill([&] { ++killed; });
  Tween untouched = tween::localMoveY(other, 1, 1);
  sim.runFrames(5);
  EXPECT_TRUE(tween::isTweening(wheel));
  EXPECT_EQ(tween::kill(wheel), 2);
  EXPECT_FALSE(tween::isTweening(wheel));
  EXPECT_EQ(killed, 1);
  float held = y(wheel);
  EXPECT_NEAR(held, 0.5f, 1e-4f);
  sim.runFrames(10);
  EXPECT_EQ(y(wheel), held);
  EXPECT_EQ(wheelDone, 0);
  EXPECT_TRUE(untouched.isActive());

  // With completion: jumps to the end value and runs the completion.
  tween::localMoveY(wheel, 3, 1).onComplete([&] { ++wheelDone; });
  sim.frame();
  EXPECT_EQ(tween::kill(wheel, true), 1);
  EXPECT_EQ(y(wheel), 3);
  EXPECT_EQ(wheelDone, 1);
}

TEST_F(TweenTest, KeptTweenPlaysForwardThenBackwardsToItsStart) {
  // A leg: a paused tween kept after completion, dipped for 0.2 s and brought back.
  Object* leg = make("Left", {0, -1, 0});
  int rewound = 0, completed = 0;
  Tween dip = tween::localMoveY(leg, -1.35f, 1.0f).setEase(Ease::Linear).setAutoKill(false);
  dip.onRewind([&] { ++rewound; }).onComplete([&] { ++completed; }).pause();
  sim.runFrames(5);
  EXPECT_EQ(y(leg), -1);                             // paused tweens do not move
  leg->transform().setLocalPosition({0, -1.1f, 0});  // the start is read when it first plays

  dip.playForward();
  sim.runFrames(10);
  EXPECT_NEAR(y(leg), -1.1f - 0.25f * 0.2f, 1e-4f);
  dip.playBackwards();
  EXPECT_TRUE(dip.isBackwards());
  sim.runFrames(10);
  EXPECT_NEAR(y(leg), -1.1f, 1e-4f);
  EXPECT_FALSE(dip.isPlaying());
  EXPECT_TRUE(dip.isActive());
  EXPECT_EQ(rewound, 1);

  // Played to its end it stays, and can still go back all the way.
  dip.playForward();
  sim.runSeconds(1.5f);
  EXPECT_NEAR(y(leg), -1.35f, 1e-4f);
  EXPECT_TRUE(dip.isComplete());
  EXPECT_TRUE(dip.isActive());
  EXPECT_EQ(completed, 1);
  dip.complete();  // already at its end: no second completion
  EXPECT_EQ(completed, 1);
  dip.playBackwards();
  sim.runSeconds(1.5f);
  EXPECT_NEAR(y(leg), -1.1f, 1e-4f);
  EXPECT_EQ(rewound, 2);
  dip.kill();
  EXPECT_FALSE(dip.isActive());
}

TEST_F(TweenTest, RestartGotoAndRewind) {
  Object* o = make("A");
  Tween t = tween::localMoveX(o, 1, 0.2f).setEase(Ease::Linear).setAutoKill(false);
  sim.runFrames(5);
  t.gotoTime(0.15f);
  EXPECT_NEAR(o->transform().localPosition().x, 0.75f, 1e-4f);
  EXPECT_FALSE(t.isPlaying());
  t.restart();
  EXPECT_EQ(o->transform().localPosition().x, 0);
  sim.runFrames(2);
  EXPECT_NEAR(o->transform().localPosition().x, 0.2f, 1e-4f);
  t.rewind();
  sim.runFrames(2);
  EXPECT_EQ(o->transform().localPosition().x, 0);
  EXPECT_FALSE(t.isPlaying());
}

TEST_F(TweenTest, EndsSilentlyWhenItsTargetIsDestroyed) {
  Object* knife = make("Knife");
  bool completed = false, killed = false;
  Tween t = tween::localMoveY(knife, 5, 1).onComplete([&] { completed = true; }).onKill([&] {
    killed = true;
  });
  Object* chick = make("Chicken(Clone)");
  Tween leg = tween::localMoveY(chick, -1.3f, 1).setAutoKill(false);
  leg.pause();
  sim.frame();
  EXPECT_EQ(tween::activeCount(), 2);
  destroy(knife);
  destroy(chick);
  sim.runFrames(3);
  EXPECT_EQ(tween::activeCount(), 0);  // the paused one is gone too, not left in the pool
  EXPECT_FALSE(leg.isActive());
  EXPECT_FALSE(t.isActive());
  EXPECT_FALSE(completed);
  EXPECT_FALSE(killed);
  t.playBackwards();  // a dead handle does nothing
  t.kill(true);
  EXPECT_FALSE(completed);
}

// A stand-in for a sprite: the colour lives on a component that can go before its object.
class Tint : public Component {
 public:
  Color color = Color::white();
};

TEST_F(TweenTest, ValueTweensReachThroughCallbacksAndStopWithTheirGuard) {
  Object* o = make("Sprite");
  Tint* body = o->addComponent<Tint>();
  Tint* shade = o->addComponent<Tint>();
  Ref<Tint> bodyRef(body), shadeRef(shade);
  auto getAlpha = [bodyRef] { return bodyRef->color.a; };
  auto setAlpha = [bodyRef](float a) { bodyRef->color.a = a; };
  Tween fade = tween::fade(o, getAlpha, setAlpha, 0, 0.2f, body).setEase(Ease::Linear);
  Tween colour = tween::color(
      o, [shadeRef] { return shadeRef->color; }, [shadeRef](Color c) { shadeRef->color = c; },
      Color(1, 0, 0, 0), 0.2f, shade);
  colour.setEase(Ease::Linear);
  sim.runFrames(5);
  EXPECT_NEAR(body->color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(shade->color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(shade->color.a, 0.5f, 1e-4f);
  EXPECT_EQ(shade->color.r, 1);
  sim.world().destroy(body);  // one component goes, its object stays
  sim.runFrames(2);
  EXPECT_FALSE(fade.isActive());
  EXPECT_TRUE(colour.isActive());
  EXPECT_TRUE(tween::isTweening(o));
  sim.runFrames(3);
  EXPECT_EQ(shade->color, Color(1, 0, 0, 0));
}

TEST_F(TweenTest, ScaledTweensPauseWithTimeScaleZeroUnscaledOnesRun) {
  Object* a = make("Scaled");
  Object* b = make("Real");
  int updates = 0;
  tween::localMoveX(a, 1, 0.2f).setEase(Ease::Linear).onUpdate([&] { ++updates; });
  tween::localMoveX(b, 1, 0.2f).setEase(Ease::Linear).setUnscaledTime();
  sim.world().time().setTimeScale(0);
  sim.runFrames(5);
  EXPECT_EQ(a->transform().localPosition().x, 0);
  EXPECT_EQ(updates, 0);  // a frozen tween reports no steps
  EXPECT_NEAR(b->transform().localPosition().x, 0.5f, 1e-4f);
  sim.world().time().setTimeScale(1);
  sim.runFrames(5);
  EXPECT_NEAR(a->transform().localPosition().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, RotationTurnsTheShortWayOrLiterally) {
  Object* wheel = make("Wheel");
  wheel->transform().setLocalEulerAngles({0, 0, 350});
  // Shortest: 350 -> 10 passes through 0, not back through 180.
  tween::localRotate(wheel, {0, 0, 10}, 0.2f).setEase(Ease::Linear);
  sim.runFrames(5);
  EXPECT_NEAR(wheel->transform().localEulerAngles().z, 0, 1e-2f);
  sim.runFrames(5);
  EXPECT_NEAR(wheel->transform().localEulerAngles().z, 10, 1e-2f);

  // A rotation step: two full turns and a quarter, relative, eased by a keyframed curve.
  Curve oneToOne{{0, 0, 1, 1}, {1, 1, 1, 1}};
  std::vector<float> angles;
  tween::localRotate(wheel, {0, 0, 810}, 1.0f, RotateMode::Beyond360)
      .setRelative()
      .setEase(oneToOne)
      .onUpdate([&] { angles.push_back(wheel->transform().localEulerAngles().z); });
  sim.runFrames(50);
  EXPECT_NEAR(wheel->transform().localEulerAngles().z, 100, 1e-2f);  // 10 + 810 - 720
  ASSERT_EQ(angles.size(), 50u);
  int wraps = 0;
  for (size_t i = 1; i < angles.size(); ++i)
    if (angles[i] < angles[i - 1]) ++wraps;
  EXPECT_EQ(wraps, 2);  // passed 360 twice: it really spun
}

TEST_F(TweenTest, FromJumpsAtOnceAndReturnsToTheCurrentValue) {
  Object* o = make("Panel");
  o->transform().setLocalScale({1, 1, 1});
  tween::scale(o, 0.2f, 0.2f).from().setEase(Ease::OutBack);
  EXPECT_NEAR(o->transform().localScale().x, 0.2f, 1e-5f);  // before any frame
  sim.runFrames(10);
  EXPECT_NEAR(o->transform().localScale().x, 1, 1e-5f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
  Object* o = make("A");
  bool started = false;
  tween::localMoveX(o, 2, 0.2f).setEase(Ease::Linear).setDelay(0.1f).onStart([&] {
    started = true;
  });
  sim.runFrames(4);
  EXPECT_FALSE(started);
  EXPECT_EQ(o->transform().localPosition().x, 0);
  o->transform().setLocalPosition({1, 0, 0});
  sim.runFrames(6);  // 0.1 s into the tween
  EXPECT_TRUE(started);
  EXPECT_NEAR(o->transform().localPosition().x, 1.5f, 1e-4f);
}

TEST_F(TweenTest, ChainedStagesAndAKillMidStage) {
  // The hen's hop: up, right, down, each started by the previous one's completion.
  Object* hen = make("Hen");
  Tween stage;
  int stagesDone = 0;
  auto down = [&] { stage = tween::moveY(hen, hen->transform().position().y - 1, 0.3f); };
  auto right = [&] {
    ++stagesDone;
    stage = tween::moveX(hen, hen->transform().position().x + 1.2f, 0.3f).onComplete([&] {
      ++stagesDone;
      down();
    });
  };
  stage = tween::moveY(hen, 1, 0.3f).onComplete(right);
  sim.runSeconds(0.5f);  // the second stage is running
  EXPECT_EQ(stagesDone, 1);
  EXPECT_NEAR(hen->transform().position().y, 1, 1e-5f);
  float x = hen->transform().position().x;
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 1.2f);
  stage.kill();
  sim.runSeconds(1);
  EXPECT_EQ(hen->transform().position().x, x);
  EXPECT_EQ(stagesDone, 1);
  EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensMidStep) {
  std::vector<Object*> objects;
  for (int i = 0; i < 40; ++i) objects.push_back(make("O"));
  std::vector<Tween> tweens;
  for (int i = 0; i < 40; ++i)
    tweens.push_back(tween::localMoveX(objects[i], 1, 0.1f).onUpdate([&, i] {
      if (i % 2 == 0) tweens[(i + 1) % 40].kill();  // kill a neighbour not yet stepped
      tween::localMoveY(objects[i], 1, 0.1f);       // grow the pool while it is being walked
    }));
  sim.frame();
  EXPECT_FALSE(tweens[1].isActive());
  EXPECT_TRUE(tweens[0].isActive());
  EXPECT_EQ(tween::activeCount(), 40);  // 20 survivors and 20 made during the step
  EXPECT_EQ(objects[0]->transform().localPosition().y, 0);  // new ones start next frame
  sim.frame();
  EXPECT_GT(objects[0]->transform().localPosition().y, 0);
  EXPECT_EQ(objects[1]->transform().localPosition().x, 0);  // killed before it ever moved
  sim.runFrames(20);
  EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, ZeroLengthCompletesOnTheFirstFrame) {
  Object* o = make("A");
  bool done = false;
  tween::localMoveX(o, 4, 0).onComplete([&] { done = true; });
  sim.frame();
  EXPECT_TRUE(done);
  EXPECT_EQ(o->transform().localPosition().x, 4);
}

TEST_F(TweenTest, BadInputLogsAndGivesADeadHandle) {
  Tween none = tween::move(nullptr, {1, 1, 1}, 1);
  EXPECT_FALSE(none.isActive());
  EXPECT_TRUE(sim.logged("tween: no target object"));
  none.setEase(Ease::InQuad).setLoops(3).play();  // harmless
  Tween noSetter = tween::value(
      nullptr, [] { return 0.0f; }, nullptr, 1, 1);
  EXPECT_FALSE(noSetter.isActive());
  Object* o = make("A");
  Tween negative = tween::localMoveX(o, 1, -3);
  EXPECT_TRUE(sim.logged("tween: negative duration, using 0"));
  sim.frame();
  EXPECT_EQ(o->transform().localPosition().x, 1);
  EXPECT_FALSE(negative.isActive());
}

TEST(TweenHandles, AHandleFromAnEarlierWorldNamesNothingNow) {
  Tween old;
  {
    Sim first;
    Object* o = first.world().createObject("A");
    old = tween::localMoveX(o, 1, 10);
    ASSERT_TRUE(old.isActive());
  }
  Sim second;
  Object* o = second.world().createObject("B");
  Tween fresh = tween::localMoveX(o, 1, 10);
  EXPECT_EQ(fresh.index(), old.index());  // same slot ...
  EXPECT_FALSE(old.isActive());           // ... but the old handle does not reach it
  old.kill();
  EXPECT_TRUE(fresh.isActive());
}

}  // namespace
