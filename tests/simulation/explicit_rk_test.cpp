// The explicit Runge-Kutta steppers, their tableaux, the error norm and the step
// controllers, on problems with known solutions and no model around them.
#include "simulation/explicit_rk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "simulation/methods.h"
#include "simulation/stepper.h"

namespace zv {
namespace {

// Derivatives from a lambda, counting the calls.
class LambdaRhs : public StepperRhs {
 public:
  using F = std::function<int(long double, const double*, double*)>;
  explicit LambdaRhs(F f) : f_(std::move(f)) {}
  int operator()(long double t, const double* y, double* dy) override {
    ++calls;
    return f_(t, y, dy);
  }
  int calls = 0;

 private:
  F f_;
};

// y' = -y and the oscillator x' = v, v' = -x: their solutions are known.
LambdaRhs decay() {
  return LambdaRhs([](long double, const double* y, double* dy) {
    dy[0] = -y[0];
    return 0;
  });
}
LambdaRhs oscillator() {
  return LambdaRhs([](long double, const double* y, double* dy) {
    dy[0] = y[1];
    dy[1] = -y[0];
    return 0;
  });
}

// Steps STEPPER from T0 with Y to T1, towards LIMIT each time; the number of steps.
int integrate(Stepper& stepper, double* y, long double t0, long double t1) {
  int steps = 0;
  for (long double t = t0; t < t1; ++steps) {
    const StepOutcome out = stepper.advance(t, y, t1);
    EXPECT_EQ(out.code, 0);
    EXPECT_GT(out.end, t);
    EXPECT_LE(out.end, t1);
    if (out.code != 0 || !(out.end > t)) break;
    t = out.end;
  }
  return steps;
}

TEST(RKTableau, RowsSumToTheirStageTimesAndWeightsToOne) {
  struct Case {
    const char* name;
    const RKTableau& tab;
  };
  const Case cases[] = {{"euler", kEulerTableau}, {"rk4", kRK4Tableau}, {"dopri5", kDopri5Tableau}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double b = 0.0, e = 0.0;
    for (int s = 0; s < c.tab.stages; ++s) {
      double row = 0.0;
      for (int j = 0; j < s; ++j) row += c.tab.a[s][j];
      EXPECT_NEAR(row, c.tab.c[s], 1e-15) << "stage " << s;
      b += c.tab.b[s];
      e += c.tab.e[s];
    }
    EXPECT_NEAR(b, 1.0, 1e-15);
    EXPECT_NEAR(e, 0.0, 1e-15);  // the two solutions agree on a constant derivative
    if (c.tab.fsal) {
      for (int j = 0; j < c.tab.stages; ++j) EXPECT_EQ(c.tab.a[c.tab.stages - 1][j], c.tab.b[j]);
    }
  }
}

TEST(FixedRK, ErrorsShrinkWithTheStepAsTheirOrderSays) {
  struct Case {
    const char* name;
    const RKTableau& tab;
    double ratio;  // error ratio when the step halves: 2^order
  };
  const Case cases[] = {{"euler", kEulerTableau, 2.0}, {"rk4", kRK4Tableau, 16.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double err[2];
    for (int k = 0; k < 2; ++k) {
      LambdaRhs f = decay();
      StepperSetup s;
      s.rhs = &f;
      s.n = 1;
      s.first = k == 0 ? 0.1 : 0.05;
      const auto stepper = make_fixed_rk(c.tab, s);
      double y = 1.0;
      const int steps = integrate(*stepper, &y, 0.0L, 1.0L);
      EXPECT_EQ(steps, k == 0 ? 10 : 20);
      EXPECT_EQ(f.calls, steps * c.tab.stages);
      err[k] = std::fabs(y - std::exp(-1.0));
    }
    EXPECT_NEAR(err[0] / err[1], c.ratio, 0.15 * c.ratio);
  }
}

TEST(FixedRK, TheLastStepIsCutToEndOnTheLimit) {
  LambdaRhs f = LambdaRhs([](long double, const double*, double* dy) {
    dy[0] = 1.0;
    return 0;
  });
  StepperSetup s;
  s.rhs = &f;
  s.n = 1;
  s.first = 0.3;
  const auto stepper = make_fixed_rk(kRK4Tableau, s);
  double y = 0.0;
  StepOutcome out = stepper->advance(0.9L, &y, 1.0L);
  EXPECT_EQ(out.end, 1.0L);
  EXPECT_NEAR(y, 0.1, 1e-15);
  // A sliver left by the sum of steps is taken into the step, not left behind.
  y = 0.0;
  out = stepper->advance(0.7L - 1e-12L, &y, 1.0L);
  EXPECT_EQ(out.end, 1.0L);
}

TEST(FixedRK, AFailingDerivativeEndsTheStepWithAFatalCode) {
  LambdaRhs f = LambdaRhs([](long double t, const double*, double* dy) {
    dy[0] = 1.0;
    return t > 0.05L ? 3 : 0;
  });
  StepperSetup s;
  s.rhs = &f;
  s.n = 1;
  s.first = 0.1;
  double y = 0.0;
  EXPECT_LT(make_fixed_rk(kRK4Tableau, s)->advance(0.0L, &y, 1.0L).code, 0);
}

// The oscillator over [0, 20] by dopri5 at RTOL = ATOL = TOL.
struct Dopri5Run {
  double error;  // of the end state
  int calls, steps;
};
Dopri5Run dopri5_oscillator(double tol) {
  LambdaRhs f = oscillator();
  StepperSetup s;
  s.rhs = &f;
  s.n = 2;
  s.rtol = s.atol = tol;
  s.first = 0.01;
  const auto stepper = make_embedded_rk(kDopri5Tableau, s);
  double y[2] = {1.0, 0.0};
  const int steps = integrate(*stepper, y, 0.0L, 20.0L);
  return {std::hypot(y[0] - std::cos(20.0), y[1] + std::sin(20.0)), f.calls, steps};
}

TEST(EmbeddedRK, MeetsItsToleranceAndReusesTheLastStage) {
  for (const double tol : {1e-4, 1e-7, 1e-10}) {
    SCOPED_TRACE(tol);
    const Dopri5Run r = dopri5_oscillator(tol);
    EXPECT_LT(r.error, 200 * tol);
    // First same as last: six new evaluations per step (and rejected attempts).
    EXPECT_GE(r.calls, 6 * r.steps + 1);
    EXPECT_LE(r.calls, 6 * r.steps + 1 + 6 * 3);
  }
  // Fifth order: a thousand times the tolerance costs about 4 times the steps.
  EXPECT_LT(dopri5_oscillator(1e-10).steps, 6 * dopri5_oscillator(1e-7).steps);
}

TEST(EmbeddedRK, DenseOutputFollowsTheSolutionInsideTheStep) {
  LambdaRhs f = oscillator();
  StepperSetup s;
  s.rhs = &f;
  s.n = 2;
  s.rtol = s.atol = 1e-8;
  s.first = 0.5;
  const auto stepper = make_embedded_rk(kDopri5Tableau, s);
  ASSERT_TRUE(stepper->has_dense());
  double y[2] = {1.0, 0.0};
  long double t = 0.0L;
  for (int k = 0; k < 5; ++k) {
    const long double t0 = t;
    t = stepper->advance(t, y, 10.0L).end;
    for (double theta : {0.0, 0.25, 0.5, 0.9, 1.0}) {
      const long double tt = t0 + theta * (t - t0);
      double d[2];
      stepper->dense(tt, d);
      EXPECT_NEAR(d[0], std::cos(static_cast<double>(tt)), 1e-7) << "step " << k;
      EXPECT_NEAR(d[1], -std::sin(static_cast<double>(tt)), 1e-7) << "step " << k;
    }
  }
}

TEST(EmbeddedRK, StepsStayWithinTheStepOptionsAndResetForgetsTheLastStage) {
  LambdaRhs f = decay();
  StepperSetup s;
  s.rhs = &f;
  s.n = 1;
  s.rtol = s.atol = 1e-3;
  s.first = 0.01;
  s.max_step = 0.25;
  const auto stepper = make_embedded_rk(kDopri5Tableau, s);
  double y = 1.0;
  long double t = 0.0L;
  for (int k = 0; k < 20; ++k) {
    const StepOutcome out = stepper->advance(t, &y, 100.0L);
    EXPECT_LE(static_cast<double>(out.end - t), 0.25 + 1e-15);
    t = out.end;
  }
  const int before = f.calls;
  stepper->advance(t, &y, 100.0L);
  EXPECT_EQ(f.calls - before, 6);
  stepper->reset();
  stepper->advance(t, &y, 100.0L);
  EXPECT_GE(f.calls - before, 6 + 7);
}

TEST(EmbeddedRK, AnErrorThatCannotBeMetIsAcceptedAtTheMinimalStep) {
  // A jump in the derivative that no step can resolve within a zero tolerance.
  LambdaRhs f = LambdaRhs([](long double t, const double*, double* dy) {
    dy[0] = t < 0.5L ? 0.0 : 1.0;
    return 0;
  });
  StepperSetup s;
  s.rhs = &f;
  s.n = 1;
  s.rtol = s.atol = 0.0;
  s.first = 0.1;
  s.min_step = 0.01;
  const auto stepper = make_embedded_rk(kDopri5Tableau, s);
  double y = 0.0;
  long double t = 0.495L;
  const StepOutcome out = stepper->advance(t, &y, 1.0L);
  EXPECT_TRUE(out.at_min_step);
  EXPECT_GT(out.rejected, 0);
  EXPECT_NEAR(static_cast<double>(out.end - t), 0.01, 1e-15);
}

// Dormand and Prince's pair has its sums written out; any other tableau object takes
// the general loops. A copy of the pair must step bit for bit as the pair itself:
// the same states, step ends, rejections, dense output and derivative failures.
TEST(EmbeddedRK, TheWrittenOutPairStepsBitForBitAsTheGeneralLoops) {
  static const RKTableau copy = kDopri5Tableau;
  ASSERT_NE(&copy, &kDopri5Tableau);
  struct Trace {
    std::vector<double> values;
    std::vector<int> rejected, codes;
    int calls = 0, failures = 0;
  };
  const auto run = [](const RKTableau& tab) {
    // Predator and prey, whose derivative fails (recoverably) three times in a
    // window of time, so that the stepper has to shrink there.
    int failures = 0;
    LambdaRhs f([&failures](long double t, const double* y, double* dy) {
      if (t > 0.5L && t < 0.6L && failures < 3) return ++failures, 7;
      const double eaten = 0.4 * y[0] * y[1];
      dy[0] = 1.1 * y[0] - eaten;
      dy[1] = 0.25 * eaten - 0.4 * y[1];
      return 0;
    });
    StepperSetup s;
    s.rhs = &f;
    s.n = 2;
    s.rtol = 1e-6;
    s.atol = 1e-9;
    s.first = 0.8;  // too large: the first attempts are rejected
    s.min_step = 1e-6;
    const auto stepper = make_embedded_rk(tab, s);
    Trace tr;
    double y[2] = {10.0, 10.0};
    long double t = 0.0L;
    for (int k = 0; k < 2000 && t < 2.0L; ++k) {
      if (k == 50) stepper->reset();
      const StepOutcome out = stepper->advance(t, y, k % 7 == 0 ? t + 0.3L : 2.0L);
      tr.codes.push_back(out.code);
      if (out.code != 0) break;
      tr.rejected.push_back(out.rejected);
      tr.values.push_back(static_cast<double>(out.end));
      tr.values.insert(tr.values.end(), y, y + 2);
      double d[2];
      stepper->dense(t + (out.end - t) * 0.37L, d);
      tr.values.insert(tr.values.end(), d, d + 2);
      t = out.end;
    }
    tr.calls = f.calls;
    tr.failures = failures;
    return tr;
  };
  const Trace general = run(copy), written = run(kDopri5Tableau);
  ASSERT_GT(general.values.size(), 100u);
  EXPECT_EQ(general.codes.back(), 0);
  EXPECT_EQ(general.failures, 3);
  EXPECT_GT(std::accumulate(general.rejected.begin(), general.rejected.end(), 0), 0);
  EXPECT_EQ(written.calls, general.calls);
  EXPECT_EQ(written.rejected, general.rejected);
  EXPECT_EQ(written.codes, general.codes);
  ASSERT_EQ(written.values.size(), general.values.size());
  for (std::size_t i = 0; i < general.values.size(); ++i)
    ASSERT_EQ(std::memcmp(&written.values[i], &general.values[i], sizeof(double)), 0)
        << "entry " << i << ": " << written.values[i] << " against " << general.values[i];
}

TEST(ErrorNorm, MixesRelativeAndAbsoluteTolerance) {
  const double e[] = {1e-6, 2e-3};
  const double y0[] = {0.0, 100.0}, y1[] = {0.0, -200.0};
  // scales: 1e-6 and 1e-6 + 1e-5 * 200; q = 1 and 2e-3 / 2.001e-3
  const double q2 = 2e-3 / (1e-6 + 1e-5 * 200.0);
  EXPECT_DOUBLE_EQ(mixed_error_norm(e, y0, y1, 2, 1e-5, 1e-6), std::sqrt((1.0 + q2 * q2) / 2.0));
  EXPECT_EQ(mixed_error_norm(e, y0, y1, 0, 1e-5, 1e-6), 0.0);
  // No tolerance at all: only an exact estimate passes.
  const double zero[] = {0.0};
  EXPECT_EQ(mixed_error_norm(zero, y0, y0, 1, 0.0, 0.0), 0.0);
  EXPECT_FALSE(mixed_error_norm(e, y0, y0, 1, 0.0, 0.0) <= 1.0);
}

TEST(StepControllers, TodaysRuleShrinksByATenthAndGrowsByAnEleventh) {
  ShrinkGrowController c;
  struct Case {
    double err;
    bool accepted;
    double next;
  };
  const Case cases[] = {{1.0, false, 0.9},
                        {2.0, false, 0.9},
                        {0.7, true, 1.0},
                        {0.4, true, 1.111},
                        {NAN, false, 0.9}};
  for (const Case& k : cases) {
    double h = 1.0;
    EXPECT_EQ(c.judge(h, k.err), k.accepted) << k.err;
    EXPECT_DOUBLE_EQ(h, k.next) << k.err;
  }
}

TEST(StepControllers, PIControllerBoundsItsChangesAndDoesNotGrowAfterARejection) {
  PIController c(5);
  double h = 1.0;
  EXPECT_TRUE(c.judge(h, 0.0));  // a perfect step grows the most: tenfold
  EXPECT_DOUBLE_EQ(h, 10.0);
  h = 1.0;
  EXPECT_FALSE(c.judge(h, 1e12));  // shrinks at most fivefold
  EXPECT_DOUBLE_EQ(h, 0.2);
  h = 1.0;
  EXPECT_TRUE(c.judge(h, 1e-6));  // right after a rejection: no growth
  EXPECT_DOUBLE_EQ(h, 1.0);
  h = 1.0;
  EXPECT_TRUE(c.judge(h, 1e-6));
  EXPECT_GT(h, 1.0);
  // The error of the last accepted step enters too (h·err^-a·err_old^b): after a
  // step far within the limit the next one grows less than after one near it.
  PIController fresh(5), damped(5);
  double a = 1.0, b = 1.0, scratch = 1.0;
  damped.judge(scratch, 0.9);
  fresh.judge(a, 0.01);
  damped.judge(b, 0.01);
  EXPECT_GT(a, 1.0);
  EXPECT_GT(b, a);
}

TEST(Methods, TheTableNamesEachMethodOnceWithEnglandFirst) {
  const auto all = methods();
  ASSERT_GE(all.size(), 4u);
  EXPECT_STREQ(all[0].name, "england");
  EXPECT_EQ(all[0].make, nullptr);  // the driver's own steps
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(find_method(all[i].name), static_cast<int>(i));
    EXPECT_EQ(&method_at(static_cast<std::uint8_t>(i)), &all[i]);
    if (i > 0) {
      EXPECT_NE(all[i].make, nullptr) << all[i].name;
    }
    EXPECT_NE(method_names().find(all[i].name), std::string::npos);
  }
  EXPECT_EQ(find_method("Dopri5"), -1);
  EXPECT_EQ(find_method(""), -1);
  EXPECT_STREQ(method_at(250).name, "england");
  EXPECT_EQ(method_names().rfind("england, euler, rk4, dopri5", 0), 0u);
}

}  // namespace
}  // namespace zv
