// The formulas of England's stages as the two steppers form them, shared by the
// steppers and by the checks of their machine code. The plain stepper forms each
// value in extended precision as the tableau writes it, left to right, and rounds
// it to a double once. The range-checked one pairs the terms as its guarded
// operations nest and rounds each one (Guarded), or does the same without the
// guards (Unguarded) while every value is small, where none could fire.
#pragma once

#include <cmath>

#include "base/zvmath.h"
#include "simulation/integrator.h"
#include "simulation/stage_code.h"

namespace zv::england {

using LD = long double;

// ---- The plain stepper's trial values of stages 2 to 6 ----
inline double plain_trial2(const RKCOEFFS& C, double y, double k1) {
  return static_cast<double>(y + static_cast<LD>(C.HHALBE) * k1);
}
inline double plain_trial3(const RKCOEFFS& C, double y, double k1, double k2) {
  return static_cast<double>(y + static_cast<LD>(C.HVIERTEL) * (static_cast<LD>(k1) + k2));
}
inline double plain_trial4(const RKCOEFFS& C, double y, double k2, double k3) {
  const LD h = C.H;
  return static_cast<double>(y - h * k2 + static_cast<LD>(A4_3) * h * k3);
}
inline double plain_trial5(const RKCOEFFS& C, double y, double k1, double k2, double k4) {
  return static_cast<double>(y + static_cast<LD>(C.HDIV27) * (static_cast<LD>(A5_1) * k1 +
                                                              static_cast<LD>(A5_2) * k2 + k4));
}
inline double plain_trial6(const RKCOEFFS& C, double y, double k1, double k2, double k3, double k4,
                           double k5) {
  return static_cast<double>(y + static_cast<LD>(C.HDIV625) *
                                     (static_cast<LD>(A6_1) * k1 - static_cast<LD>(A6_2) * k2 +
                                      static_cast<LD>(A6_3) * k3 + static_cast<LD>(A6_4) * k4 -
                                      static_cast<LD>(A6_5) * k5));
}

// ---- The range-checked stepper ----
// The values of the tableau in the grouping of the checked arithmetic, for the
// guarded operations (Guarded) or for values known to stay far from the bound
// (Unguarded). The plain stepper sums each formula left to right in extended
// precision and rounds once; these pair the terms as the guarded operations nest
// and round each one, so the two round differently and each keeps its own text.
//
// With every state and derivative below 1e140 in magnitude and a step below 1e5
// (and not so small that h/625 vanishes), no product, sum or difference of the
// stage formulas comes near 1e149, where the guards of MUL, ADD and SUB start to
// look: each one gives exactly its unguarded value.
inline constexpr double kSmallValue = 1e140;
inline constexpr double kSmallStep = 1e5;

struct Guarded {
  MSGCODE& E;
  double mul(double x, double y) const { return MUL(E, x, y); }
  double add(double x, double y) const { return ADD(E, x, y); }
  double sub(double x, double y) const { return SUB(E, x, y); }
  double cmul(double c, double y) const { return MUL(E, c, y); }
};

struct Unguarded {
  static double mul(double x, double y) { return static_cast<double>(static_cast<LD>(x) * y); }
  static double add(double x, double y) { return static_cast<double>(static_cast<LD>(x) + y); }
  static double sub(double x, double y) { return static_cast<double>(static_cast<LD>(x) - y); }
  // A product with one of the tableau's integer constants (at most nine significant
  // bits): exact in extended precision, so its one rounding is that of a plain
  // double product.
  static double cmul(double c, double y) { return c * y; }
};

template <class O>
inline double trial2(const O& o, const RKCOEFFS& C, double y, double k1) {
  return o.add(y, o.mul(C.HHALBE, k1));
}
template <class O>
inline double trial3(const O& o, const RKCOEFFS& C, double y, double k1, double k2) {
  return o.add(y, o.mul(C.HVIERTEL, o.add(k1, k2)));
}
template <class O>
inline double trial4(const O& o, const RKCOEFFS& C, double y, double k2, double k3) {
  return o.add(o.sub(y, o.mul(C.H, k2)), o.mul(o.cmul(A4_3, C.H), k3));
}
template <class O>
inline double trial5(const O& o, const RKCOEFFS& C, double y, double k1, double k2, double k4) {
  return o.add(y, o.mul(C.HDIV27, o.add(o.add(o.cmul(A5_1, k1), o.cmul(A5_2, k2)), k4)));
}
template <class O>
inline double trial6(const O& o, const RKCOEFFS& C, double y, double k1, double k2, double k3,
                     double k4, double k5) {
  return o.add(y, o.mul(C.HDIV625, o.sub(o.add(o.sub(o.cmul(A6_1, k1), o.cmul(A6_2, k2)),
                                               o.add(o.cmul(A6_3, k3), o.cmul(A6_4, k4))),
                                         o.cmul(A6_5, k5))));
}
template <class O>
inline double error_estimate(const O& o, const RKCOEFFS& C, double k1, double k3, double k4,
                             double k5, double k6) {
  return o.mul(C.HDIV336, o.add(o.sub(o.sub(o.cmul(E1, k1), o.cmul(E3, k3)), o.cmul(E4, k4)),
                                o.add(o.cmul(E5, k5), o.cmul(E6, k6))));
}
// The new state: the weighted sum through O, plus y by a plain addition.
template <class O>
inline double new_state(const O& o, const RKCOEFFS& C, double y, double k1, double k3, double k4) {
  return static_cast<double>(o.mul(C.HDIV6, o.add(o.add(k1, o.cmul(B3, k3)), k4)) +
                             static_cast<LD>(y));
}

// True when the step's registers allow the unguarded formulas.
inline bool step_is_small(const RKCOEFFS& C) {
  return std::fabs(C.H) < kSmallStep && C.HDIV625 != 0.0;
}

// True when every one of the values is below kSmallValue in magnitude.
template <class... V>
inline bool small(V... values) {
  return ((std::fabs(values) < kSmallValue) & ...);
}

// What the machine code of an attempt reads (see AttemptCoeff).
struct AttemptCoefficients {
  double values[kAttemptCoeffs];
  explicit AttemptCoefficients(const RKCOEFFS& C)
      : values{C.H,  C.HHALBE, C.HVIERTEL, C.HDIV27, C.HDIV625, A4_3, A5_1,
               A5_2, A6_1,     A6_2,       A6_3,     A6_4,      A6_5, kSmallValue} {}
};

}  // namespace zv::england
