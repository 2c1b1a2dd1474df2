// Steppers for the explicit Runge-Kutta tableaux of rk_tableau.h: with a fixed
// step, and with an embedded error estimate, step control and dense output. They
// sum in plain double; the derivatives come through StepperRhs.
#pragma once

#include <memory>

#include "simulation/rk_tableau.h"
#include "simulation/stepper.h"

namespace zv {

// The fixed-step stepper of TAB with step S.first (cut to end on the limit).
std::unique_ptr<Stepper> make_fixed_rk(const RKTableau& TAB, const StepperSetup& S);

// The adaptive stepper of the embedded pair TAB: tolerances S.rtol and S.atol,
// steps between S.min_step and S.max_step (none when 0), first S.first, a PI
// controller; the last stage reused when TAB is first-same-as-last.
std::unique_ptr<Stepper> make_embedded_rk(const RKTableau& TAB, const StepperSetup& S);

}  // namespace zv
