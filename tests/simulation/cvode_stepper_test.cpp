#include "simulation/cvode_stepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zv {
namespace {

// ---- The problems, as plain callbacks with their Jacobians for the reference ----

// Robertson's chemical kinetics.
int robertson(void*, double, const double* y, double* dy) {
  dy[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
  dy[2] = 3e7 * y[1] * y[1];
  dy[1] = -dy[0] - dy[2];
  return 0;
}
void robertson_jac(double, const double* y, double* J) {
  J[0] = -0.04, J[1] = 1e4 * y[2], J[2] = 1e4 * y[1];
  J[6] = 0.0, J[7] = 6e7 * y[1], J[8] = 0.0;
  J[3] = -J[0] - J[6], J[4] = -J[1] - J[7], J[5] = -J[2] - J[8];
}

// Van der Pol's oscillator with mu = 1000.
constexpr double kMu = 1000.0;
int van_der_pol(void*, double, const double* y, double* dy) {
  dy[0] = y[1];
  dy[1] = kMu * (1.0 - y[0] * y[0]) * y[1] - y[0];
  return 0;
}
void van_der_pol_jac(double, const double* y, double* J) {
  J[0] = 0.0, J[1] = 1.0;
  J[2] = -2.0 * kMu * y[0] * y[1] - 1.0, J[3] = kMu * (1.0 - y[0] * y[0]);
}

using Rhs = int (*)(void*, double, const double*, double*);
using Jac = void (*)(double, const double*, double*);

// ---- The reference: the three-stage Radau IIA method (order 5), simplified Newton
// on the exact Jacobian, step size by step doubling. Independent of CVODE. ----

class Radau {
 public:
  Radau(int n, Rhs f, Jac jac, double rtol, double atol)
      : n_(n), f_(f), jac_(jac), rtol_(rtol), atol_(atol) {}

  // Integrates Y from T0 to each of the times OUT in turn; returns the states there.
  std::vector<std::vector<double>> run(double t0, std::vector<double> y,
                                       const std::vector<double>& out) {
    std::vector<std::vector<double>> res;
    double t = t0, h = 1e-6;
    for (double target : out) {
      while (t < target) {
        const bool last = t + h >= target;
        const double hh = last ? target - t : h;
        std::vector<double> y1 = y, y2 = y;
        bool ok = step(t, hh, y1) && step(t, hh / 2, y2) && step(t + hh / 2, hh / 2, y2);
        double err = 0.0;
        for (int i = 0; ok && i < n_; ++i) {
          const double sc = atol_ + rtol_ * std::max(std::fabs(y[i]), std::fabs(y2[i]));
          err = std::max(err, std::fabs(y2[i] - y1[i]) / 31.0 / sc);
        }
        if (!ok) err = 1e10;
        const double factor =
            std::clamp(0.9 * std::pow(std::max(err, 1e-10), -1.0 / 6.0), 0.2, 4.0);
        if (err <= 1.0) {
          t = last ? target : t + hh;
          y = y2;
          if (!last || factor < 1.0) h = hh * factor;
        } else {
          h = hh * std::min(factor, 0.5);
        }
      }
      res.push_back(y);
    }
    return res;
  }

 private:
  // One step of size H from T; false when Newton did not converge.
  bool step(double t, double h, std::vector<double>& y) const {
    const double s6 = std::sqrt(6.0);
    const double c[3] = {(4 - s6) / 10, (4 + s6) / 10, 1.0};
    const double A[3][3] = {{(88 - 7 * s6) / 360, (296 - 169 * s6) / 1800, (-2 + 3 * s6) / 225},
                            {(296 + 169 * s6) / 1800, (88 + 7 * s6) / 360, (-2 - 3 * s6) / 225},
                            {(16 - s6) / 36, (16 + s6) / 36, 1.0 / 9}};
    const int m = 3 * n_;
    std::vector<double> J(n_ * n_), M(m * m), Z(m, 0.0), F(m), yi(n_), G(m);
    jac_(t, y.data(), J.data());
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int i = 0; i < n_; ++i)
          for (int j = 0; j < n_; ++j)
            M[(a * n_ + i) * m + b * n_ + j] =
                (a == b && i == j ? 1.0 : 0.0) - h * A[a][b] * J[i * n_ + j];
    std::vector<int> piv(m);
    if (!lu(M, piv, m)) return false;
    for (int it = 0; it < 30; ++it) {
      for (int a = 0; a < 3; ++a) {
        for (int i = 0; i < n_; ++i) yi[i] = y[i] + Z[a * n_ + i];
        f_(nullptr, t + c[a] * h, yi.data(), &F[a * n_]);
      }
      double size = 0.0;
      for (int a = 0; a < 3; ++a)
        for (int i = 0; i < n_; ++i) {
          double s = Z[a * n_ + i];
          for (int b = 0; b < 3; ++b) s -= h * A[a][b] * F[b * n_ + i];
          G[a * n_ + i] = -s;
        }
      solve(M, piv, m, G);
      for (int k = 0; k < m; ++k) {
        Z[k] += G[k];
        const double sc = atol_ + rtol_ * std::fabs(y[k % n_]);
        if (!std::isfinite(Z[k])) return false;
        size = std::max(size, std::fabs(G[k]) / sc);
      }
      if (size < 1e-3) {
        for (int i = 0; i < n_; ++i) y[i] += Z[2 * n_ + i];
        return true;
      }
    }
    return false;
  }
  static bool lu(std::vector<double>& M, std::vector<int>& piv, int m) {
    for (int k = 0; k < m; ++k) {
      int p = k;
      for (int i = k + 1; i < m; ++i)
        if (std::fabs(M[i * m + k]) > std::fabs(M[p * m + k])) p = i;
      if (M[p * m + k] == 0.0) return false;
      piv[k] = p;
      if (p != k)
        for (int j = 0; j < m; ++j) std::swap(M[k * m + j], M[p * m + j]);
      for (int i = k + 1; i < m; ++i) {
        M[i * m + k] /= M[k * m + k];
        for (int j = k + 1; j < m; ++j) M[i * m + j] -= M[i * m + k] * M[k * m + j];
      }
    }
    return true;
  }
  static void solve(const std::vector<double>& M, const std::vector<int>& piv, int m,
                    std::vector<double>& b) {
    for (int k = 0; k < m; ++k) {
      std::swap(b[k], b[piv[k]]);
      for (int i = k + 1; i < m; ++i) b[i] -= M[i * m + k] * b[k];
    }
    for (int k = m - 1; k >= 0; --k) {
      for (int j = k + 1; j < m; ++j) b[k] -= M[k * m + j] * b[j];
      b[k] /= M[k * m + k];
    }
  }

  int n_;
  Rhs f_;
  Jac jac_;
  double rtol_, atol_;
};

// Runs the stepper from Y0 at T0 to the stop time and returns the states at OUT,
// interpolated inside the steps; LOWEST[i] becomes the smallest value of y[i] met.
struct StepperRun {
  std::vector<std::vector<double>> at;
  std::vector<double> lowest;
  CvodeFigures figures;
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
  while (next < out.size()) {
    r.last = st.step();
    if (r.last == CvodeOutcome::Failed) {
      ADD_FAILURE() << "failed at t = " << st.time() << ": " << st.message();
      break;
    }
    for (int i = 0; i < n; ++i) r.lowest[i] = std::min(r.lowest[i], st.state()[i]);
    while (next < out.size() && out[next] <= st.time()) {
      EXPECT_EQ(st.interpolate(out[next], y.data()), 0);
      r.at.push_back(y);
      ++next;
    }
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
  const auto ref = Radau(3, robertson, robertson_jac, 1e-10, 1e-16).run(0.0, y0, out);
  for (std::size_t k = 0; k < out.size(); ++k) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && ref[k][i] <= 1e-12) continue;
      EXPECT_NEAR(r.at[k][i], ref[k][i], 1e-4 * std::fabs(ref[k][i]))
          << "y" << i + 1 << " at t = " << out[k];
    }
  }
  // Published values at t = 40, for both.
  const double lit[3] = {0.7158270687, 9.185534764e-6, 0.2841637457};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r.at[2][i], lit[i], 1e-6 * lit[i]) << "y" << i + 1;
    EXPECT_NEAR(ref[2][i], lit[i], 1e-6 * lit[i]) << "reference y" << i + 1;
  }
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
    EXPECT_NEAR(r.at[0][i], ref[0][i], 1e-4 * std::max(1.0, std::fabs(ref[0][i]))) << "y" << i + 1;
  }
  EXPECT_LT(r.figures.steps, 20000u);
}

// dy/dt = -y, with the time of its calls noted and failures planted.
struct Decay {
  int recoverable_once_after = 0;  // a positive code on the first call past this time
  double fail_from = HUGE_VAL;     // a positive code from this state on (overflow)
  bool fatal = false;              // a negative code at the first call
  int calls = 0;
};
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
  const int code = decay(u, t, y, dy);
  dy[0] = 1.0;
  return code;
}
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
  ASSERT_EQ(o, CvodeOutcome::Root);
  EXPECT_NEAR(st.time(), 0.5, 1e-9);
  EXPECT_EQ(st.roots()[0], 1);
  EXPECT_EQ(st.roots()[1], 0);
  while (o != CvodeOutcome::Stop && o != CvodeOutcome::Failed) o = st.step();
  ASSERT_EQ(o, CvodeOutcome::Stop);
  EXPECT_EQ(st.time(), 3.0);
  EXPECT_NEAR(st.state()[0], 3.0, 1e-9);
  double mid = 0.0;
  ASSERT_EQ(st.interpolate((st.step_start() + st.time()) / 2, &mid), 0);
  EXPECT_NEAR(mid, (st.step_start() + st.time()) / 2, 1e-9);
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
  Case cases[] = {
      {"one failure on the way", Decay{2, HUGE_VAL, false, 0}, decay, CvodeOutcome::Stop, 0},
      {"growth past a bound", Decay{0, 2.0, false, 0}, growth, CvodeOutcome::Failed, 65},
      {"fatal", Decay{0, HUGE_VAL, true, 0}, decay, CvodeOutcome::Failed, -1},
  };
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
  EXPECT_LE(st.time(), 1.0 + 1e-9);
  EXPECT_GT(st.time(), 0.9);
}

TEST(CvodeStepper, RefusesBadSettings) {
  CvodeStepper st;
  const double y0 = 1.0;
  Decay d;
  CvodeSettings s;
  s.rtol = -1.0;
  EXPECT_LT(st.start(1, 0.0, &y0, s, decay, &d), 0);
  EXPECT_FALSE(st.started());
  EXPECT_LT(st.start(0, 0.0, &y0, CvodeSettings{}, decay, &d), 0);
  EXPECT_EQ(st.step(), CvodeOutcome::Failed);
}

}  // namespace
}  // namespace zv
