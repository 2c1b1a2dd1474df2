// Random start values and parameters: the descriptor's text form ("N(10,2)",
// "R(0.5,1.5)", "E(2,0)"), its validation, the three generators and the reset
// of the draws held for one integration step.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>

#include "base/heap.h"
#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

using RandomEngine = std::mt19937_64;

// Restarts the uniform source from SEED, so that the draws of a run can be repeated.
void seed_random(ZVDATA& zv, std::uint64_t seed);
// Restarts the uniform source from the system clock, as at program start.
void seed_random_from_clock(ZVDATA& zv);

// One uniform number in [0, 1).
double uniform_random(RandomEngine& gen);

// Reads the text form. True when S has the form of a descriptor: then P is a new
// descriptor from HEAP and ERR is 0, 123 or 125 (validation), or P is empty and ERR
// is 104 when no memory was left. False (nothing allocated) for any other text.
bool STRRAND(Heap& heap, std::string_view S, RANDDESCRPTR& P, MSGCODE& ERR);

// The text form of P, e.g. "N(10.0,2.5)"; " Random Ptr NIL" when P is empty.
STR100 RANDSTR(const RANDDESCR* P);

// Normal value with mean MUE and standard deviation SIG (sum of 60 uniforms).
double NRANDOM(RandomEngine& gen, double GOPT, double MUE, double SIG);
// Uniform value between L and H.
double ERANDOM(RandomEngine& gen, double L, double H);
// Exponential value with rate LAM (mean 1 / LAM); 0.0 when LAM is not positive.
double EXPRANDOM(RandomEngine& gen, double LAM, double UNUSE);

// One draw from P's distribution; 0.0 for an empty P or an unknown mode.
double DISPATCHRANDOM(ZVDATA& zv, const RANDDESCR* P);

// True when a formula reading variable V gets its random draw of the step rather than
// the value V holds: parameters do. A state or difference variable starts at its
// draw and then follows its equation, unless the classic rule (CLASSIC) draws it anew too.
inline bool draws_per_step(const VARDESCRTYPE& V, bool CLASSIC) {
  return V.VATTR == ARAND && V.RANDPTR && (CLASSIC || (V.VTYPE != VDGL && V.VTYPE != VDIFF));
}

// Clears the held draw of every random variable of M, so the next use draws anew.
void RESETRANDOM(MODDESCR& M);

}  // namespace zv
