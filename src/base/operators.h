// The operators of compiled expressions: one line each, and everything the
// compiler, the stack reader, the evaluator, the report and the tests know of an
// operator comes from that line. Adding a built-in function is one more line here
// (with its code next in order) and its tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/message_codes.h"
#include "base/zvmath.h"

namespace zv {

// ---- What the operators compute ---------------------------------------------------
// R is the right (or only) operand, L the left one; a refused operation leaves its
// code in E and gives 0.0. LNMAX bounds the exponent of powers.

// The value of a derivative reference, which has no meaning inside a formula.
inline constexpr double kDerivativeValue = 99.0;
// A divisor below 1 in magnitude may not lift the dividend past this.
inline constexpr double kQuotientBound = 1e300;

// L / R, refusing a divisor of 0 and a quotient past the bound.
inline double checked_quotient(MSGCODE& E, double R, double L) {
  if (R == 0.0) {
    E = MATDIVBYZERO;
    return 0.0;
  }
  if (std::fabs(R) < 1.0 && std::fabs(R) * kQuotientBound < std::fabs(L)) {
    E = MATDIVOFLOW;
    return 0.0;
  }
  return L / R;
}

// L ^ R for a base that is not negative.
inline double base_power(MSGCODE& E, double LNMAX, double R, double L) {
  if (L == 0.0) return 0.0;
  if (L > 0.0) return HOCH(E, LNMAX, L, R);
  E = MATWRONGEXP;
  return 0.0;
}

// ln R or lg R, refused at or below zero.
inline double checked_logarithm(MSGCODE& E, double R, bool decimal) {
  if (R <= 0.0) {
    E = MATNEGLOG;
    return 0.0;
  }
  return decimal ? LG(R) : std::log(R);
}

// The square root, refused for negative arguments.
inline double checked_root(MSGCODE& E, double R) {
  if (R < 0.0) {
    E = MATNEGSQRT;
    return 0.0;
  }
  return std::sqrt(R);
}

// R rounded to the nearest integer, ties to the even one; whole doubles of any
// size pass unchanged. An integer has no sign of its own: -0.0 becomes 0.0.
inline double round_half_even(double R) {
  double r = std::round(R);
  if (std::fabs(R - std::trunc(R)) == 0.5) r = 2.0 * std::round(R / 2.0);
  return r + 0.0;
}

// R truncated toward zero, as rounding above for large values.
inline double truncate_toward_zero(double R) { return std::trunc(R) + 0.0; }

// ---- The table ---------------------------------------------------------------------
// Columns: the code's name and number (in order, from 128), the word a formula
// calls it by (matched in capitals; "" for an operator written with a sign), its
// text in the postfix form ("" for none), its operands, its name in the stack dump
// ("" to dump the number) and its value.
#define ZV_OPERATORS(X)                                                                    \
  X(CMAL, 128, "", "*", 2, "*", MUL(E, R, L))                       /* product */          \
  X(CPLUS, 129, "", "+", 2, "+", ADD(E, R, L))                      /* sum */              \
  X(CDURCH, 130, "", "/", 2, "/", checked_quotient(E, R, L))        /* quotient */         \
  X(CMINUS, 131, "", "-", 2, "-", SUB(E, L, R))                     /* difference */       \
  X(CHOCH, 132, "HOCH", "^", 2, "^", base_power(E, LNMAX, R, L))    /* power, base >= 0 */ \
  X(CSIN, 133, "SIN", "sin", 1, "sin", std::sin(R))                 /* sine */             \
  X(CCOS, 134, "COS", "cos", 1, "cos", std::cos(R))                 /* cosine */           \
  X(CABS, 135, "ABS", "abs", 1, "abs", std::fabs(R))                /* absolute value */   \
  X(CSQRT, 136, "SQRT", "sqrt", 1, "sqrt", checked_root(E, R))      /* square root */      \
  X(CRND, 137, "RND", "rnd", 1, "rnd", round_half_even(R))          /* rounded */          \
  X(CUMIN, 138, "", "_", 1, "_", 0.0 - R)                           /* unary minus */      \
  X(CLN, 139, "LN", "ln", 1, "ln", checked_logarithm(E, R, false))  /* natural log */      \
  X(CLG, 140, "LG", "lg", 1, "lg", checked_logarithm(E, R, true))   /* decimal log */      \
  X(CTRNC, 141, "TRNC", "trnc", 1, "trnc", truncate_toward_zero(R)) /* truncated */        \
  X(CMAX, 142, "MAX", "max", 2, "max", MAXDOUBLE(R, L))             /* larger of two */    \
  X(CMIN, 143, "MIN", "min", 2, "min", MINDOUBLE(R, L))             /* smaller of two */   \
  X(CSGN, 144, "SGN", "sgn", 1, "sgn", R >= 0.0 ? 1.0 : -1.0)       /* sign */             \
  X(CIEXP, 145, "IEXP", "iexp", 2, "iexp",                                                 \
    L == 0.0 ? 0.0 : IHOCH(E, LNMAX, L, R))                     /* integer power */        \
  X(CDX, 146, "", "", 1, "", kDerivativeValue)                  /* derivative reference*/  \
  X(CRANGE, 147, "IN", "range", 2, "range", ADD(E, R, L) / 2.0) /* midpoint of two */

// The operator codes.
#define ZV_OPERATOR_CODE(name, code, keyword, postfix, arity, dump, value) \
  inline constexpr std::int16_t name = code;
ZV_OPERATORS(ZV_OPERATOR_CODE)
#undef ZV_OPERATOR_CODE

// What the compiler, the stack reader and the report know of one operator.
struct OperatorInfo {
  std::int16_t code;
  std::string_view keyword;  // in capitals; empty for an operator written with a sign
  std::string_view postfix;  // empty when the postfix form has no text for it
  int arity;
  std::string_view dump;  // empty: the dump shows the code
};

inline constexpr OperatorInfo kOperatorTable[] = {
#define ZV_OPERATOR_INFO(name, code, keyword, postfix, arity, dump, value) \
  {name, keyword, postfix, arity, dump},
    ZV_OPERATORS(ZV_OPERATOR_INFO)
#undef ZV_OPERATOR_INFO
};

inline constexpr std::int16_t kFirstOperator = 128;
inline constexpr std::int16_t kLastOperator =
    kFirstOperator + static_cast<std::int16_t>(std::size(kOperatorTable)) - 1;

// The codes run from 128 without a gap, in the order of the lines.
consteval bool operators_in_order() {
  for (std::size_t i = 0; i < std::size(kOperatorTable); ++i)
    if (kOperatorTable[i].code != kFirstOperator + static_cast<int>(i)) return false;
  return true;
}
static_assert(operators_in_order(), "operator codes must follow their lines from 128");
static_assert(CRANGE == 147, "the codes of the existing operators are fixed");

// The line of operator code OP, or null for a code that is no operator.
constexpr const OperatorInfo* operator_info(std::int16_t op) {
  if (op < kFirstOperator || op > kLastOperator) return nullptr;
  return &kOperatorTable[op - kFirstOperator];
}

// Operands operator OP takes: 1 or 2, or 0 for a code that is no operator.
constexpr int operator_arity(std::int16_t op) {
  const OperatorInfo* info = operator_info(op);
  return info ? info->arity : 0;
}

// Applies operator OP to its right operand R and left operand L (ignored by unary
// operators); on failure leaves the code in E and returns 0.0.
[[gnu::always_inline]] inline double apply_operator_inline(MSGCODE& E, double LNMAX,
                                                           std::int16_t op, double R, double L) {
  switch (op) {
#define ZV_OPERATOR_VALUE(name, code, keyword, postfix, arity, dump, value) \
  case name:                                                                \
    return value;
    ZV_OPERATORS(ZV_OPERATOR_VALUE)
#undef ZV_OPERATOR_VALUE
    default:
      return 0.0;
  }
}

}  // namespace zv
