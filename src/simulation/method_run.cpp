#include "simulation/method_run.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "simulation/bdf_method.h"
#include "simulation/equation_groups.h"
#include "simulation/evaluator.h"
#include "simulation/methods.h"
#include "simulation/time_events.h"

namespace zv {
namespace {

using LD = long double;

// The first point of the recording grid after T.
LD next_grid_point(LD t, double tstep) {
  const LD k = std::floor(t / tstep) + 1.0L;
  const LD g = k * tstep;
  return g > t ? g : (k + 1.0L) * tstep;
}

// The truth of a condition's comparison.
bool holds(COMPOPTYPE op, double L, double R) {
  switch (op) {
    case EQ:
      return L == R;
    case LT:
      return L < R;
    case GT:
      return L > R;
  }
  return false;
}

class MethodRunImpl : public MethodRun {
 public:
  MethodRunImpl(ZVDATA& zv, RunPlan& plan, std::uint8_t method, const StepOptions& O)
      : zv_(zv), plan_(plan), rhs_(zv, plan) {
    const MODDESCR& m = *zv.GMOD;
    const Method& me = method_at(method);
    n_ = m.NOFDGL;
    StepperSetup s;
    s.rhs = &rhs_;
    s.n = n_;
    // With the absolute error measure the error limit is the absolute tolerance alone.
    s.rtol = zv.GRELATIV ? O.ERRLIMIT : 0.0;
    s.atol = zv.GRELATIV ? zv.GABSTOL : O.ERRLIMIT;
    s.min_step = O.MINSTEP;
    s.max_step = O.MAXSTEP;
    s.first = zv.SDESCR.STEP.DIG;
    rhs_.recoverable = stiff_ = me.stiff;
    y_.resize(static_cast<std::size_t>(n_));
    y0_.resize(static_cast<std::size_t>(n_));
    dense_y_.resize(static_cast<std::size_t>(n_));
    stepper_ = me.make(s);
    dense_ = stepper_ && stepper_->has_dense();
    // Difference equations advance on the grid: their steps must end there.
    cut_grid_ = !dense_ || m.NOFDIFF > 0;
    locate_ = dense_ && plan.has_conditions && (plan.has_vstates || plan.has_eqstates);
    // The methods that locate events end their steps on the time functions' switches.
    if (dense_) gathered_ = switches_.gather(m);
  }

  bool ready() const { return stepper_ != nullptr && gathered_; }

  StepResult step(SVECTORTYPE& ALTVEC, SVECTORTYPE& NEUVEC, long double TIME,
                  const StepOptions& O) override {
    MODDESCR& m = *zv_.GMOD;
    StepResult r;
    row_ready = false;
    RESETRANDOM(plan_);
    if (changed_from_outside(ALTVEC)) {
      stepper_->reset();
      truth_valid_ = false;
    } else if (switched_) {
      stepper_->reset();  // the derivatives jump here: nothing before it carries over
    }
    switched_ = false;
    double* const y = y_.data();
    const double* const y0 = y0_.data();
    std::copy(ALTVEC, ALTVEC + n_, y);
    std::copy(ALTVEC, ALTVEC + n_, y0_.begin());
    rhs_.set_base(ALTVEC);
    LD limit = limit_of(TIME, O);
    const double next_switch = switches_.next_after(zv_, TIME, ALTVEC);
    const bool to_switch = next_switch <= limit;
    if (to_switch) limit = next_switch;
    rhs_.ceiling = to_switch ? static_cast<LD>(std::nextafter(next_switch, -HUGE_VAL)) : HUGE_VALL;
    // One set of stages for the whole step: the checks that choose their way are
    // made once instead of at every evaluation.
    stages_.emplace(zv_, plan_, n_ - 1);
    rhs_.hold_stages(&*stages_);
    const StepOutcome out = stepper_->advance(TIME, y, limit);
    rhs_.hold_stages(nullptr);
    stages_.reset();
    rhs_.ceiling = HUGE_VALL;
    zv_.GSTATS.rejected += static_cast<std::uint64_t>(out.rejected);
    if (stiff_) note_stiff_figures();
    if (out.code != 0) {
      if (zv_.MATHERR == ERROK) zv_.MATHERR = static_cast<MSGCODE>(-out.code);
      expect_valid_ = false;
      r.END = TIME;
      return r;
    }
    if (out.at_min_step) ++zv_.GSTATS.min_step_hits;
    LD end = out.end;
    if (locate_) end = locate(ALTVEC, TIME, y0, end, y);
    switched_ = to_switch && end == limit;
    zv_.SYSSTEP = end - TIME;
    RESETSUBST(m, plan_);
    CALCSUBST(zv_, plan_, ALTVEC, end);
    copy_span(plan_, ALTVEC, NEUVEC);
    std::copy(y, y + n_, NEUVEC);
    if (dense_) grid_row(TIME, end, NEUVEC, O);
    remember(NEUVEC);
    r.STEPSAVE = r.TAKEN = static_cast<double>(end - TIME);
    r.END = end;
    return r;
  }

 private:
  // Where the step from TIME must end at the latest.
  LD limit_of(LD time, const StepOptions& O) const {
    LD limit = O.TEND;
    if (cut_grid_ && O.TSTEP > 0.0) limit = std::min(limit, next_grid_point(time, O.TSTEP));
    return limit;
  }

  // The equation slots a run can change: the model's equations, however large the table.
  static int equation_slots(const MODDESCR& m) { return std::min(m.equation_count(), MAXDGL + 1); }

  // Keeps what the step handed on, to see later whether a policy changed it.
  void remember(const SVECTORTYPE& neu) {
    const MODDESCR& m = *zv_.GMOD;
    copy_span(plan_, neu, expect_);
    for (int i = 0; i < equation_slots(m); ++i) equations_[i] = m.CSPTAB[i];
    expect_valid_ = true;
  }

  // True when the stepper's last derivative may not hold for ALTVEC: a policy
  // changed a value or an equation, a difference equation advanced, or random
  // values are drawn anew. Functions and substitutions are computed at every
  // stage, so their entries do not count (unless they are held, classically).
  bool changed_from_outside(const SVECTORTYPE& altvec) const {
    if (!expect_valid_ || plan_.nrandom > 0) return true;
    const MODDESCR& m = *zv_.GMOD;
    for (int i = 0; i < equation_slots(m); ++i)
      if (equations_[i] != m.CSPTAB[i]) return true;
    const int aux_first = m.NOFDGL, aux_end = m.NOFDGL + m.NOFFUNC + m.NOFSUBST;
    for (int i = 0; i < plan_.span; ++i) {
      if (!zv_.GCLASSIC && i >= aux_first && i < aux_end) continue;
      if (!(altvec[i] == expect_[i])) return true;
    }
    return false;
  }

  // The values at the recording point passed inside the step from TIME to END.
  void grid_row(LD time, LD end, const SVECTORTYPE& neu, const StepOptions& O) {
    if (!(O.TSTEP > 0.0)) return;
    const LD g = grid_floor(static_cast<double>(end / O.TSTEP)) * static_cast<LD>(O.TSTEP);
    if (!(g > time && g < end)) return;
    MODDESCR& m = *zv_.GMOD;
    copy_span(plan_, neu, row);
    stepper_->dense(g, row);
    RESETSUBST(m, plan_);
    CALCSUBST(zv_, plan_, row, g);
    RESETFUNCVALUES(m, plan_);
    SIMFUNC(zv_, plan_, row, g);
    row_time = g;
    row_ready = true;
  }

  // The truth of every condition at time T with states Y (functions and
  // substitutions computed for them), one bit each.
  std::uint32_t truths(const SVECTORTYPE& base, LD t, const double* y) {
    MODDESCR& m = *zv_.GMOD;
    copy_span(plan_, base, probe_);
    std::copy(y, y + n_, probe_);
    RESETSUBST(m, plan_);
    CALCSUBST(zv_, plan_, probe_, t);
    RESETFUNCVALUES(m, plan_);
    SIMFUNC(zv_, plan_, probe_, t);
    std::uint32_t bits = 0;
    for (int i = 0; i <= MAXCOND && m.CONDTAB[i]; ++i) {
      CONDREC& c = *m.CONDTAB[i];
      const double L = CALCRPN(zv_, &c.CS1, probe_);
      const double R = CALCRPN(zv_, &c.CS2, probe_);
      if (holds(c.COMPOP, L, R)) bits |= 1u << i;
    }
    return bits;
  }

  // The truth of condition BIT at time T on the dense output of the last step.
  bool truth_at(const SVECTORTYPE& base, LD t, std::uint32_t bit) {
    stepper_->dense(t, dense_y_.data());
    return (truths(base, t, dense_y_.data()) & bit) != 0;
  }

  // The end of the step from TIME to END: the first time inside it at which a
  // condition has changed its truth (to a small tolerance), with Y the states
  // there, or END.
  LD locate(const SVECTORTYPE& base, LD time, const double* y0, LD end, double* y) {
    const std::uint32_t before = truth_valid_ ? end_truth_ : truths(base, time, y0);
    const std::uint32_t after = truths(base, end, y);
    end_truth_ = after;
    truth_valid_ = true;
    const std::uint32_t changed = before ^ after;
    if (changed == 0 || zv_.MATHERR != ERROK) return end;
    const LD tol = std::max(1e-10L * (end - time), 1e-14L * std::max(1.0L, std::fabs(end)));
    LD first = end;
    for (int i = 0; i < 32; ++i) {
      const std::uint32_t bit = 1u << i;
      if (!(changed & bit)) continue;
      const bool was = (before & bit) != 0;
      LD lo = time, hi = first;
      if (hi < end && truth_at(base, hi, bit) == was) continue;  // it changes after FIRST
      while (hi - lo > tol && zv_.MATHERR == ERROK) {
        const LD mid = lo + (hi - lo) / 2;
        (truth_at(base, mid, bit) == was ? lo : hi) = mid;
      }
      first = hi;
    }
    if (first < end) {
      stepper_->dense(first, y);
      stepper_->reset();  // the step ends early: the next one starts afresh
      truth_valid_ = false;
    }
    return first;
  }

  // The stiff method's own figures into the run's.
  void note_stiff_figures() {
    const StiffFigures f = stiff_figures(*stepper_);
    RunStats& st = zv_.GSTATS;
    st.jacobian_evaluations = f.jacobian_evaluations;
    st.newton_iterations = f.newton_iterations;
    st.stiff_switch = f.switched;
    st.stiff_from = f.switched_at;
  }

  ZVDATA& zv_;
  RunPlan& plan_;
  ModelRhs rhs_;
  bool stiff_ = false;
  std::unique_ptr<Stepper> stepper_;
  int n_ = 0;
  // The states of a step (its start kept), and a dense-output probe: sized to the
  // model, not to the largest one.
  std::vector<double> y_, y0_, dense_y_;
  std::optional<AttemptStages> stages_;
  bool dense_ = false, cut_grid_ = true, locate_ = false;
  bool expect_valid_ = false;
  SVECTORTYPE expect_ = {}, probe_ = {};
  const CSTABTYPE* equations_[MAXDGL + 1] = {};
  bool truth_valid_ = false;
  std::uint32_t end_truth_ = 0;
  TimeSwitches switches_;
  bool gathered_ = true;
  bool switched_ = false;  // the last step ended on a switching time
};

}  // namespace

int ModelRhs::operator()(long double T, const double* Y, double* DY) {
  if (zv_.MATHERR != ERROK) return -static_cast<int>(zv_.MATHERR);
  return held_ ? evaluate(*held_, T, Y, DY) : evaluate_alone(T, Y, DY);
}

// Kept apart so that the stages' storage is on the stack only when used.
int ModelRhs::evaluate_alone(long double T, const double* Y, double* DY) {
  AttemptStages stage(zv_, plan_, zv_.GMOD->NOFDGL - 1);
  return evaluate(stage, T, Y, DY);
}

int ModelRhs::evaluate(AttemptStages& stage, long double T, const double* Y, double* DY) {
  if (T > ceiling) T = ceiling;
  const int n = zv_.GMOD->NOFDGL;
  // The merged program reads its own vector; every other way reads the trial vector.
  double* v = stage.merged() ? stage.vector() : plan_.trial;
  const double* base = base_;
  for (int i = n; i < plan_.span; ++i) v[i] = base[i];
  for (int i = 0; i < n; ++i) v[i] = Y[i];
  stage(T, plan_.trial, DY);
  ++zv_.GSTATS.evaluations;
  if (zv_.MATHERR == ERROK) return 0;
  const int code = static_cast<int>(zv_.MATHERR);
  if (!recoverable) return -code;
  zv_.MATHERR = ERROK;
  return code;
}

std::unique_ptr<MethodRun> make_method_run(ZVDATA& zv, RunPlan& PLAN, std::uint8_t METHOD,
                                           const StepOptions& O) {
  std::unique_ptr<MethodRunImpl> run(new (std::nothrow) MethodRunImpl(zv, PLAN, METHOD, O));
  if (!run || !run->ready()) return nullptr;
  return run;
}

}  // namespace zv
