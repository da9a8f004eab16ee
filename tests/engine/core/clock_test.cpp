// The clocks over long runs and after stalls.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Counts physics steps from inside the world, as a component sees them.
struct StepCounter : Component {
  long long fixedSteps = 0;
  void fixedUpdate() override { ++fixedSteps; }
};

TEST(Clock, FourHoursOfFramesReadFourHoursAndRunOnePhysicsStepPerStepOfGameTime) {
  Sim sim;
  auto* counter = sim.world().createObject("Counter")->addComponent<StepCounter>();
  // 864000 frames of 1/60 s.
  const int frames = 4 * 3600 * 60;
  sim.runFrames(frames);
  const Time& t = sim.world().time();
  EXPECT_NEAR(t.preciseTime(), 14400.0, 1e-3);
  // Near 14400 neighbouring floats lie about 0.001 apart, so the tolerance leaves room for
  // rounding the result but not for error that builds up frame by frame.
  EXPECT_NEAR(t.time(), 14400.0f, 1e-3f);
  EXPECT_NEAR(t.preciseUnscaledTime(), 14400.0, 1e-3);
  EXPECT_NEAR(t.fixedTime(), 14400.0f, 1e-3f);
  // 0.02 has no exact binary form, so 0.5 is added before the cast cuts off the fraction; the
  // result is 720000.
  EXPECT_EQ(counter->fixedSteps, (long long)(14400.0 / 0.02 + 0.5));
  EXPECT_EQ(t.frameCount(), frames);
}

struct StallCase {
  double realSeconds;
  float gameSeconds;  // the frame time the game sees
};

class Stall : public ::testing::TestWithParam<StallCase> {};

TEST_P(Stall, TheGameClockTakesAtMostAThirdOfASecondAndTheRealClockAllOfIt) {
  Sim sim;
  sim.frame();
  const double realBefore = sim.world().time().preciseUnscaledTime();
  const double gameBefore = sim.world().time().preciseTime();
  // Steps the world directly with the length of the stall. After 30 s the game clock has moved 1/3
  // s and the unscaled clock the full 30 s.
  sim.world().step(GetParam().realSeconds);
  const Time& t = sim.world().time();
  EXPECT_NEAR(t.deltaTime(), GetParam().gameSeconds, 1e-6f);
  EXPECT_NEAR(t.preciseTime() - gameBefore, GetParam().gameSeconds, 1e-6);
  EXPECT_NEAR(t.unscaledDeltaTime(), GetParam().realSeconds, 1e-6);
  EXPECT_NEAR(t.preciseUnscaledTime() - realBefore, GetParam().realSeconds, 1e-9);
}

// 0.1 and 0.3 lie under the limit and pass unchanged; 1 and 30 are both cut to 1/3.
INSTANTIATE_TEST_SUITE_P(Core, Stall,
                         ::testing::Values(StallCase{0.1, 0.1f}, StallCase{0.3, 0.3f},
                                           StallCase{1.0, 1.0f / 3.0f},
                                           StallCase{30.0, 1.0f / 3.0f}));

}  // namespace
