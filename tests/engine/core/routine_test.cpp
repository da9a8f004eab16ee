// Routines: every wait kind, stopping, and their end on deactivation but not on disable.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

class Runner : public Component {
 public:
  int progress = 0;
  bool flag = false;
  RoutineHandle inner;

  Routine waitFrames() {
    progress = 1;
    co_await wait::nextFrame();
    progress = 2;
    co_await wait::nextFrame();
    progress = 3;
  }
  Routine waitSeconds(float s) {
    co_await wait::seconds(s);
    progress = 1;
  }
  Routine waitReal(float s) {
    co_await wait::realSeconds(s);
    progress = 1;
  }
  Routine waitUntilFlag() {
    co_await wait::until([this] { return flag; });
    progress = 1;
  }
  Routine child() {
    co_await wait::seconds(0.5f);
    progress += 10;
  }
  Routine parent() {
    inner = startRoutine(child());
    co_await inner;
    progress += 1;
  }
  Routine forever() {
    for (;;) {
      ++progress;
      co_await wait::nextFrame();
    }
  }
  Routine stopsItself() {
    progress = 1;
    co_await wait::nextFrame();
    stopAllRoutines();
    progress = 2;  // the body goes on until its next wait, then ends
    co_await wait::nextFrame();
    progress = 3;
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  Sim sim;
  Runner* runner = sim.world().createObject("R")->addComponent<Runner>();
};

TEST_F(RoutineTest, BodyRunsAtOnceUntilItsFirstWaitThenOncePerFrame) {
  RoutineHandle h = runner->startRoutine(runner->waitFrames());
  EXPECT_EQ(runner->progress, 1);
  sim.frame();
  EXPECT_EQ(runner->progress, 2);
  EXPECT_FALSE(h.done());
  sim.frame();
  EXPECT_EQ(runner->progress, 3);
  EXPECT_TRUE(h.done());
}

struct TimedCase {
  const char* name;
  float timeScale;
  bool real;
  float wait;
  float runFor;
  bool expectDone;
};

class TimedWaits : public RoutineTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedWaits, ResumeWhenTheirClockHasRun) {
  const TimedCase& c = GetParam();
  sim.world().time().setTimeScale(c.timeScale);
  runner->startRoutine(c.real ? runner->waitReal(c.wait) : runner->waitSeconds(c.wait));
  sim.runSeconds(c.runFor);
  EXPECT_EQ(runner->progress == 1, c.expectDone);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, TimedWaits,
    ::testing::Values(TimedCase{"scaled_before", 1, false, 1.0f, 0.9f, false},
                      TimedCase{"scaled_after", 1, false, 1.0f, 1.05f, true},
                      TimedCase{"scaled_half_speed", 0.5f, false, 1.0f, 1.5f, false},
                      TimedCase{"scaled_paused", 0, false, 0.1f, 5.0f, false},
                      TimedCase{"real_ignores_pause", 0, true, 0.5f, 0.6f, true},
                      TimedCase{"real_before", 1, true, 0.5f, 0.4f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, UntilChecksOncePerFrame) {
  runner->startRoutine(runner->waitUntilFlag());
  sim.runFrames(5);
  EXPECT_EQ(runner->progress, 0);
  runner->flag = true;
  sim.frame();
  EXPECT_EQ(runner->progress, 1);
}

TEST_F(RoutineTest, WaitingForAnotherRoutine) {
  RoutineHandle outer = runner->startRoutine(runner->parent());
  sim.runSeconds(0.4f);
  EXPECT_EQ(runner->progress, 0);
  sim.runSeconds(0.2f);
  EXPECT_EQ(runner->progress, 11);
  EXPECT_TRUE(outer.done());
}

TEST_F(RoutineTest, StoppingOneLeavesOthersRunning) {
  RoutineHandle a = runner->startRoutine(runner->forever());
  Runner* other = sim.world().createObject("O")->addComponent<Runner>();
  other->startRoutine(other->forever());
  sim.runFrames(3);
  runner->stopRoutine(a);
  int frozen = runner->progress;
  sim.runFrames(3);
  EXPECT_EQ(runner->progress, frozen);
  EXPECT_EQ(other->progress, 7);
  EXPECT_TRUE(a.done());
}

TEST_F(RoutineTest, StoppingItselfEndsAtItsNextWait) {
  runner->startRoutine(runner->stopsItself());
  sim.runFrames(3);
  EXPECT_EQ(runner->progress, 2);
}

TEST_F(RoutineTest, DisableKeepsRoutinesDeactivationEndsThem) {
  runner->startRoutine(runner->forever());
  runner->setEnabled(false);
  sim.runFrames(2);
  EXPECT_EQ(runner->progress, 3);
  runner->object().setActive(false);
  sim.runFrames(2);
  runner->object().setActive(true);
  sim.runFrames(2);
  EXPECT_EQ(runner->progress, 3);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  runner->object().setActive(false);
  RoutineHandle h = runner->startRoutine(runner->forever());
  EXPECT_FALSE(h.valid());
  EXPECT_EQ(runner->progress, 0);
}

TEST_F(RoutineTest, DestroyEndsRoutines) {
  runner->startRoutine(runner->forever());
  sim.world().destroy(&runner->object());
  sim.runFrames(3);  // would crash under ASan if a routine outlived its owner
  EXPECT_EQ(sim.find("R"), nullptr);
}

TEST_F(RoutineTest, EndOfFrameAndFixedStepWaits) {
  struct Waits : Component {
    std::vector<std::string> log;
    Routine both() {
      co_await wait::endOfFrame();
      log.push_back("eof@" + std::to_string(time().frameCount()));
      co_await wait::fixedStep();
      log.push_back(std::string("fixed@") + std::to_string(time().frameCount()));
    }
  };
  auto* w = sim.world().createObject("W")->addComponent<Waits>();
  sim.frame();
  w->startRoutine(w->both());  // started between frames: end of the next frame
  sim.runFrames(3);
  ASSERT_EQ(w->log.size(), 2u);
  EXPECT_EQ(w->log[0], "eof@2");
  EXPECT_EQ(w->log[1], "fixed@3");  // frame 3 at 1/60 s is the next with a physics step
}

TEST_F(RoutineTest, DelayedAndRepeatedCallsByName) {
  int hits = 0, repeats = 0;
  runner->expose("Hit", [&](const std::string&) { ++hits; });
  runner->invoke("Hit", 0.5f);
  runner->invokeRepeating("Tick", 0.1f, 0.1f, [&] { ++repeats; });
  EXPECT_TRUE(runner->isInvoking("Hit"));
  sim.runSeconds(0.45f);
  EXPECT_EQ(hits, 0);
  sim.runSeconds(0.1f);
  EXPECT_EQ(hits, 1);
  EXPECT_FALSE(runner->isInvoking("Hit"));
  EXPECT_GE(repeats, 4);
  runner->cancelInvoke();
  int before = repeats;
  sim.runSeconds(0.5f);
  EXPECT_EQ(repeats, before);
}

}  // namespace
