// A sweep summary as a figure: a median line and a 5-95 % band per variable, in
// one colour per variable, with axes that hold the whole band.
#include "ui/plot_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zv::ui {
namespace {

using platform::BandFigure;

// A table over t = 0..10 of x (band 2..6 around 4 + t/10) and y (band -50..-1).
SummaryTable two_variables() {
  // x has a band of 2..6 that rises by 1 over the run, so its p95 reaches 7 at t = 10. y has a
  // band of -50..-1. The mean of 100 is never drawn, so it must not widen the axis.
  SummaryTable t;
  SummaryVariable x{"x", {}, {}, {}, {}}, y{"y", {}, {}, {}, {}};
  for (int i = 0; i <= 10; ++i) {
    t.time.push_back(i);
    x.mean.push_back(100);  // never drawn, so it must not stretch the axis
    x.p05.push_back(2 + i / 10.0);
    x.p50.push_back(4 + i / 10.0);
    x.p95.push_back(6 + i / 10.0);
    y.mean.push_back(-10);
    y.p05.push_back(-50);
    y.p50.push_back(-10);
    y.p95.push_back(-1);
  }
  t.variables = {x, y};
  return t;
}

TEST(SummaryPlot, EachVariableIsAMedianLineInABandOfItsColour) {
  const SummaryTable t = two_variables();
  BandFigure f;
  // An empty request draws every variable. Variable i gets a median curve and a 5-95 % band that
  // share curve_colour(i). The title joins the names. With more than one variable the y axis has
  // no label.
  ASSERT_EQ(build_summary_plot(t, {}, f).problem, PlotProblem::NONE);
  ASSERT_EQ(f.figure.curves.size(), 2u);
  ASSERT_EQ(f.bands.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const SummaryVariable& v = t.variables[i];
    EXPECT_EQ(f.figure.curves[i].name, v.name + ", median");
    EXPECT_EQ(f.bands[i].name, v.name + ", 5-95 %");
    EXPECT_EQ(f.figure.curves[i].x, t.time);
    EXPECT_EQ(f.figure.curves[i].y, v.p50);
    EXPECT_EQ(f.bands[i].x, t.time);
    EXPECT_EQ(f.bands[i].lo, v.p05);
    EXPECT_EQ(f.bands[i].hi, v.p95);
    EXPECT_EQ(f.bands[i].colour, curve_colour(i));
    EXPECT_EQ(f.figure.curves[i].colour, curve_colour(i));
  }
  EXPECT_FALSE(f.figure.phase);
  EXPECT_EQ(f.figure.x.label, "t");
  EXPECT_EQ(f.figure.y.label, "");
  EXPECT_EQ(f.figure.title, "x, y");
  // The y axis holds both bands whole (-50 .. 7) and not the mean of 100.
  EXPECT_LE(f.figure.y.lo, -50);
  EXPECT_GE(f.figure.y.hi, 7);
  EXPECT_LT(f.figure.y.hi, 20);
  EXPECT_DOUBLE_EQ(f.figure.x.lo, 0);
  EXPECT_DOUBLE_EQ(f.figure.x.hi, 10);
}

TEST(SummaryPlot, ChosenVariablesInTheirOrderAndColoursByPlace) {
  const SummaryTable t = two_variables();
  BandFigure f;
  // Colours go by position in the request, so y alone takes colour 0 and also gives the y label.
  // Asking for y then x puts x second.
  ASSERT_EQ(build_summary_plot(t, {{"y"}, 0}, f).problem, PlotProblem::NONE);
  ASSERT_EQ(f.bands.size(), 1u);
  EXPECT_EQ(f.bands[0].name, "y, 5-95 %");
  EXPECT_EQ(f.bands[0].colour, curve_colour(0));
  EXPECT_EQ(f.figure.y.label, "y");
  // The band of y alone decides the axis: -50 .. -1.
  EXPECT_LE(f.figure.y.lo, -50);
  EXPECT_GE(f.figure.y.hi, -1);
  EXPECT_LE(f.figure.y.hi, 0);

  ASSERT_EQ(build_summary_plot(t, {{"y", "x"}, 0}, f).problem, PlotProblem::NONE);
  EXPECT_EQ(f.figure.curves.at(1).name, "x, median");
}

TEST(SummaryPlot, AVariableTheTableLacksIsNamedAndNothingIsDrawn) {
  const SummaryTable t = two_variables();
  BandFigure f;
  // The table has x but not "X", so the lookup is case-sensitive. The missing name is reported,
  // and both the curves and the bands stay empty.
  const PlotOutcome o = build_summary_plot(t, {{"x", "X"}, 0}, f);
  EXPECT_EQ(o.problem, PlotProblem::NOT_RECORDED);
  EXPECT_EQ(o.name, "X");
  EXPECT_TRUE(f.figure.curves.empty() && f.bands.empty());
}

TEST(SummaryPlot, ThinnedBandKeepsItsReachAndEdgesShareTheirTimes) {
  SummaryTable t;
  SummaryVariable v{"v", {}, {}, {}, {}};
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    t.time.push_back(i);
    v.mean.push_back(0);
    v.p50.push_back(0);
    v.p05.push_back(i == 31415 ? -9.0 : -1.0);
    v.p95.push_back(i == 77777 ? 7.0 : 1.0);
  }
  t.variables = {v};
  BandFigure f;
  // The second request field is a thinning budget of 1000 for 100000 rows. The band's lower and
  // upper edges are thinned onto one shared x, and each edge keeps its single extreme at its own
  // time: -9 at 31415 and 7 at 77777.
  ASSERT_EQ(build_summary_plot(t, {{}, 1000}, f).problem, PlotProblem::NONE);
  const platform::PlotBand& b = f.bands.at(0);
  EXPECT_LE(b.x.size(), 1100u);
  ASSERT_EQ(b.lo.size(), b.x.size());
  ASSERT_EQ(b.hi.size(), b.x.size());
  const auto lowest = std::min_element(b.lo.begin(), b.lo.end()) - b.lo.begin();
  const auto highest = std::max_element(b.hi.begin(), b.hi.end()) - b.hi.begin();
  EXPECT_EQ(b.lo[static_cast<std::size_t>(lowest)], -9.0);
  EXPECT_EQ(b.x[static_cast<std::size_t>(lowest)], 31415);
  EXPECT_EQ(b.hi[static_cast<std::size_t>(highest)], 7.0);
  EXPECT_EQ(b.x[static_cast<std::size_t>(highest)], 77777);
  EXPECT_EQ(b.x.front(), 0);
  EXPECT_EQ(b.x.back(), n - 1);
  // The median curve is thinned to the same budget.
  EXPECT_LE(f.figure.curves.at(0).x.size(), 1100u);
}

}  // namespace
}  // namespace zv::ui
