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

// e^R, refused (66) when it would pass 1e300; very negative R gives 0 or a tiny value.
inline double guarded_exp(MSGCODE& E, double LNMAX, double R) {
  if (R >= LNMAX) {
    E = MATLNEXP;
    return 0.0;
  }
  return static_cast<double>(std::exp(static_cast<long double>(R)));
}

// sinh R or cosh R, refused (66) when the magnitude would pass 1e300.
inline double guarded_hyperbolic(MSGCODE& E, double R, bool cosine) {
  const long double x = static_cast<long double>(R);
  const long double v = cosine ? std::cosh(x) : std::sinh(x);
  if (!(std::fabs(v) <= kMaxMagnitude)) {
    if (std::isnan(R)) return R;
    E = MATLNEXP;
    return 0.0;
  }
  return static_cast<double>(v);
}

// L mod R, floored: the result has the divisor's sign (mod(-1, 3) = 2, mod(1, -3) = -2),
// correctly rounded; a divisor of 0 is refused (60).
inline double floored_mod(MSGCODE& E, double R, double L) {
  if (R == 0.0) {
    E = MATDIVBYZERO;
    return 0.0;
  }
  double r = std::fmod(L, R);
  if (r != 0.0 && ((r < 0.0) != (R < 0.0))) r += R;
  return r + 0.0;
}

// 1.0 when the relation holds, else 0.0: the truth values of conditions.
inline double truth(bool b) { return b ? 1.0 : 0.0; }

// step(H, T0) at time T: H from T0 on, 0 before.
inline double time_step(const double* P) { return P[2] >= P[1] ? P[0] : 0.0; }

// pulse(T0, W[, EVERY]) at time T: 1 while T0 <= T < T0 + W, again every EVERY
// from T0 when EVERY > 0, else 0. P is T0, W, [EVERY,] T.
inline double time_pulse(const double* P, bool repeated) {
  const long double t = P[repeated ? 3 : 2], t0 = P[0], w = P[1];
  if (!(t >= t0)) return 0.0;
  long double phase = t - t0;
  if (repeated && P[2] > 0.0) phase = std::fmod(phase, static_cast<long double>(P[2]));
  return truth(phase < w);
}

// ramp(S, T0[, T1]) at time T: S * (T - T0) from T0 on (held from T1 on), 0 before.
// P is S, T0, [T1,] T; a product or difference past 1e300 is refused (64, 65).
inline double time_ramp(MSGCODE& E, const double* P, bool until) {
  double t = P[until ? 3 : 2];
  const double t0 = P[1];
  if (until && t > P[2]) t = P[2];
  if (!(t > t0)) return 0.0;
  return MUL(E, P[0], SUB(E, t, t0));
}

// lookup(X, x1, y1, ..., xn, yn): linear between the points, y1 below x1 and yn
// above xn. P is X, the N points as pairs, and the count; x not strictly
// increasing is refused (54).
inline double table_lookup(MSGCODE& E, const double* P, int N) {
  const int n = (N - 2) / 2;
  const double X = P[0];
  const double* xy = P + 1;
  for (int i = 1; i < n; ++i) {
    if (!(xy[2 * i] > xy[2 * i - 2])) {
      E = PASLOOKUPX;
      return 0.0;
    }
  }
  if (!(X > xy[0])) return std::isnan(X) ? X : xy[1];
  for (int i = 1; i < n; ++i) {
    if (X < xy[2 * i]) {
      const long double x0 = xy[2 * i - 2], y0 = xy[2 * i - 1];
      const long double x1 = xy[2 * i], y1 = xy[2 * i + 1];
      return static_cast<double>(y0 + (X - x0) / (x1 - x0) * (y1 - y0));
    }
  }
  return xy[2 * n - 1];
}

// ---- The table ---------------------------------------------------------------------
// Columns: the code's name and number (in order, from 128), the word a formula
// calls it by (matched in capitals; "" for an operator written with a sign), its
// text in the postfix form ("" for none), its operands, its name in the stack dump
// ("" to dump the number) and its value.
//
// The words of the lines up to CRANGE are reserved: no name can be spelled so. The
// later ones call their function only where "(" follows, so a variable named exp
// or step keeps its meaning; their postfix texts hold a character no name can have.
// Operands: R is the right (or only) operand, L the left one; operators of more
// than two operands read P, the operands from first to last (N of them). The time
// functions take the run's time as their last operand, which the compiler adds
// ("acttime"). lookup takes a counted number of operands: the compiler writes the
// number of points as its last one. The conditional is three markers: "if(" takes
// the condition and goes on, or past its "," when it is 0; "," (reached at the end
// of the first branch) goes to its ")", which gives the value of the branch taken.
#define ZV_OPERATORS(X)                                                                      \
  X(CMAL, 128, "", "*", 2, "*", MUL(E, R, L))                       /* product */            \
  X(CPLUS, 129, "", "+", 2, "+", ADD(E, R, L))                      /* sum */                \
  X(CDURCH, 130, "", "/", 2, "/", checked_quotient(E, R, L))        /* quotient */           \
  X(CMINUS, 131, "", "-", 2, "-", SUB(E, L, R))                     /* difference */         \
  X(CHOCH, 132, "HOCH", "^", 2, "^", base_power(E, LNMAX, R, L))    /* power, base >= 0 */   \
  X(CSIN, 133, "SIN", "sin", 1, "sin", std::sin(R))                 /* sine */               \
  X(CCOS, 134, "COS", "cos", 1, "cos", std::cos(R))                 /* cosine */             \
  X(CABS, 135, "ABS", "abs", 1, "abs", std::fabs(R))                /* absolute value */     \
  X(CSQRT, 136, "SQRT", "sqrt", 1, "sqrt", checked_root(E, R))      /* square root */        \
  X(CRND, 137, "RND", "rnd", 1, "rnd", round_half_even(R))          /* rounded */            \
  X(CUMIN, 138, "", "_", 1, "_", 0.0 - R)                           /* unary minus */        \
  X(CLN, 139, "LN", "ln", 1, "ln", checked_logarithm(E, R, false))  /* natural log */        \
  X(CLG, 140, "LG", "lg", 1, "lg", checked_logarithm(E, R, true))   /* decimal log */        \
  X(CTRNC, 141, "TRNC", "trnc", 1, "trnc", truncate_toward_zero(R)) /* truncated */          \
  X(CMAX, 142, "MAX", "max", 2, "max", MAXDOUBLE(R, L))             /* larger of two */      \
  X(CMIN, 143, "MIN", "min", 2, "min", MINDOUBLE(R, L))             /* smaller of two */     \
  X(CSGN, 144, "SGN", "sgn", 1, "sgn", R >= 0.0 ? 1.0 : -1.0)       /* sign */               \
  X(CIEXP, 145, "IEXP", "iexp", 2, "iexp",                                                   \
    L == 0.0 ? 0.0 : IHOCH(E, LNMAX, L, R))                        /* integer power */       \
  X(CDX, 146, "", "", 1, "", kDerivativeValue)                     /* derivative reference*/ \
  X(CRANGE, 147, "IN", "range", 2, "range", ADD(E, R, L) / 2.0)    /* midpoint of two */     \
  X(CEXP, 148, "EXP", "exp()", 1, "exp", guarded_exp(E, LNMAX, R)) /* e^x */                 \
  X(CTAN, 149, "TAN", "tan()", 1, "tan", std::tan(R))              /* tangent */             \
  X(CATAN, 150, "ATAN", "atan()", 1, "atan", std::atan(R))         /* arc tan */             \
  X(CATAN2, 151, "ATAN2", "atan2()", 2, "atan2", std::atan2(L, R)) /* of y, x */             \
  X(CSINH, 152, "SINH", "sinh()", 1, "sinh", guarded_hyperbolic(E, R, false))                \
  X(CCOSH, 153, "COSH", "cosh()", 1, "cosh", guarded_hyperbolic(E, R, true))                 \
  X(CTANH, 154, "TANH", "tanh()", 1, "tanh", std::tanh(R))                                   \
  X(CFLOOR, 155, "FLOOR", "floor()", 1, "floor", std::floor(R) + 0.0) /* rounded down */     \
  X(CCEIL, 156, "CEIL", "ceil()", 1, "ceil", std::ceil(R) + 0.0)      /* rounded up */       \
  X(CMOD, 157, "MOD", "mod()", 2, "mod", floored_mod(E, R, L))        /* divisor's sign*/    \
  X(CLT, 158, "", "<", 2, "<", truth(L < R))                          /* comparisons */      \
  X(CLE, 159, "", "<=", 2, "<=", truth(L <= R))                                              \
  X(CGT, 160, "", ">", 2, ">", truth(L > R))                                                 \
  X(CGE, 161, "", ">=", 2, ">=", truth(L >= R))                                              \
  X(CEQ, 162, "", "=", 2, "=", truth(L == R))                                                \
  X(CNE, 163, "", "<>", 2, "<>", truth(L != R))                                              \
  X(CAND, 164, "", "and()", 2, "and", truth(L != 0.0 && R != 0.0)) /* both sides */          \
  X(COR, 165, "", "or()", 2, "or", truth(L != 0.0 || R != 0.0))    /* computed */            \
  X(CNOT, 166, "NOT", "not()", 1, "not", truth(R == 0.0))                                    \
  X(CIF, 167, "IF", "if(", 1, "then", R)                               /* markers of */      \
  X(CELSE, 168, "", ",", 1, "else", R)                                 /* the         */     \
  X(CENDIF, 169, "", ")", 1, "endif", R)                               /* conditional */     \
  X(CSTEP, 170, "STEP", "step()", 3, "step", time_step(P))             /* time funcs: */     \
  X(CPULSE, 171, "PULSE", "pulse()", 3, "pulse", time_pulse(P, false)) /* the time is */     \
  X(CPULSEEVERY, 172, "PULSE", "pulse_every()", 4, "pulse_every", time_pulse(P, true))       \
  X(CRAMP, 173, "RAMP", "ramp()", 3, "ramp", time_ramp(E, P, false)) /* the last */          \
  X(CRAMPUNTIL, 174, "RAMP", "ramp_until()", 4, "ramp_until", time_ramp(E, P, true))         \
  X(CLOOKUP, 175, "LOOKUP", "lookup()", kCounted, "lookup", table_lookup(E, P, N))           \
  X(CSMOOTH, 176, "SMOOTH", "smooth()", 2, "smooth", L) /* hidden states: X at */            \
  X(CDELAY1, 177, "DELAY1", "delay1()", 2, "delay1", L) /* the start; a model */             \
  X(CDELAY3, 178, "DELAY3", "delay3()", 2, "delay3", L) /* replaces the call  */

// The arity of lookup: the number of points is its last operand (N = 2 * points + 2).
inline constexpr int kCounted = -1;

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

// Operands operator OP takes: 1 to 4, kCounted for lookup, or 0 for a code that
// is no operator.
constexpr int operator_arity(std::int16_t op) {
  const OperatorInfo* info = operator_info(op);
  return info ? info->arity : 0;
}

// True for the words that are reserved wherever they stand (the first operators);
// the later words are functions only where "(" follows them.
constexpr bool reserved_word(std::int16_t op) { return op <= CRANGE; }

// True for the time functions, whose last operand the compiler adds: the run's time.
constexpr bool reads_run_time(std::int16_t op) { return op >= CSTEP && op <= CRAMPUNTIL; }

// True for smooth, delay1 and delay3: a model replaces each call by the hidden
// states it adds (their equations follow the model's own), so the run never
// meets the operator; alone (a formula outside a model) it gives X, its value
// at the start of a run.
constexpr bool adds_hidden_states(std::int16_t op) { return op >= CSMOOTH && op <= CDELAY3; }

// True for the markers of the conditional ("if(", ",", ")").
constexpr bool branch_marker(std::int16_t op) { return op >= CIF && op <= CENDIF; }

// Values operator OP leaves on the stack when read in a line: "if(" and "," none
// (the branch after them gives it), every other operator one.
constexpr int operator_results(std::int16_t op) { return op == CIF || op == CELSE ? 0 : 1; }

// Applies operator OP of one or two operands to its right operand R and left
// operand L (ignored by unary operators); on failure leaves the code in E and
// returns 0.0. Operators of more operands give 0.0 here (apply_operator_args).
[[gnu::always_inline]] inline double apply_operator_inline(MSGCODE& E, double LNMAX,
                                                           std::int16_t op, double R, double L) {
  switch (op) {
#define ZV_CASE_FOR_1(name, value) \
  case name:                       \
    return value;
#define ZV_CASE_FOR_2(name, value) ZV_CASE_FOR_1(name, value)
#define ZV_CASE_FOR_3(name, value)
#define ZV_CASE_FOR_4(name, value)
#define ZV_CASE_FOR_kCounted(name, value)
#define ZV_OPERATOR_VALUE(name, code, keyword, postfix, arity, dump, value) \
  ZV_CASE_FOR_##arity(name, value)
    ZV_OPERATORS(ZV_OPERATOR_VALUE)
#undef ZV_OPERATOR_VALUE
    default:
      return 0.0;
  }
}

// Applies operator OP to its N operands P, first to last; on failure leaves the
// code in E and returns 0.0. N must be the operator's arity (for lookup, 2 * the
// count in its last operand + 2).
inline double apply_operator_args(MSGCODE& E, double LNMAX, std::int16_t op, const double* P,
                                  int N) {
  if (N == 1) return apply_operator_inline(E, LNMAX, op, P[0], 0.0);
  if (N == 2) return apply_operator_inline(E, LNMAX, op, P[1], P[0]);
  switch (op) {
#define ZV_CASE_FOR_MANY(name, value) \
  case name:                          \
    return value;
#undef ZV_CASE_FOR_1
#undef ZV_CASE_FOR_2
#undef ZV_CASE_FOR_3
#undef ZV_CASE_FOR_4
#undef ZV_CASE_FOR_kCounted
#define ZV_CASE_FOR_1(name, value)
#define ZV_CASE_FOR_2(name, value)
#define ZV_CASE_FOR_3(name, value) ZV_CASE_FOR_MANY(name, value)
#define ZV_CASE_FOR_4(name, value) ZV_CASE_FOR_MANY(name, value)
#define ZV_CASE_FOR_kCounted(name, value) ZV_CASE_FOR_MANY(name, value)
#define ZV_OPERATOR_VALUE(name, code, keyword, postfix, arity, dump, value) \
  ZV_CASE_FOR_##arity(name, value)
    ZV_OPERATORS(ZV_OPERATOR_VALUE)
#undef ZV_OPERATOR_VALUE
#undef ZV_CASE_FOR_1
#undef ZV_CASE_FOR_2
#undef ZV_CASE_FOR_3
#undef ZV_CASE_FOR_4
#undef ZV_CASE_FOR_kCounted
#undef ZV_CASE_FOR_MANY
    default:
      return 0.0;
  }
}

}  // namespace zv
