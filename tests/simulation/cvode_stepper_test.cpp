/*
 * Tests a stepper that advances an ODE system one internal step per step() call and reports Step,
 * Root, Stop or Failed, with dense output through interpolate() inside the step just taken. Stiff
 * problems (Robertson, and Van der Pol with mu = 1000) are checked against a Radau reference run
 * with tighter tolerances. A decay callback with planted return codes checks that positive codes
 * are retried while negative codes end the run. start() must succeed before step(), and restart()
 * replaces the state at a given time while the counters keep running.
 */
#include "simulation/cvode_stepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "radau_reference.h"

namespace zv {
namespace {

// ---- The problems, as plain callbacks with their Jacobians for the reference ----

// Van der Pol's oscillator with mu = 1000.
constexpr double kMu = 1000.0;
// The second-order oscillator written as a first-order system; a return of 0 reports success to
// the stepper.
int van_der_pol(void*, double, const double* y, double* dy) {
  dy[0] = y[1];
  dy[1] = kMu * (1.0 - y[0] * y[0]) * y[1] - y[0];
  return 0;
}
// Row-major 2x2 Jacobian: J[0], J[1] are the partials of dy[0] and J[2], J[3] those of dy[1]; only
// the Radau reference uses it.
void van_der_pol_jac(double, const double* y, double* J) {
  J[0] = 0.0, J[1] = 1.0;
  J[2] = -2.0 * kMu * y[0] * y[1] - 1.0, J[3] = kMu * (1.0 - y[0] * y[0]);
}

// Runs the stepper from Y0 at T0 to the stop time and returns the states at OUT,
// interpolated inside the steps; LOWEST[i] becomes the smallest value of y[i] met.
struct StepperRun {
  // One state vector per output time that was served, in the order of OUT.
  std::vector<std::vector<double>> at;
  std::vector<double> lowest;
  CvodeFigures figures;
  // Stays Failed when the loop never runs, as with an empty OUT.
  CvodeOutcome last = CvodeOutcome::Failed;
};
StepperRun run_stepper(int n, Rhs f, const std::vector<double>& y0, const CvodeSettings& s,
                       const std::vector<double>& out) {
  CvodeStepper st;
  StepperRun r;
  EXPECT_EQ(st.start(n, 0.0, y0.data(), s, f, nullptr), 0) << st.message();
  r.lowest = y0;
  std::size_t next = 0;
  std::vector<double> y(n);
  // The loop ends when every output time is served, on Failed, or on Stop.
  while (next < out.size()) {
    r.last = st.step();
    if (r.last == CvodeOutcome::Failed) {
      ADD_FAILURE() << "failed at t = " << st.time() << ": " << st.message();
      break;
    }
    // Only states at step ends are tracked, not interpolated ones.
    for (int i = 0; i < n; ++i) r.lowest[i] = std::min(r.lowest[i], st.state()[i]);
    // An output time is served once a step has reached or passed it, so interpolate is only asked
    // for times inside the step just taken; one long step can serve several output times.
    while (next < out.size() && out[next] <= st.time()) {
      EXPECT_EQ(st.interpolate(out[next], y.data()), 0);
      r.at.push_back(y);
      ++next;
    }
    // Stop ends the run even if output times remain, which the callers' size assertions then
    // catch.
    if (r.last == CvodeOutcome::Stop) break;
  }
  r.figures = st.figures();
  return r;
}

TEST(CvodeStepper, RobertsonAgreesWithRadauAndTheLiterature) {
  const std::vector<double> out = {0.4, 4.0, 40.0, 400.0, 4e3, 4e4, 1e5};
  const std::vector<double> y0 = {1.0, 0.0, 0.0};
  CvodeSettings s;
  s.rtol = 1e-8;
  s.atol = 1e-14;
  s.stop_time = 1e5;
  const StepperRun r = run_stepper(3, robertson, y0, s, out);
  ASSERT_EQ(r.at.size(), out.size());
  EXPECT_EQ(r.last, CvodeOutcome::Stop);
  // The reference runs with tighter tolerances, so its own error stays small against the 1e-4
  // relative comparison below.
  const auto ref = Radau(3, robertson, robertson_jac, 1e-10, 1e-16).run(0.0, y0, out);
  for (std::size_t k = 0; k < out.size(); ++k) {
    for (int i = 0; i < 3; ++i) {
      // Near zero a bound of 1e-4 times the reference is too small to compare against, so tiny y2
      // values are skipped.
      if (i == 1 && ref[k][i] <= 1e-12) continue;
      EXPECT_NEAR(r.at[k][i], ref[k][i], 1e-4 * std::fabs(ref[k][i]))
          << "y" << i + 1 << " at t = " << out[k];
    }
  }
  // Published values at t = 40, for both.
  const double lit[3] = {0.7158270687, 9.185534764e-6, 0.2841637457};
  for (int i = 0; i < 3; ++i) {
    // Index 2 is the third output time, t = 40.
    EXPECT_NEAR(r.at[2][i], lit[i], 1e-6 * lit[i]) << "y" << i + 1;
    EXPECT_NEAR(ref[2][i], lit[i], 1e-6 * lit[i]) << "reference y" << i + 1;
  }
  // y2 may dip below zero by at most round-off at any step end.
  EXPECT_GE(r.lowest[1], -1e-12);
  EXPECT_GT(r.figures.jacobian_evaluations, 0u);
  EXPECT_GT(r.figures.newton_iterations, 0u);
  // A stiff method needs hundreds of steps here, not millions.
  EXPECT_LT(r.figures.steps, 5000u);
}

TEST(CvodeStepper, VanDerPolStiffEndStateAgreesWithRadau) {
  const std::vector<double> out = {3000.0};
  const std::vector<double> y0 = {2.0, 0.0};
  CvodeSettings s;
  s.rtol = 1e-9;
  s.atol = 1e-11;
  s.stop_time = 3000.0;
  const StepperRun r = run_stepper(2, van_der_pol, y0, s, out);
  ASSERT_EQ(r.at.size(), 1u);
  const auto ref = Radau(2, van_der_pol, van_der_pol_jac, 1e-10, 1e-12).run(0.0, y0, out);
  for (int i = 0; i < 2; ++i) {
    // The tolerance is relative above magnitude 1 and absolute below it: a reference of 1.5 allows
    // 1.5e-4, one of 0.01 allows 1e-4.
    EXPECT_NEAR(r.at[0][i], ref[0][i], 1e-4 * std::max(1.0, std::fabs(ref[0][i]))) << "y" << i + 1;
  }
  EXPECT_LT(r.figures.steps, 20000u);
}

// dy/dt = -y, with the time of its calls noted and failures planted.
struct Decay {
  // Compared with t; set to 0 after it fires, so it fires only once.
  int recoverable_once_after = 0;  // a positive code on the first call past this time
  // HUGE_VAL means no state triggers it.
  double fail_from = HUGE_VAL;     // a positive code from this state on (overflow)
  bool fatal = false;              // a negative code at the first call
  int calls = 0;
};
// Order of checks: fatal first, then the once-only recoverable code, then the state bound; calls
// are counted even when a code is returned.
int decay(void* u, double t, const double* y, double* dy) {
  Decay& d = *static_cast<Decay*>(u);
  ++d.calls;
  if (d.fatal) return -1;
  if (d.recoverable_once_after > 0 && t > d.recoverable_once_after) {
    d.recoverable_once_after = 0;
    return 64;
  }
  if (y[0] >= d.fail_from) return 65;
  dy[0] = -y[0];
  return 0;
}
// dy/dt = 1.
int growth(void* u, double t, const double* y, double* dy) {
  // Reuses decay's planted failures but overwrites the derivative with 1, so the state is y0 + t.
  const int code = decay(u, t, y, dy);
  dy[0] = 1.0;
  return code;
}
// Two root functions: g[0] crosses zero at y = 0.5, and g[1] at y = 10, which a growth run from 0
// stopping at 3 never reaches.
int at_half(void*, double, const double* y, double* g) {
  g[0] = y[0] - 0.5;
  g[1] = y[0] - 10.0;  // never reached
  return 0;
}

TEST(CvodeStepper, StopTimeRootsAndDenseOutput) {
  Decay d;
  CvodeStepper st;
  CvodeSettings s;
  s.rtol = 1e-9;
  s.atol = 1e-12;
  s.stop_time = 3.0;
  const double y0 = 0.0;
  ASSERT_EQ(st.start(1, 0.0, &y0, s, growth, &d, 2, at_half), 0);
  CvodeOutcome o = st.step();
  while (o == CvodeOutcome::Step) o = st.step();
  // With y = t the root lies at t = 0.5.
  ASSERT_EQ(o, CvodeOutcome::Root);
  EXPECT_NEAR(st.time(), 0.5, 1e-9);
  // roots() flags per function which one crossed: 1 for g[0], 0 for g[1].
  EXPECT_EQ(st.roots()[0], 1);
  EXPECT_EQ(st.roots()[1], 0);
  while (o != CvodeOutcome::Stop && o != CvodeOutcome::Failed) o = st.step();
  ASSERT_EQ(o, CvodeOutcome::Stop);
  // The stop time is met exactly, not overshot.
  EXPECT_EQ(st.time(), 3.0);
  EXPECT_NEAR(st.state()[0], 3.0, 1e-9);
  double mid = 0.0;
  // Since y = t exactly, the interpolant at the midpoint of the last step equals that time.
  ASSERT_EQ(st.interpolate((st.step_start() + st.time()) / 2, &mid), 0);
  EXPECT_NEAR(mid, (st.step_start() + st.time()) / 2, 1e-9);
  // A nonzero result means the time lies outside the last step.
  EXPECT_NE(st.interpolate(st.time() + 1.0, &mid), 0);  // outside the last step
}

TEST(CvodeStepper, RestartFromAChangedState) {
  Decay d;
  CvodeStepper st;
  CvodeSettings s;
  s.rtol = 1e-9;
  s.atol = 1e-12;
  s.stop_time = 3.0;
  const double y0 = 1.0;
  ASSERT_EQ(st.start(1, 0.0, &y0, s, decay, &d), 0);
  while (st.time() < 1.0) ASSERT_NE(st.step(), CvodeOutcome::Failed);
  const double t1 = st.time();
  const std::uint64_t steps_before = st.figures().steps;
  const double changed = 5.0;  // a policy set the state
  ASSERT_EQ(st.restart(t1, &changed), 0);
  CvodeOutcome o = st.step();
  while (o == CvodeOutcome::Step) o = st.step();
  ASSERT_EQ(o, CvodeOutcome::Stop);
  // From the restart the solution is 5 e^-(t - t1), evaluated at the stop time 3.
  EXPECT_NEAR(st.state()[0], 5.0 * std::exp(-(3.0 - t1)), 1e-7);
  EXPECT_GT(st.figures().steps, steps_before);  // the counters go on over a restart
}

TEST(CvodeStepper, RecoverableErrorsRetryAndOnlyEndTheRunWhenTheStepCannotShrink) {
  CvodeSettings s;
  s.rtol = 1e-8;
  s.atol = 1e-10;
  s.stop_time = 5.0;
  struct Case {
    const char* what;
    Decay d;
    Rhs f;
    CvodeOutcome end;
    int code;
  };
  // First case: one code 64 on the first call past t = 2, then a normal run to the stop. Second: y
  // = 1 + t reaches the bound 2 at t = 1, the step cannot shrink past it, so the run fails with
  // 65. Third: -1 on the first call ends the run at once.
  Case cases[] = {
      {"one failure on the way", Decay{2, HUGE_VAL, false, 0}, decay, CvodeOutcome::Stop, 0},
      {"growth past a bound", Decay{0, 2.0, false, 0}, growth, CvodeOutcome::Failed, 65},
      {"fatal", Decay{0, HUGE_VAL, true, 0}, decay, CvodeOutcome::Failed, -1},
  };
  // Taken by reference so the callback mutates the case's own Decay.
  for (Case& c : cases) {
    CvodeStepper st;
    const double y0 = 1.0;
    ASSERT_EQ(st.start(1, 0.0, &y0, s, c.f, &c.d), 0) << c.what;
    CvodeOutcome o = st.step();
    while (o == CvodeOutcome::Step) o = st.step();
    EXPECT_EQ(o, c.end) << c.what;
    if (c.end == CvodeOutcome::Failed) {
      EXPECT_EQ(st.rhs_code(), c.code) << c.what;
      EXPECT_NE(st.failure(), 0) << c.what;
    } else {
      EXPECT_NEAR(st.state()[0], std::exp(-5.0), 1e-6) << c.what;
    }
  }
  // The bound is met at y = 2, t = 1: the run cannot pass it.
  Decay d{0, 2.0, false, 0};
  CvodeStepper st;
  const double y0 = 1.0;
  ASSERT_EQ(st.start(1, 0.0, &y0, s, growth, &d), 0);
  while (st.step() == CvodeOutcome::Step) {
  }
  // The run ends within 1e-9 of t = 1 from below, and above 0.9.
  EXPECT_LE(st.time(), 1.0 + 1e-9);
  EXPECT_GT(st.time(), 0.9);
}

TEST(CvodeStepper, RefusesBadSettings) {
  CvodeStepper st;
  const double y0 = 1.0;
  Decay d;
  CvodeSettings s;
  // A negative relative tolerance is refused and leaves the stepper unstarted.
  s.rtol = -1.0;
  EXPECT_LT(st.start(1, 0.0, &y0, s, decay, &d), 0);
  EXPECT_FALSE(st.started());
  // Zero equations are refused too, and step() on an unstarted stepper returns Failed.
  EXPECT_LT(st.start(0, 0.0, &y0, CvodeSettings{}, decay, &d), 0);
  EXPECT_EQ(st.step(), CvodeOutcome::Failed);
}

}  // namespace
}  // namespace zv
