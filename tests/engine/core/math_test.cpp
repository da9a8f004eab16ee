// Math helpers and the generator's range rules.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "engine/math/vec.h"

using namespace engine;

namespace {

// The critically damped spring, step by step as written down for the camera:
// w = 2/T, k = w*dt, e = 1/(1 + k + 0.48k^2 + 0.235k^3), c = current - target,
// u = (v + w*c)*dt, v' = (v - w*u)*e, x' = target + (c + u)*e.
struct Spring {
  float x, v;
  void step(float target, float T, float dt) {
    float w = 2 / T, k = w * dt, e = 1 / (1 + k + 0.48f * k * k + 0.235f * k * k * k);
    // Both c and u need the old position and velocity, so they are taken before v and x are
    // overwritten.
    float c = x - target, u = (v + w * c) * dt;
    v = (v - w * u) * e;
    x = target + (c + u) * e;
  }
};

TEST(SmoothDamp, FollowsTheSpringFormulaAndNeverOvershoots) {
  Spring ref{0, 0};
  float x = 0, v = 0;
  for (int i = 0; i < 120; ++i) {
    ref.step(10, 0.2f, 1 / 60.0f);
    x = mathf::smoothDamp(x, 10, v, 0.2f, 1 / 60.0f);
    ASSERT_LE(x, 10.0f);
    // The bare formula can pass the target, while smoothDamp must stay at or below it, so the two
    // are compared only while the reference is short of 10.
    if (ref.x < 10) {
      EXPECT_NEAR(x, ref.x, 1e-4f) << "frame " << i;
    }
  }
  // 120 frames are 2 s, ten times the smoothing time of 0.2 s.
  EXPECT_NEAR(x, 10, 1e-3f);
}

TEST(SmoothDamp, MaxSpeedLimitsTheStep) {
  float v = 0;
  float x = mathf::smoothDamp(0, 100, v, 0.1f, 5.0f, 0.1f);
  EXPECT_LE(x, 0.5f + 1e-4f);  // 5 units/s for 0.1 s
}

struct AngleCase {
  float a, b, t, expected;
};
TEST(LerpAngle, GoesTheShortWayRound) {
  // The result is not wrapped back: from 350 to 10 the short way is +20, half of it is 10, and 360
  // comes out rather than 0. From 0 to 270 the short way is -90, which gives -45.
  const AngleCase cases[] = {
      {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0},     {0, 90, 0.5f, 45},
      {0, 270, 0.5f, -45},  {170, -170, 0.5f, 180}, {0, 90, 2.0f, 90},  // t is clamped
  };
  for (const auto& c : cases)
    EXPECT_NEAR(mathf::lerpAngle(c.a, c.b, c.t), c.expected, 1e-3f) << c.a << "->" << c.b;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  // These halves are exact in binary, so they are true ties. A result of minus zero for -0.5 also
  // passes, since it compares equal to 0.
  const std::pair<float, float> cases[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2}, {3.5f, 4},
                                           {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
  for (auto [in, out] : cases) EXPECT_EQ(mathf::roundHalfEven(in), out) << in;
  EXPECT_EQ(mathf::roundToInt(2.5f), 2);
}

TEST(Mathf, RepeatPingPongMoveTowardsDeltaAngle) {
  EXPECT_NEAR(mathf::repeat(7.5f, 3), 1.5f, 1e-5f);
  // Negative input wraps upwards: -1 + 3 = 2.
  EXPECT_NEAR(mathf::repeat(-1, 3), 2, 1e-5f);
  // The value runs up to 3 and back in a period of 6: 4 is one past the top, giving 2, and 7 is
  // one into the next period, giving 1.
  EXPECT_NEAR(mathf::pingPong(4, 3), 2, 1e-5f);
  EXPECT_NEAR(mathf::pingPong(7, 3), 1, 1e-5f);
  EXPECT_EQ(mathf::moveTowards(0, 10, 3), 3);
  EXPECT_EQ(mathf::moveTowards(9, 10, 3), 10);
  EXPECT_NEAR(mathf::deltaAngle(350, 10), 20, 1e-4f);
  EXPECT_NEAR(mathf::deltaAngle(10, 350), -20, 1e-4f);
  EXPECT_EQ(mathf::lerp(0, 10, 1.5f), 10);
  EXPECT_EQ(mathf::lerpUnclamped(0, 10, 1.5f), 15);
}

TEST(EulerAngles, ReadBackInZeroTo360) {
  const Vec3 cases[] = {{0, 0, -90},  {0, 0, 270}, {-30, 0, 0},
                        {10, 20, 30}, {0, -45, 0}, {45, 190, 350}};
  for (Vec3 in : cases) {
    // Different angle triples can describe one rotation, so the ranges are checked for each axis
    // but the result is compared as a rotation, not number by number.
    Vec3 out = Quat::euler(in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(out[i], 0.0f);
      EXPECT_LT(out[i], 360.0f);
    }
    // Same rotation, whatever the representation.
    EXPECT_LT(Quat::angle(Quat::euler(out), Quat::euler(in)), 0.05f);
  }
  Vec3 z = Quat::euler(0, 0, -90).eulerAngles();
  EXPECT_NEAR(z.z, 270, 1e-3f);
}

TEST(Quat, RotatesVectorsAsEulerSays) {
  Vec3 r = Quat::euler(0, 0, 90) * Vec3{1, 0, 0};
  EXPECT_NEAR(r.x, 0, 1e-5f);
  EXPECT_NEAR(r.y, 1, 1e-5f);
  Vec3 f = Quat::euler(0, 90, 0) * Vec3::forward();
  EXPECT_NEAR(f.x, 1, 1e-5f);
}

TEST(Random, IntRangeExcludesTheTopFloatRangeIncludesBothEnds) {
  Random rng(7);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    // Integer arguments pick the overload that leaves out the top; the float literals further down
    // pick the other.
    int v = rng.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  // All of 0, 1 and 2 must turn up, so a range that stopped short would fail as well.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(rng.range(5, 5), 5);
  // An empty or reversed range gives back its first bound.
  EXPECT_EQ(rng.range(5, 2), 5);
  // Each starts at the opposite end, so the draws have to move it.
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float v = rng.range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // An even spread puts about 200000 * 0.0001 = 20 draws this close to each end.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
  for (int i = 0; i < 1000; ++i) ASSERT_LE(rng.insideUnitSphere().length(), 1.0f + 1e-5f);
  for (int i = 0; i < 1000; ++i) ASSERT_NEAR(rng.onUnitSphere().length(), 1.0f, 1e-4f);
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.nextU32();
    EXPECT_EQ(x, b.nextU32());
    // The operator does not short-circuit, so c advances in every round and stays in step with a.
    differs |= x != c.nextU32();
  }
  EXPECT_TRUE(differs);
}

TEST(Mat4, InverseAndProjectionRoundTrip) {
  Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {2, 2, 2});
  Vec3 p{0.5f, -1, 4};
  // The inverse has to undo translation, rotation and scale together; equal scale on the three
  // axes keeps the case simple.
  Vec3 back = m.inverse().transformPoint(m.transformPoint(p));
  EXPECT_NEAR(back.x, p.x, 1e-4f);
  EXPECT_NEAR(back.y, p.y, 1e-4f);
  EXPECT_NEAR(back.z, p.z, 1e-4f);
}

}  // namespace
