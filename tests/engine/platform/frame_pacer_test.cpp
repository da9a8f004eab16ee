// The frame pacer on a fake clock: frames start on their deadlines however late the system
// wakes a sleeping thread, a frame is late only when its work overran, a long hitch starts a
// new rhythm instead of a burst of catch-up frames, and a display that waits in the swap is
// left to pace alone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/sdl/frame_pacer.h"

using engine::platform::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// A clock that moves only when the pacer sleeps or spins (and when a test does the work).
struct FakeClock {
  Clock::time_point now{};
  Clock::duration wakeLate{};  // how late a sleep returns
  Clock::duration spinTakes = microseconds(20);
  int sleeps = 0, spins = 0;
  FramePacer pacer() {
    return FramePacer({[this] { return now; },
                       [this](Clock::time_point t) {
                         ++sleeps;
                         if (t > now) now = t;
                         now += wakeLate;
                       },
                       [this] {
                         ++spins;
                         now += spinTakes;
                       }});
  }
};

constexpr auto kPeriod = microseconds(16667);

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

TEST(FramePacer, FramesStartOnTheirDeadlinesHoweverLateSleepsWake) {
  struct Case {
    const char* what;
    Clock::duration wakeLate;
  };
  const Case cases[] = {
      {"a punctual system", microseconds(0)},
      {"a loaded machine waking 1.5 ms late", microseconds(1500)},
      {"a machine waking 3 ms late", microseconds(3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    clock.wakeLate = c.wakeLate;
    FramePacer pacer = clock.pacer();
    const Clock::time_point t0 = clock.now;
    pacer.begin(t0);
    std::vector<double> lateBy;
    for (int frame = 1; frame <= 120; ++frame) {
      clock.now += milliseconds(5);  // the work
      pacer.presented(microseconds(100), kPeriod);
      const int spinsBefore = clock.spins;
      const Clock::time_point start = pacer.waitForNext(kPeriod);
      lateBy.push_back(ms(start - (t0 + frame * kPeriod)));
      // What the frame log reports as spun is the busy wait's whole length.
      EXPECT_EQ(pacer.lastSpin(), (clock.spins - spinsBefore) * clock.spinTakes) << frame;
    }
    // The first frames teach the pacer how late sleeps wake; after them no frame starts more
    // than a spin after its deadline, and none before it.
    for (size_t i = 10; i < lateBy.size(); ++i) {
      EXPECT_GE(lateBy[i], 0.0) << "frame " << i + 1;
      EXPECT_LE(lateBy[i], ms(clock.spinTakes)) << "frame " << i + 1;
    }
    EXPECT_GE(pacer.margin(), c.wakeLate);
  }
}

TEST(FramePacer, TheMarginWidensWithLateWakeUpsAndNarrowsWhenTheyStop) {
  FakeClock clock;
  FramePacer pacer = clock.pacer();
  pacer.begin(clock.now);
  const auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      clock.now += milliseconds(2);
      pacer.presented(microseconds(50), kPeriod);
      pacer.waitForNext(kPeriod);
    }
  };
  run(5);
  EXPECT_LT(pacer.margin(), milliseconds(1));
  clock.wakeLate = milliseconds(2);
  run(5);
  EXPECT_GE(pacer.margin(), milliseconds(2));
  EXPECT_LE(pacer.margin(), FramePacer::kMaxMargin);
  clock.wakeLate = {};
  run(2000);
  EXPECT_EQ(pacer.margin(), FramePacer::kMinMargin);
  // Mostly sleeping, not spinning: a few spins a frame at most.
  EXPECT_LT(clock.spins, 2005 * 30);
}

TEST(FramePacer, LateWorkMakesOnlyItsOwnFrameLateAndAHitchStartsANewRhythm) {
  struct Case {
    const char* what;
    Clock::duration work;
    bool newRhythm;  // the frames after it keep a new grid from the late one
  };
  const Case cases[] = {
      {"work overruns by a few ms", milliseconds(20), false},
      {"a 200 ms hitch", milliseconds(200), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    FramePacer pacer = clock.pacer();
    const Clock::time_point t0 = clock.now;
    pacer.begin(t0);
    std::vector<Clock::time_point> starts;
    for (int frame = 1; frame <= 8; ++frame) {
      clock.now += (frame == 3) ? c.work : milliseconds(4);
      pacer.presented(microseconds(100), kPeriod);
      starts.push_back(pacer.waitForNext(kPeriod));
    }
    const Clock::time_point late = starts[2];
    EXPECT_GE(late, t0 + 3 * kPeriod + milliseconds(1)) << "the overrun frame is late";
    for (size_t i = 4; i < starts.size(); ++i) {
      const Clock::time_point want =
          c.newRhythm ? late + long(i - 2) * kPeriod : t0 + long(i + 1) * kPeriod;
      EXPECT_GE(ms(starts[i] - want), 0.0) << "frame " << i + 1;
      EXPECT_LE(ms(starts[i] - want), ms(clock.spinTakes)) << "frame " << i + 1;
    }
    // Never two frames in a burst: each starts at least the work after the one before.
    for (size_t i = 1; i < starts.size(); ++i)
      EXPECT_GE(starts[i] - starts[i - 1], milliseconds(4)) << "frame " << i + 1;
  }
}

TEST(FramePacer, ASwapThatWaitsForTheDisplayPacesAloneAndAnInstantSwapDoesNot) {
  struct Case {
    const char* what;
    Clock::duration swapTakes;
    bool displayPaces;
  };
  const Case cases[] = {
      {"vsync at the target rate", milliseconds(12), true},
      {"a virtual display swapping at once", microseconds(200), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    FramePacer pacer = clock.pacer();
    pacer.begin(clock.now);
    int sleepsAfterLearning = 0;
    for (int frame = 1; frame <= 60; ++frame) {
      clock.now += milliseconds(4) + c.swapTakes;  // work, then the swap
      pacer.presented(c.swapTakes, kPeriod);
      const int before = clock.sleeps;
      pacer.waitForNext(kPeriod);
      if (frame > 30) sleepsAfterLearning += clock.sleeps - before;
    }
    EXPECT_EQ(pacer.displayPaces(), c.displayPaces);
    EXPECT_EQ(sleepsAfterLearning, c.displayPaces ? 0 : 30)
        << "the clock waits only where the display does not";
  }
}

}  // namespace
