/*
 * Checks the guarded arithmetic: each table case runs one operation with the error code preset to
 * a sentinel, then compares both the returned value and whether the code was overwritten. Further
 * tests pin exact powers, the behaviour at the 10^300 bound, that a later success leaves an
 * earlier failure code in place, and the log and min/max helpers. A randomized run compares MUL
 * and ADD with plain long double versions of their guards, concentrated near the bound where the
 * shortcut for small operands could differ.
 */
#include "base/zvmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace zv {
namespace {

// The log of the magnitude bound handed to HOCH and IHOCH; the cases show that 10^301 and 10^-301
// are refused with MATLNEXP, while 10^299 passes.
const double kLnMax = std::log(1e300);
// Presetting err to this value lets a case tell "left alone" apart from "set to ERROK".
constexpr MSGCODE kUntouched = 7;  // a code no operation here sets

enum class Op { Mul, Add, Sub, Hoch, Ihoch };

struct Case {
  Op op;
  double x, y;
  double result;
  MSGCODE code;  // kUntouched when MATHERR must keep its previous value
};

// Runs one table case; both power operations get kLnMax as their bound. The return after the
// switch is reached only by a value outside the five enumerators.
double apply(Op op, MSGCODE& err, double x, double y) {
  switch (op) {
    case Op::Mul:
      return MUL(err, x, y);
    case Op::Add:
      return ADD(err, x, y);
    case Op::Sub:
      return SUB(err, x, y);
    case Op::Hoch:
      return HOCH(err, kLnMax, x, y);
    case Op::Ihoch:
      return IHOCH(err, kLnMax, x, y);
  }
  return 0.0;
}

// Each row gives op, x, y, expected result and expected code, and each overflow row shows the
// fallback value. For example, 1e200 * 1e101 is 1e301, ten times the bound, so MUL gives 0.0 with
// MATNOFLOW, while 1e150 * 1e150 lands exactly on 1e300 and passes. IHOCH rounds the exponent to
// the nearest integer with ties to even: 2.4 and 2.5 become 2, 3.5 becomes 4, -1.5 becomes -2 (so
// (-2)^-2 = 0.25), and 0.5 becomes 0 (so the result is 1.0).
const Case kCases[] = {
    {Op::Mul, 0.0, 1e308, 0.0, kUntouched},
    {Op::Mul, 0.0, std::numeric_limits<double>::infinity(), 0.0, kUntouched},
    {Op::Mul, 1e200, 1e101, 0.0, MATNOFLOW},
    {Op::Mul, -1e200, 1e101, 0.0, MATNOFLOW},
    {Op::Mul, 1e148, -1e153, 0.0, MATNOFLOW},  // one small operand does not make it safe
    {Op::Mul, 1e150, 1e150, 1e150 * 1e150, kUntouched},
    {Op::Mul, 1e150, 1.0000000000000002e150, 0.0, MATNOFLOW},
    {Op::Mul, 1e-320, 1e308, 1e-320 * 1e308, kUntouched},  // 1e300 / X passes the double range
    {Op::Mul, 3.0, -2.5, -7.5, kUntouched},
    {Op::Add, 1e300, 1.0, 0.0, MATADDOFLOW},
    {Op::Add, 5e299, 5e299, 1e300, kUntouched},
    {Op::Add, -1e300, 0.0, -1e300, kUntouched},
    {Op::Add, 1.5, -2.0, -0.5, kUntouched},
    {Op::Sub, -1e300, 1.0, 0.0, MATADDOFLOW},
    {Op::Sub, 1e300, 1e300, 0.0, MATADDOFLOW},  // magnitudes are compared, not the result
    {Op::Sub, 1e299, 1e298, 9e298, kUntouched},
    {Op::Hoch, 10.0, 301.0, 1.0, MATLNEXP},
    {Op::Hoch, 10.0, -301.0, 1.0, MATLNEXP},
    {Op::Hoch, 2.0, 0.5, 1.4142135623730951, kUntouched},
    {Op::Hoch, 5.0, 0.0, 1.0, kUntouched},
    {Op::Hoch, 1.0, 1e308, 1.0, kUntouched},
    {Op::Hoch, 1e300, 1e300, 1.0, MATNOFLOW},  // the product itself overflows
    {Op::Ihoch, -2.0, 3.0, -8.0, kUntouched},
    {Op::Ihoch, -2.0, 2.4, 4.0, kUntouched},
    {Op::Ihoch, 2.0, 0.5, 1.0, kUntouched},
    {Op::Ihoch, 2.0, 2.5, 4.0, kUntouched},  // ties go to the even exponent
    {Op::Ihoch, 2.0, 3.5, 16.0, kUntouched},
    {Op::Ihoch, -2.0, -1.5, 0.25, kUntouched},
    {Op::Ihoch, -3.0, -1.0, -1.0 / 3.0, kUntouched},
    {Op::Ihoch, -2.0, 1e9, 0.0, MATLNEXP},
    {Op::Ihoch, -2.0, -1101.0, -1.0, MATLNEXP},  // too small: the power's 1.0, signed
    // Exponents beyond the 32-bit range keep working instead of faulting.
    {Op::Ihoch, -1.0, 3e9 + 1, -1.0, kUntouched},
    {Op::Ihoch, -1.0, 1e17, 1.0, kUntouched},
    {Op::Ihoch, 2.0, 1e12, 0.0, MATLNEXP},
    {Op::Ihoch, 2.0, -1e12, 1.0, MATLNEXP},
};

TEST(ZvmathTest, ResultsAndCodes) {
  for (const Case& c : kCases) {
    // Every case starts from kUntouched, so a row expecting kUntouched proves that a success did
    // not write ERROK.
    MSGCODE err = kUntouched;
    const double r = apply(c.op, err, c.x, c.y);
    EXPECT_DOUBLE_EQ(r, c.result) << static_cast<int>(c.op) << " " << c.x << " " << c.y;
    EXPECT_EQ(err, c.code) << static_cast<int>(c.op) << " " << c.x << " " << c.y;
  }
}

TEST(ZvmathTest, PowersAreAccurateToTheLastDigits) {
  // err starts at ERROK and must still be ERROK after all three calls; it is checked once, at the
  // end.
  MSGCODE err = ERROK;
  // Computing the exponent in double would lose about 500 units in the last place here.
  EXPECT_DOUBLE_EQ(HOCH(err, kLnMax, 10.0, 299.0), 1e299);
  EXPECT_DOUBLE_EQ(HOCH(err, kLnMax, 10.0, -299.0), 1e-299);
  EXPECT_DOUBLE_EQ(IHOCH(err, kLnMax, -10.0, 201.0), -1e201);
  EXPECT_EQ(err, ERROK);
}

// 10^300 sits exactly on the bound, so either outcome is accepted, but each outcome must come with
// its own result: the exact power with no code, or MATLNEXP with 1.0.
TEST(ZvmathTest, BoundaryPowerFallsOnOneSide) {
  MSGCODE err = ERROK;
  const double r = HOCH(err, kLnMax, 10.0, 300.0);
  if (err == ERROK) {
    EXPECT_DOUBLE_EQ(r, 1e300);
  } else {
    EXPECT_EQ(err, MATLNEXP);
    EXPECT_EQ(r, 1.0);
  }
}

// Codes are sticky: MUL sets MATNOFLOW, the successful ADD returns 3.0 and keeps that code, and
// SUB's overflow (1e300 - (-1e300) needs magnitude 2e300) replaces it with MATADDOFLOW.
TEST(ZvmathTest, FailureOverwritesAndSuccessKeepsTheCode) {
  MSGCODE err = ERROK;
  MUL(err, 1e200, 1e200);
  EXPECT_EQ(err, MATNOFLOW);
  EXPECT_EQ(ADD(err, 1.0, 2.0), 3.0);
  EXPECT_EQ(err, MATNOFLOW);
  SUB(err, 1e300, -1e300);
  EXPECT_EQ(err, MATADDOFLOW);
}

TEST(ZvmathTest, LogarithmsAndChoices) {
  // LG is the base-10 logarithm, exact at powers of ten down to 1e-300; MIN takes ints.
  EXPECT_DOUBLE_EQ(LG(1000.0), 3.0);
  EXPECT_EQ(LG(1.0), 0.0);
  EXPECT_DOUBLE_EQ(LG(1e-300), -300.0);
  EXPECT_EQ(MAXDOUBLE(1.0, 2.0), 2.0);
  EXPECT_EQ(MAXDOUBLE(-1.0, -2.0), -1.0);
  EXPECT_EQ(MINDOUBLE(-1.0, 3.0), -1.0);
  EXPECT_EQ(MINDOUBLE(4.0, 3.0), 3.0);
  EXPECT_EQ(MIN(-5, 3), -5);
  EXPECT_EQ(MIN(7, 3), 3);
}

// The guards as defined, without the shortcut for small operands.
double plain_mul(MSGCODE& err, double x, double y) {
  // Returning early for a zero factor keeps the division in the guard below from dividing by zero.
  if (x == 0) return 0.0;
  // |x*y| passes the bound exactly when |y| > |bound / x|; y is widened so that the comparison is
  // done in long double.
  if (std::fabs(static_cast<long double>(y)) > std::fabs(kMaxMagnitude / x)) {
    err = MATNOFLOW;
    return 0.0;
  }
  return static_cast<double>(static_cast<long double>(x) * y);
}

double plain_add(MSGCODE& err, double x, double y) {
  // The guard adds magnitudes, so operands of opposite sign that would cancel still fail, as 1e300
  // - 1e300 does in the table.
  if (std::fabs(static_cast<long double>(y)) >
      kMaxMagnitude - std::fabs(static_cast<long double>(x))) {
    err = MATADDOFLOW;
    return 0.0;
  }
  return static_cast<double>(static_cast<long double>(x) + y);
}

TEST(ZvmathTest, ShortcutAgreesWithTheDefinitionOverAllMagnitudes) {
  // The fixed seed keeps the draws reproducible. Magnitudes span 10^-320 (subnormal) to 10^308
  // with a random sign, and ASSERT stops at the first disagreeing pair.
  std::mt19937_64 gen(12345);
  std::uniform_real_distribution<double> exponent(-320.0, 308.0);
  std::uniform_int_distribution<int> sign(0, 1);
  auto draw = [&] { return (sign(gen) ? -1.0 : 1.0) * std::pow(10.0, exponent(gen)); };
  std::uniform_int_distribution<int> ulps(-3, 3);
  for (int i = 0; i < 200000; ++i) {
    const double x = draw();
    // Every other pair lies within a few units of the bound, where the guards decide.
    double y = draw();
    if (i % 2) {
      // For odd i, y is aimed at a bound: i % 4 == 1 puts it near 1e300 / x (the MUL edge), i % 4
      // == 3 near 1e300 - |x| (the ADD edge). The loop then steps it by up to three units in the
      // last place, one nextafter per step, toward the sign of k.
      y = static_cast<double>(i % 4 == 1 ? 1e300L / x : 1e300L - std::fabs(x));
      for (int k = ulps(gen); k != 0; k += k > 0 ? -1 : 1) {
        y = std::nextafter(y, k > 0 ? 1e308 : -1e308);
      }
    }
    // For tiny x, 1e300 / x goes past the double range and becomes infinite; such pairs are
    // skipped.
    if (!std::isfinite(y)) continue;
    // The codes carry over from the MUL step into the ADD step, which is sound only because they
    // were just asserted equal.
    MSGCODE e1 = ERROK, e2 = ERROK;
    ASSERT_EQ(MUL(e1, x, y), plain_mul(e2, x, y)) << x << " * " << y;
    ASSERT_EQ(e1, e2) << x << " * " << y;
    ASSERT_EQ(ADD(e1, x, y), plain_add(e2, x, y)) << x << " + " << y;
    ASSERT_EQ(e1, e2) << x << " + " << y;
  }
}

}  // namespace
}  // namespace zv
