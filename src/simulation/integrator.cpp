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

// Derivatives of equations 0..NDGL at time T and state V into K.
void stage(ZVDATA& zv, long double T, int NDGL, SVECTORTYPE& V, double* K) {
  for (int i = 0; i <= NDGL; ++i) K[i] = DIFFFUNC(zv, T, V, i);
}

// Contribution of one equation to the error norm.
double norm_term(bool relative, double e, double newval) {
  return (relative && newval != 0.0) ? e / newval : e;
}

void copy_vector(SVECTORTYPE& to, const SVECTORTYPE& from) {
  std::memcpy(to, from, sizeof(SVECTORTYPE));
}

// The floor of T / TSTEP as the grid test forms it: by the reciprocal below 1.
std::int32_t grid_index(long double T, double TSTEP) {
  const double q = TSTEP < 1.0 ? static_cast<double>(T * static_cast<LD>(1.0 / TSTEP))
                               : static_cast<double>(T / TSTEP);
  return LEFTOF(q);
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

double RK4(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
           SVECTORTYPE& RVEC) {
  double k1[MAXDGL + 1], k2[MAXDGL + 1], k3[MAXDGL + 1], k4[MAXDGL + 1], k5[MAXDGL + 1],
      k6[MAXDGL + 1];
  SVECTORTYPE t;
  copy_vector(t, PVEC);
  const double* y = PVEC;
  const LD h = C.H;

  stage(zv, TI, NDGL, PVEC, k1);
  for (int i = 0; i <= NDGL; ++i) t[i] = static_cast<double>(y[i] + static_cast<LD>(C.HHALBE) * k1[i]);
  stage(zv, TI + C.HHALBE, NDGL, t, k2);
  for (int i = 0; i <= NDGL; ++i)
    t[i] = static_cast<double>(y[i] + static_cast<LD>(C.HVIERTEL) * (static_cast<LD>(k1[i]) + k2[i]));
  stage(zv, TI + C.HHALBE, NDGL, t, k3);
  for (int i = 0; i <= NDGL; ++i) t[i] = static_cast<double>(y[i] - h * k2[i] + 2.0L * h * k3[i]);
  stage(zv, TI + h, NDGL, t, k4);
  for (int i = 0; i <= NDGL; ++i)
    t[i] = static_cast<double>(y[i] + static_cast<LD>(C.HDIV27) *
                                          (7.0L * k1[i] + 10.0L * k2[i] + k4[i]));
  stage(zv, static_cast<LD>(ZWEIDIV3) * h + TI, NDGL, t, k5);
  for (int i = 0; i <= NDGL; ++i)
    t[i] = static_cast<double>(y[i] + static_cast<LD>(C.HDIV625) *
                                          (28.0L * k1[i] - 125.0L * k2[i] + 546.0L * k3[i] +
                                           54.0L * k4[i] - 378.0L * k5[i]));
  stage(zv, static_cast<LD>(EINSDIV5) * h + TI, NDGL, t, k6);

  copy_vector(RVEC, PVEC);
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

double RK42(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
            SVECTORTYPE& RVEC) {
  double k1[MAXDGL + 1], k2[MAXDGL + 1], k3[MAXDGL + 1], k4[MAXDGL + 1], k5[MAXDGL + 1],
      k6[MAXDGL + 1];
  SVECTORTYPE t;
  copy_vector(t, PVEC);
  const double* y = PVEC;
  const double h = C.H;
  MSGCODE& E = zv.MATHERR;

  stage(zv, TI, NDGL, PVEC, k1);
  for (int i = 0; i <= NDGL; ++i) t[i] = ADD(E, y[i], MUL(E, C.HHALBE, k1[i]));
  if (!GOON(zv)) return 0.0;
  stage(zv, TI + C.HHALBE, NDGL, t, k2);
  if (!GOON(zv)) return 0.0;
  for (int i = 0; i <= NDGL; ++i) t[i] = ADD(E, y[i], MUL(E, C.HVIERTEL, ADD(E, k1[i], k2[i])));
  if (!GOON(zv)) return 0.0;
  stage(zv, TI + C.HHALBE, NDGL, t, k3);
  if (!GOON(zv)) return 0.0;
  for (int i = 0; i <= NDGL; ++i)
    t[i] = ADD(E, SUB(E, y[i], MUL(E, h, k2[i])), MUL(E, MUL(E, 2.0, h), k3[i]));
  if (!GOON(zv)) return 0.0;
  stage(zv, TI + static_cast<LD>(h), NDGL, t, k4);
  if (!GOON(zv)) return 0.0;
  for (int i = 0; i <= NDGL; ++i)
    t[i] = ADD(E, y[i],
               MUL(E, C.HDIV27, ADD(E, ADD(E, MUL(E, 7.0, k1[i]), MUL(E, 10.0, k2[i])), k4[i])));
  if (!GOON(zv)) return 0.0;
  stage(zv, static_cast<LD>(ZWEIDIV3) * h + TI, NDGL, t, k5);
  for (int i = 0; i <= NDGL; ++i)
    t[i] = ADD(E, y[i],
               MUL(E, C.HDIV625,
                   SUB(E,
                       ADD(E, SUB(E, MUL(E, 28.0, k1[i]), MUL(E, 125.0, k2[i])),
                           ADD(E, MUL(E, 546.0, k3[i]), MUL(E, 54.0, k4[i]))),
                       MUL(E, 378.0, k5[i]))));
  stage(zv, static_cast<LD>(EINSDIV5) * h + TI, NDGL, t, k6);
  if (!GOON(zv)) return 0.0;

  copy_vector(RVEC, PVEC);
  double sum = 0.0;
  for (int i = 0; i <= NDGL; ++i) {
    const double e =
        MUL(E, C.HDIV336,
            ADD(E, SUB(E, SUB(E, MUL(E, -42.0, k1[i]), MUL(E, 224.0, k3[i])), MUL(E, 21.0, k4[i])),
                ADD(E, MUL(E, 162.0, k5[i]), MUL(E, 125.0, k6[i]))));
    RVEC[i] = static_cast<double>(
        MUL(E, C.HDIV6, ADD(E, ADD(E, k1[i], MUL(E, 4.0, k3[i])), k4[i])) + static_cast<LD>(y[i]));
    const double q = norm_term(zv.GRELATIV, e, RVEC[i]);
    sum = ADD(E, sum, MUL(E, q, q));
  }
  return std::sqrt(sum);
}

STEPRESULT STEPATTEMPTS(ZVDATA& zv, SVECTORTYPE& ALTVEC, SVECTORTYPE& NEUVEC, long double TIME,
                        double& STEP, const STEPOPTIONS& O) {
  MODDESCR& m = *zv.GMOD;
  STEPRESULT r;
  RESETRANDOM(m);
  bool rejected = false;
  do {
    r.STEPSAVE = STEP;
    if (O.TSTEP > 0.0) {
      const std::int32_t a = grid_index(TIME, O.TSTEP);
      const std::int32_t b = grid_index(TIME + STEP, O.TSTEP);
      if (a < b) STEP = static_cast<double>(b * static_cast<LD>(O.TSTEP) - TIME);
    }
    zv.SYSSTEP = STEP;
    if (STEP == 0.0) {
      zv.MATHERR = MATSTEPHANGUP;
      r.HUNGUP = true;
      return r;
    }
    RESETSUBST(m);
    CALCSUBST(zv, ALTVEC, TIME + STEP);
    r.TAKEN = STEP;
    rejected = false;
    if (m.NOFDGL > 0) {
      const RKCOEFFS c = make_coeffs(STEP);
      const int ndgl = m.NOFDGL - 1;
      r.ERR = zv.GRCHECK ? RK42(zv, c, TIME, ndgl, ALTVEC, NEUVEC)
                         : RK4(zv, c, TIME, ndgl, ALTVEC, NEUVEC);
      if (!(std::fabs(r.ERR) < O.ERRLIMIT)) {
        const LD x = 0.9L * STEP;
        if (x < O.MINSTEP) {
          // Minimal step: the state of this attempt is kept, and the time goes on
          // by the step it was computed with, so state and time agree.
          STEP = O.MINSTEP;
        } else {
          STEP = static_cast<double>(x);
          rejected = true;
        }
      }
    } else {
      copy_vector(NEUVEC, ALTVEC);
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
