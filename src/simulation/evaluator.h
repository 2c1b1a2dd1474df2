// The evaluator: the value of one compiled expression against one state vector.
// Every formula of a run is computed here, so its operators, its error codes and
// its lazy computation of function variables are those of the whole engine.
#pragma once

#include <cstdint>

#include "model/model_types.h"
#include "model/zvdata.h"
#include "support/message_codes.h"

namespace zv {

// The value of "sysPI": the 15-digit constant the system has always used, not full pi.
inline constexpr long double SYSPI = 3.14159265358979L;

// The value of CP against SV, or 0.0 when MATHERR is set on return. Function
// variables not yet computed in this round are computed on the way and stored in SV.
// A null CP sets GERROR to 93 and shows it as a severe message.
double CALCRPN(ZVDATA& zv, const CSTABTYPE* CP, SVECTORTYPE& SV);

// Copies a pending MATHERR into GERROR; true exactly when GERROR is then 0.
bool GOON(ZVDATA& zv);

// ---- The pieces CALCRPN is made of (also used by its measurements) ----

// Operands an operator takes: 1 or 2, or 0 for a code that is no operator.
int operator_arity(std::int16_t op);

// Applies operator op to its right operand R and left operand L (ignored by unary
// operators); on failure leaves the code in MATHERR and returns 0.0.
double apply_operator(MSGCODE& MATHERR, double LNMAX, std::int16_t op, double R, double L);

// The value of the operand element E (the fetch of PREVVAL): constants, system
// constants, variables with lazy computation and held random draws. USED is false
// when the element must stay in place (a cyclic definition was met).
double fetch_operand(ZVDATA& zv, const CSELETYPE& E, SVECTORTYPE& SV, bool& USED);

}  // namespace zv
