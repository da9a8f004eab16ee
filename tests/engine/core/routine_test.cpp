// Routines: every wait kind, stopping, and their end on deactivation but not on disable.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

#if defined(__SANITIZE_ADDRESS__)
#define ROUTINE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROUTINE_TEST_ASAN 1
#endif
#endif
#ifdef ROUTINE_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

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

// Many routines started and ended over many frames, their frames reused from the pool: every
// one resumes once a frame, in the order the routines were started, and ends on time.
TEST_F(RoutineTest, ManyRoutinesStartedAndEndedAcrossFramesResumeInOrder) {
  struct Worker : Component {
    std::vector<std::pair<int, int>>* log = nullptr;  // (routine id, frame) per resume
    Routine run(int id, int frames, std::string padding) {
      // A local that lives across waits makes frames of another size class.
      for (int i = 0; i < frames; ++i) {
        log->emplace_back(id, time().frameCount());
        co_await wait::nextFrame();
      }
      log->emplace_back(id, -1 - int(padding.size()));  // the end
    }
  };
  std::vector<std::pair<int, int>> log;
  std::vector<Worker*> workers;
  for (int i = 0; i < 50; ++i) {
    workers.push_back(sim.world().createObject("W")->addComponent<Worker>());
    workers.back()->log = &log;
  }
  struct Started {
    int id, firstFrame, frames;
  };
  std::vector<Started> started;
  int nextId = 0;
  for (int f = 0; f < 40; ++f) {
    // A new batch each frame (each lasting 1 to 7 frames), on workers round the list.
    for (int k = 0; k < 12; ++k) {
      const int id = nextId++;
      const int frames = 1 + id % 7;
      Worker* w = workers[size_t(id * 7 % 50)];
      w->startRoutine(w->run(id, frames, std::string(size_t(id % 3) * 40, 'x')));
      started.push_back({id, sim.world().time().frameCount(), frames});
    }
    // Some stopped early from outside.
    if (f % 5 == 4) workers[size_t(f % 50)]->stopAllRoutines();
    sim.frame();
  }
  sim.runFrames(10);

  std::vector<std::vector<int>> resumes(static_cast<size_t>(nextId));
  for (auto [id, frame] : log)
    if (frame >= 0) resumes[size_t(id)].push_back(frame);
  // Within a frame, routines resume in the order they were started (the first runs of the
  // batch started after it follow, with later ids).
  int lastFrame = -1, lastId = -1;
  for (auto [id, frame] : log) {
    if (frame < 0) continue;
    if (frame == lastFrame) EXPECT_GT(id, lastId) << "frame " << frame;
    lastFrame = frame;
    lastId = id;
  }
  int ended = 0;
  for (const Started& s : started) {
    const std::vector<int>& r = resumes[size_t(s.id)];
    ASSERT_FALSE(r.empty()) << s.id;  // the body runs at once
    EXPECT_EQ(r.front(), s.firstFrame) << s.id;
    // One step a frame, no frame skipped, until it ended or was stopped.
    for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i], r[i - 1] + 1) << s.id;
    EXPECT_LE(int(r.size()), s.frames) << s.id;
    if (int(r.size()) == s.frames) ++ended;
  }
  EXPECT_GT(ended, nextId * 3 / 4);
}

TEST(RoutineFrames, FreedFramesArePoisonedUnderASan) {
#ifndef ROUTINE_TEST_ASAN
  GTEST_SKIP() << "built without AddressSanitizer";
#else
  for (std::size_t size : {40, 64, 200, 1000}) {
    void* frame = detail::allocateRoutineFrame(size);
    EXPECT_FALSE(__asan_region_is_poisoned(frame, size)) << size;
    detail::freeRoutineFrame(frame, size);
    EXPECT_TRUE(__asan_address_is_poisoned(frame)) << size;
    // Handed out again, it is usable.
    void* again = detail::allocateRoutineFrame(size);
    EXPECT_EQ(again, frame) << size;
    EXPECT_FALSE(__asan_region_is_poisoned(again, size)) << size;
    detail::freeRoutineFrame(again, size);
  }
#endif
}

}  // namespace
