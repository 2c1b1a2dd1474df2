// The stiff method (`bdf`: CVODE's variable-order BDF) and the automatic choice
// (`auto`: Dormand-Prince until the model shows itself stiff, then BDF) as
// steppers of the method table.
#pragma once

#include <cstdint>
#include <memory>

#include "simulation/stepper.h"

namespace zv {

// What the stiff method and the automatic choice did in a run, beyond the steps.
struct StiffFigures {
  std::uint64_t jacobian_evaluations = 0;
  std::uint64_t newton_iterations = 0;
  // The automatic choice: whether and when it changed to BDF.
  bool switched = false;
  double switched_at = 0.0;
};

// CVODE's BDF (orders 1 to 5) with tolerances S.rtol and S.atol, steps between
// S.min_step and S.max_step (none when 0); CVODE chooses the first step. A
// derivative failure with a positive code is retried with a smaller step; it ends
// the run (outcome code minus that code) only when the step cannot shrink further.
std::unique_ptr<Stepper> make_bdf(const StepperSetup& S);

// Dormand-Prince 5(4) that changes to BDF for good once the steps it can take are
// held by its stability bound rather than by the tolerance.
std::unique_ptr<Stepper> make_auto(const StepperSetup& S);

// The figures of a stepper made by make_bdf or make_auto (zero for any other).
StiffFigures stiff_figures(const Stepper& S);

}  // namespace zv
