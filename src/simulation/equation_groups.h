// The groups of equations of the model in GMOD: one derivative, all functions, all
// substitutions, all difference equations, and the start values of functions and
// substitutions. Each has its own rule for the time it uses and the vector it reads.
#pragma once

#include "model/model_types.h"
#include "model/zvdata.h"
#include "support/message_codes.h"

namespace zv {

// The value of equation PI at time T and state PV; 0.0 while MATHERR is set.
double DIFFFUNC(ZVDATA& zv, long double T, SVECTORTYPE& PV, int PI);

// RV becomes IV with every function not yet done in this round computed at time T.
void SIMFUNC(ZVDATA& zv, const SVECTORTYPE& IV, long double T, SVECTORTYPE& RV);

// Computes the substitutions of V not yet done in this round, at time T.
void CALCSUBST(ZVDATA& zv, SVECTORTYPE& V, long double T);

// RV becomes IV with every difference equation applied to IV, all at once.
void CALCDELTAFUNC(ZVDATA& zv, SVECTORTYPE& IV, SVECTORTYPE& RV);

// Start values of functions and substitutions into SVECTOR and VSTART at the start
// time; returns the error code (also left in GERROR), with GDGL at the failing variable.
MSGCODE CALCENDOGEN(ZVDATA& zv);

}  // namespace zv
