/*
 * Checks how recorded charts become plots. Chart names of the form VARIABLE:counter are split into
 * a variable and a run number. Charts are grouped into runs, either by the time brackets recorded
 * around each run or, when no times exist, by counter. build_plot turns a request into a
 * PlotFigure of time-series or phase curves with legend names, colours and axes. The fixture fills
 * a ChartStore in the same order as a run does: open the time record, link one chart per variable,
 * append each row's values and then its time, and close. Also covered are curve thinning, image
 * formats by extension, curve colours, and a real parameter loop started through
 * run_start_command.
 */
#include "ui/plot_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../common/test_model.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "ui/plot_charts.h"

namespace zv::ui {
namespace {

using platform::ImageFormat;
using platform::PlotFigure;

// A chart store filled run by run, as the driver fills it: each run's charts
// share the times recorded for its rows.
class PlotStoreTest : public ::testing::Test {
 protected:
  // Records one run: `vars` named NAME:counter, value k of variable j given by f.
  void record_run(int counter, const std::vector<std::string>& vars,
                  const std::vector<double>& times, double (*f)(int var, double t),
                  const char* info = "") {
    // The time record must be open before any chart of the run is linked or filled, so that these
    // charts share the times appended below.
    ASSERT_TRUE(begin_run_times(cs));
    std::vector<TABPTRTYPE> charts;
    for (const std::string& v : vars) {
      TABPTRTYPE t = GETTABPTR(cs);
      ASSERT_NE(t, nullptr);
      INSERTTPTR(cs, t);
      // For example, a counter of 1 gives charts "x:1" and "y:1".
      t->NAME = v + ":" + std::to_string(counter);
      t->INFO.TXT = info;
      charts.push_back(t);
    }
    // Every chart gets its value for a row before that row's time is appended, so all charts and
    // the time list stay the same length.
    for (double time : times) {
      for (std::size_t j = 0; j < charts.size(); ++j)
        ASSERT_TRUE(append_chart_value(cs, *charts[j], f(static_cast<int>(j), time)));
      ASSERT_TRUE(append_run_time(cs, time));
    }
    end_run_times(cs);
  }

  // heap is declared before cs, so it is constructed first and cs can be built on it.
  Heap heap;
  ChartStore cs{heap};
};

// Variable 0 gives t and variable 1 gives 2t, so x equals the time and y is twice it.
double linear(int var, double t) { return (var + 1) * t; }

TEST(PlotChartNames, SplitAtTheLastColonIntoVariableAndRun) {
  struct Case {
    const char* name;
    const char* variable;
    int run;
  };
  // The split is at the last colon, and the suffix must be all digits and fit in an int. Otherwise
  // the run is -1 and the whole name is the variable: "x:", "x:1a" and the too-large
  // "x:99999999999" all stay whole, while "a:b:12" keeps "a:b".
  const Case kCases[] = {{"PREY:3", "PREY", 3}, {"x:0", "x", 0},
                         {"a:b:12", "a:b", 12}, {"Chart", "Chart", -1},
                         {"x:", "x:", -1},      {"x:1a", "x:1a", -1},
                         {":7", "", 7},         {"x:99999999999", "x:99999999999", -1}};
  for (const Case& c : kCases) {
    const ChartKey k = split_chart_name(c.name);
    EXPECT_EQ(k.variable, c.variable) << c.name;
    EXPECT_EQ(k.run, c.run) << c.name;
  }
}

TEST_F(PlotStoreTest, ChartsAreGroupedByTheRunThatRecordedThem) {
  record_run(1, {"x", "y"}, {0, 1, 2}, linear);
  record_run(2, {"x", "y"}, {0, 0.5}, linear);
  // The same counter again (a new model restarts counting) is still another run.
  record_run(1, {"x"}, {0, 3}, linear);
  // The runs follow the recording brackets and not the counters, so the repeated counter 1 still
  // yields three runs.
  const std::vector<PlotRun> runs = plot_runs(cs);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].charts.size(), 2u);
  EXPECT_EQ(runs[1].counter, 2);
  EXPECT_EQ(runs[2].charts.size(), 1u);
  // The third run recorded x only, so it has no y chart.
  EXPECT_EQ(runs[2].chart_of("y"), nullptr);
  EXPECT_EQ(chart_times(*runs[1].chart_of("y")), (std::vector<double>{0, 0.5}));
  EXPECT_EQ(chart_values(*runs[1].chart_of("y")), (std::vector<double>{0, 1}));
  EXPECT_EQ(recorded_variables(cs), (std::vector<std::string>{"x", "y"}));
}

// With no recorded times, x:4 and y:4 form one run and x:5 forms another. Each chart's times are
// its row indexes 0, 1, 2.
TEST_F(PlotStoreTest, ChartsWithoutTimesGroupByCounterAndCountRows) {
  for (const char* name : {"x:4", "y:4", "x:5"}) {
    TABPTRTYPE t = GETTABPTR(cs);
    ASSERT_NE(t, nullptr);
    INSERTTPTR(cs, t);
    t->NAME = name;
    for (double v : {7.0, 8.0, 9.0}) ASSERT_TRUE(append_chart_value(cs, *t, v));
  }
  const std::vector<PlotRun> runs = plot_runs(cs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].charts.size(), 2u);
  EXPECT_EQ(chart_times(*runs[1].charts[0]), (std::vector<double>{0, 1, 2}));
}

TEST_F(PlotStoreTest, TimeSeriesOfEveryVariableAndRunWithNamesAndColours) {
  record_run(1, {"x", "y"}, {0, 1, 2}, linear);
  PlotFigure f;
  // One variable, one run: the curve is named after the variable.
  ASSERT_EQ(build_plot(cs, {{"y"}, "", false, false, 0}, f).problem, PlotProblem::NONE);
  ASSERT_EQ(f.curves.size(), 1u);
  EXPECT_EQ(f.curves[0].name, "y");
  EXPECT_EQ(f.curves[0].x, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(f.curves[0].y, (std::vector<double>{0, 2, 4}));
  EXPECT_EQ(f.x.label, "t");
  EXPECT_EQ(f.y.label, "y");
  EXPECT_FALSE(f.phase);
  // y holds 0, 2, 4. With a nice step those ends are already ticks, so the axes end exactly at the
  // data.
  EXPECT_DOUBLE_EQ(f.x.lo, 0);
  EXPECT_DOUBLE_EQ(f.x.hi, 2);
  EXPECT_DOUBLE_EQ(f.y.hi, 4);

  // Nothing asked for: every recorded variable, each in its own colour.
  record_run(2, {"x", "y"}, {0, 1}, linear);
  // An empty request draws every recorded variable. With more than one run, each curve is named
  // "variable, run counter", ordered by variable and then by run.
  ASSERT_EQ(build_plot(cs, {}, f).problem, PlotProblem::NONE);
  std::vector<std::string> names;
  std::set<std::tuple<int, int, int>> colours;
  for (const auto& c : f.curves) {
    names.push_back(c.name);
    colours.insert({c.colour.r, c.colour.g, c.colour.b});
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x, run 1", "x, run 2", "y, run 1", "y, run 2"}));
  EXPECT_EQ(colours.size(), 4u);
}

// Counter 0 appears in several runs. The two plain runs that share it get "(k of n)" to tell them
// apart. The run that carries INFO text is named by that text instead and is not counted among
// them. Because only one variable is drawn, the names leave the variable out.
TEST_F(PlotStoreTest, RunsOfTwoModelsThatShareACounterGetLegendNamesOfTheirOwn) {
  // Each model loaded counts its runs from 0 again.
  record_run(0, {"x"}, {0, 1}, linear);
  record_run(1, {"x"}, {0, 1}, linear);
  record_run(0, {"x"}, {0, 2}, linear);
  record_run(0, {"x", "y"}, {0, 3}, linear, "k 2.000");
  PlotFigure f;
  ASSERT_EQ(build_plot(cs, {{"x"}, "", false, false, 0}, f).problem, PlotProblem::NONE);
  std::vector<std::string> names;
  for (const auto& c : f.curves) names.push_back(c.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"run 0 (1 of 2)", "run 1", "run 0 (2 of 2)", "k 2.000"}));
}

TEST_F(PlotStoreTest, PhasePlotPairsTheValuesOfTheSameRun) {
  record_run(1, {"x", "y"}, {0, 1, 2}, linear);
  record_run(2, {"y"}, {0, 1}, linear);  // no x in this run: left out
  PlotFigure f;
  // x and y are paired row by row within each run. Run 2 has no x chart, so it contributes no
  // curve.
  ASSERT_EQ(build_plot(cs, {{"y"}, "x", false, false, 0}, f).problem, PlotProblem::NONE);
  ASSERT_EQ(f.curves.size(), 1u);
  EXPECT_TRUE(f.phase);
  EXPECT_EQ(f.curves[0].x, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(f.curves[0].y, (std::vector<double>{0, 2, 4}));
  EXPECT_EQ(f.x.label, "x");
  EXPECT_EQ(f.title, "y over x");
}

TEST_F(PlotStoreTest, APhasePlotLeavesOutItsOwnXVariableBesideOthers) {
  record_run(1, {"x", "y"}, {0, 1, 2}, linear);
  PlotFigure f;
  // x is dropped from the y list when other variables are asked for beside it. Asked for alone, x
  // is drawn against itself.
  ASSERT_EQ(build_plot(cs, {{"x", "y"}, "x", false, false, 0}, f).problem, PlotProblem::NONE);
  ASSERT_EQ(f.curves.size(), 1u);
  EXPECT_EQ(f.title, "y over x");
  ASSERT_EQ(build_plot(cs, {{"x"}, "x", false, false, 0}, f).problem, PlotProblem::NONE);
  EXPECT_EQ(f.curves.size(), 1u);  // alone, as asked
}

// An empty store gives NOTHING_RECORDED. An unknown y or x variable gives NOT_RECORDED with that
// name, and no curves are left in the figure.
TEST_F(PlotStoreTest, ProblemsNameTheVariable) {
  PlotFigure f;
  EXPECT_EQ(build_plot(cs, {}, f).problem, PlotProblem::NOTHING_RECORDED);
  record_run(1, {"x"}, {0, 1}, linear);
  const PlotOutcome y = build_plot(cs, {{"x", "q"}, "", false, false, 0}, f);
  EXPECT_EQ(y.problem, PlotProblem::NOT_RECORDED);
  EXPECT_EQ(y.name, "q");
  EXPECT_TRUE(f.curves.empty());
  const PlotOutcome x = build_plot(cs, {{"x"}, "p", false, false, 0}, f);
  EXPECT_EQ(x.problem, PlotProblem::NOT_RECORDED);
  EXPECT_EQ(x.name, "p");
}

// For the times 0, 1, 2, 11 this gives -1, 0, 1, 10.
double decaying(int, double t) { return t - 1; }  // -1, 0, 1, ...

TEST_F(PlotStoreTest, LogScaleLeavesNonPositiveValuesOut) {
  record_run(1, {"x"}, {0, 1, 2, 11}, decaying);
  PlotFigure f;
  // The fourth request field asks for a log y axis. Only 1 and 10 are positive, so the log range
  // is the single decade 1..10.
  ASSERT_EQ(build_plot(cs, {{"x"}, "", false, true, 0}, f).problem, PlotProblem::NONE);
  EXPECT_TRUE(f.y.log);
  EXPECT_DOUBLE_EQ(f.y.lo, 1);
  EXPECT_DOUBLE_EQ(f.y.hi, 10);
  EXPECT_FALSE(f.x.log);
  // The linear range comes along for a window that switches the scale back.
  EXPECT_DOUBLE_EQ(f.y.linear.lo, -2);
  EXPECT_DOUBLE_EQ(f.y.linear.hi, 10);
  EXPECT_TRUE(f.y.log_possible);
  EXPECT_DOUBLE_EQ(f.x.logarithmic.hi, 100);
}

// A million points thinned to a budget of 2000 must stay near that budget, keep both ends and keep
// both single-point extremes at their own x. Plain sampling would miss the spikes.
TEST(PlotThinning, KeepsEverySpikeAndBothEnds) {
  const std::size_t n = 1000000;
  std::vector<double> x(n), y(n, 1.0);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i);
  y[123457] = 50.0;
  y[876543] = -20.0;
  thin_curve(x, y, 2000);
  ASSERT_LE(x.size(), 2100u);
  ASSERT_EQ(x.size(), y.size());
  EXPECT_EQ(x.front(), 0);
  EXPECT_EQ(x.back(), n - 1);
  EXPECT_EQ(*std::max_element(y.begin(), y.end()), 50.0);
  EXPECT_EQ(*std::min_element(y.begin(), y.end()), -20.0);
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  // The spike keeps its own time.
  EXPECT_EQ(x[static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin())], 123457);
}

TEST(PlotThinning, ShortCurvesStayAsTheyAre) {
  std::vector<double> x{1, 2, 3}, y{3, 1, 2};
  // A three-point curve is left untouched, whether the limit is 2 or 0.
  thin_curve(x, y, 2);
  EXPECT_EQ(y, (std::vector<double>{3, 1, 2}));
  thin_curve(x, y, 0);
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
}

TEST(PlotFiles, ExtensionPicksTheFormat) {
  struct Case {
    const char* path;
    bool known;
    ImageFormat format;
  };
  // The format comes from the text after the last dot of the last path component, and case is
  // ignored. A missing extension, an unknown extension and a dot that sits only in a directory
  // name are all rejected.
  const Case kCases[] = {
      {"out/a.png", true, ImageFormat::PNG}, {"A.SVG", true, ImageFormat::SVG},
      {"x.y.Pdf", true, ImageFormat::PDF},   {"a.jpg", false, ImageFormat::PNG},
      {"png", false, ImageFormat::PNG},      {"dir.png/file", false, ImageFormat::PNG}};
  for (const Case& c : kCases) {
    ImageFormat f = ImageFormat::PNG;
    EXPECT_EQ(image_format_of(c.path, f), c.known) << c.path;
    if (c.known) {
      EXPECT_EQ(f, c.format) << c.path;
    }
  }
}

// Colours are chosen by curve index, and the first hundred indexes give distinct RGB triples.
TEST(PlotColours, FirstHundredCurvesAreAllDifferent) {
  std::set<std::tuple<int, int, int>> seen;
  for (std::size_t i = 0; i < 100; ++i) {
    const platform::Rgb c = curve_colour(i);
    seen.insert({c.r, c.g, c.b});
  }
  EXPECT_EQ(seen.size(), 100u);
}

// A real parameter loop: the legend names the runs by their loop values.
TEST(PlotOfARun, ParameterLoopRunsAreNamedByTheirLoopValue) {
  ZVDATA zv;
  INITSIMDESCR(zv.SDESCR);
  zv.SDESCR.TEND.DIG = 2;
  zv.SDESCR.MAXSTEP.DIG = 0.5;
  zv.SDESCR.STEP.DIG = 0.5;
  testing_support::define_model(zv, {"x. = r*x"});
  testing_support::set_start(zv, "x", 1);
  zv.ACTMOD.VDESCR[testing_support::var(zv, "x")].REC = true;
  zv.LDESCR.ON = true;
  // The loop variable is named by its index in the model, and it steps r through 0.5, 1.0 and 1.5,
  // so three runs result.
  zv.LDESCR.REF = static_cast<std::int16_t>(testing_support::var(zv, "r"));
  zv.LDESCR.LSTART.DIG = 0.5;
  zv.LDESCR.LEND.DIG = 1.5;
  zv.LDESCR.LSTEP.DIG = 0.5;
  ASSERT_EQ(run_start_command(zv, {}).runs, 3);
  PlotFigure f;
  ASSERT_EQ(build_plot(zv.CHARTS, {{"x"}, "", false, false, 0}, f).problem, PlotProblem::NONE);
  ASSERT_EQ(f.curves.size(), 3u);
  EXPECT_EQ(f.curves[0].name, "r 0.500");
  EXPECT_EQ(f.curves[1].name, "r 1.000");
  EXPECT_EQ(f.curves[2].name, "r 1.500");
  // The time axis is the run's own: it ends at the end of the run.
  EXPECT_DOUBLE_EQ(f.curves[2].x.back(), 2.0);
  // x' = r x with x(0) = 1 gives e^(rt). At t = 2 and r = 1.5 that is e^3 ≈ 20.1, far from the e^2
  // that r = 1 would give.
  EXPECT_NEAR(f.curves[2].y.back(), std::exp(3.0), 0.5);  // r = 1.5, not 1 (e^2)
}

}  // namespace
}  // namespace zv::ui
