#include "simulation/integrator.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "base/numbers.h"
#include "base/zvmath.h"
#include "model/model_builder.h"
#include "session/random_values.h"
#include "simulation/england_formulas.h"
#include "simulation/equation_groups.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

using LD = long double;
using namespace england;

// How one integration step reaches the model: through the run's plan, so that
// stages use fast programs where there are any and copies stop at the entries in use.
struct Work {
  ZVDATA& zv;
  RunPlan& plan;

  // TO becomes FROM (as far as anything reads it).
  void copy(double* to, const SVECTORTYPE& from) const { copy_entries(to, from, plan.span); }
  // The trial vector of the stages.
  SVECTORTYPE& trial() const { return plan.trial; }
};

// Contribution of one equation to the error norm.
double norm_term(bool relative, double e, double newval) {
  return (relative && newval != 0.0) ? e / newval : e;
}

// ---- Error norms: the root of the sum of squares, absolute or relative ----

// The plain sum, in extended precision; it notes values that stopped being finite.
struct PlainNorm {
  bool relative;
  LD sum = 0.0L;
  bool finite = true;
  void add(double e, double newval) {
    const LD q = norm_term(relative, e, newval);
    sum += q * q;
    finite = finite && std::isfinite(newval) && std::isfinite(e);
  }
  bool ok() const { return finite && std::isfinite(sum); }
  double value() const { return static_cast<double>(std::sqrt(sum)); }
};

// The checked sum: each square and sum through the guards.
struct CheckedNorm {
  MSGCODE& E;
  bool relative;
  double sum = 0.0;
  void add(double e, double newval) {
    const double q = norm_term(relative, e, newval);
    sum = ADD(E, sum, MUL(E, q, q));
  }
  double value() const { return std::sqrt(sum); }
};

// The floor of T / TSTEP as the grid test forms it: by the reciprocal below 1.
std::int32_t grid_index(long double T, double TSTEP) {
  const double q = TSTEP < 1.0 ? static_cast<double>(T * static_cast<LD>(1.0 / TSTEP))
                               : static_cast<double>(T / TSTEP);
  return grid_floor(q);
}

}  // namespace

RecordingGrid::RecordingGrid(double tstep, double tstart, double tend) : TSTEP(tstep) {
  last = point_near(tstart);
  end = point_near(tend);
  end_on_grid =
      end < kIndexLimit && end > -kIndexLimit && point(end) >= static_cast<LD>(tend) - tolerance();
}

std::int64_t RecordingGrid::index_of(long double T) const {
  const double q = TSTEP < 1.0 ? static_cast<double>(T * static_cast<LD>(1.0 / TSTEP))
                               : static_cast<double>(T / TSTEP);
  const double f = std::floor(q);
  if (!(std::fabs(f) < static_cast<double>(kIndexLimit))) return f < 0 ? -kIndexLimit : kIndexLimit;
  return static_cast<std::int64_t>(f);
}

std::int64_t RecordingGrid::point_near(long double T) const {
  const std::int64_t k = index_of(T);
  if (k >= kIndexLimit || k <= -kIndexLimit) return k;
  const LD near = T + tolerance();
  if (point(k + 1) <= near) return k + 1;
  if (point(k) > near) return k - 1;
  return k;
}

RKCOEFFS make_coeffs(double H) {
  RKCOEFFS c;
  c.H = H;
  c.HHALBE = H / 2.0;
  c.HVIERTEL = H / 4.0;
  c.HDIV6 = H / 6.0;
  c.HDIV336 = H / 336.0;
  c.HDIV27 = H / 27.0;
  c.HDIV625 = H / 625.0;
  return c;
}

namespace {

// ---- The plain stepper ----
// Each value is formed in extended precision as the tableau writes it, left to
// right, and rounded to a double once when stored.

using StageValues = double[6][MAXDGL + 1];

// The six stages of a plain attempt into K.
void plain_stages(const Work& w, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
                  StageValues& K) {
  AttemptStages stage(w.zv, w.plan, NDGL);
  // The trial values go straight into the merged program's own vector when it runs.
  SVECTORTYPE& tv = w.trial();
  double* t = stage.merged() ? stage.vector() : tv;
  w.copy(t, PVEC);
  const double* y = PVEC;
  const LD h = C.H;
  if (stage.merged()) {
    // The same formulas as below, as machine code around the stages.
    const AttemptCoefficients coeffs(C);
    if (stage.run_attempt(false, coeffs.values, y, K[0], static_cast<LD>(C6) * h + TI)) return;
    w.copy(t, PVEC);
  }
  double *k1 = K[0], *k2 = K[1], *k3 = K[2], *k4 = K[3], *k5 = K[4], *k6 = K[5];

  stage(TI, PVEC, k1);  // stage 1 at t
  for (int i = 0; i <= NDGL; ++i) t[i] = plain_trial2(C, y[i], k1[i]);
  stage(TI + C.HHALBE, tv, k2);  // stage 2 at t + h/2
  for (int i = 0; i <= NDGL; ++i) t[i] = plain_trial3(C, y[i], k1[i], k2[i]);
  stage(TI + C.HHALBE, tv, k3);  // stage 3 at t + h/2
  for (int i = 0; i <= NDGL; ++i) t[i] = plain_trial4(C, y[i], k2[i], k3[i]);
  stage(TI + h, tv, k4);  // stage 4 at t + h
  for (int i = 0; i <= NDGL; ++i) t[i] = plain_trial5(C, y[i], k1[i], k2[i], k4[i]);
  stage(static_cast<LD>(C5) * h + TI, tv, k5);  // stage 5 at t + 2h/3
  for (int i = 0; i <= NDGL; ++i) t[i] = plain_trial6(C, y[i], k1[i], k2[i], k3[i], k4[i], k5[i]);
  stage(static_cast<LD>(C6) * h + TI, tv, k6);  // stage 6 at t + h/5
}

double england_plain(const Work& w, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
                     SVECTORTYPE& RVEC) {
  ZVDATA& zv = w.zv;
  StageValues K;
  plain_stages(w, C, TI, NDGL, PVEC, K);
  const double *k1 = K[0], *k3 = K[2], *k4 = K[3], *k5 = K[4], *k6 = K[5];
  const double* y = PVEC;

  w.copy(RVEC, PVEC);
  PlainNorm norm{zv.GRELATIV};
  for (int i = 0; i <= NDGL; ++i) {
    const double e = static_cast<double>(
        static_cast<LD>(C.HDIV336) *
        (static_cast<LD>(E1) * k1[i] - static_cast<LD>(E3) * k3[i] - static_cast<LD>(E4) * k4[i] +
         static_cast<LD>(E5) * k5[i] + static_cast<LD>(E6) * k6[i]));
    RVEC[i] = static_cast<double>(
        y[i] +
        static_cast<LD>(C.HDIV6) * (static_cast<LD>(k1[i]) + static_cast<LD>(B3) * k3[i] + k4[i]));
    norm.add(e, RVEC[i]);
  }
  // An infinity or NaN must never reach the charts: end the run as an overflow.
  if (!norm.ok()) {
    zv.MATHERR = MATNOFLOW;
    return 0.0;
  }
  return norm.value();
}

// ---- The checked stepper ----

// The six stages of a range-checked attempt into K; false when an error ended it.
// SMALL_SO_FAR[i] tells whether every value of equation i so far is small: a
// formula whose own values are small gives the same through either grouping, so
// one test per value does.
bool checked_stages(const Work& w, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
                    StageValues& K, bool* small_so_far) {
  ZVDATA& zv = w.zv;
  AttemptStages stage(zv, w.plan, NDGL);
  // The trial values go straight into the merged program's own vector when it runs.
  SVECTORTYPE& tv = w.trial();
  double* t = stage.merged() ? stage.vector() : tv;
  w.copy(t, PVEC);
  const double* y = PVEC;
  const double h = C.H;
  const Guarded g{zv.MATHERR};
  const Unguarded u;
  const bool fast = step_is_small(C);
  if (fast && stage.merged() && zv.GERROR == ERROK) {
    // The unguarded formulas below, as machine code around the stages, while every
    // value is small.
    const AttemptCoefficients coeffs(C);
    if (stage.run_attempt(true, coeffs.values, y, K[0], static_cast<LD>(C6) * h + TI)) {
      for (int i = 0; i <= NDGL; ++i) small_so_far[i] = true;
      return true;
    }
    w.copy(t, PVEC);
  }
  for (int i = 0; i <= NDGL; ++i) small_so_far[i] = fast && small(y[i]);
  // Notes the stage's values K and tells whether equation I is still small.
  const auto still_small = [&](int i, const double* K) {
    return small_so_far[i] = small_so_far[i] && small(K[i]);
  };
  double *k1 = K[0], *k2 = K[1], *k3 = K[2], *k4 = K[3], *k5 = K[4], *k6 = K[5];

  stage(TI, PVEC, k1);  // stage 1 at t
  for (int i = 0; i <= NDGL; ++i)
    t[i] = still_small(i, k1) ? trial2(u, C, y[i], k1[i]) : trial2(g, C, y[i], k1[i]);
  if (!GOON(zv)) return false;
  stage(TI + C.HHALBE, tv, k2);  // stage 2 at t + h/2
  if (!GOON(zv)) return false;
  for (int i = 0; i <= NDGL; ++i)
    t[i] = still_small(i, k2) ? trial3(u, C, y[i], k1[i], k2[i]) : trial3(g, C, y[i], k1[i], k2[i]);
  if (!GOON(zv)) return false;
  stage(TI + C.HHALBE, tv, k3);  // stage 3 at t + h/2
  if (!GOON(zv)) return false;
  for (int i = 0; i <= NDGL; ++i)
    t[i] = still_small(i, k3) ? trial4(u, C, y[i], k2[i], k3[i]) : trial4(g, C, y[i], k2[i], k3[i]);
  if (!GOON(zv)) return false;
  stage(TI + static_cast<LD>(h), tv, k4);  // stage 4 at t + h
  if (!GOON(zv)) return false;
  for (int i = 0; i <= NDGL; ++i)
    t[i] = still_small(i, k4) ? trial5(u, C, y[i], k1[i], k2[i], k4[i])
                              : trial5(g, C, y[i], k1[i], k2[i], k4[i]);
  if (!GOON(zv)) return false;
  stage(static_cast<LD>(C5) * h + TI, tv, k5);  // stage 5 at t + 2h/3
  for (int i = 0; i <= NDGL; ++i)
    t[i] = still_small(i, k5) ? trial6(u, C, y[i], k1[i], k2[i], k3[i], k4[i], k5[i])
                              : trial6(g, C, y[i], k1[i], k2[i], k3[i], k4[i], k5[i]);
  stage(static_cast<LD>(C6) * h + TI, tv, k6);  // stage 6 at t + h/5
  return GOON(zv);
}

double england_checked(const Work& w, const RKCOEFFS& C, long double TI, int NDGL,
                       SVECTORTYPE& PVEC, SVECTORTYPE& RVEC) {
  ZVDATA& zv = w.zv;
  StageValues K;
  bool small_so_far[MAXDGL + 1];
  if (!checked_stages(w, C, TI, NDGL, PVEC, K, small_so_far)) return 0.0;
  const double *k1 = K[0], *k3 = K[2], *k4 = K[3], *k5 = K[4], *k6 = K[5];
  const double* y = PVEC;
  const Guarded g{zv.MATHERR};
  const Unguarded u;

  w.copy(RVEC, PVEC);
  CheckedNorm norm{zv.MATHERR, zv.GRELATIV};
  for (int i = 0; i <= NDGL; ++i) {
    double e;
    if (small_so_far[i] && small(k6[i])) {
      e = error_estimate(u, C, k1[i], k3[i], k4[i], k5[i], k6[i]);
      RVEC[i] = new_state(u, C, y[i], k1[i], k3[i], k4[i]);
    } else {
      e = error_estimate(g, C, k1[i], k3[i], k4[i], k5[i], k6[i]);
      RVEC[i] = new_state(g, C, y[i], k1[i], k3[i], k4[i]);
    }
    norm.add(e, RVEC[i]);
  }
  return norm.value();
}

// ---- The step adjuster ----

// The classic grid cut: the floors of the two quotients tell whether the step
// reaches a grid point; the run finds the grid point again from the time.
bool classic_grid_cut(const ZVDATA& zv, long double TIME, double& STEP, const StepOptions& O,
                      long double& LAND) {
  if (!(O.TSTEP > 0.0)) return false;
  const std::int32_t a = grid_index(TIME, O.TSTEP);
  const std::int32_t b = grid_index(TIME + STEP, O.TSTEP);
  if (a >= b) return false;
  LAND = b * static_cast<LD>(O.TSTEP);
  STEP = static_cast<double>(LAND - TIME);
  return !zv.GCLASSICEND;
}

// The grid cut: the step ends on the last grid point it reaches when the run has
// not reached that point yet, and R notes the point.
bool grid_cut(const ZVDATA& zv, long double TIME, double& STEP, const RecordingGrid& G,
              long double& LAND, StepResult& R) {
  const std::int64_t b = G.index_of(TIME + STEP);
  if (b <= G.last) return false;
  LAND = G.point(b);
  STEP = static_cast<double>(LAND - TIME);
  R.ONGRID = true;
  R.GRIDPOINT = b;
  return !zv.GCLASSICEND;
}

// A step that ends at the end time, or on the grid point that stands for it, ends
// exactly at the end time and reaches that grid point (when the end time is one).
bool end_time_cut(long double TIME, double& STEP, const StepOptions& O, bool landed,
                  long double& LAND, StepResult& R) {
  const LD tend = O.TEND;
  const RecordingGrid* g = O.GRID;
  const bool end_point_ahead = g && g->end_on_grid && g->end > g->last;
  bool cut = TIME + STEP > tend;
  // Within a millionth of an interval of the end time: the grid point is the end time.
  if (!cut && end_point_ahead)
    cut = R.ONGRID ? R.GRIDPOINT == g->end : (landed ? LAND : TIME + STEP) == tend;
  if (!cut) return landed;
  LAND = tend;
  STEP = static_cast<double>(LAND - TIME);
  if (g) {
    R.ONGRID = end_point_ahead;
    R.GRIDPOINT = g->end;
  }
  return true;
}

// Cuts STEP so that the step from TIME ends on the last grid point it reaches,
// and not past the end time; LAND becomes the exact point it ends on, and the
// result says whether it was cut there. R notes the grid point reached.
bool cut_step(const ZVDATA& zv, long double TIME, double& STEP, const StepOptions& O,
              long double& LAND, StepResult& R) {
  R.ONGRID = false;
  const bool landed = O.GRID ? grid_cut(zv, TIME, STEP, *O.GRID, LAND, R)
                             : classic_grid_cut(zv, TIME, STEP, O, LAND);
  if (zv.GCLASSICEND) return landed;
  return end_time_cut(TIME, STEP, O, landed, LAND, R);
}

// After an attempt whose error was not below the limit: the next, 10 % smaller
// step (true), or the minimal step when that would fall below it (false).
bool shrink_step(ZVDATA& zv, double& STEP, const StepOptions& O) {
  const LD x = 0.9L * STEP;
  if (x < O.MINSTEP) {
    // Minimal step: the state of this attempt is kept, and the time goes on by the
    // step it was computed with, so state and time agree.
    STEP = O.MINSTEP;
    ++zv.GSTATS.min_step_hits;
    return false;
  }
  STEP = static_cast<double>(x);
  ++zv.GSTATS.rejected;
  return true;
}

// A plan without programs for RK4 and RK42 called on their own.
std::unique_ptr<RunPlan> plan_for(const ZVDATA& zv) {
  std::unique_ptr<RunPlan> plan(new (std::nothrow) RunPlan);
  if (plan) make_run_plan(zv, *plan, false);
  return plan;
}

}  // namespace

double RK4(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
           SVECTORTYPE& RVEC) {
  const std::unique_ptr<RunPlan> plan = plan_for(zv);
  if (!plan) return zv.GERROR = ERRNOMEM, 0.0;
  return england_plain(Work{zv, *plan}, C, TI, NDGL, PVEC, RVEC);
}

double RK42(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
            SVECTORTYPE& RVEC) {
  const std::unique_ptr<RunPlan> plan = plan_for(zv);
  if (!plan) return zv.GERROR = ERRNOMEM, 0.0;
  return england_checked(Work{zv, *plan}, C, TI, NDGL, PVEC, RVEC);
}

StepResult step_attempts(ZVDATA& zv, SVECTORTYPE& ALTVEC, SVECTORTYPE& NEUVEC, long double TIME,
                         double& STEP, const StepOptions& O) {
  MODDESCR& m = *zv.GMOD;
  const Work w{zv, *O.PLAN};
  StepResult r;
  RESETRANDOM(w.plan);
  bool rejected = false;
  do {
    r.STEPSAVE = STEP;
    LD land = 0.0L;
    const bool landed = cut_step(zv, TIME, STEP, O, land, r);
    zv.SYSSTEP = STEP;
    const LD end = landed ? land : TIME + STEP;
    // A step below the time's resolution would leave the time where it is for ever.
    if (STEP == 0.0 || end == TIME) {
      zv.MATHERR = MATSTEPHANGUP;
      r.HUNGUP = true;
      return r;
    }
    RESETSUBST(m, w.plan);
    CALCSUBST(zv, w.plan, ALTVEC, end);
    r.TAKEN = STEP;
    r.END = end;
    rejected = false;
    if (m.NOFDGL > 0) {
      const RKCOEFFS c = make_coeffs(STEP);
      const int ndgl = m.NOFDGL - 1;
      r.ERR = zv.GRCHECK ? england_checked(w, c, TIME, ndgl, ALTVEC, NEUVEC)
                         : england_plain(w, c, TIME, ndgl, ALTVEC, NEUVEC);
      zv.GSTATS.evaluations += 6;
      if (!(std::fabs(r.ERR) < O.ERRLIMIT)) rejected = shrink_step(zv, STEP, O);
    } else {
      w.copy(NEUVEC, ALTVEC);
    }
  } while (rejected && GOON(zv));
  return r;
}

void adjust_step(const MODDESCR& m, const StepResult& r, double& STEP, const StepOptions& O) {
  if (STEP != r.STEPSAVE) STEP = r.STEPSAVE;
  if (m.NOFDGL > 0 && std::fabs(r.ERR) < O.ERRLIMIT / 2.0) {
    STEP = MINDOUBLE(static_cast<double>(1.111L * STEP), O.MAXSTEP);
  }
}

}  // namespace zv
