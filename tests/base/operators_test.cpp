// Every line of the operator table reaches the compiler, the stack reader and the
// evaluator: a function called by its word compiles to its postfix text, reads
// back as its code, and evaluates as the table says.
#include "base/operators.h"

#include <gtest/gtest.h>

#include <string>

#include "model/parser.h"
#include "model/stack_reader.h"

namespace zv {
namespace {

// "WORD(a)" or "WORD(a,b)" for a function of the table, in lower case as users type.
std::string call_of(const OperatorInfo& op) {
  std::string word(op.keyword);
  for (char& c : word) c = static_cast<char>(c - 'A' + 'a');
  return word + (op.arity == 2 ? "(a,b)" : "(a)");
}

TEST(OperatorTable, EveryFunctionCompilesToItsPostfixTextAndReadsBackAsItsCode) {
  int functions = 0;
  for (const OperatorInfo& op : kOperatorTable) {
    if (op.keyword.empty()) continue;
    ++functions;
    MSGCODE gerror = ERROK;
    DGLSTYPE postfix;
    ASSERT_EQ(MAKERPN(gerror, call_of(op), postfix), 0) << call_of(op);
    const std::string expected =
        std::string(op.arity == 2 ? "a b " : "a ") + std::string(op.postfix) + " ";
    EXPECT_EQ(postfix.str(), expected) << call_of(op);
    EXPECT_EQ(postfix_operator_code(op.postfix), op.code) << op.postfix;
    EXPECT_EQ(postfix_operator_text(op.code), op.postfix);
  }
  EXPECT_GT(functions, 0);
}

TEST(OperatorTable, AFunctionCalledWithTheWrongNumberOfArgumentsIsRefused) {
  for (const OperatorInfo& op : kOperatorTable) {
    if (op.keyword.empty()) continue;
    const std::string wrong = std::string(op.keyword) + (op.arity == 2 ? "(a)" : "(a,b)");
    MSGCODE gerror = ERROK;
    DGLSTYPE postfix;
    EXPECT_NE(MAKERPN(gerror, wrong, postfix), 0) << wrong;
    EXPECT_NE(gerror, ERROK) << wrong;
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

}  // namespace
}  // namespace zv
