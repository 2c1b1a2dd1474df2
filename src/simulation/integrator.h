// England's fourth-order Runge-Kutta method with its local error estimate, in a
// plain and a range-checked variant, and the step attempt loop that controls the
// step size and cuts steps at the recording grid and the end time. The pieces are
// kept apart: the stepper (one attempt), the error norm, and the step adjuster.
#pragma once

#include <cmath>
#include <cstdint>

#include "session/zvdata.h"

namespace zv {

struct RunPlan;
class MethodRun;

// ---- England's tableau ----------------------------------------------------------
//   stage 1 at t:          k1 = f(t, y)
//   stage 2 at t + h/2:    y + h/2 · k1
//   stage 3 at t + h/2:    y + h/4 · (k1 + k2)
//   stage 4 at t + h:      y − h·k2 + 2h·k3
//   stage 5 at t + 2h/3:   y + h/27 · (7k1 + 10k2 + k4)
//   stage 6 at t + h/5:    y + h/625 · (28k1 − 125k2 + 546k3 + 54k4 − 378k5)
//   new state:             y + h/6 · (k1 + 4k3 + k4)
//   error estimate:        h/336 · (−42k1 − 224k3 − 21k4 + 162k5 + 125k6)
namespace england {
inline constexpr double C5 = 2.0 / 3.0, C6 = 0.2;  // stage times 5 and 6 (ZWEIDIV3, EINSDIV5)
inline constexpr double A4_3 = 2.0;                // stage 4: 2 of k3 (and −1 of k2)
inline constexpr double A5_1 = 7.0, A5_2 = 10.0;   // stage 5, over 27 (and 1 of k4)
inline constexpr double A6_1 = 28.0, A6_2 = 125.0, A6_3 = 546.0, A6_4 = 54.0,
                        A6_5 = 378.0;  // stage 6, over 625; k2 and k5 subtracted
inline constexpr double B3 = 4.0;      // new state, over 6 (and 1 of k1, k4)
inline constexpr double E1 = -42.0, E3 = 224.0, E4 = 21.0, E5 = 162.0,
                        E6 = 125.0;  // error, over 336; k3 and k4 subtracted
}  // namespace england

inline constexpr double ZWEIDIV3 = england::C5;
inline constexpr double EINSDIV5 = england::C6;

// The coefficient registers of one attempt, derived from its step h.
struct RKCOEFFS {
  double H = 0.0;
  double HHALBE = 0.0;    // h/2
  double HVIERTEL = 0.0;  // h/4
  double HDIV6 = 0.0;     // h/6
  double HDIV336 = 0.0;   // h/336
  double HDIV27 = 0.0;    // h/27
  double HDIV625 = 0.0;   // h/625
};

// The registers for step H, each quotient rounded to a double.
RKCOEFFS make_coeffs(double H);

// One plain step of equations 0..NDGL from state PVEC at time TI; RVEC becomes PVEC
// with the new states. Returns the error norm. A state that stops being finite
// sets MATHERR 64 instead of carrying an infinity into the run.
double RK4(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
           SVECTORTYPE& RVEC);

// The same step with every product, sum and difference checked against the
// 1e300 bound; gives up (RVEC untouched) as soon as an error is pending.
double RK42(ZVDATA& zv, const RKCOEFFS& C, long double TI, int NDGL, SVECTORTYPE& PVEC,
            SVECTORTYPE& RVEC);

// LEFTOF, inline for the step loop: the floor of D as a 32-bit integer, clamped to
// its range, 0 for NaN.
inline std::int32_t grid_floor(double D) {
  if (D != D) return 0;
  const double f = std::floor(D);
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(f);
}

// The recording grid of a run: grid point k lies at k·TSTEP, formed from k each time,
// never summed, and the run keeps the index of the last point it reached, so a
// rounding error can neither lose a point nor record one twice. The end time stands
// for the grid point within a millionth of an interval of it.
struct RecordingGrid {
  // Beyond 2^53 intervals from time 0 neighbouring points no longer differ: no grid.
  static constexpr std::int64_t kIndexLimit = std::int64_t{1} << 53;

  double TSTEP = 1.0;
  std::int64_t last = 0;     // the last point reached (the start time's, at first)
  std::int64_t end = 0;      // the last point at or just past the end time
  bool end_on_grid = false;  // the end time is point `end`

  // The grid of a run from TSTART to TEND (TSTEP > 0).
  RecordingGrid(double TSTEP, double TSTART, double TEND);
  // Grid point K.
  long double point(std::int64_t K) const { return static_cast<long double>(K) * TSTEP; }
  // The grid index of T as a step's cut forms it: the floor of T / TSTEP rounded to a
  // double (by the reciprocal below 1), so a step that ends a rounding error short of
  // a point reaches it. Clamped to the index limit.
  std::int64_t index_of(long double T) const;
  // The last grid point within a millionth of an interval after T, or before it.
  std::int64_t point_near(long double T) const;
  // A millionth of an interval: closer than that to a point is on it.
  long double tolerance() const { return static_cast<long double>(TSTEP) * 1e-6L; }
};

// The step size options of a run, as plain doubles.
struct StepOptions {
  double TSTEP = 1.0;  // recording interval
  double MINSTEP = 0.0;
  double MAXSTEP = 0.0;
  double ERRLIMIT = 0.0;  // error limit of a step
  // The run's plan (make_run_plan): its fast programs where it has them, and the
  // work vectors; a plan without programs takes the full evaluation everywhere.
  RunPlan* PLAN = nullptr;
  // The end time: a step that would pass it is cut to end on it (unless the classic
  // end of a run is asked for).
  double TEND = HUGE_VAL;
  // The steps of a method other than England's (method_run.h); empty for England's.
  MethodRun* METHOD = nullptr;
  // The run's recording grid; empty for the classic grid, found again from the time.
  RecordingGrid* GRID = nullptr;
};

// What the attempt loop settled on.
struct StepResult {
  double STEPSAVE = 0.0;  // the proposed step before the last attempt
  double TAKEN = 0.0;     // the step the new state belongs to
  double ERR = 0.0;       // error norm of the last attempt
  bool HUNGUP = false;    // a step of 0, or one too small to advance the time (MATHERR 68)
  // With a recording grid: the step reaches grid point GRIDPOINT, which it ends on.
  bool ONGRID = false;
  std::int64_t GRIDPOINT = 0;
  // The time the new state belongs to: exactly the grid point or end time the step
  // was cut to, otherwise the start time plus TAKEN.
  long double END = 0.0L;
};

// The attempts of one step from ALTVEC at TIME with the carried STEP: grid cut,
// substitutions for the end of the step, integration, shrinking until the error
// limit is met or MINSTEP is reached. NEUVEC receives the accepted state. O.PLAN
// must be set.
StepResult step_attempts(ZVDATA& zv, SVECTORTYPE& ALTVEC, SVECTORTYPE& NEUVEC, long double TIME,
                         double& STEP, const StepOptions& O);

// Step restoration after a cut or a minimal step, then growth by 11.1 % up to
// MAXSTEP when the last error was below half the limit.
void adjust_step(const MODDESCR& m, const StepResult& r, double& STEP, const StepOptions& O);

}  // namespace zv
