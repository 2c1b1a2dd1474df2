// One simulation run of the active model: start values into the running state,
// one chart per recorded variable, steps until the end time, an error, a user
// stop or a policy's stop, recording at every point of the recording grid.
#pragma once

#include "session/zvdata.h"
#include "simulation/integrator.h"

namespace zv {

// Runs the active model once. The caller has reset the function flags, computed
// the start values (CALCENDOGEN) and set SIMMODE to RUNNING. Returns 0, or the
// code that ended the run (80 and 104 before or while recording, 60..68 and 106
// for arithmetic, 134 for a recording interval that is not positive).
MSGCODE MODSIMUL(ZVDATA& zv);

// One accepted step from ALTVEC at TIME: substitutions, integration, difference
// equations, functions, conditions and policies. TIME and STEP are carried on.
void SIMULATE(ZVDATA& zv, SVECTORTYPE& ALTVEC, long double& TIME, double& STEP,
              const StepOptions& O);

}  // namespace zv
