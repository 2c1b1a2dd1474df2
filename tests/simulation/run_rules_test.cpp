// The rules that tie a run's numbers to the recording grid and to its start values:
// the grid's points and the end time are recorded exactly, difference equations read
// the values of the grid point they are applied at, a state with a random start
// value follows its equation, a run whose time cannot advance ends with 68. Each
// classic switch brings back the rule older results were made with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "charts/chart_store.h"
#include "commands/run_options.h"
#include "common/test_model.h"
#include "model/model_builder.h"
#include "session/random_values.h"
#include "simulation/driver.h"
#include "simulation/equation_groups.h"

namespace zv {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

// A host that stops a run that goes on past a number of steps.
class CountingHost : public Host {
 public:
  ZVDATA* zv = nullptr;
  long pumps = 0;
  long limit = 100000;
  void pump_messages() override {
    if (++pumps >= limit) zv->SIMMODE = USERSTOP;
  }
  bool message_box(std::string_view, std::string_view, ERRLEVELTYPE) override { return true; }
};

// One session with a model to run.
struct Session {
  Session() {
    host.zv = &zv;
    zv.HOST = &host;
    INITSIMDESCR(zv.SDESCR);
  }
  void options(double tstart, double tend, double tstep, double maxstep, double step) {
    zv.SDESCR.TSTART.DIG = tstart;
    zv.SDESCR.TEND.DIG = tend;
    zv.SDESCR.TSTEP.DIG = tstep;
    zv.SDESCR.MAXSTEP.DIG = maxstep;
    zv.SDESCR.STEP.DIG = step;
  }
  void record(const char* name) { zv.ACTMOD.VDESCR[var(zv, name)].REC = true; }
  // Gives variable NAME the random start value TEXT, drawn once, as a model file does.
  void random_start(const char* name, const char* text) {
    VARDESCRTYPE& v = zv.ACTMOD.VDESCR[var(zv, name)];
    MSGCODE err = ERROK;
    ASSERT_TRUE(STRRAND(zv.HEAP, text, v.RANDPTR, err));
    ASSERT_EQ(err, ERROK);
    v.VATTR = ARAND;
    set_start(zv, name, DISPATCHRANDOM(zv, v.RANDPTR));
  }
  MSGCODE run() {
    zv.SIMMODE = RUNNING;
    RESETFUNCVALUES(zv.ACTMOD);
    RESETSUBST(zv.ACTMOD);
    const MSGCODE code = CALCENDOGEN(zv);
    return code != ERROK ? code : MODSIMUL(zv);
  }
  // The values of chart POS, and their times into TIMES.
  std::vector<double> values(int pos, std::vector<double>* times = nullptr) {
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
  CountingHost host;
};

// ---- The recording grid ----

struct GridCase {
  double tend, tstep, maxstep, step;
  std::size_t rows;  // the start row included
  double last;       // the time of the last row
  std::size_t classic_rows;
  double classic_last;
};

// Grid point k is k times the interval, formed from k, and the end time on the grid
// is recorded at the end time itself. The classic grid lost the end time of 20 / 29
// (its floor came out at 28) and recorded 3 * 0.3 for the end time 0.9.
const GridCase kGridCases[] = {
    {20, 0.6896551724137931, 0.1, 0.05, 30, 20.0, 29, 19.310344827586206},
    {0.9, 0.3, 0.1, 0.05, 4, 0.9, 4, 0.8999999999999999},
    {1, 0.1, 0.01, 0.01, 11, 1.0, 11, 1.0},
    {10, 1, 0.3, 0.3, 11, 10.0, 11, 10.0},
};

TEST(RunRules, EveryGridPointAndTheEndTimeAreRecordedExactly) {
  for (const GridCase& c : kGridCases) {
    for (bool classic : {false, true}) {
      SCOPED_TRACE(std::to_string(c.tstep) + (classic ? " classic" : ""));
      Session s;
      define_model(s.zv, {"N. = 0.4*N*(1 - N/1000)"});
      set_start(s.zv, "N", 10.0);
      s.record("N");
      s.options(0, c.tend, c.tstep, c.maxstep, c.step);
      s.zv.GCLASSICGRID = classic;
      ASSERT_EQ(s.run(), ERROK);
      std::vector<double> t;
      s.values(0, &t);
      ASSERT_EQ(t.size(), classic ? c.classic_rows : c.rows);
      EXPECT_EQ(t.back(), classic ? c.classic_last : c.last);
      if (classic) continue;
      // Every row before the last is its grid point, formed from its number.
      for (std::size_t k = 1; k + 1 < t.size(); ++k)
        EXPECT_EQ(t[k], static_cast<double>(static_cast<long double>(k) * c.tstep)) << k;
    }
  }
}

TEST(RunRules, AStartOnTheGridIsNotRecordedTwice) {
  Session s;
  define_model(s.zv, {"x. = 1"});
  s.record("x");
  // 7 * 0.3 is 2.0999999999999996 as a product and 2.1 as typed: the same grid point.
  s.options(2.1, 3.0, 0.3, 0.1, 0.1);
  ASSERT_EQ(s.run(), ERROK);
  std::vector<double> t;
  s.values(0, &t);
  ASSERT_EQ(t.size(), 4u);  // 2.1, 2.4, 2.7, 3.0
  EXPECT_EQ(t[0], 2.1);
  EXPECT_EQ(t[1], static_cast<double>(8 * static_cast<long double>(0.3)));
  EXPECT_EQ(t.back(), 3.0);
}

TEST(RunRules, AnEndTimeBetweenGridPointsIsNotRecorded) {
  Session s;
  define_model(s.zv, {"x. = 1"});
  s.record("x");
  s.options(0, 10.5, 1, 1, 1);
  ASSERT_EQ(s.run(), ERROK);
  std::vector<double> t;
  s.values(0, &t);
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t.back(), 10.0);
  EXPECT_EQ(s.zv.ACTMOD.MYVEC[0], 10.5);
}

// ---- Difference equations ----

// Steps below the interval, equal to it and not dividing it: (largest step, first step).
const double kSteps[][2] = {{0.1, 0.05}, {1, 1}, {0.3, 0.3}, {0.7, 0.7}};

TEST(RunRules, DifferenceEquationsReadTheValuesOfTheirGridPoint) {
  for (const auto& c : kSteps) {
    SCOPED_TRACE(c[0]);
    Session s;
    // x(t) = e^t; the difference equations read the state, the time and a function.
    define_model(s.zv, {"x. = x", "f = 2*x", "dx& = x", "d& = acttime", "df& = f"});
    set_start(s.zv, "x", 1.0);
    for (const char* n : {"x", "dx", "d", "df"}) s.record(n);
    s.options(0, 4, 1, c[0], c[1]);
    s.zv.SDESCR.MINSTEP.DIG = 1e-6;
    s.zv.SDESCR.ERRRANGE.DIG = 1e-10;
    ASSERT_EQ(s.run(), ERROK);
    std::vector<double> t;
    const std::vector<double> x = s.values(0, &t), dx = s.values(1), d = s.values(2),
                              df = s.values(3);
    ASSERT_EQ(t.size(), 5u);
    for (std::size_t k = 1; k < t.size(); ++k) {
      EXPECT_EQ(dx[k], x[k]) << k;
      EXPECT_EQ(d[k], t[k]) << k;
      EXPECT_EQ(df[k], 2 * x[k]) << k;
      EXPECT_NEAR(dx[k], std::exp(t[k]), 1e-6 * std::exp(t[k])) << k;
    }
  }
}

TEST(RunRules, AChainOfDifferenceEquationsIsAShiftRegister) {
  Session s;
  define_model(s.zv, {"x. = 1", "y1& = x", "y2& = y1", "y3& = y2"});
  for (const char* n : {"y1", "y2", "y3"}) s.record(n);
  s.options(0, 8, 1, 0.3, 0.3);
  ASSERT_EQ(s.run(), ERROK);
  const std::vector<double> y1 = s.values(0), y2 = s.values(1), y3 = s.values(2);
  ASSERT_EQ(y3.size(), 9u);
  // y1 is x at its grid point; each further stage holds it one interval longer.
  for (int k = 0; k <= 8; ++k) {
    EXPECT_NEAR(y1[k], k, 1e-12);
    EXPECT_NEAR(y2[k], std::max(k - 1, 0), 1e-12);
    EXPECT_NEAR(y3[k], std::max(k - 2, 0), 1e-12);
  }
}

TEST(RunRules, ClassicDifferenceReadsTheStartOfTheLastStep) {
  Session s;
  define_model(s.zv, {"x. = 1", "dx& = x", "d& = acttime"});
  s.record("dx");
  s.record("d");
  s.options(0, 1, 1, 1, 1);
  s.zv.GCLASSICDIFF = true;
  ASSERT_EQ(s.run(), ERROK);
  // One step from 0 to 1: x read at its start, the time of the last stage (h/5).
  EXPECT_EQ(s.values(0).back(), 0.0);
  EXPECT_DOUBLE_EQ(s.values(1).back(), 0.2);
}

// ---- Random start values ----

TEST(RunRules, AStateWithARandomStartFollowsItsEquation) {
  for (bool classic : {false, true}) {
    SCOPED_TRACE(classic ? "classic" : "sound");
    Session s;
    seed_random(s.zv, 3);
    define_model(s.zv, {"a. = 0", "b. = a", "seen = a"});
    s.random_start("a", "N(0.5,0.05)");
    for (const char* n : {"a", "b", "seen"}) s.record(n);
    s.options(0, 5, 1, 0.1, 0.05);
    s.zv.GCLASSICRANDOM = classic;
    ASSERT_EQ(s.run(), ERROK);
    std::vector<double> t;
    const std::vector<double> a = s.values(0, &t), b = s.values(1), seen = s.values(2);
    ASSERT_EQ(a.size(), 6u);
    const double start = s.zv.ACTMOD.SVECTOR[var(s.zv, "a")];
    int differ = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k], start) << k;  // its own chart always showed the start draw
      if (seen[k] != a[k]) ++differ;
      if (!classic) {
        EXPECT_EQ(seen[k], a[k]) << k;
        EXPECT_NEAR(b[k], start * t[k], 1e-12) << k;
      }
    }
    // The classic rule hands a new draw to every formula that reads a.
    if (classic) {
      EXPECT_GE(differ, 5);
    }
  }
}

TEST(RunRules, ADifferenceVariableWithARandomStartIsReadAsItIs) {
  Session s;
  define_model(s.zv, {"s& = s + 1", "seen = s", "p. = q"});
  MODDESCR& m = s.zv.ACTMOD;
  ASSERT_EQ(set_start_value(s.zv, m, static_cast<std::int16_t>(var(s.zv, "s")), "R(5,6)").code,
            ERROK);
  // A random parameter keeps its draw per step.
  ASSERT_EQ(set_start_value(s.zv, m, static_cast<std::int16_t>(var(s.zv, "q")), "R(0,1)").code,
            ERROK);
  for (const char* n : {"s", "seen", "p"}) s.record(n);
  s.options(0, 4, 1, 0.5, 0.5);
  ASSERT_EQ(s.run(), ERROK);
  // Charts in variable order: the state, the function, the difference variable.
  const std::vector<double> p = s.values(0), seen = s.values(1), sv = s.values(2);
  ASSERT_EQ(sv.size(), 5u);
  for (std::size_t k = 0; k < sv.size(); ++k) {
    EXPECT_EQ(seen[k], sv[k]) << k;
    EXPECT_DOUBLE_EQ(sv[k], sv[0] + static_cast<double>(k)) << k;
  }
  // p integrates a draw per step: its increments differ.
  EXPECT_NE(p[4] - p[3], p[1] - p[0]);
}

// ---- A time that cannot advance ----

struct HangCase {
  double tstart, tend, step, minstep;
};
// The step is below the resolution of the time: the time would stay where it is.
const HangCase kHangCases[] = {
    {1e20, 1.00000000000001e20, 0.05, 0.001},
    {1e15, 2e15, 1e-10, 1e-10},
};

TEST(RunRules, ARunWhoseTimeCannotAdvanceEndsWithStepError) {
  for (const HangCase& c : kHangCases) {
    SCOPED_TRACE(c.tstart);
    Session s;
    s.host.limit = 1000;  // stops the run that would not end
    define_model(s.zv, {"x. = 1"});
    s.record("x");
    s.options(c.tstart, c.tend, 1, 0.1, c.step);
    s.zv.SDESCR.MINSTEP.DIG = c.minstep;
    EXPECT_EQ(s.run(), MATSTEPHANGUP);
    EXPECT_LT(s.host.pumps, 2);  // at the first step, not after a thousand
  }
}

}  // namespace
}  // namespace zv
