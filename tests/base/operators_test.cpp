// Every line of the operator table reaches the compiler, the stack reader and the
// evaluator: a function called by its word compiles to its postfix text, reads
// back as its code, and evaluates as the table says.
#include "base/operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/parser.h"
#include "model/stack_reader.h"

namespace zv {
namespace {

// Arguments a formula gives operator OP (lookup: X and one point).
int typed_arguments(const OperatorInfo& op) {
  if (op.arity == kCounted || op.code == CIF) return 3;
  return op.arity - (reads_run_time(op.code) ? 1 : 0);
}

// "WORD(a)", "WORD(a,b)" ... for a function of the table, in lower case as users type.
std::string call_of(const OperatorInfo& op, int args) {
  std::string word(op.keyword);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string call = word + "(";
  for (int i = 0; i < args; ++i) call += std::string(i ? "," : "") + static_cast<char>('a' + i);
  return call + ")";
}

// The postfix text the compiler writes for call_of(op, typed_arguments(op)).
std::string postfix_of(const OperatorInfo& op) {
  if (op.code == CIF) return "a if( b , c ) ";
  std::string text;
  for (int i = 0; i < typed_arguments(op); ++i)
    text += std::string(1, static_cast<char>('a' + i)) + " ";
  if (op.arity == kCounted) text += "1 ";
  if (reads_run_time(op.code)) text += "acttime ";
  return text + std::string(op.postfix) + " ";
}

TEST(OperatorTable, EveryFunctionCompilesToItsPostfixTextAndReadsBackAsItsCode) {
  int functions = 0;
  for (const OperatorInfo& op : kOperatorTable) {
    if (op.keyword.empty()) continue;
    ++functions;
    const std::string call = call_of(op, typed_arguments(op));
    MSGCODE gerror = ERROK;
    DGLSTYPE postfix;
    ASSERT_EQ(MAKERPN(gerror, call, postfix), 0) << call;
    EXPECT_EQ(postfix.str(), postfix_of(op)) << call;
    EXPECT_EQ(postfix_operator_code(op.postfix), op.code) << op.postfix;
    EXPECT_EQ(postfix_operator_text(op.code), op.postfix);
  }
  EXPECT_GT(functions, 0);
}

TEST(OperatorTable, AFunctionCalledWithTheWrongNumberOfArgumentsIsRefused) {
  for (const OperatorInfo& op : kOperatorTable) {
    if (op.keyword.empty()) continue;
    for (int n = 1; n <= 6; ++n) {
      bool taken = false;  // some line of the word takes n arguments
      for (const OperatorInfo& other : kOperatorTable) {
        if (other.keyword != op.keyword) continue;
        taken = taken || typed_arguments(other) == n ||
                (other.arity == kCounted && n % 2 == 1 && n >= 3);
      }
      if (taken) continue;
      const std::string wrong = call_of(op, n);
      MSGCODE gerror = ERROK;
      DGLSTYPE postfix;
      EXPECT_NE(MAKERPN(gerror, wrong, postfix), 0) << wrong;
      EXPECT_NE(gerror, ERROK) << wrong;
    }
  }
}

// The later words are names where no "(" follows, as they were before they were functions.
TEST(OperatorTable, TheLaterWordsAreNamesWithoutABracket) {
  for (const OperatorInfo& op : kOperatorTable) {
    if (op.keyword.empty()) continue;
    std::string word(op.keyword);
    for (char& c : word)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    MSGCODE gerror = ERROK;
    DGLSTYPE postfix;
    const std::int16_t pos = MAKERPN(gerror, word + "*2", postfix);
    if (reserved_word(op.code)) {
      EXPECT_NE(pos, 0) << word;
    } else {
      EXPECT_EQ(pos, 0) << word;
      EXPECT_EQ(postfix.str(), word + " 2 * ");
    }
  }
}

TEST(OperatorTable, CodesOutsideTheTableAreNoOperators) {
  EXPECT_EQ(operator_info(kFirstOperator - 1), nullptr);
  EXPECT_EQ(operator_info(kLastOperator + 1), nullptr);
  EXPECT_EQ(operator_arity(kLastOperator + 1), 0);
  MSGCODE e = ERROK;
  EXPECT_EQ(apply_operator_inline(e, 700.0, kLastOperator + 1, 2.0, 3.0), 0.0);
  EXPECT_EQ(e, ERROK);
}

// A few meanings against their definitions, one per kind of line.
TEST(OperatorTable, MeaningsTakeTheRightAndLeftOperandsInTheirPlaces) {
  struct Case {
    std::int16_t op;
    double r, l, value;
    MSGCODE code;
  };
  const Case kCases[] = {
      {CMINUS, 2.0, 5.0, 3.0, ERROK},        {CDURCH, 4.0, 2.0, 0.5, ERROK},
      {CDURCH, 0.0, 2.0, 0.0, MATDIVBYZERO}, {CHOCH, 3.0, 2.0, 8.0, ERROK},
      {CRANGE, 2.0, 4.0, 3.0, ERROK},        {CIEXP, 3.0, -2.0, -8.0, ERROK},
      {CLN, -1.0, 0.0, 0.0, MATNEGLOG},      {CRND, 2.5, 0.0, 2.0, ERROK},
      {CSGN, -0.0, 0.0, 1.0, ERROK},         {CMAX, 1.0, 2.0, 2.0, ERROK},
  };
  for (const Case& c : kCases) {
    MSGCODE e = ERROK;
    EXPECT_DOUBLE_EQ(apply_operator_inline(e, 690.0, c.op, c.r, c.l), c.value) << c.op;
    EXPECT_EQ(e, c.code) << c.op;
  }
}

// The later functions against closed forms computed in long double: each value
// within two units in the last place, or the code of a refused operation.
TEST(OperatorTable, TheLaterFunctionsMeetTheirClosedForms) {
  using LD = long double;
  struct Case {
    std::int16_t op;
    std::vector<double> p;  // operands, first to last
    LD value;
    MSGCODE code;
  };
  const LD pi = 3.141592653589793238462643383279502884L;
  const Case kCases[] = {
      {CEXP, {1.0}, std::exp(1.0L), ERROK},
      {CEXP, {-2.5}, std::exp(-2.5L), ERROK},
      {CEXP, {690.0}, std::exp(690.0L), ERROK},
      {CEXP, {691.0}, 0, MATLNEXP},                // past 1e300
      {CEXP, {-800.0}, std::exp(-800.0L), ERROK},  // far below: no error, 0
      {CTAN, {0.5}, std::tan(0.5L), ERROK},
      {CTAN, {-1.2}, std::tan(-1.2L), ERROK},
      {CATAN, {1.0}, pi / 4, ERROK},
      {CATAN, {-1e300}, -pi / 2, ERROK},
      {CATAN2, {1.0, -1.0}, 3 * pi / 4, ERROK},  // atan2(y, x)
      {CATAN2, {-2.0, 0.0}, -pi / 2, ERROK},
      {CATAN2, {0.0, 0.0}, 0, ERROK},
      {CSINH, {1.5}, (std::exp(1.5L) - std::exp(-1.5L)) / 2, ERROK},
      {CSINH, {-3.0}, (std::exp(-3.0L) - std::exp(3.0L)) / 2, ERROK},
      {CSINH, {700.0}, 0, MATLNEXP},
      {CCOSH, {2.0}, (std::exp(2.0L) + std::exp(-2.0L)) / 2, ERROK},
      {CCOSH, {-700.0}, 0, MATLNEXP},
      {CTANH, {0.75}, (std::exp(1.5L) - 1) / (std::exp(1.5L) + 1), ERROK},
      {CTANH, {-40.0}, -1, ERROK},
      {CFLOOR, {-2.5}, -3, ERROK},
      {CFLOOR, {2.0}, 2, ERROK},
      {CFLOOR, {1e300}, 1e300L, ERROK},
      {CCEIL, {-2.5}, -2, ERROK},
      {CCEIL, {2.1}, 3, ERROK},
      {CMOD, {7.0, 3.0}, 1, ERROK},
      {CMOD, {-7.0, 3.0}, 2, ERROK},  // the divisor's sign
      {CMOD, {7.0, -3.0}, -2, ERROK},
      {CMOD, {-7.0, -3.0}, -1, ERROK},
      {CMOD, {5.5, 2.0}, 1.5, ERROK},
      {CMOD, {-0.25, 1.0}, 0.75, ERROK},
      {CMOD, {6.0, 3.0}, 0, ERROK},
      {CMOD, {5.0, 0.0}, 0, MATDIVBYZERO},
      {CLT, {1.0, 2.0}, 1, ERROK},
      {CLT, {2.0, 2.0}, 0, ERROK},
      {CLE, {2.0, 2.0}, 1, ERROK},
      {CGT, {3.0, 2.0}, 1, ERROK},
      {CGE, {1.0, 2.0}, 0, ERROK},
      {CEQ, {2.0, 2.0}, 1, ERROK},
      {CNE, {2.0, 2.0}, 0, ERROK},
      {CAND, {1.0, 0.0}, 0, ERROK},
      {CAND, {2.0, -1.0}, 1, ERROK},
      {COR, {0.0, 0.0}, 0, ERROK},
      {COR, {0.0, 3.0}, 1, ERROK},
      {CNOT, {0.0}, 1, ERROK},
      {CNOT, {0.5}, 0, ERROK},
      // step(H, T0) at T
      {CSTEP, {5.0, 2.0, 1.999}, 0, ERROK},
      {CSTEP, {5.0, 2.0, 2.0}, 5, ERROK},
      {CSTEP, {-5.0, 2.0, 9.0}, -5, ERROK},
      // pulse(T0, W) and pulse(T0, W, EVERY) at T
      {CPULSE, {1.0, 0.5, 0.99}, 0, ERROK},
      {CPULSE, {1.0, 0.5, 1.0}, 1, ERROK},
      {CPULSE, {1.0, 0.5, 1.49}, 1, ERROK},
      {CPULSE, {1.0, 0.5, 1.5}, 0, ERROK},
      {CPULSEEVERY, {0.0, 1.0, 12.0, 24.5}, 1, ERROK},
      {CPULSEEVERY, {0.0, 1.0, 12.0, 25.0}, 0, ERROK},
      {CPULSEEVERY, {0.0, 1.0, 12.0, 36.0}, 1, ERROK},
      {CPULSEEVERY, {5.0, 1.0, 12.0, 4.0}, 0, ERROK},
      {CPULSEEVERY, {5.0, 1.0, 0.0, 17.5}, 0, ERROK},  // EVERY 0: one pulse
      // ramp(S, T0) and ramp(S, T0, T1) at T
      {CRAMP, {2.0, 1.0, 0.5}, 0, ERROK},
      {CRAMP, {2.0, 1.0, 4.0}, 6, ERROK},
      {CRAMPUNTIL, {2.0, 1.0, 3.0, 2.5}, 3, ERROK},
      {CRAMPUNTIL, {2.0, 1.0, 3.0, 10.0}, 4, ERROK},
      {CRAMP, {1e200, 0.0, 1e200}, 0, MATNOFLOW},
      // lookup(X, points..., count)
      {CLOOKUP, {0.5, 0.0, 1.0, 1.0, 3.0, 2}, 2, ERROK},
      {CLOOKUP, {-4.0, 0.0, 1.0, 1.0, 3.0, 2}, 1, ERROK},  // held below
      {CLOOKUP, {9.0, 0.0, 1.0, 1.0, 3.0, 2}, 3, ERROK},   // held above
      {CLOOKUP, {1.0, 0.0, 1.0, 1.0, 3.0, 2.0, -1.0, 3}, 3, ERROK},
      {CLOOKUP, {1.75, 0.0, 1.0, 1.0, 3.0, 2.0, -1.0, 3}, 0, ERROK},
      {CLOOKUP, {7.0, 2.0, 4.0, 1}, 4, ERROK},
      {CLOOKUP, {0.5, 0.0, 1.0, 0.0, 3.0, 2}, 0, PASLOOKUPX},
      {CLOOKUP, {0.5, 1.0, 1.0, 0.0, 3.0, 2}, 0, PASLOOKUPX},
      // Outside a model (where the builder replaces the call by hidden states) smooth
      // and the delays give X, their value at the start of a run.
      {CSMOOTH, {2.5, 4.0}, 2.5, ERROK},
      {CDELAY1, {-3.0, 0.0}, -3, ERROK},
      {CDELAY3, {1e-300, 7.0}, 1e-300L, ERROK},
  };
  for (const Case& c : kCases) {
    MSGCODE e = ERROK;
    const double v =
        apply_operator_args(e, std::log(1e300), c.op, c.p.data(), static_cast<int>(c.p.size()));
    const std::string what =
        std::string(operator_info(c.op)->dump) + " of " + testing::PrintToString(c.p);
    EXPECT_EQ(e, c.code) << what;
    if (c.code != ERROK) {
      EXPECT_EQ(v, 0.0) << what;
      continue;
    }
    // Against the closed form rounded to a double (which may underflow to 0).
    const double expected = static_cast<double>(c.value);
    const double tolerance = 2 * std::fabs(expected) * std::numeric_limits<double>::epsilon();
    EXPECT_LE(std::fabs(v - expected), tolerance) << what << " gives " << v;
    EXPECT_FALSE(v == 0.0 && std::signbit(v)) << what;
  }
}

}  // namespace
}  // namespace zv
