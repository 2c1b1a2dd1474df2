#include "simulation/bdf_method.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "base/message_codes.h"
#include "simulation/cvode_stepper.h"
#include "simulation/methods.h"

namespace zv {
namespace {

// CVODE's BDF behind the stepper interface. It starts (or starts again) whenever
// the step does not begin where the last one ended, or after reset().
class BdfStepper : public Stepper {
 public:
  explicit BdfStepper(const StepperSetup& s) : setup_(s) {}

  StepOutcome advance(long double T, double* Y, long double LIMIT) override {
    StepOutcome out;
    const double t = static_cast<double>(T);
    if (!cv_.started() || restart_ || t != cv_.time()) {
      const int flag = cv_.started() ? cv_.restart(t, Y)
                                     : cv_.start(setup_.n, t, Y, settings(LIMIT), entry, this);
      if (flag != 0) return out.code = -static_cast<int>(MATSTEPHANGUP), out;
      restart_ = false;
    }
    if (cv_.set_stop_time(static_cast<double>(LIMIT)) != 0) {
      return out.code = -static_cast<int>(MATSTEPHANGUP), out;
    }
    const CvodeOutcome o = cv_.step();
    const CvodeFigures f = cv_.figures();
    const std::uint64_t failures = f.error_test_failures + f.newton_failures;
    out.rejected = static_cast<int>(failures - failures_);
    failures_ = failures;
    if (o == CvodeOutcome::Failed) {
      // A derivative's own code when one stopped the step, else: the step could not
      // be made small enough.
      const int rc = cv_.rhs_code();
      out.code = rc > 0 ? -rc : rc < 0 ? rc : -static_cast<int>(MATSTEPHANGUP);
      return out;
    }
    std::copy(cv_.state(), cv_.state() + setup_.n, Y);
    out.end = cv_.time();
    return out;
  }

  void reset() override { restart_ = true; }
  bool has_dense() const override { return true; }
  void dense(long double T, double* Y) const override {
    cv_.interpolate(static_cast<double>(T), Y);
  }

  StiffFigures figures() const {
    const CvodeFigures f = cv_.figures();
    StiffFigures s;
    s.jacobian_evaluations = f.jacobian_evaluations;
    s.newton_iterations = f.newton_iterations;
    return s;
  }

 private:
  CvodeSettings settings(long double limit) const {
    CvodeSettings c;
    c.rtol = setup_.rtol;
    c.atol = setup_.atol;
    c.max_step = setup_.max_step;
    c.min_step = setup_.min_step;
    c.stop_time = static_cast<double>(limit);
    return c;
  }
  static int entry(void* self, double t, const double* y, double* dy) {
    return (*static_cast<BdfStepper*>(self)->setup_.rhs)(t, y, dy);
  }

  StepperSetup setup_;
  CvodeStepper cv_;
  bool restart_ = false;
  std::uint64_t failures_ = 0;
};

// Dormand-Prince until stiffness shows, then BDF. Every few steps the largest
// eigenvalue of the Jacobian is estimated by power iteration on difference
// quotients (a vector kept from check to check); when the step times it stays at
// Dormand-Prince's stability bound (about 3.3 on the negative axis), the steps are
// held by stability, not by the tolerance: the model is stiff.
class AutoStepper : public Stepper {
 public:
  static constexpr int kCheckEvery = 5;   // accepted steps between estimates
  static constexpr int kStiffChecks = 3;  // estimates in a row that find it stiff
  static constexpr double kBound = 3.0;   // step times eigenvalue counted as stiff
  static constexpr int kIterations = 2;   // power iterations per estimate

  AutoStepper(const StepperSetup& s, std::unique_ptr<Stepper> explicit_stepper)
      : setup_(s),
        explicit_(std::move(explicit_stepper)),
        bdf_(s),
        y0_(s.n),
        f0_(s.n),
        v_(s.n),
        probe_(s.n),
        f1_(s.n) {}

  StepOutcome advance(long double T, double* Y, long double LIMIT) override {
    if (switch_pending_) {
      switch_pending_ = false;
      stiff_ = true;
      figures_.switched = true;
      figures_.switched_at = static_cast<double>(T);
    }
    if (stiff_) return bdf_.advance(T, Y, LIMIT);
    std::copy(Y, Y + setup_.n, y0_.begin());
    const StepOutcome out = explicit_->advance(T, Y, LIMIT);
    if (out.code != 0) return out;
    const double h = static_cast<double>(out.end - T);
    // A step cut short at the limit says nothing about the bound.
    if (h > 0.0 && out.end < LIMIT && ++since_check_ >= kCheckEvery) {
      since_check_ = 0;
      const double rho = largest_eigenvalue(out.end, Y);
      stiff_checks_ = rho * h > kBound ? stiff_checks_ + 1 : 0;
      switch_pending_ = stiff_checks_ >= kStiffChecks;
    }
    return out;
  }

  void reset() override {
    (stiff_ ? static_cast<Stepper&>(bdf_) : *explicit_).reset();
    since_check_ = 0;
  }
  bool has_dense() const override { return true; }
  void dense(long double T, double* Y) const override {
    if (stiff_)
      bdf_.dense(T, Y);
    else
      explicit_->dense(T, Y);
  }

  StiffFigures figures() const {
    StiffFigures f = bdf_.figures();
    f.switched = figures_.switched;
    f.switched_at = figures_.switched_at;
    return f;
  }

 private:
  // |lambda| of the Jacobian's largest eigenvalue at (T, Y), by power iteration
  // from the vector of the last estimate (first: the last step's change); 0 when
  // a derivative fails on the way, which then counts as no evidence.
  double largest_eigenvalue(long double t, const double* y) {
    const int n = setup_.n;
    StepperRhs& f = *setup_.rhs;
    if (f(t, y, f0_.data()) != 0) return 0.0;
    double vn = norm(v_);
    if (!(vn > 0.0) || !std::isfinite(vn)) {
      for (int i = 0; i < n; ++i) v_[i] = y[i] - y0_[i] + (i % 2 ? 1e-3 : -1e-3);
      vn = norm(v_);
    }
    double rho = 0.0;
    for (int k = 0; k < kIterations && vn > 0.0; ++k) {
      const double ny = std::sqrt(std::inner_product(y, y + n, y, 0.0));
      const double delta = 1e-7 * (1.0 + ny) / vn;
      for (int i = 0; i < n; ++i) probe_[i] = y[i] + delta * v_[i];
      if (f(t, probe_.data(), f1_.data()) != 0) return 0.0;
      for (int i = 0; i < n; ++i) v_[i] = (f1_[i] - f0_[i]) / delta;
      const double wn = norm(v_);
      rho = wn / vn;
      vn = wn;
    }
    return std::isfinite(rho) ? rho : 0.0;
  }
  static double norm(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x * x;
    return std::sqrt(s);
  }

  StepperSetup setup_;
  std::unique_ptr<Stepper> explicit_;
  BdfStepper bdf_;
  std::vector<double> y0_, f0_, v_, probe_, f1_;
  bool stiff_ = false, switch_pending_ = false;
  int since_check_ = 0, stiff_checks_ = 0;
  StiffFigures figures_;
};

}  // namespace

std::unique_ptr<Stepper> make_bdf(const StepperSetup& S) {
  return std::unique_ptr<Stepper>(new (std::nothrow) BdfStepper(S));
}

std::unique_ptr<Stepper> make_auto(const StepperSetup& S) {
  const int line = find_method("dopri5");
  if (line < 0 || !methods()[line].make) return nullptr;
  std::unique_ptr<Stepper> dopri5 = methods()[line].make(S);
  if (!dopri5) return nullptr;
  return std::unique_ptr<Stepper>(new (std::nothrow) AutoStepper(S, std::move(dopri5)));
}

StiffFigures stiff_figures(const Stepper& S) {
  if (const auto* b = dynamic_cast<const BdfStepper*>(&S)) return b->figures();
  if (const auto* a = dynamic_cast<const AutoStepper*>(&S)) return a->figures();
  return StiffFigures{};
}

}  // namespace zv
