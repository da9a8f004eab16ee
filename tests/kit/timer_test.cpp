// KTimer and KTimerText driven frame by frame through the simulator.
#include <gtest/gtest.h>

#include "engine/testing/sim.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "kit/timer.h"
#include "kit/timer_text.h"

namespace {

using engine::Object;
using engine::Sim;

// Steps the task scheduler and the clock text through simulated frames, so no test waits in real
// time. The first fixture ties tasks to an owner component and shows that they depend on it
// staying alive and active. A table then checks the time format without a world, and the last
// fixture follows a clock's value, text and completion callback. Most clock checks fall between
// ticks, at 0.5 s or 2.5 s for instance, so a frame more or less does not change the result.
class Owner : public engine::Component {};

struct KTimerTest : ::testing::Test {
  Sim sim;
  Object* obj = sim.world().createObject("Owner");
  Owner* owner = obj->addComponent<Owner>();
  int runs = 0;
  void schedule(float delay) {
    kit::KTimer::Schedule(owner, delay, [this] { ++runs; });
  }
};

TEST_F(KTimerTest, RunsOnceAfterTheDelayOfGameTime) {
  schedule(1.0f);
  EXPECT_EQ(kit::KTimer::behaviour(), owner);
  // 0.9 s is short of the delay and the next step reaches 1.1 s. The further 2 s show that the
  // task does not repeat.
  sim.runSeconds(0.9f);
  EXPECT_EQ(runs, 0);
  sim.runSeconds(0.2f);
  EXPECT_EQ(runs, 1);
  sim.runSeconds(2.0f);
  EXPECT_EQ(runs, 1);
}

TEST_F(KTimerTest, TimeScaleZeroHoldsTheTaskButNotAnUnscaledOne) {
  schedule(0.5f);
  int realRuns = 0;
  kit::KTimer::ScheduleUnscaled(owner, 0.5f, [&] { ++realRuns; });
  // Set after both calls, so two pending tasks meet the pause: 2 s of frames add nothing to game
  // time but carry the unscaled task past its 0.5 s.
  sim.world().time().setTimeScale(0);
  sim.runSeconds(2.0f);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(realRuns, 1);
  sim.world().time().setTimeScale(1);
  sim.runSeconds(0.6f);
  EXPECT_EQ(runs, 1);
}

TEST_F(KTimerTest, OwnerGoneOrDeactivatedFirstMeansNeverRuns) {
  schedule(0.5f);
  // Off from 0 to 0.2 s, well before the task is due at 0.5 s, so deactivation alone must cancel
  // it, not merely delay it.
  obj->setActive(false);
  sim.runSeconds(0.2f);
  obj->setActive(true);  // coming back does not revive the task
  sim.runSeconds(1.0f);
  EXPECT_EQ(runs, 0);

  schedule(0.5f);
  engine::destroy(obj);
  sim.runSeconds(1.0f);
  EXPECT_EQ(runs, 0);
  // A destroyed owner reads back as null, not as a dangling pointer.
  EXPECT_EQ(kit::KTimer::behaviour(), nullptr);
}

TEST_F(KTimerTest, BadOwnersScheduleNothing) {
  obj->setActive(false);
  // The owner is inactive only at the moment of the call. It is active again before any time
  // passes, so a task accepted here would run and be counted.
  schedule(0.1f);
  kit::KTimer::Schedule(nullptr, 0.1f, [this] { ++runs; });
  obj->setActive(true);
  sim.runSeconds(1.0f);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(sim.logged("KTimer.Schedule: no component or no task"));
}

TEST(KTimerTextFormat, FieldsChooseTheForm) {
  struct Case {
    int seconds;
    bool hour, minute, second;
    const char* text;
  };
  // 3725 s is 1 h, 2 min and 5 s. Hour with minute alone gives "01:02", and the other partial
  // choices listed fall back to minutes and seconds. For -65 the sign goes in front of the whole
  // text, not on each field.
  const Case cases[] = {
      {3725, true, true, true, "01:02:05"},  {3725, true, true, false, "01:02"},
      {3725, false, true, true, "02:05"},    {3725, true, false, true, "02:05"},
      {3725, false, false, false, "02:05"},  {3725, false, true, false, "02:05"},
      {0, false, true, true, "00:00"},       {59, true, true, true, "00:00:59"},
      {90000, true, true, true, "01:00:00"},  // days are never shown
      {6000, false, true, true, "40:00"},     // minutes wrap at the hour
      {-65, false, true, true, "-01:05"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit::KTimerText::FormatTime(c.seconds, c.hour, c.minute, c.second), c.text)
        << c.seconds << " " << c.hour << c.minute << c.second;
}

struct KTimerTextTest : ::testing::Test {
  Sim sim;
  // makeClock uses sim, and the two lookups below use obj, so these members must keep this order.
  Object* obj = makeClock();
  kit::KTimerText* clock = obj->getComponent<kit::KTimerText>();
  engine::ui::Text* text = obj->getComponent<engine::ui::Text>();
  int completions = 0;

  Object* makeClock() {
    Object* canvas = sim.world().createObject("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    Object* o = sim.world().createObject("Clock", &canvas->transform());
    o->addComponent<engine::ui::Text>();
    o->addComponent<kit::KTimerText>();
    return o;
  }
  void SetUp() override {
    // Added before a test calls Run, because Run can complete immediately and a later listener
    // would miss it.
    clock->onCountDownComplete.add([this] { ++completions; });
  }
};

TEST_F(KTimerTextTest, CountDownShowsEachSecondThenCompletesASecondAfterZero) {
  clock->countUp = false;
  clock->timeValue = 3;
  clock->Run();
  EXPECT_TRUE(clock->isRunning());
  const char* expected[] = {"00:03", "00:02", "00:01", "00:00"};
  // Moves the checks to mid-second: 0.5 s shows "00:03", 1.5 s "00:02", 2.5 s "00:01" and 3.5 s
  // "00:00".
  sim.runSeconds(0.5f);
  for (const char* shown : expected) {
    EXPECT_EQ(text->text(), shown);
    EXPECT_EQ(completions, 0);
    sim.runSeconds(1.0f);
  }
  // 4.5 s: completed once, about 4 s after the start.
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(clock->isRunning());
  EXPECT_EQ(text->text(), "00:00");
  sim.runSeconds(3.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(KTimerTextTest, NothingToCountCompletesAtOnceEitherWay) {
  clock->countUp = true;
  // timeValue is still 0, so even counting up completes inside Run, before any frame. The second
  // case reaches the same end from -4 when counting down.
  clock->Run();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(clock->isRunning());
  clock->countUp = false;
  clock->AddTime(-4);
  clock->Run();
  EXPECT_EQ(completions, 2);
}

TEST_F(KTimerTextTest, CountUpAddsASecondEachSecondUntilStopped) {
  clock->SetTime(5);
  clock->Run();
  // Two ticks in 2.5 s take 5 to 7; a second clock running alongside would take it to 9.
  clock->Run();  // already running: no second clock
  sim.runSeconds(2.5f);
  EXPECT_EQ(clock->timeValue, 7);
  EXPECT_EQ(text->text(), "00:07");
  clock->Stop();
  sim.runSeconds(3.0f);
  EXPECT_EQ(clock->timeValue, 7);
  EXPECT_EQ(completions, 0);
}

TEST_F(KTimerTextTest, StopThenRunWithinASecondKeepsOneClock) {
  clock->SetTime(10);
  clock->Run();
  sim.runSeconds(0.5f);
  // Stopping inside the first second leaves a tick pending. It has to be cancelled too, or it
  // would resume once Run marks the clock as running again.
  clock->Stop();
  clock->Run();
  sim.runSeconds(2.7f);  // two ticks of the second clock; a leftover first clock adds three
  EXPECT_EQ(clock->timeValue, 12);
}

TEST_F(KTimerTextTest, DisablingStopsTheClock) {
  clock->SetTime(10);
  clock->Run();
  sim.runSeconds(1.5f);
  clock->setEnabled(false);
  EXPECT_FALSE(clock->isRunning());
  sim.runSeconds(3.0f);
  EXPECT_EQ(clock->timeValue, 11);
}

TEST_F(KTimerTextTest, SetTimeClampsAndAddTimeDoesNot) {
  clock->SetTime(-5);
  EXPECT_EQ(clock->timeValue, 0);
  EXPECT_EQ(text->text(), "00:00");
  clock->AddTime(-5);
  EXPECT_EQ(clock->timeValue, -5);
  EXPECT_EQ(text->text(), "-00:05");
  clock->showHour = true;
  // 2 * 3600 + 3 * 60 + 4, so each field shows a different number.
  clock->SetTime(7384);
  EXPECT_EQ(text->text(), "02:03:04");
}

TEST_F(KTimerTextTest, RunOnStartStartsWithTheFirstFrame) {
  Object* o = sim.world().createObject("Second", &obj->transform().parent()->object().transform());
  auto* t = o->addComponent<engine::ui::Text>();
  auto* c = o->addComponent<kit::KTimerText>();
  // The fields are set before the first frame because the automatic start reads them then; until
  // that frame the text stays empty.
  c->runOnStart = true;
  c->countUp = false;
  c->timeValue = 2;
  EXPECT_EQ(t->text(), "");
  sim.frame();
  EXPECT_EQ(t->text(), "00:02");
  EXPECT_TRUE(c->isRunning());
  sim.runSeconds(1.2f);
  EXPECT_EQ(t->text(), "00:01");
}

}  // namespace
