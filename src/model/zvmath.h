// Guarded arithmetic: results whose magnitude would pass 1e300 are refused with a
// code in MATHERR and a harmless value, so a runaway model never faults the program.
#pragma once

#include <cstdint>

#include "support/message_codes.h"

namespace zv {

// X * Y, or 0.0 with MATHERR = 64.
double MUL(MSGCODE& MATHERR, double X, double Y);
// X + Y, or 0.0 with MATHERR = 65.
double ADD(MSGCODE& MATHERR, double X, double Y);
// X - Y, or 0.0 with MATHERR = 65.
double SUB(MSGCODE& MATHERR, double X, double Y);
// BASIS ^ EXPONENT for BASIS > 0 (unchecked); 1.0 with MATHERR = 66 beyond the bound.
double HOCH(MSGCODE& MATHERR, double LNMAX, double BASIS, double EXPONENT);
// BASIS ^ round(EXPONENT) for BASIS != 0 (unchecked); 0.0 with MATHERR = 66 beyond the bound.
double IHOCH(MSGCODE& MATHERR, double LNMAX, double BASIS, double EXPONENT);
// Decimal logarithm of V > 0 (unchecked).
double LG(double V);
double MAXDOUBLE(double A, double B);
double MINDOUBLE(double A, double B);
std::int16_t MIN(std::int16_t A, std::int16_t B);

}  // namespace zv
