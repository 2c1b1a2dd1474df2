// Powers and logarithms of the guarded arithmetic (the four basic guards are inline).
#include "base/zvmath.h"

#include <cmath>

namespace zv {

double HOCH(MSGCODE& MATHERR, double LNMAX, double BASIS, double EXPONENT) {
  long double p = mul_extended(MATHERR, EXPONENT, std::log(static_cast<long double>(BASIS)));
  if (std::fabs(p) >= LNMAX) {
    MATHERR = MATLNEXP;
    p = 0.0L;
  }
  return static_cast<double>(std::exp(p));
}

namespace {

// Nearest integer with ties to the even one, as a whole-valued extended number; an
// exponent beyond the 32-bit range keeps its value instead of faulting.
long double round_half_even(double X) {
  long double n = std::floor(static_cast<long double>(X));
  const long double diff = static_cast<long double>(X) - n;
  if (diff > 0.5L || (diff == 0.5L && std::fmod(n, 2.0L) != 0)) n += 1.0L;
  return n;
}

}  // namespace

double IHOCH(MSGCODE& MATHERR, double LNMAX, double BASIS, double EXPONENT) {
  const long double n = round_half_even(EXPONENT);
  const long double ln_abs = std::log(std::fabs(static_cast<long double>(BASIS)));
  if (mul_extended(MATHERR, n, ln_abs) >= LNMAX) {
    MATHERR = MATLNEXP;
    return 0.0;
  }
  double x = HOCH(MATHERR, LNMAX, std::fabs(BASIS), static_cast<double>(n));
  if (std::fmod(n, 2.0L) != 0 && BASIS < 0) x = 0.0 - x;
  return x;
}

double LG(double V) {
  return static_cast<double>(std::log(static_cast<long double>(V)) / std::log(10.0L));
}

}  // namespace zv
