// Guarded arithmetic: results whose magnitude would pass 1e300 are refused with a
// code in MATHERR and a harmless value, so a runaway model never faults the program.
// Intermediate values are 80-bit extended; results are rounded to double on return.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/message_codes.h"

namespace zv {

// The bound on magnitudes: the double nearest 1e300 held exactly as an extended
// value, so that a sum or product that rounds to 1e300 itself still passes.
inline constexpr long double kMaxMagnitude = 1e300;

// Operands below this magnitude can neither overflow a product nor pass the bound
// in a sum, so the exact test (a division) can be skipped on the hot path.
inline constexpr double kSafeOperand = 1e149;

// X * Y in extended, or 0.0 with MATHERR = 64 when |X * Y| would pass the bound.
inline long double mul_extended(MSGCODE& MATHERR, long double X, long double Y) {
  if (X == 0) return 0.0L;
  if (std::fabs(X) < kSafeOperand && std::fabs(Y) < kSafeOperand) return X * Y;
  if (std::fabs(Y) > std::fabs(kMaxMagnitude / X)) {
    MATHERR = MATNOFLOW;
    return 0.0L;
  }
  return X * Y;
}

// True when |X| + |Y| would pass the bound; compares magnitudes, not the result.
inline bool sum_passes_bound(double X, double Y) {
  if (std::fabs(X) < kSafeOperand && std::fabs(Y) < kSafeOperand) return false;
  return std::fabs(static_cast<long double>(Y)) >
         kMaxMagnitude - std::fabs(static_cast<long double>(X));
}

// X * Y, or 0.0 with MATHERR = 64.
inline double MUL(MSGCODE& MATHERR, double X, double Y) {
  return static_cast<double>(mul_extended(MATHERR, X, Y));
}

// X + Y, or 0.0 with MATHERR = 65.
inline double ADD(MSGCODE& MATHERR, double X, double Y) {
  if (sum_passes_bound(X, Y)) {
    MATHERR = MATADDOFLOW;
    return 0.0;
  }
  return static_cast<double>(static_cast<long double>(X) + Y);
}

// X - Y, or 0.0 with MATHERR = 65.
inline double SUB(MSGCODE& MATHERR, double X, double Y) {
  if (sum_passes_bound(X, Y)) {
    MATHERR = MATADDOFLOW;
    return 0.0;
  }
  return static_cast<double>(static_cast<long double>(X) - Y);
}

// BASIS ^ EXPONENT for BASIS > 0 (unchecked); 1.0 with MATHERR = 66 beyond the bound.
double HOCH(MSGCODE& MATHERR, double LNMAX, double BASIS, double EXPONENT);
// BASIS ^ round(EXPONENT) for BASIS != 0 (unchecked); 0.0 with MATHERR = 66 beyond the bound.
double IHOCH(MSGCODE& MATHERR, double LNMAX, double BASIS, double EXPONENT);
// Decimal logarithm of V > 0 (unchecked).
double LG(double V);

// The larger of A and B (B when they are equal or unordered).
inline double MAXDOUBLE(double A, double B) { return A > B ? A : B; }
// The smaller of A and B (B when they are equal or unordered).
inline double MINDOUBLE(double A, double B) { return A < B ? A : B; }
// The smaller of A and B.
inline std::int16_t MIN(std::int16_t A, std::int16_t B) { return A < B ? A : B; }

}  // namespace zv
