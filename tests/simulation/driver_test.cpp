/*
 * Tests MODSIMUL: each test builds a model from equation texts, sets the start, end, recording
 * interval and step options in SDESCR, marks variables to record, runs, and reads the recorded
 * values and times back from the chart chain through TSEEK and BlockCursor. The cases cover the
 * recording grid, handling of the end time, step-control statistics, long runs spanning several
 * blocks, difference equations, stops on math errors, user halts through the host's message pump,
 * refused runs, memory failure, loop naming and overflow. A fixture host lets a test act between
 * steps by counting pumps.
 */
#include "simulation/driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "charts/chart_store.h"
#include "common/test_model.h"
#include "model/model_builder.h"

namespace zv {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

// A host whose message pump runs a test's action after every step.
class PumpHost : public Host {
 public:
  // Action run on every pump; it may read pumps to act on a given step.
  std::function<void()> on_pump;
  std::vector<MSGCODE> shown;
  int pumps = 0;
  void pump_messages() override {
    ++pumps;
    if (on_pump) on_pump();
  }
  // Returns true without showing anything, so no dialog holds up a run.
  bool message_box(std::string_view, std::string_view, ERRLEVELTYPE) override { return true; }
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host must be set before any run, since the driver calls its pump.
    zv.HOST = &host;
    INITSIMDESCR(zv.SDESCR);
  }
  // Positional: start time, end time, recording interval, maximal step, step.
  void options(double tstart, double tend, double tstep, double maxstep, double step) {
    zv.SDESCR.TSTART.DIG = tstart;
    zv.SDESCR.TEND.DIG = tend;
    zv.SDESCR.TSTEP.DIG = tstep;
    zv.SDESCR.MAXSTEP.DIG = maxstep;
    zv.SDESCR.STEP.DIG = step;
  }
  void record(const char* name) { zv.ACTMOD.VDESCR[var(zv, name)].REC = true; }
  // Each run starts in RUNNING mode with function values and substitutions reset.
  MSGCODE run() {
    zv.SIMMODE = RUNNING;
    RESETFUNCVALUES(zv.ACTMOD);
    RESETSUBST(zv.ACTMOD);
    return MODSIMUL(zv);
  }
  // Values and times of the chart at chain position pos.
  std::vector<double> values(int pos, std::vector<double>* times = nullptr) {
    // A missing chart fails the expectation and yields an empty vector.
    TABPTRTYPE t = nullptr;
    EXPECT_TRUE(TSEEK(zv.CHARTS, static_cast<std::int16_t>(pos), t));
    std::vector<double> v;
    if (!t) return v;
    BlockCursor c = BlockCursor::values(*t);
    for (double x; c.next(x);) v.push_back(x);
    if (times) {
      times->clear();
      BlockCursor tc = BlockCursor::times(*t);
      for (double x; tc.next(x);) times->push_back(x);
    }
    return v;
  }

  ZVDATA zv;
  PumpHost host;
};

TEST_F(DriverTest, DecayIsRecordedOnEveryGridPointWithItsTime) {
  define_model(zv, {"x. = -k*x"});
  set_start(zv, "x", 1.0);
  set_start(zv, "k", 0.5);
  record("x");
  options(0, 10, 1, 0.1, 0.05);
  ASSERT_EQ(run(), ERROK);
  std::vector<double> t;
  const std::vector<double> x = values(0, &t);
  // Interval 1 from 0 to 10 gives the start value plus ten grid points.
  ASSERT_EQ(x.size(), 11u);
  ASSERT_EQ(t.size(), 11u);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_NEAR(t[i], i, 1e-9);
    // The exact solution is e^(-k t) with k = 0.5.
    EXPECT_NEAR(x[i], std::exp(-0.5 * i), 2e-5) << i;
  }
  TABPTRTYPE chart = nullptr;
  ASSERT_TRUE(TSEEK(zv.CHARTS, 0, chart));
  EXPECT_EQ(chart->NAME, "x:0");
  EXPECT_EQ(zv.SDESCR.SCOUNT, 1);
  EXPECT_EQ(zv.CHARTS.GLASTSIM, 1);
  EXPECT_EQ(zv.SYSAT, 0.0L);
}

TEST_F(DriverTest, RunEndsAtItsEndTime) {
  define_model(zv, {"x. = 1"});
  record("x");
  options(0, 10.5, 1, 1, 1);  // the step from 10 would end at 11, past the end
  ASSERT_EQ(run(), ERROK);
  const std::vector<double> x = values(0);
  ASSERT_EQ(x.size(), 11u);  // 0..10: nothing recorded past the end
  EXPECT_EQ(x.back(), 10.0);
  EXPECT_EQ(zv.ACTMOD.MYVEC[0], 10.5);  // the last step is cut to end on the end time
}

TEST_F(DriverTest, ClassicEndRecordsTheLastStepBeyondTheEnd) {
  define_model(zv, {"x. = 1"});
  record("x");
  options(0, 10.5, 1, 1, 1);
  // With the classic end the step from 10 runs to 11 and is recorded: 12 values.
  zv.GCLASSICEND = true;
  ASSERT_EQ(run(), ERROK);
  const std::vector<double> x = values(0);
  ASSERT_EQ(x.size(), 12u);
  EXPECT_NEAR(x.back(), 11.0, 1e-9);
}

TEST_F(DriverTest, StepCutAtTheGridEndsExactlyOnIt) {
  define_model(zv, {"x. = 1"});
  record("x");
  options(0, 3, 0.1, 0.1, 0.1);
  // Start 0.05 with interval 0.1: the start value, then grid points 0.1 through 3.0, 31 in all.
  zv.SDESCR.TSTART.DIG = 0.05;  // every step is cut to end on a grid point
  ASSERT_EQ(run(), ERROK);
  std::vector<double> t;
  const std::vector<double> x = values(0, &t);
  ASSERT_EQ(t.size(), 31u);  // 0.05, then 0.1 .. 3.0
  for (std::size_t k = 1; k < t.size(); ++k)
    EXPECT_EQ(t[k], static_cast<double>(k * static_cast<long double>(0.1))) << k;
}

TEST(DriverFigures, CountStepsAttemptsEvaluationsAndMinimalSteps) {
  struct Case {
    const char* equation;
    double errlimit, minstep;
    // Steps 0 marks a case whose counts are not fixed beyond the checks below.
    std::uint64_t steps, rejected, min_step_hits;  // steps 0: not fixed
  };
  const Case kCases[] = {
      // Integrated exactly: ten steps of the maximal step 1, none repeated.
      {"x. = 1", 1e-6, 0.0, 10, 0, 0},
      // A limit no step can meet: the first step shrinks by 0.9 from 1 until the
      // next would fall below the minimal step 0.25 and is taken there (0.9^13 =
      // 0.254, after 13 repeats); every later step starts from that and is minimal.
      {"x. = sin(10*acttime)", 1e-300, 0.25, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    ZVDATA zv;
    define_model(zv, {c.equation});
    zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.TEND.DIG = 10;
    zv.SDESCR.MAXSTEP.DIG = 1;
    zv.SDESCR.STEP.DIG = 1;
    zv.SDESCR.ERRRANGE.DIG = c.errlimit;
    zv.SDESCR.MINSTEP.DIG = c.minstep;
    zv.SIMMODE = RUNNING;
    ASSERT_EQ(MODSIMUL(zv), ERROK) << c.equation;
    const RunStats& s = zv.GSTATS;
    // Six evaluations per attempt, accepted or rejected: ten steps and no rejects give 60.
    EXPECT_EQ(s.evaluations, 6 * (s.steps + s.rejected)) << c.equation;
    EXPECT_LE(s.max_step, 1.0) << c.equation;
    EXPECT_GE(s.seconds, 0.0) << c.equation;
    if (c.steps > 0) {
      EXPECT_EQ(s.steps, c.steps);
      EXPECT_EQ(s.rejected, c.rejected);
      EXPECT_EQ(s.min_step_hits, c.min_step_hits);
      EXPECT_EQ(s.min_step, 1.0);
      EXPECT_EQ(s.max_step, 1.0);
    } else {
      // Every accepted step is taken at the minimal step.
      EXPECT_EQ(s.min_step_hits, s.steps) << c.equation;
      EXPECT_EQ(s.rejected, 13u);
      EXPECT_LT(s.max_step, 0.255);
    }
  }
}

TEST_F(DriverTest, LongRunContinuesInFurtherBlocks) {
  define_model(zv, {"x. = 1", "f = 2*x"});
  record("x");
  record("f");
  options(0, 700, 1, 1, 1);
  ASSERT_EQ(run(), ERROK);
  const std::vector<double> f = values(1);
  // 701 values, 0 through 700, at chain position 1, the second recorded variable f.
  ASSERT_EQ(f.size(), 701u);
  for (int i = 0; i <= 700; ++i) ASSERT_NEAR(f[i], 2.0 * i, 1e-9) << i;
  TABPTRTYPE chart = nullptr;
  ASSERT_TRUE(TSEEK(zv.CHARTS, 1, chart));
  // The index range of the chart spans all 701 values across its blocks.
  EXPECT_EQ(chart->ENDIND - chart->STARTIND + 1, 701);
}

TEST_F(DriverTest, DifferenceEquationsAdvanceOncePerRecordingInterval) {
  define_model(zv, {"n& = n + 1", "x. = 1"});
  record("n");
  // Maximal step 0.3 means several integration steps per interval, yet n rises by exactly 1 per
  // interval, so n = i at t = i.
  options(0, 5, 1, 0.3, 0.3);
  ASSERT_EQ(run(), ERROK);
  const std::vector<double> n = values(0);
  ASSERT_EQ(n.size(), 6u);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(n[i], i);
}

TEST_F(DriverTest, DivisionByZeroStopsRunAndKeepsValuesSoFar) {
  define_model(zv, {"x. = 1", "f = 1/(3-x)"});
  record("x");
  // x = t, so f divides by zero when x reaches 3; GRESNAME names the failing function.
  options(0, 10, 1, 0.5, 0.5);
  EXPECT_EQ(run(), MATDIVBYZERO);
  EXPECT_EQ(zv.GRESNAME, "[f]");
  const std::vector<double> x = values(0);
  EXPECT_EQ(x.size(), 3u);  // 0, 1, 2: the step that reaches 3 fails
}

TEST_F(DriverTest, HaltStopsAfterTheCurrentStepAndRecordsItsGridPoint) {
  define_model(zv, {"x. = 1"});
  record("x");
  options(0, 100, 1, 1, 1);
  host.on_pump = [&] {
    // The halt is requested during the fourth pump; the run still returns ERROK.
    if (host.pumps == 4) zv.SIMMODE = USERSTOP;
  };
  EXPECT_EQ(run(), ERROK);
  EXPECT_EQ(values(0).size(), 5u);  // start value and the four steps made
}

TEST_F(DriverTest, ModelWithoutRecordedVariablesRunsWithoutCharts) {
  define_model(zv, {"x. = 1"});
  options(0, 3, 1, 1, 1);
  EXPECT_EQ(run(), ERROK);
  EXPECT_EQ(zv.CHARTS.GCHARTS, 0);
  EXPECT_EQ(zv.PD.NOFVAL, 1);
}

TEST_F(DriverTest, RunsThatCannotRecordAreRefused) {
  define_model(zv, {"x. = 1"});
  record("x");
  options(0, 3, 0, 1, 1);
  EXPECT_EQ(run(), SIMTAPEMAX);  // no recording interval: nothing to divide by
  EXPECT_EQ(zv.CHARTS.GCHARTS, 0);
}

TEST_F(DriverTest, TooManyChartsAreRefusedBeforeTheRun) {
  define_model(zv, {"x. = 1"});
  record("x");
  options(0, 1, 1, 1, 1);
  // Filling the chain to MAXCHARTS leaves no room for the recorded x.
  for (int i = 0; i < MAXCHARTS; ++i) {
    TABPTRTYPE t = GETTABPTR(zv.CHARTS);
    ASSERT_NE(t, nullptr);
    INSERTTPTR(zv.CHARTS, t);
  }
  EXPECT_EQ(run(), CHACHARTOFLOW);
  // A refused run is not counted.
  EXPECT_EQ(zv.SDESCR.SCOUNT, 0);
}

TEST_F(DriverTest, NoMemoryForABlockEndsTheRun) {
  define_model(zv, {"x. = 1"});
  record("x");
  options(0, 1000, 1, 1, 1);
  // Header, time series, first blocks succeed; a later block does not.
  zv.HEAP.fail_nth(6);
  EXPECT_EQ(run(), ERRNOMEM);
  // Values recorded before the failing block stay in the chart.
  EXPECT_GT(values(0).size(), 1u);
}

TEST_F(DriverTest, LoopValueNamesTheChart) {
  define_model(zv, {"x. = -k*x"});
  set_start(zv, "x", 1.0);
  record("x");
  zv.LDESCR.ON = true;
  // k is the loop variable; the chart's info text gives its name and its value to three decimals.
  zv.LDESCR.REF = static_cast<std::int16_t>(var(zv, "k"));
  set_start(zv, "k", 0.5);
  options(0, 1, 1, 0.1, 0.1);
  ASSERT_EQ(run(), ERROK);
  TABPTRTYPE chart = nullptr;
  ASSERT_TRUE(TSEEK(zv.CHARTS, 0, chart));
  EXPECT_EQ(chart->INFO.TXT, "k 0.500");
}

TEST_F(DriverTest, PlainIntegratorEndsOnOverflowInsteadOfRecordingInfinity) {
  define_model(zv, {"x. = x*x"});
  set_start(zv, "x", 1.0);
  record("x");
  // Range checks are off; x. = x*x from 1 grows without bound as t nears 1.
  zv.GRCHECK = false;
  options(0, 10, 1, 0.5, 0.1);
  zv.SDESCR.MINSTEP.DIG = 0.01;
  const MSGCODE code = run();
  // Without range checks an overflow only shows as a non-finite state, reported as 64.
  EXPECT_EQ(code, MATNOFLOW);
  // Every recorded value is finite.
  for (double v : values(0)) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace zv
