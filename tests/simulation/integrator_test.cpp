#include "simulation/integrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "common/test_model.h"
#include "simulation/equation_groups.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

// One England step of the active model from its start vector.
struct OneStep {
  double err;
  SVECTORTYPE out;
};

OneStep one_step(ZVDATA& zv, double t, double h, bool checked) {
  OneStep s{};
  SVECTORTYPE in;
  std::memcpy(in, zv.ACTMOD.SVECTOR, sizeof in);
  const RKCOEFFS c = make_coeffs(h);
  const int ndgl = zv.ACTMOD.NOFDGL - 1;
  s.err = checked ? RK42(zv, c, t, ndgl, in, s.out) : RK4(zv, c, t, ndgl, in, s.out);
  return s;
}

TEST(England, OneStepOfDecayMatchesKnownValuesInBothVariants) {
  for (bool checked : {false, true}) {
    for (bool relative : {false, true}) {
      ZVDATA zv;
      define_model(zv, {"x. = -x"});
      set_start(zv, "x", 1.0);
      zv.GRELATIV = relative;
      const OneStep s = one_step(zv, 0.0, 0.1, checked);
      EXPECT_NEAR(s.out[0], 0.9048375, 5e-8);
      EXPECT_NEAR(s.err, relative ? 9.4400e-8 : 8.5417e-8, 5e-12) << checked << relative;
      EXPECT_EQ(zv.MATHERR, ERROK);
    }
  }
}

TEST(England, StageTimesEnterTheEstimate) {
  ZVDATA zv;
  define_model(zv, {"x. = acttime"});
  const OneStep s = one_step(zv, 0.0, 1.0, false);
  EXPECT_DOUBLE_EQ(s.out[0], 0.5);
  EXPECT_NEAR(s.err, 0.0, 1e-16);
}

TEST(England, ParametersAndNonStatesAreCopiedThrough) {
  ZVDATA zv;
  define_model(zv, {"x. = -k*x", "f = 2*x"});
  set_start(zv, "x", 1.0);
  set_start(zv, "k", 0.5);
  const OneStep s = one_step(zv, 0.0, 0.1, false);
  EXPECT_EQ(s.out[var(zv, "k")], 0.5);
  EXPECT_NEAR(s.out[var(zv, "x")], std::exp(-0.05), 1e-8);
}

TEST(England, RangeCheckedVariantReportsOverflow) {
  ZVDATA zv;
  define_model(zv, {"x. = x*1e200"});
  set_start(zv, "x", 1e200);
  one_step(zv, 0.0, 1.0, true);
  // The product x*1e200 overflows before any addition is reached.
  EXPECT_EQ(zv.MATHERR, MATNOFLOW);
}

TEST(England, PlainVariantEndsOnNonFiniteState) {
  ZVDATA zv;
  define_model(zv, {"x. = k"});
  set_start(zv, "k", 1e300);
  // k is within range, but h*k at h = 1e10 is not: the new state would be infinite.
  const OneStep s = one_step(zv, 0.0, 1e10, false);
  EXPECT_EQ(zv.MATHERR, MATNOFLOW);
  EXPECT_EQ(s.err, 0.0);
}

// Drives the attempt loop and step adjustment the way a run does, with a plan
// without fast programs.
struct Stepper {
  ZVDATA& zv;
  StepOptions opt;
  std::unique_ptr<RunPlan> plan = std::make_unique<RunPlan>();
  SVECTORTYPE vec;
  long double time = 0.0L;
  double step;

  Stepper(ZVDATA& z, StepOptions o, double first_step) : zv(z), opt(o), step(first_step) {
    std::memcpy(vec, zv.ACTMOD.SVECTOR, sizeof vec);
    std::memcpy(zv.ACTMOD.MYVEC, vec, sizeof vec);
    make_run_plan(zv, *plan, false);
    opt.PLAN = plan.get();
  }
  // Returns the step the state advanced by.
  double advance() {
    SVECTORTYPE neu;
    const StepResult r = step_attempts(zv, vec, neu, time, step, opt);
    time += r.TAKEN;
    adjust_step(*zv.GMOD, r, step, opt);
    std::memcpy(vec, neu, sizeof vec);
    return r.TAKEN;
  }
};

TEST(StepControl, StepCutAtGridIsRestoredAfterwards) {
  ZVDATA zv;
  define_model(zv, {"x. = 1"});
  Stepper s(zv, {1.0, 0.001, 0.1, 1e-3}, 0.1);
  s.time = 0.95L;
  EXPECT_NEAR(s.advance(), 0.05, 1e-15);
  EXPECT_DOUBLE_EQ(static_cast<double>(s.time), 1.0);
  // The restored 0.1 grows by 11.1 % up to the maximum, not from 0.05.
  EXPECT_DOUBLE_EQ(s.step, 0.1);
  EXPECT_NEAR(s.advance(), 0.1, 1e-15);
}

TEST(StepControl, ExactProblemGrowsStepUntilMaximum) {
  ZVDATA zv;
  define_model(zv, {"x. = 1"});
  Stepper s(zv, {100.0, 0.001, 0.5, 1e-6}, 0.01);
  double previous = 0.01;
  for (int i = 0; i < 5; ++i) {
    s.advance();
    EXPECT_NEAR(s.step, previous * 1.111, 1e-12);
    previous = s.step;
  }
  for (int i = 0; i < 40; ++i) s.advance();
  EXPECT_DOUBLE_EQ(s.step, 0.5);
  EXPECT_NEAR(s.vec[0], static_cast<double>(s.time), 1e-12);
}

TEST(StepControl, ExponentialGrowthMeetsTheErrorLimit) {
  ZVDATA zv;
  define_model(zv, {"x. = x"});
  set_start(zv, "x", 1.0);
  zv.GRELATIV = false;
  Stepper s(zv, {1.0, 1e-6, 0.1, 1e-8}, 0.05);
  while (s.time < 1.0L) s.advance();
  EXPECT_DOUBLE_EQ(static_cast<double>(s.time), 1.0);  // the grid point ends the run
  EXPECT_NEAR(s.vec[0], std::exp(1.0), 1e-6);          // local limit 1e-8 over some twenty steps
}

TEST(StepControl, UnreachableLimitFallsBackToMinimalSteps) {
  ZVDATA zv;
  define_model(zv, {"x. = -50*x"});
  set_start(zv, "x", 1.0);
  zv.GRELATIV = false;
  Stepper s(zv, {10.0, 0.01, 0.1, 1e-30}, 0.1);
  const double taken = s.advance();
  // The state belongs to the last attempt's step and the time moved by it.
  EXPECT_LT(taken, 0.01 / 0.9);
  EXPECT_GE(taken, 0.01);
  EXPECT_DOUBLE_EQ(static_cast<double>(s.time), taken);
  EXPECT_EQ(zv.MATHERR, ERROK);
  EXPECT_DOUBLE_EQ(s.step, 0.1 * std::pow(0.9, 21));  // the last attempt's step, kept
}

TEST(StepControl, ZeroStepHangsUp) {
  ZVDATA zv;
  define_model(zv, {"x. = 1"});
  Stepper s(zv, {1.0, 0.0, 0.1, 1e-3}, 0.0);
  s.advance();
  EXPECT_EQ(zv.MATHERR, MATSTEPHANGUP);
  EXPECT_EQ(static_cast<double>(s.time), 0.0);
}

TEST(StepControl, SmallRecordingIntervalUsesReciprocal) {
  ZVDATA zv;
  define_model(zv, {"x. = 1"});
  Stepper s(zv, {0.1, 0.001, 0.05, 1e-3}, 0.05);
  s.time = 0.28L;
  EXPECT_NEAR(s.advance(), 0.02, 1e-15);  // cut at 0.3
}

TEST(StepControl, ModelWithoutDifferentialEquationsStillAlignsToGrid) {
  ZVDATA zv;
  define_model(zv, {"n& = n+1"});
  Stepper s(zv, {1.0, 0.001, 0.5, 1e-3}, 0.4);
  s.time = 0.8L;
  EXPECT_NEAR(s.advance(), 0.2, 1e-15);
  EXPECT_DOUBLE_EQ(s.step, 0.4);  // restored, never grown
}

}  // namespace
}  // namespace zv
