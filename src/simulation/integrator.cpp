#include "simulation/integrator.h"

#include <cmath>
#include <cstring>

#include "model/model_builder.h"
#include "model/zvmath.h"
#include "simulation/equation_groups.h"
#include "simulation/evaluator.h"
#include "support/numbers.h"
#include "support/random_values.h"

namespace zv {
namespace {

using LD = long double;

// How one integration step reaches the model: through the run's plan when there is
// one, so that stages use fast programs and copies stop at the entries in use.
struct Work {
  ZVDATA& zv;
  RunPlan* plan;

  // TO becomes FROM (as far as anything reads it).
  void copy(double* to, const SVECTORTYPE& from) const {
    if (plan) return copy_entries(to, from, plan->span);
    std::memcpy(to, from, sizeof(SVECTORTYPE));
  }
  // The trial vector of the stages: the plan's, or LOCAL.
  SVECTORTYPE& trial(SVECTORTYPE& local) const { return plan ? plan->trial : local; }
};

// Contribution of one equation to the error norm.
double norm_term(bool relative, double e, double newval) {
  return (relative && newval != 0.0) ? e / newval : e;
}

// The floor of T / TSTEP as the grid test forms it: by the reciprocal below 1.
std::int32_t grid_index(long double T, double TSTEP) {
  const double q = TSTEP < 1.0 ? static_cast<double>(T * static_cast<LD>(1.0 / TSTEP))
                               : static_cast<double>(T / TSTEP);
  return grid_floor(q);
}

}  // namespace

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

// RK4 through W.
double england_plain(const Work& w, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
                     SVECTORTYPE& RVEC) {
  ZVDATA& zv = w.zv;
  double k1[MAXDGL + 1], k2[MAXDGL + 1], k3[MAXDGL + 1], k4[MAXDGL + 1], k5[MAXDGL + 1],
      k6[MAXDGL + 1];
  AttemptStages stage(zv, w.plan, NDGL);
  // The trial values go straight into the merged program's own vector when it runs.
  SVECTORTYPE local;
  SVECTORTYPE& tv = w.trial(local);
  double* t = stage.merged() ? stage.vector() : tv;
  w.copy(t, PVEC);
  const double* y = PVEC;
  const LD h = C.H;

  stage(TI, PVEC, k1);
  for (int i = 0; i <= NDGL; ++i)
    t[i] = static_cast<double>(y[i] + static_cast<LD>(C.HHALBE) * k1[i]);
  stage(TI + C.HHALBE, tv, k2);
  for (int i = 0; i <= NDGL; ++i)
    t[i] =
        static_cast<double>(y[i] + static_cast<LD>(C.HVIERTEL) * (static_cast<LD>(k1[i]) + k2[i]));
  stage(TI + C.HHALBE, tv, k3);
  for (int i = 0; i <= NDGL; ++i) t[i] = static_cast<double>(y[i] - h * k2[i] + 2.0L * h * k3[i]);
  stage(TI + h, tv, k4);
  for (int i = 0; i <= NDGL; ++i)
    t[i] = static_cast<double>(y[i] +
                               static_cast<LD>(C.HDIV27) * (7.0L * k1[i] + 10.0L * k2[i] + k4[i]));
  stage(static_cast<LD>(ZWEIDIV3) * h + TI, tv, k5);
  for (int i = 0; i <= NDGL; ++i)
    t[i] = static_cast<double>(y[i] + static_cast<LD>(C.HDIV625) *
                                          (28.0L * k1[i] - 125.0L * k2[i] + 546.0L * k3[i] +
                                           54.0L * k4[i] - 378.0L * k5[i]));
  stage(static_cast<LD>(EINSDIV5) * h + TI, tv, k6);

  w.copy(RVEC, PVEC);
  LD sum = 0.0L;
  bool finite = true;
  for (int i = 0; i <= NDGL; ++i) {
    const double e = static_cast<double>(
        static_cast<LD>(C.HDIV336) *
        (-42.0L * k1[i] - 224.0L * k3[i] - 21.0L * k4[i] + 162.0L * k5[i] + 125.0L * k6[i]));
    RVEC[i] = static_cast<double>(y[i] + static_cast<LD>(C.HDIV6) *
                                             (static_cast<LD>(k1[i]) + 4.0L * k3[i] + k4[i]));
    const LD q = norm_term(zv.GRELATIV, e, RVEC[i]);
    sum += q * q;
    finite = finite && std::isfinite(RVEC[i]) && std::isfinite(e);
  }
  // An infinity or NaN must never reach the charts: end the run as an overflow.
  if (!finite || !std::isfinite(sum)) {
    zv.MATHERR = MATNOFLOW;
    return 0.0;
  }
  return static_cast<double>(std::sqrt(sum));
}

// ---- The checked variant without its guards where they cannot fire ----
// With every state and derivative below 1e140 in magnitude and a step below 1e5
// (and not so small that h/625 vanishes), no product, sum or difference of the
// stage formulas comes near 1e149, where the guards of MUL, ADD and SUB start to
// look: each one gives exactly its unguarded value. The formulas below are those
// of RK42 with the same grouping and rounding, for such values.

constexpr double kSmallValue = 1e140;
constexpr double kSmallStep = 1e5;

inline double umul(double x, double y) { return static_cast<double>(static_cast<LD>(x) * y); }
inline double uadd(double x, double y) { return static_cast<double>(static_cast<LD>(x) + y); }
inline double usub(double x, double y) { return static_cast<double>(static_cast<LD>(x) - y); }
// A product with one of the formulas' integer constants (at most nine significant
// bits): exact in extended precision, so its one rounding is that of a plain double
// product.
inline double cmul(double c, double y) { return c * y; }

// True when the step's registers allow the unguarded formulas.
bool step_is_small(const RKCOEFFS& C) { return std::fabs(C.H) < kSmallStep && C.HDIV625 != 0.0; }

// True when every one of the values is below kSmallValue in magnitude.
template <class... V>
inline bool small(V... values) {
  return ((std::fabs(values) < kSmallValue) & ...);
}

// RK42 through W.
double england_checked(const Work& w, const RKCOEFFS& C, long double TI, int NDGL,
                       SVECTORTYPE& PVEC, SVECTORTYPE& RVEC) {
  ZVDATA& zv = w.zv;
  double k1[MAXDGL + 1], k2[MAXDGL + 1], k3[MAXDGL + 1], k4[MAXDGL + 1], k5[MAXDGL + 1],
      k6[MAXDGL + 1];
  AttemptStages stage(zv, w.plan, NDGL);
  // The trial values go straight into the merged program's own vector when it runs.
  SVECTORTYPE local;
  SVECTORTYPE& tv = w.trial(local);
  double* t = stage.merged() ? stage.vector() : tv;
  w.copy(t, PVEC);
  const double* y = PVEC;
  const double h = C.H;
  MSGCODE& E = zv.MATHERR;

  stage(TI, PVEC, k1);
  const bool fast = step_is_small(C);
  for (int i = 0; i <= NDGL; ++i) {
    if (fast && small(y[i], k1[i])) {
      t[i] = uadd(y[i], umul(C.HHALBE, k1[i]));
      continue;
    }
    t[i] = ADD(E, y[i], MUL(E, C.HHALBE, k1[i]));
  }
  if (!GOON(zv)) return 0.0;
  stage(TI + C.HHALBE, tv, k2);
  if (!GOON(zv)) return 0.0;
  for (int i = 0; i <= NDGL; ++i) {
    if (fast && small(y[i], k1[i], k2[i])) {
      t[i] = uadd(y[i], umul(C.HVIERTEL, uadd(k1[i], k2[i])));
      continue;
    }
    t[i] = ADD(E, y[i], MUL(E, C.HVIERTEL, ADD(E, k1[i], k2[i])));
  }
  if (!GOON(zv)) return 0.0;
  stage(TI + C.HHALBE, tv, k3);
  if (!GOON(zv)) return 0.0;
  for (int i = 0; i <= NDGL; ++i) {
    if (fast && small(y[i], k2[i], k3[i])) {
      t[i] = uadd(usub(y[i], umul(h, k2[i])), umul(cmul(2.0, h), k3[i]));
      continue;
    }
    t[i] = ADD(E, SUB(E, y[i], MUL(E, h, k2[i])), MUL(E, MUL(E, 2.0, h), k3[i]));
  }
  if (!GOON(zv)) return 0.0;
  stage(TI + static_cast<LD>(h), tv, k4);
  if (!GOON(zv)) return 0.0;
  for (int i = 0; i <= NDGL; ++i) {
    if (fast && small(y[i], k1[i], k2[i], k4[i])) {
      t[i] = uadd(y[i], umul(C.HDIV27, uadd(uadd(cmul(7.0, k1[i]), cmul(10.0, k2[i])), k4[i])));
      continue;
    }
    t[i] = ADD(E, y[i],
               MUL(E, C.HDIV27, ADD(E, ADD(E, MUL(E, 7.0, k1[i]), MUL(E, 10.0, k2[i])), k4[i])));
  }
  if (!GOON(zv)) return 0.0;
  stage(static_cast<LD>(ZWEIDIV3) * h + TI, tv, k5);
  for (int i = 0; i <= NDGL; ++i) {
    if (fast && small(y[i], k1[i], k2[i], k3[i], k4[i], k5[i])) {
      t[i] = uadd(y[i], umul(C.HDIV625, usub(uadd(usub(cmul(28.0, k1[i]), cmul(125.0, k2[i])),
                                                  uadd(cmul(546.0, k3[i]), cmul(54.0, k4[i]))),
                                             cmul(378.0, k5[i]))));
      continue;
    }
    t[i] = ADD(E, y[i],
               MUL(E, C.HDIV625,
                   SUB(E,
                       ADD(E, SUB(E, MUL(E, 28.0, k1[i]), MUL(E, 125.0, k2[i])),
                           ADD(E, MUL(E, 546.0, k3[i]), MUL(E, 54.0, k4[i]))),
                       MUL(E, 378.0, k5[i]))));
  }
  stage(static_cast<LD>(EINSDIV5) * h + TI, tv, k6);
  if (!GOON(zv)) return 0.0;

  w.copy(RVEC, PVEC);
  double sum = 0.0;
  for (int i = 0; i <= NDGL; ++i) {
    double e;
    if (fast && small(y[i], k1[i], k3[i], k4[i], k5[i], k6[i])) {
      e = umul(C.HDIV336,
               uadd(usub(usub(cmul(-42.0, k1[i]), cmul(224.0, k3[i])), cmul(21.0, k4[i])),
                    uadd(cmul(162.0, k5[i]), cmul(125.0, k6[i]))));
      RVEC[i] = static_cast<double>(umul(C.HDIV6, uadd(uadd(k1[i], cmul(4.0, k3[i])), k4[i])) +
                                    static_cast<LD>(y[i]));
    } else {
      e = MUL(
          E, C.HDIV336,
          ADD(E, SUB(E, SUB(E, MUL(E, -42.0, k1[i]), MUL(E, 224.0, k3[i])), MUL(E, 21.0, k4[i])),
              ADD(E, MUL(E, 162.0, k5[i]), MUL(E, 125.0, k6[i]))));
      RVEC[i] =
          static_cast<double>(MUL(E, C.HDIV6, ADD(E, ADD(E, k1[i], MUL(E, 4.0, k3[i])), k4[i])) +
                              static_cast<LD>(y[i]));
    }
    const double q = norm_term(zv.GRELATIV, e, RVEC[i]);
    sum = ADD(E, sum, MUL(E, q, q));
  }
  return std::sqrt(sum);
}

}  // namespace

double RK4(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
           SVECTORTYPE& RVEC) {
  return england_plain(Work{zv, nullptr}, C, TI, NDGL, PVEC, RVEC);
}

double RK42(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
            SVECTORTYPE& RVEC) {
  return england_checked(Work{zv, nullptr}, C, TI, NDGL, PVEC, RVEC);
}

STEPRESULT STEPATTEMPTS(ZVDATA& zv, SVECTORTYPE& ALTVEC, SVECTORTYPE& NEUVEC, long double TIME,
                        double& STEP, const STEPOPTIONS& O) {
  MODDESCR& m = *zv.GMOD;
  const Work w{zv, O.PLAN};
  STEPRESULT r;
  if (w.plan) {
    RESETRANDOM(*w.plan);
  } else {
    RESETRANDOM(m);
  }
  bool rejected = false;
  do {
    r.STEPSAVE = STEP;
    // Where the step lands when it is cut: its end is then that point exactly, not
    // the start time plus a rounded step.
    bool landed = false;
    LD land = 0.0L;
    if (O.TSTEP > 0.0) {
      const std::int32_t a = grid_index(TIME, O.TSTEP);
      const std::int32_t b = grid_index(TIME + STEP, O.TSTEP);
      if (a < b) {
        land = b * static_cast<LD>(O.TSTEP);
        STEP = static_cast<double>(land - TIME);
        landed = !zv.GCLASSICEND;
      }
    }
    if (!zv.GCLASSICEND && TIME + STEP > static_cast<LD>(O.TEND)) {
      land = O.TEND;
      STEP = static_cast<double>(land - TIME);
      landed = true;
    }
    zv.SYSSTEP = STEP;
    if (STEP == 0.0) {
      zv.MATHERR = MATSTEPHANGUP;
      r.HUNGUP = true;
      return r;
    }
    const LD end = landed ? land : TIME + STEP;
    if (w.plan) {
      RESETSUBST(m, *w.plan);
      CALCSUBST(zv, *w.plan, ALTVEC, end);
    } else {
      RESETSUBST(m);
      CALCSUBST(zv, ALTVEC, end);
    }
    r.TAKEN = STEP;
    r.END = end;
    rejected = false;
    if (m.NOFDGL > 0) {
      const RKCOEFFS c = make_coeffs(STEP);
      const int ndgl = m.NOFDGL - 1;
      r.ERR = zv.GRCHECK ? england_checked(w, c, TIME, ndgl, ALTVEC, NEUVEC)
                         : england_plain(w, c, TIME, ndgl, ALTVEC, NEUVEC);
      zv.GSTATS.evaluations += 6;
      if (!(std::fabs(r.ERR) < O.ERRLIMIT)) {
        const LD x = 0.9L * STEP;
        if (x < O.MINSTEP) {
          // Minimal step: the state of this attempt is kept, and the time goes on
          // by the step it was computed with, so state and time agree.
          STEP = O.MINSTEP;
          ++zv.GSTATS.min_step_hits;
        } else {
          STEP = static_cast<double>(x);
          rejected = true;
          ++zv.GSTATS.rejected;
        }
      }
    } else {
      w.copy(NEUVEC, ALTVEC);
    }
  } while (rejected && GOON(zv));
  return r;
}

void ADJUSTSTEP(const MODDESCR& m, const STEPRESULT& r, double& STEP, const STEPOPTIONS& O) {
  if (STEP != r.STEPSAVE) STEP = r.STEPSAVE;
  if (m.NOFDGL > 0 && std::fabs(r.ERR) < O.ERRLIMIT / 2.0) {
    STEP = MINDOUBLE(static_cast<double>(1.111L * STEP), O.MAXSTEP);
  }
}

}  // namespace zv
