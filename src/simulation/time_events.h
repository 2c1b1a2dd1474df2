// The switching times of the time functions (step, pulse, ramp) in a model's
// formulas. A method that locates events ends its steps on them, so a dose or a
// switch acts at its own time instead of somewhere inside a step.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

// One time function met in a formula: its operator and the operands that decide
// when it switches (step: T0; pulse: T0, W[, EVERY]; ramp: T0[, T1]), each a
// constant or the operand's own expression, computed when it is needed.
struct TimeSwitch {
  std::int16_t op = 0;
  int count = 0;  // operands kept, at most 3
  bool constant[3] = {true, true, true};
  double value[3] = {};
  int expr[3] = {-1, -1, -1};  // index into TimeSwitches' expressions when not constant
};

class TimeSwitches {
 public:
  // Gathers the time functions of every formula of M that can act on a step: the
  // equations (own and current), the alternatives of the equation changes and the
  // system conditions. False when there was no memory (nothing is kept then).
  bool gather(const MODDESCR& M);
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }

  // The first time after T (strictly) at which a time function changes its value
  // or its slope, or +infinity. Operands that are expressions are computed against
  // a copy of SV at time T (parameters a policy changed count from then on).
  double next_after(ZVDATA& zv, long double T, const SVECTORTYPE& SV) {
    // Most models have none: no work vector is set up for them at every step.
    return items_.empty() ? HUGE_VAL : next_after_items(zv, T, SV);
  }

 private:
  double next_after_items(ZVDATA& zv, long double T, const SVECTORTYPE& SV);
  void gather_formula(const CSTABTYPE& CS);
  double operand(ZVDATA& zv, const TimeSwitch& S, int K, SVECTORTYPE& probe) const;

  std::vector<TimeSwitch> items_;
  std::vector<CSTABTYPE> exprs_;
};

// The element that starts the operand whose last element is at END of CS (the
// postfix form read backwards), or -1 when CS is not well formed there.
int operand_start(const CSTABTYPE& CS, int END);

// The smallest double at or next to C (within a few units in the last place) at
// which the value of step or pulse OP with switching operands P (T0, W[, EVERY])
// differs from its value just before; C itself when there is none. The time
// functions compare in their own precision, so a switching time computed as a sum
// may sit a unit away from where they switch.
double settle_switch(std::int16_t OP, const double* P, double C);

}  // namespace zv
