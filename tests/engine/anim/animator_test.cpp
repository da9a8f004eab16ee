// Animators: triggers, bools, numbers, exit times, any-state transitions, clips sampled per
// state, and the reset on re-enable.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// With 0.02 s frames, the dialog's "Show" clip lasts 10 frames and its "Hide" clip 5. Entering a
// state takes a frame of its own, which samples the clip at time 0.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : sim(Sim::Options{.frameSeconds = 0.02f}) {}
  Sim sim;
};

// A dialog: "Idle" until "show", a 0.2 s grow-in, "Shown" until "hide", a 0.1 s shrink, and
// back to "Idle".
ControllerRef dialogController() {
  // Both clips drive only the x scale of the object that holds the Animator, so one number tells a
  // test how far a state has played.
  auto grow = std::make_shared<AnimationClip>("Show");
  grow->addCurve("", ClipProperty::LocalScaleX, Curve::linear(0, 0, 0.2f, 1));
  auto shrink = std::make_shared<AnimationClip>("Hide");
  shrink->addCurve("", ClipProperty::LocalScaleX, Curve::linear(0, 1, 0.1f, 0));
  auto ctl = std::make_shared<AnimatorController>();
  ctl->addTrigger("show");
  ctl->addTrigger("hide");
  // The first state added is the one the animator starts in and returns to on a reset. "Idle" and
  // "Shown" have no clip, so they leave the scale as the last clip set it.
  ctl->addState("Idle");
  ctl->addState("Show", grow);
  ctl->addState("Shown");
  ctl->addState("Hide", shrink);
  ctl->addTransition({.from = "Idle", .to = "Show", .conditions = {{"show"}}});
  // The exit time is a share of the state's length, so 1 means one full pass: 0.2 s here and 0.1 s
  // for "Hide". No trigger is needed to leave.
  ctl->addTransition({.from = "Show", .to = "Shown", .hasExitTime = true, .exitTime = 1});
  ctl->addTransition({.from = "Shown", .to = "Hide", .conditions = {{"hide"}}});
  ctl->addTransition({.from = "Hide", .to = "Idle", .hasExitTime = true, .exitTime = 1});
  return ctl;
}

TEST_F(AnimatorTest, ATriggerLeavesIdleAndTheDialogComesBack) {
  Object* dialog = sim.world().createObject("Dialog");
  auto* anim = dialog->addComponent<Animator>();
  anim->setController(dialogController());
  EXPECT_EQ(anim->currentStateName(), "Idle");  // readable before any frame
  sim.runFrames(3);
  EXPECT_TRUE(anim->isInState("Idle"));

  anim->setTrigger("show");
  // This frame takes the transition and samples "Show" at its start, hence scale 0. The clip moves
  // on from the next frame.
  sim.frame();
  EXPECT_EQ(anim->currentStateName(), "Show");
  EXPECT_EQ(dialog->transform().localScale().x, 0);
  // 0.1 s of 0.2 s, so the scale is 0.5.
  sim.runFrames(5);
  EXPECT_NEAR(dialog->transform().localScale().x, 0.5f, 1e-4f);
  // The tenth frame reaches the exit time. The end pose is written before the state is left;
  // otherwise the scale would stay near 0.9.
  sim.runFrames(5);
  EXPECT_EQ(anim->currentStateName(), "Shown");
  EXPECT_NEAR(dialog->transform().localScale().x, 1, 1e-4f);  // left at its last frame

  anim->setTrigger("hide");
  sim.frame();
  EXPECT_EQ(anim->currentStateName(), "Hide");
  // 0.06 s of a 0.1 s clip is 0.6, and the scale falling from 1 is then 0.4.
  sim.runFrames(3);
  EXPECT_NEAR(anim->normalizedTime(), 0.6f, 1e-3f);
  EXPECT_NEAR(dialog->transform().localScale().x, 0.4f, 1e-3f);
  sim.runFrames(2);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_NEAR(dialog->transform().localScale().x, 0, 1e-4f);
}

TEST_F(AnimatorTest, TriggersWaitUntilATransitionUsesThem) {
  Object* dialog = sim.world().createObject("Dialog");
  auto* anim = dialog->addComponent<Animator>();
  anim->setController(dialogController());
  anim->setTrigger("hide");  // no transition from Idle uses it: it stays set
  sim.runFrames(3);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->setTrigger("show");
  // One frame enters "Show", ten play it to the end, and by the twelfth "hide" has been used.
  // "Hide" lasts five frames, so it is still the current state.
  sim.runFrames(12);  // Show, then Shown, where the waiting "hide" fires at once
  EXPECT_EQ(anim->currentStateName(), "Hide");
  // play() jumps without a transition. If "hide" were still set, "Shown" would be left again
  // within these three frames.
  anim->play("Shown");
  sim.runFrames(3);
  EXPECT_EQ(anim->currentStateName(), "Shown");  // the trigger was used up
  anim->setTrigger("hide");
  // Cleared before any frame has run, so no transition gets to see it.
  anim->resetTrigger("hide");
  sim.runFrames(3);
  EXPECT_EQ(anim->currentStateName(), "Shown");
}

TEST_F(AnimatorTest, ConditionsOnBoolsAndNumbers) {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->addBool("IsMoving");
  // Starts above 0, because the any-state transition below tests for 0 and would otherwise go to
  // "Dead" on the first frame.
  ctl->addInt("Lives", 3);
  ctl->addFloat("Speed");
  ctl->addState("Closed");
  ctl->addState("Open");
  ctl->addState("Running");
  ctl->addState("Dead");
  // A condition with only a name holds when the bool is on or the trigger is set.
  ctl->addTransition({.from = "Closed", .to = "Open", .conditions = {{"IsMoving"}}});
  ctl->addTransition(
      {.from = "Open", .to = "Closed", .conditions = {{"IsMoving", ConditionMode::IfNot}}});
  // All conditions must hold together, and Greater is strict: with Speed exactly 0.5 the gate
  // stays "Open" although Lives is not 0.
  ctl->addTransition({.from = "Open",
                      .to = "Running",
                      .conditions = {{"Speed", ConditionMode::Greater, 0.5f},
                                     {"Lives", ConditionMode::NotEqual, 0}}});
  ctl->addAnyStateTransition({.to = "Dead", .conditions = {{"Lives", ConditionMode::Equals, 0}}});

  Object* gate = sim.world().createObject("Gate");
  auto* anim = gate->addComponent<Animator>();
  anim->setController(ctl);
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* expected;
  };
  // The steps run in order on one animator, one frame each, and each builds on the values set
  // before it, so they can't be reordered.
  const Step steps[] = {
      {"nothing set", [] {}, "Closed"},
      {"bool on", [&] { anim->setBool("IsMoving", true); }, "Open"},
      {"speed at the threshold", [&] { anim->setFloat("Speed", 0.5f); }, "Open"},
      {"speed above", [&] { anim->setFloat("Speed", 0.6f); }, "Running"},
      {"lives to zero: any state", [&] { anim->setInteger("Lives", 0); }, "Dead"},
      {"any state does not re-enter itself", [] {}, "Dead"},
  };
  for (const Step& s : steps) {
    s.change();
    sim.frame();
    EXPECT_EQ(anim->currentStateName(), s.expected) << s.what;
  }
  // "Dead" has no clip and so lasts 1 s. The extra frame brings it to 0.02, while entering it
  // again would have put the time back to 0.
  EXPECT_GT(anim->normalizedTime(), 0.015f);  // entered once, not again every frame
  EXPECT_TRUE(anim->getBool("IsMoving"));
  EXPECT_EQ(anim->getInteger("Lives"), 0);
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0.6f);
}

TEST_F(AnimatorTest, UnknownNamesLogAndChangeNothing) {
  Object* dialog = sim.world().createObject("Toast");
  auto* anim = dialog->addComponent<Animator>();
  anim->setController(dialogController());
  // The kind of a parameter is part of the lookup: "show" exists, yet setBool does not find it.
  anim->setBool("show", true);  // a trigger, not a bool
  EXPECT_TRUE(sim.logged("Animator on Toast: no bool parameter show"));
  anim->setTrigger("Bird7");
  EXPECT_TRUE(sim.logged("Animator on Toast: no trigger parameter Bird7"));
  anim->play("Nowhere");
  EXPECT_TRUE(sim.logged("Animator on Toast: no state Nowhere"));
  sim.runFrames(3);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_FALSE(anim->hasParameter("Bird7"));
  EXPECT_TRUE(anim->hasParameter("show"));

  // A transition naming what does not exist is refused when it is added.
  auto ctl = std::make_shared<AnimatorController>();
  ctl->addState("A");
  // Refused in turn: an unknown target state, a condition on an unknown parameter, and a
  // transition with neither a condition nor an exit time, for which nothing says when to fire.
  ctl->addTransition({.from = "A", .to = "B", .hasExitTime = true});
  ctl->addTransition({.from = "A", .to = "A", .conditions = {{"ghost"}}});
  ctl->addTransition({.from = "A", .to = "A"});
  EXPECT_TRUE(ctl->transitions().empty());
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsReEnabledStartsOver) {
  Object* dialog = sim.world().createObject("Dialog");
  auto* anim = dialog->addComponent<Animator>();
  anim->setController(dialogController());
  anim->setTrigger("show");
  // One frame enters "Show" and one plays 0.02 s of it, so the scale is about 0.1 and the clip is
  // far from done.
  sim.runFrames(2);
  ASSERT_EQ(anim->currentStateName(), "Show");
  float scale = dialog->transform().localScale().x;
  anim->setEnabled(false);
  // Long enough to finish the 0.2 s clip, so an animator that kept running would have changed both
  // the scale and the state.
  sim.runFrames(10);
  EXPECT_EQ(dialog->transform().localScale().x, scale);
  EXPECT_EQ(anim->currentStateName(), "Show");
  // The reset happens in the call itself, and the state can be read before the next frame.
  anim->setEnabled(true);
  EXPECT_EQ(anim->currentStateName(), "Idle");

  // Deactivating the object does the same.
  anim->setTrigger("show");
  sim.runFrames(2);
  dialog->setActive(false);
  dialog->setActive(true);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  sim.runFrames(3);
  EXPECT_EQ(anim->currentStateName(), "Idle");  // the trigger went with the reset
}

TEST_F(AnimatorTest, PlayJumpsAndEmptyStatesLastASecond) {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->addState("Wait");
  ctl->addState("Next");
  ctl->addTransition({.from = "Wait", .to = "Next", .hasExitTime = true, .exitTime = 1});
  Object* o = sim.world().createObject("O");
  auto* anim = o->addComponent<Animator>();
  anim->setController(ctl);
  // A state without a clip counts as 1 s long, which gives exit times and normalized time
  // something to divide by.
  EXPECT_EQ(anim->currentStateLength(), 1);
  sim.runSeconds(0.9f);
  EXPECT_EQ(anim->currentStateName(), "Wait");
  sim.runSeconds(0.2f);
  EXPECT_EQ(anim->currentStateName(), "Next");
  // The second argument is a normalized time. Starting at 0.5 leaves half a second, so 0.56 s is
  // enough to reach "Next"; from the start it would not be.
  anim->play("Wait", 0.5f);
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-5f);
  sim.runSeconds(0.56f);
  EXPECT_EQ(anim->currentStateName(), "Next");
}

}  // namespace
