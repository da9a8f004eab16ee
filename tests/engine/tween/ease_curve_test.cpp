// Easing formulas at sample points, and keyframed curves (Hermite segments, held ends, steps).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tween/curve.h"
#include "engine/tween/ease.h"

using namespace engine;

namespace {

// One row per easing; the test loops over the rows and names the failing one by its enum number.
struct EaseCase {
  Ease ease;
  float at[3];  // values at t = 0.2, 0.5, 0.8
};

// Reference values worked out from the textbook formulas (back: overshoot 1.70158).
const EaseCase kEaseCases[] = {
    {Ease::Linear, {0.200000f, 0.500000f, 0.800000f}},
    {Ease::InQuad, {0.040000f, 0.250000f, 0.640000f}},
    {Ease::OutQuad, {0.360000f, 0.750000f, 0.960000f}},
    {Ease::InOutQuad, {0.080000f, 0.500000f, 0.920000f}},
    {Ease::InCubic, {0.008000f, 0.125000f, 0.512000f}},
    {Ease::OutCubic, {0.488000f, 0.875000f, 0.992000f}},
    {Ease::InOutCubic, {0.032000f, 0.500000f, 0.968000f}},
    {Ease::InQuart, {0.001600f, 0.062500f, 0.409600f}},
    {Ease::OutQuart, {0.590400f, 0.937500f, 0.998400f}},
    {Ease::InOutQuart, {0.012800f, 0.500000f, 0.987200f}},
    {Ease::InQuint, {0.000320f, 0.031250f, 0.327680f}},
    {Ease::OutQuint, {0.672320f, 0.968750f, 0.999680f}},
    {Ease::InOutQuint, {0.005120f, 0.500000f, 0.994880f}},
    {Ease::InSine, {0.048943f, 0.292893f, 0.690983f}},
    {Ease::OutSine, {0.309017f, 0.707107f, 0.951057f}},
    {Ease::InOutSine, {0.095492f, 0.500000f, 0.904508f}},
    {Ease::InExpo, {0.003906f, 0.031250f, 0.250000f}},
    {Ease::OutExpo, {0.750000f, 0.968750f, 0.996094f}},
    {Ease::InOutExpo, {0.007812f, 0.500000f, 0.992188f}},
    {Ease::InCirc, {0.020204f, 0.133975f, 0.400000f}},
    {Ease::OutCirc, {0.600000f, 0.866025f, 0.979796f}},
    {Ease::InOutCirc, {0.041742f, 0.500000f, 0.958258f}},
    {Ease::InBack, {-0.046451f, -0.087698f, 0.294198f}},
    {Ease::OutBack, {0.705802f, 1.087697f, 1.046451f}},
    {Ease::InOutBack, {-0.092556f, 0.500000f, 1.092556f}},
    {Ease::InElastic, {-0.001953f, -0.015625f, -0.125000f}},
    {Ease::OutElastic, {1.125000f, 1.015625f, 1.001953f}},
    {Ease::InOutElastic, {-0.003906f, 0.500000f, 1.003906f}},
    {Ease::InBounce, {0.060000f, 0.234375f, 0.697500f}},
    {Ease::OutBounce, {0.302500f, 0.765625f, 0.940000f}},
    {Ease::InOutBounce, {0.113750f, 0.500000f, 0.886250f}},
};

TEST(Ease, EveryEaseMatchesItsFormulaAndPinsItsEnds) {
  // Works because InOutBounce is the last enumerator, so its value plus one is the number of
  // easings. One added after it would need this line changed as well as a new row.
  ASSERT_EQ(std::size(kEaseCases), size_t(Ease::InOutBounce) + 1) << "an ease has no row";
  const float ts[3] = {0.2f, 0.5f, 0.8f};
  for (const EaseCase& c : kEaseCases) {
    SCOPED_TRACE(int(c.ease));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ease(c.ease, ts[i]), c.at[i], 2e-5f) << "t=" << ts[i];
    // The ends are checked apart from the samples because some formulas miss them: InExpo as
    // 2^(10(t - 1)) gives about 0.00098 at 0, far outside this tolerance.
    EXPECT_NEAR(ease(c.ease, 0), 0, 1e-6f);
    EXPECT_NEAR(ease(c.ease, 1), 1, 1e-6f);
    // Outside 0..1 the fraction is clamped, so a late frame never runs past the end value.
    EXPECT_NEAR(ease(c.ease, 1.5f), 1, 1e-6f);
    EXPECT_NEAR(ease(c.ease, -0.5f), 0, 1e-6f);
  }
}

TEST(Ease, OvershootShapesBackEasings) {
  // InBack is (s + 1)t^3 - s*t^2, so s = 0 leaves 0.5^3 = 0.125; the default overshoot gives the
  // table's -0.087698.
  EXPECT_NEAR(ease(Ease::InBack, 0.5f, 0), 0.125f, 1e-6f);  // no overshoot: plain cubic
  // At 0.7 an overshoot of 3 gives 1.162 and an overshoot of 1 gives 1.036.
  EXPECT_GT(ease(Ease::OutBack, 0.7f, 3.0f), ease(Ease::OutBack, 0.7f, 1.0f));
}

// A key is written as time, value, incoming tangent, outgoing tangent. A segment uses the outgoing
// tangent of its left key and the incoming one of its right key.
TEST(Curve, HermiteSegmentsUseTimesValuesAndTangents) {
  // 0 -> 2 over 2 s leaving with slope 3, arriving with slope -1: at s = 0.5 Hermite gives
  // 0.5*v0 + 0.125*span*out + 0.5*v1 - 0.125*span*in = 0 + 0.75 + 1 + 0.25 = 2.
  Curve c{{0, 0, 0, 3}, {2, 2, -1, 0}};
  EXPECT_NEAR(c.evaluate(1), 2.0f, 1e-5f);
  EXPECT_NEAR(c.evaluate(0), 0, 1e-6f);
  EXPECT_NEAR(c.evaluate(2), 2, 1e-6f);
  // Linear keys reproduce a straight line anywhere inside.
  Curve line = Curve::linear(1, 10, 3, 20);
  // The slope is 10 / 2 = 5, so half a second in gives 10 + 2.5.
  EXPECT_NEAR(line.evaluate(1.5f), 12.5f, 1e-4f);
  EXPECT_NEAR(line.evaluate(2.9f), 19.5f, 1e-4f);
  // Flat tangents: the smoothstep shape.
  Curve smooth = Curve::easeInOut(0, 0, 1, 1);
  // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125.
  EXPECT_NEAR(smooth.evaluate(0.25f), 0.15625f, 1e-5f);
}

TEST(Curve, EndsAreHeldAndKeysSorted) {
  Curve c{{1, 5}, {0, 1}, {2, -3}};  // given out of order
  ASSERT_EQ(c.keys().size(), 3u);
  EXPECT_EQ(c.keys().front().time, 0);
  EXPECT_EQ(c.startTime(), 0);
  EXPECT_EQ(c.endTime(), 2);
  EXPECT_EQ(c.evaluate(-10), 1);
  EXPECT_EQ(c.evaluate(10), -3);
  // Exact comparison: at a key's own time the curve returns the stored value without interpolation
  // error.
  EXPECT_EQ(c.evaluate(1), 5);
  // NaN compares false with every key time, so it needs a defined result: the first key's value. A
  // curve without keys gives 0.
  EXPECT_EQ(c.evaluate(std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(Curve().evaluate(3), 0);
  EXPECT_EQ(Curve::constant(7).evaluate(-1), 7);
  c.addKey(1.5f, 100);
  EXPECT_EQ(c.evaluate(1.5f), 100);
  // addKey() keeps the order, so the times are now 0, 1, 1.5, 2.
  EXPECT_EQ(c.keys()[2].time, 1.5f);
}

TEST(Curve, StepsHoldUntilTheNextKey) {
  Curve flag = Curve::steps({{0, 1}, {0.5f, 0}, {1, 1}});
  EXPECT_EQ(flag.evaluate(0.1f), 1);
  EXPECT_EQ(flag.evaluate(0.49f), 1);
  // A step takes effect at its key's own time, not just after it.
  EXPECT_EQ(flag.evaluate(0.5f), 0);
  EXPECT_EQ(flag.evaluate(0.99f), 0);
  EXPECT_EQ(flag.evaluate(1.0f), 1);
  // Infinite tangents put through the Hermite formula could produce NaN, so a point inside a held
  // segment is checked for it.
  EXPECT_FALSE(std::isnan(flag.evaluate(0.7f)));
}

}  // namespace
