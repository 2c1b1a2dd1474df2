/*
 * Checks the axis helpers that the plot code uses. nice_step turns a data span and a tick count
 * into a spacing of 1, 2 or 5 times a power of ten. autoscale_axis takes a ValueRange filled by
 * add() and returns a linear or logarithmic PlotAxis whose ends sit on ticks that enclose the
 * data. tick_label prints a tick value with only the decimals its step needs. The NaN and infinity
 * case shows that ValueRange leaves out values that are not finite.
 */
#include "ui/plot_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv::ui {
namespace {

TEST(PlotAxes, NiceStepIsOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double span;
    int ticks;
    double step;
  };
  // Each expected step is span/ticks rounded up to the next 1, 2 or 5 times a power of ten. For
  // example, 10/8 = 1.25 becomes 2, 7.3/8 ≈ 0.91 becomes 1, 0.003/6 = 0.0005 stays, and 12345/8 ≈
  // 1543 becomes 2000. A zero or negative span yields a step of 1.
  const Case kCases[] = {{10, 8, 2},  {10, 10, 1},        {1, 8, 0.2},
                         {7.3, 8, 1}, {0.003, 6, 0.0005}, {12345, 8, 2000},
                         {1, 1, 1},   {0, 8, 1},          {-3, 8, 1}};
  for (const Case& c : kCases) EXPECT_DOUBLE_EQ(nice_step(c.span, c.ticks), c.step) << c.span;
}

TEST(PlotAxes, LinearAxisEndsOnTicksAroundTheData) {
  struct Case {
    double lo, hi, axis_lo, axis_hi, step;
  };
  // The ends round outward to multiples of the step. For -1.2..0.7 the span is 1.9, and 1.9/8 ≈
  // 0.24 rounds up to a step of 0.5, which gives ends of -1.5 and 1. For -5e6..5e6 the raw step
  // 1.25e6 becomes 2e6, which gives ±6e6.
  const Case kCases[] = {{0, 10, 0, 10, 2},
                         {0.3, 9.7, 0, 10, 2},
                         {-1.2, 0.7, -1.5, 1, 0.5},
                         {100, 101, 100, 101, 0.2},
                         {-5e6, 5e6, -6e6, 6e6, 2e6}};
  for (const Case& c : kCases) {
    ValueRange r;
    r.add(c.lo);
    r.add(c.hi);
    const platform::PlotAxis a = autoscale_axis(r, false, 8);
    EXPECT_NEAR(a.lo, c.axis_lo, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_NEAR(a.hi, c.axis_hi, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(a.step, c.step) << c.lo << ".." << c.hi;
    // The axis never holds more intervals than the tick count asked for, allowing a small
    // floating-point slack.
    EXPECT_LE((a.hi - a.lo) / a.step, 8 + 1e-9);
    EXPECT_FALSE(a.log);
  }
}

// A single repeated value, a lone zero and a range with no finite values all must still give lo <
// hi. Otherwise the axis would have no width to draw on.
TEST(PlotAxes, ConstantAndMissingDataStillGiveAnOpenRange) {
  ValueRange constant;
  constant.add(5);
  constant.add(5);
  const platform::PlotAxis a = autoscale_axis(constant, false);
  EXPECT_LT(a.lo, 5);
  EXPECT_GT(a.hi, 5);

  ValueRange zero;
  zero.add(0);
  const platform::PlotAxis z = autoscale_axis(zero, false);
  EXPECT_LT(z.lo, 0);
  EXPECT_GT(z.hi, 0);

  ValueRange nothing;
  // NaN and infinity are not counted, so the range stays empty (any() is false).
  nothing.add(std::numeric_limits<double>::quiet_NaN());
  nothing.add(std::numeric_limits<double>::infinity());
  EXPECT_FALSE(nothing.any());
  const platform::PlotAxis n = autoscale_axis(nothing, false);
  EXPECT_LT(n.lo, n.hi);
}

TEST(PlotAxes, LogAxisSpansTheDecadesOfThePositiveValues) {
  ValueRange r;
  // Only the positive values 0.03, 2 and 450 count. The axis runs from the decade below the
  // smallest (0.01) to the decade above the largest (1000).
  for (double v : {-4.0, 0.0, 0.03, 2.0, 450.0}) r.add(v);
  const platform::PlotAxis a = autoscale_axis(r, true);
  EXPECT_TRUE(a.log);
  EXPECT_DOUBLE_EQ(a.lo, 0.01);
  EXPECT_DOUBLE_EQ(a.hi, 1000);

  ValueRange one_decade;
  one_decade.add(10);
  // A single value that is itself a power of ten still gets one whole decade, 10..100.
  const platform::PlotAxis d = autoscale_axis(one_decade, true);
  EXPECT_TRUE(d.log);
  EXPECT_DOUBLE_EQ(d.lo, 10);
  EXPECT_DOUBLE_EQ(d.hi, 100);
}

// With no positive value a log axis is impossible, so the result is linear and still covers -3..0.
TEST(PlotAxes, LogAxisWithoutPositiveValuesFallsBackToLinear) {
  ValueRange r;
  r.add(-3);
  r.add(0);
  const platform::PlotAxis a = autoscale_axis(r, true);
  EXPECT_FALSE(a.log);
  EXPECT_LE(a.lo, -3);
  EXPECT_GE(a.hi, 0);
}

TEST(PlotAxes, TickLabelsShowWhatTheStepNeeds) {
  struct Case {
    double v, step;
    const char* text;
  };
  // The decimals follow the step. A step of 0.2 prints one decimal, so the rounding noise in
  // 0.6000000000000001 and 5.55e-17 disappears. A step of 0.25 prints two decimals ("-0.50"). Very
  // large or very small steps switch to exponent form, and negative zero prints without a sign.
  const Case kCases[] = {{2, 2, "2"},
                         {0.4, 0.2, "0.4"},
                         {0.6000000000000001, 0.2, "0.6"},
                         {5.55e-17, 0.1, "0.0"},
                         {-0.5, 0.25, "-0.50"},
                         {3e8, 1e8, "3e+08"},
                         {2e-6, 1e-6, "2e-06"},
                         {-0.0, 1, "0"}};
  for (const Case& c : kCases) EXPECT_EQ(tick_label(c.v, c.step), c.text) << c.v;
}

}  // namespace
}  // namespace zv::ui
