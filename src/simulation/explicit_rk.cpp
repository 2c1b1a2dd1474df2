#include "simulation/explicit_rk.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace zv {
namespace {

using LD = long double;

// A step that reaches within this fraction of itself of the limit ends on the
// limit: the sum of many fixed steps must not leave a sliver before a grid point.
constexpr double kSnap = 1e-6;

// The weight of the last step's error in the PI controller: small, as the step
// sequence of a smooth model needs little smoothing and every damped growth costs
// steps (0.04 took 3 % more evaluations on predator and prey than none).
constexpr double kPIBeta = 0.01;

// The stage values K of one tableau for N states, and the trial vector.
struct StageWork {
  StageWork(int stages, int n) : k(static_cast<std::size_t>(stages) * n), trial(n), n(n) {}
  double* operator[](int s) { return &k[static_cast<std::size_t>(s) * n]; }
  const double* operator[](int s) const { return &k[static_cast<std::size_t>(s) * n]; }
  std::vector<double> k, trial;
  int n;
};

// Y + H·Σ a[s][j]·k_j over the stages before S, into W.trial.
void form_trial(const RKTableau& tab, StageWork& w, const double* y, double h, int s) {
  for (int i = 0; i < w.n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < s; ++j)
      if (tab.a[s][j] != 0.0) sum += tab.a[s][j] * w[j][i];
    w.trial[i] = y[i] + h * sum;
  }
}

// The time of stage S of the step from T by H that ends at END.
LD stage_time(const RKTableau& tab, int s, LD t, double h, LD end) {
  return tab.c[s] == 1.0 ? end : t + static_cast<LD>(tab.c[s]) * h;
}

// ---- Fixed step ----

class FixedRK : public Stepper {
 public:
  FixedRK(const RKTableau& tab, const StepperSetup& s) : tab_(tab), s_(s), w_(tab.stages, s.n) {}

  StepOutcome advance(long double T, double* Y, long double LIMIT) override {
    StepOutcome out;
    double h = s_.first;
    LD end = T + h;
    if (end >= LIMIT - static_cast<LD>(kSnap) * h) {
      end = LIMIT;
      h = static_cast<double>(LIMIT - T);
    }
    for (int s = 0; s < tab_.stages; ++s) {
      form_trial(tab_, w_, Y, h, s);
      const int code = (*s_.rhs)(stage_time(tab_, s, T, h, end), w_.trial.data(), w_[s]);
      // A fixed step cannot try again smaller: any failure ends the run.
      if (code != 0) return out.code = code < 0 ? code : -code, out;
    }
    for (int i = 0; i < s_.n; ++i) {
      double sum = 0.0;
      for (int s = 0; s < tab_.stages; ++s) sum += tab_.b[s] * w_[s][i];
      Y[i] += h * sum;
    }
    out.end = end;
    return out;
  }

 private:
  const RKTableau& tab_;
  StepperSetup s_;
  StageWork w_;
};

// ---- Embedded pair with step control and dense output ----

// With KNOWN the tableau is Dormand and Prince's, known when compiling: its sums are
// written out with the zero weights left away, the same sums in the same order as
// the general loops.
template <bool KNOWN = false>
class EmbeddedRK : public Stepper {
 public:
  EmbeddedRK(const RKTableau& tab, const StepperSetup& s)
      : tab_(tab),
        s_(s),
        w_(tab.stages, s.n),
        control_(tab.order, kPIBeta),
        y0_(s.n),
        y1_(s.n),
        err_(s.n),
        r_(5 * static_cast<std::size_t>(s.n)) {
    h_ = s.first > 0.0 ? s.first : std::max(s.min_step, 1e-6);
  }

  StepOutcome advance(long double T, double* Y, long double LIMIT) override {
    StepOutcome out;
    std::copy(Y, Y + s_.n, y0_.begin());
    if (!first_valid_) {
      if (const int code = (*s_.rhs)(T, Y, w_[0]); code != 0)
        return out.code = -std::abs(code), out;
      first_valid_ = true;
    }
    for (;;) {
      double h = bounded(h_);
      bool to_limit = false;
      LD end = T + h;
      if (end >= LIMIT - static_cast<LD>(kSnap) * h) {
        end = LIMIT;
        h = static_cast<double>(LIMIT - T);
        to_limit = true;
      }
      const int code = stages(T, h, end);
      if (code < 0) return out.code = code, out;
      double proposal = h;
      bool accepted = false;
      if (code == 0) {
        const double norm = estimate(h);
        accepted = control_.judge(proposal, norm);
      } else {
        proposal = h / 4.0;  // the derivatives failed where a smaller step may not
      }
      if (!accepted && h <= s_.min_step) {
        // The step cannot shrink further: take it as it is, as England's method does.
        if (code != 0) return out.code = -code, out;
        out.at_min_step = true;
        accepted = true;
        proposal = s_.min_step;
      }
      if (accepted) {
        h_ = to_limit ? std::max(h_, proposal) : proposal;
        finish(T, h, Y);
        out.end = end;
        return out;
      }
      h_ = proposal;
      ++out.rejected;
    }
  }

  void reset() override {
    first_valid_ = false;
    control_.reset();
  }

  bool has_dense() const override { return tab_.dense; }

  void dense(long double T, double* Y) const override {
    const double theta = static_cast<double>((T - t0_) / static_cast<LD>(hlast_));
    const double theta1 = 1.0 - theta;
    const std::size_t n = static_cast<std::size_t>(s_.n);
    for (std::size_t i = 0; i < n; ++i) {
      Y[i] = r_[i] +
             theta * (r_[n + i] +
                      theta1 * (r_[2 * n + i] + theta * (r_[3 * n + i] + theta1 * r_[4 * n + i])));
    }
  }

 private:
  // H within the step options.
  double bounded(double h) const {
    if (s_.max_step > 0.0) h = std::min(h, s_.max_step);
    return std::max(h, s_.min_step);
  }

  // The weight of stage J in row ROW of the tableau's a (KIND 0), in e (1) or in d (2).
  template <int KIND, int ROW, int J>
  static constexpr double weight() {
    if constexpr (KIND == 0) {
      return kDopri5Tableau.a[ROW][J];
    } else if constexpr (KIND == 1) {
      return kDopri5Tableau.e[J];
    } else {
      return kDopri5Tableau.d[J];
    }
  }

  // Σ weight·k_J[i] over the stages J in order, zero weights passed over, from 0.0.
  template <int KIND, int ROW, int... J>
  double weighted(std::size_t i, std::integer_sequence<int, J...>) const {
    double sum = 0.0;
    ((weight<KIND, ROW, J>() != 0.0 ? (void)(sum += weight<KIND, ROW, J>() * w_[J][i]) : (void)0),
     ...);
    return sum;
  }

  // Stage S of the step from T by H, as the loop of stages() does it.
  template <int S>
  int known_stage(LD t, double h, LD end) {
    const std::size_t n = static_cast<std::size_t>(s_.n);
    double* trial = w_.trial.data();
    for (std::size_t i = 0; i < n; ++i)
      trial[i] = y0_[i] + h * weighted<0, S>(i, std::make_integer_sequence<int, S>{});
    if constexpr (kDopri5Tableau.fsal && S == kDopri5Tableau.stages - 1)
      std::copy(trial, trial + n, y1_.begin());
    return (*s_.rhs)(stage_time(kDopri5Tableau, S, t, h, end), trial, w_[S]);
  }

  template <int... S>
  int known_stages(LD t, double h, LD end, std::integer_sequence<int, S...>) {
    int code = 0;
    ((code = code != 0 ? code : known_stage<S + 1>(t, h, end)), ...);
    return code;
  }

  // Stages 2.. of the step from T by H (stage 1 is at hand); the new state into y1_.
  int stages(LD t, double h, LD end) {
    if constexpr (KNOWN && kDopri5Tableau.fsal) {
      return known_stages(t, h, end, std::make_integer_sequence<int, kDopri5Tableau.stages - 1>{});
    }
    for (int s = 1; s < tab_.stages; ++s) {
      form_trial(tab_, w_, y0_.data(), h, s);
      if (tab_.fsal && s == tab_.stages - 1)
        std::copy(w_.trial.begin(), w_.trial.end(), y1_.begin());
      if (const int code = (*s_.rhs)(stage_time(tab_, s, t, h, end), w_.trial.data(), w_[s]))
        return code;
    }
    if (!tab_.fsal) {
      for (int i = 0; i < s_.n; ++i) {
        double sum = 0.0;
        for (int s = 0; s < tab_.stages; ++s) sum += tab_.b[s] * w_[s][i];
        y1_[i] = y0_[i] + h * sum;
      }
    }
    return 0;
  }

  // The error norm of the step by H just computed.
  double estimate(double h) {
    if constexpr (KNOWN) {
      for (int i = 0; i < s_.n; ++i)
        err_[i] = h * weighted<1, 0>(i, std::make_integer_sequence<int, kDopri5Tableau.stages>{});
      return mixed_error_norm(err_.data(), y0_.data(), y1_.data(), s_.n, s_.rtol, s_.atol);
    }
    for (int i = 0; i < s_.n; ++i) {
      double sum = 0.0;
      for (int s = 0; s < tab_.stages; ++s)
        if (tab_.e[s] != 0.0) sum += tab_.e[s] * w_[s][i];
      err_[i] = h * sum;
    }
    return mixed_error_norm(err_.data(), y0_.data(), y1_.data(), s_.n, s_.rtol, s_.atol);
  }

  // Takes the step from T by H: the new state into Y, the dense output's
  // coefficients, the last stage as the next first one.
  void finish(LD t, double h, double* Y) {
    const std::size_t n = static_cast<std::size_t>(s_.n);
    const int last = tab_.stages - 1;
    for (std::size_t i = 0; i < n; ++i) {
      const double diff = y1_[i] - y0_[i];
      const double bspl = h * w_[0][i] - diff;
      r_[i] = y0_[i];
      r_[n + i] = diff;
      r_[2 * n + i] = bspl;
      r_[3 * n + i] = diff - h * w_[last][i] - bspl;
      double sum = 0.0;
      if constexpr (KNOWN) {
        sum = weighted<2, 0>(i, std::make_integer_sequence<int, kDopri5Tableau.stages>{});
      } else {
        for (int s = 0; s < tab_.stages; ++s)
          if (tab_.d[s] != 0.0) sum += tab_.d[s] * w_[s][i];
      }
      r_[4 * n + i] = h * sum;
      Y[i] = y1_[i];
    }
    t0_ = t;
    hlast_ = h;
    if (tab_.fsal) {
      std::copy(w_[last], w_[last] + n, w_[0]);
    } else {
      first_valid_ = false;
    }
  }

  const RKTableau& tab_;
  StepperSetup s_;
  StageWork w_;
  PIController control_;
  std::vector<double> y0_, y1_, err_, r_;
  double h_ = 0.0;
  bool first_valid_ = false;
  LD t0_ = 0.0L;
  double hlast_ = 1.0;
};

}  // namespace

std::unique_ptr<Stepper> make_fixed_rk(const RKTableau& TAB, const StepperSetup& S) {
  return std::unique_ptr<Stepper>(new (std::nothrow) FixedRK(TAB, S));
}

std::unique_ptr<Stepper> make_embedded_rk(const RKTableau& TAB, const StepperSetup& S) {
  // Dormand and Prince's pair, the method of most runs, with its sums written out.
  if (&TAB == &kDopri5Tableau)
    return std::unique_ptr<Stepper>(new (std::nothrow) EmbeddedRK<true>(TAB, S));
  return std::unique_ptr<Stepper>(new (std::nothrow) EmbeddedRK<>(TAB, S));
}

}  // namespace zv
