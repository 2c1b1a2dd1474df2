// England's fourth-order Runge-Kutta method with its local error estimate, in a
// plain and a range-checked variant, and the step attempt loop that controls the
// step size and cuts steps at the recording grid.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/zvdata.h"

namespace zv {

struct RunPlan;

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

inline constexpr double ZWEIDIV3 = 2.0 / 3.0;
inline constexpr double EINSDIV5 = 0.2;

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

// The step size options of a run, as plain doubles.
struct STEPOPTIONS {
  double TSTEP = 1.0;  // recording interval
  double MINSTEP = 0.0;
  double MAXSTEP = 0.0;
  double ERRLIMIT = 0.0;  // error limit of a step
  // The run's plan (MODSIMUL makes one); without it every evaluation takes the full path.
  RunPlan* PLAN = nullptr;
  // The end time: a step that would pass it is cut to end on it (unless the classic
  // end of a run is asked for).
  double TEND = HUGE_VAL;
};

// What the attempt loop settled on.
struct STEPRESULT {
  double STEPSAVE = 0.0;  // the proposed step before the attempts
  double TAKEN = 0.0;     // the step the new state belongs to
  double ERR = 0.0;       // error norm of the last attempt
  bool HUNGUP = false;    // a step of 0 was met (MATHERR 68)
  // The time the new state belongs to: exactly the grid point or end time the step
  // was cut to, otherwise the start time plus TAKEN.
  long double END = 0.0L;
};

// The attempts of one step from ALTVEC at TIME with the carried STEP: grid cut,
// substitutions for the end of the step, integration, shrinking until the error
// limit is met or MINSTEP is reached. NEUVEC receives the accepted state.
STEPRESULT STEPATTEMPTS(ZVDATA& zv, SVECTORTYPE& ALTVEC, SVECTORTYPE& NEUVEC, long double TIME,
                        double& STEP, const STEPOPTIONS& O);

// Step restoration after a cut or a minimal step, then growth by 11.1 % up to
// MAXSTEP when the last error was below half the limit.
void ADJUSTSTEP(const MODDESCR& m, const STEPRESULT& r, double& STEP, const STEPOPTIONS& O);

}  // namespace zv
