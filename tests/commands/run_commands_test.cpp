#include "commands/run_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "charts/chart_store.h"
#include "commands/model_commands.h"
#include "common/test_model.h"

namespace zv {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

// A host that counts time and lets a test act between steps.
class StepHost : public Host {
 public:
  std::function<void()> on_pump;
  std::uint32_t now = 0;
  void pump_messages() override {
    if (on_pump) on_pump();
  }
  std::uint32_t tick_count() override { return now += 1000; }
};

class RunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zv.HOST = &host;
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.TEND.DIG = 2;
    zv.SDESCR.MAXSTEP.DIG = 0.5;
    zv.SDESCR.STEP.DIG = 0.5;
  }
  // Sets a parameter loop over the variable `name`.
  void loop(const char* name, double from, double to, double step) {
    zv.LDESCR.ON = true;
    zv.LDESCR.REF = static_cast<std::int16_t>(var(zv, name));
    zv.LDESCR.LSTART.DIG = from;
    zv.LDESCR.LEND.DIG = to;
    zv.LDESCR.LSTEP.DIG = step;
  }
  // The first recorded value of every chart, in chain order.
  std::vector<double> first_values() {
    std::vector<double> v;
    for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) {
      BlockCursor c = BlockCursor::values(*t);
      double x = 0;
      if (c.next(x)) v.push_back(x);
    }
    return v;
  }

  ZVDATA zv;
  StepHost host;
};

TEST_F(RunCommandTest, SingleRunReportsEndAndDuration) {
  define_model(zv, {"x. = 1"});
  const RunReport r = run_start_command(zv, {});
  EXPECT_EQ(r.err, ERROK);
  EXPECT_EQ(r.code, MESSIMEND);
  EXPECT_EQ(r.level, INFO);
  EXPECT_EQ(r.runs, 1);
  EXPECT_EQ(r.addinfo, "\r\rDuration : 01 sec 0 msec");
  EXPECT_EQ(zv.SIMMODE, INACTIVE);
}

TEST_F(RunCommandTest, ParameterLoopMakesOneRunPerValue) {
  define_model(zv, {"x. = k"});
  loop("k", 1, 3, 1);
  zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
  const RunReport r = run_start_command(zv, {});
  EXPECT_EQ(r.runs, 3);
  EXPECT_EQ(zv.CHARTS.GCHARTS, 3);
  // x grows with slope k: after 2 time units it is 2k.
  std::vector<double> last;
  for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) {
    BlockCursor c = BlockCursor::values(*t);
    double x = 0, v = 0;
    while (c.next(v)) x = v;
    last.push_back(x);
  }
  ASSERT_EQ(last.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(last[i], 2.0 * (i + 1), 1e-9);
}

TEST_F(RunCommandTest, HaltDuringLoopEndsTheLoopAfterThatRun) {
  define_model(zv, {"x. = k"});
  zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
  loop("k", 1, 3, 1);
  int steps = 0;
  host.on_pump = [&] {
    if (++steps == 6) zv.SIMMODE = USERSTOP;  // in the second run
  };
  const RunReport r = run_start_command(zv, {});
  EXPECT_EQ(r.runs, 2);
  EXPECT_EQ(r.code, MESSIMEND);
  EXPECT_EQ(r.addinfo, ", user interrupt\r\rDuration : 01 sec 0 msec");
}

TEST_F(RunCommandTest, LoopThatCannotEndStopsAtTheRunLimit) {
  define_model(zv, {"x. = k"});
  loop("k", 1, 3, 0);
  const RunReport r = run_start_command(zv, RunLimits{5});
  EXPECT_EQ(r.runs, 5);
  EXPECT_TRUE(r.limit_reached);
}

TEST_F(RunCommandTest, LoopStartingBeyondItsEndMakesNoRun) {
  define_model(zv, {"x. = k"});
  loop("k", 4, 3, 1);
  const RunReport r = run_start_command(zv, {});
  EXPECT_EQ(r.runs, 0);
  EXPECT_EQ(r.code, MESSIMEND);
  EXPECT_EQ(r.addinfo, "\r\rDuration : 01 sec 0 msec");
}

TEST_F(RunCommandTest, ArithmeticErrorIsReportedWithTheName) {
  define_model(zv, {"x. = 1", "f = sqrt(1-x)"});
  RunReport r = run_start_command(zv, {});
  EXPECT_EQ(r.err, MATNEGSQRT);
  EXPECT_EQ(r.code, MATNEGSQRT);
  EXPECT_EQ(r.level, SEVERE);
  EXPECT_EQ(r.addinfo, ", while calculating [f] !\r\rDuration : 01 sec 0 msec");
  EXPECT_EQ(zv.GERROR, ERROK);
  zv.LANGUAGE = GERMAN;
  r = run_start_command(zv, {});
  EXPECT_EQ(r.addinfo, ", w\xe4hrend der Berechnung von [f] !\r\rDauer : 01 sec 0 msec");
}

TEST_F(RunCommandTest, CyclicStartValueEndsBeforeAnyRun) {
  define_model(zv, {"a = b + 1", "b = a * 2", "x. = a"});
  const RunReport r = run_start_command(zv, {});
  EXPECT_EQ(r.err, ERRINVREDEF);
  EXPECT_EQ(r.runs, 0);
  EXPECT_EQ(r.addinfo.view().substr(0, 2), ", ");
}

TEST_F(RunCommandTest, EachRunStartsFromFreshStartValues) {
  define_model(zv, {"x. = 1", "f = 10*x"});
  set_start(zv, "x", 2.0);
  zv.ACTMOD.VDESCR[var(zv, "f")].REC = true;
  run_start_command(zv, {});
  run_start_command(zv, {});
  EXPECT_EQ(first_values(), (std::vector<double>{20.0, 20.0}));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The values of the first chart.
std::vector<double> first_chart(const ZVDATA& zv) {
  std::vector<double> v;
  BlockCursor c = BlockCursor::values(*zv.CHARTS.TABANKER);
  for (double x; c.next(x);) v.push_back(x);
  return v;
}

TEST(RunWithPolicy, ValueChangeActsAtStartAndOnEveryRisingEdge) {
  ZVDATA zv;
  const LoadOutcome lo =
      load_model_command(zv, std::string(ZV_TEST_DATA_DIR) + "/cli/start_policy.MOD");
  ASSERT_TRUE(lo.loaded);
  const RunReport r = run_start_command(zv, {});
  ASSERT_EQ(r.err, ERROK);
  const std::vector<double> x = first_chart(zv);
  ASSERT_EQ(x.size(), 11u);
  EXPECT_EQ(x[0], 5.0);  // x starts at 0, LOW holds, and the assignment acts before recording
  // x = 5 exp(-t/2) falls below 1 after t = 3.22: the edge sets it back to 5 once.
  EXPECT_NEAR(x[3], 5 * std::exp(-1.5), 1e-4);
  EXPECT_GT(x[4], 3.0);
  for (std::size_t i = 4; i < x.size(); ++i) EXPECT_GE(x[i], 0.9) << i;
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The values a loop takes, summed step by step as the Start command sums them.
std::vector<double> walk(double start, double end, double step, bool classic) {
  LOOPDESCR L;
  L.LSTART.DIG = start;
  L.LEND.DIG = end;
  L.LSTEP.DIG = step;
  std::vector<double> v;
  for (double act = start; loop_takes(L, classic, act) && v.size() < 100; act += step)
    v.push_back(act);
  return v;
}

TEST(LoopTakes, TheEndValueTypedIsReachedDespiteTheRoundingOfTheSum) {
  struct Case {
    double start, end, step;
    bool classic;
    std::vector<double> values;
  };
  const Case cases[] = {
      // 1.0 + 0.1 + 0.1 is 1.2000000000000002: the classic test drops the last run.
      {1.0, 1.2, 0.1, false, {1.0, 1.1, 1.2}},
      {1.0, 1.2, 0.1, true, {1.0, 1.1}},
      // Ten steps of 0.1 sum to 0.9999999999999999: the last run takes the end itself.
      {0.0,
       1.0,
       0.1,
       false,
       {0.0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7, 0.7999999999999999,
        0.8999999999999999, 1.0}},
      {0.5, 1.5, 0.5, false, {0.5, 1.0, 1.5}},
      {0.5, 1.5, 0.5, true, {0.5, 1.0, 1.5}},
      // An end that is no multiple of the step is not reached.
      {0.0, 1.0, 0.3, false, {0.0, 0.3, 0.6, 0.8999999999999999}},
      {2.0, 2.0, 1.0, false, {2.0}},
  };
  for (const Case& c : cases) {
    const std::vector<double> v = walk(c.start, c.end, c.step, c.classic);
    EXPECT_EQ(v, c.values) << c.start << ".." << c.end << " by " << c.step
                           << (c.classic ? " classic" : "");
  }
}

}  // namespace
}  // namespace zv
