/*
 * Tests CALCRPN, the postfix evaluator, and GOON. The cases cover each operator's value or error
 * code, single operands and system constants, a pending error or a null expression, lazy
 * computation of function variables with cycle detection, held random draws, the order in which
 * operands are fetched, the conditional, lookup and time functions, and malformed input.
 * Expressions are built from text by test::postfix against a model, and HandModel supplies the
 * variables. RescanEvaluator reimplements the evaluation by copying the stack and rescanning it
 * for every operator. A randomized test requires CALCRPN to match it bit for bit, along with every
 * side effect that expect_same_state compares.
 */
#include "simulation/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/random_postfix.h"
#include "rpn_fixture.h"
#include "session/random_values.h"

namespace zv {
namespace {

using test::HandModel;
using test::postfix;
using test::VarDef;

// ---- Operators --------------------------------------------------------------

struct OperatorCase {
  // Postfix text in which "_" is unary minus: "5 _" gives -5.
  const char* postfix;
  double value;  // expected result (ignored when code is not 0)
  MSGCODE code;  // expected MATHERR
};

// Worked cases: "7 2 /" divides the left operand by the right one, giving 3.5. "8 _ 1 3 / ^", a
// negative base with a fractional exponent, gives MATWRONGEXP, while 0 to the power -1 gives 0
// without error. rnd sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
// -2.
const OperatorCase kOperatorCases[] = {
    {"2 3 *", 6.0, 0},
    {"2 3 +", 5.0, 0},
    {"7 2 /", 3.5, 0},  // left operand divided by the right one
    {"7 2 -", 5.0, 0},
    {"2 0.5 ^", std::sqrt(2.0), 0},
    {"2 3 ^", 8.0, 0},
    {"0 0 ^", 0.0, 0},
    {"0 1 _ ^", 0.0, 0},
    {"8 _ 1 3 / ^", 0.0, MATWRONGEXP},
    {"10 301 ^", 0.0, MATLNEXP},
    {"2 _ 3 iexp", -8.0, 0},
    {"0 5 _ iexp", 0.0, 0},
    {"2 _ 1e9 iexp", 0.0, MATLNEXP},
    {"1 0 /", 0.0, MATDIVBYZERO},
    {"1e-10 1e-300 /", 1e290, 0},  // small divisor, but the dividend is small too
    {"1e10 1e-295 /", 0.0, MATDIVOFLOW},
    {"1e200 1e101 *", 0.0, MATNOFLOW},
    // ADD gets the right operand first: its bound test rounds differently by order.
    {"1 1e300 +", 0.0, MATADDOFLOW},
    {"1e300 1 +", 1e300, 0},
    {"1e300 _ 1 -", 0.0, MATADDOFLOW},
    {"0 sgn", 1.0, 0},
    {"0.5 _ sgn", -1.0, 0},
    {"2.5 rnd", 2.0, 0},
    {"3.5 rnd", 4.0, 0},
    {"2.5 _ rnd", -2.0, 0},
    {"2.6 _ rnd", -3.0, 0},
    {"1e12 0.5 + rnd", 1e12, 0},  // beyond 32 bits: rounded, not cut
    {"2.7 _ trnc", -2.0, 0},
    {"5e9 0.7 + trnc", 5e9, 0},
    {"1000 lg", 3.0, 0},
    {"0 ln", 0.0, MATNEGLOG},
    {"1 _ lg", 0.0, MATNEGLOG},
    {"4 _ sqrt", 0.0, MATNEGSQRT},
    {"16 sqrt", 4.0, 0},
    {"2 4 range", 3.0, 0},
    {"1e300 1e300 range", 0.0, MATADDOFLOW},
    {"2 3 max", 3.0, 0},
    {"3 2 min", 2.0, 0},
    {"3 _ abs", 3.0, 0},
    {"0 cos", 1.0, 0},
    {"0 sin", 0.0, 0},
    {"1 ln", 0.0, 0},
    {"5 _", -5.0, 0},
};

class OperatorTest : public testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorTest, GivesValueOrCode) {
  const OperatorCase& c = GetParam();
  ZVDATA zv;
  SVECTORTYPE sv = {};
  const CSTABTYPE cs = postfix(zv.ACTMOD, c.postfix, "y");
  const double v = CALCRPN(zv, &cs, sv);
  EXPECT_EQ(zv.MATHERR, c.code);
  // The value is checked only when no code is expected; with an error the result must be exactly
  // 0.0.
  if (c.code == 0) {
    EXPECT_DOUBLE_EQ(v, c.value);
  } else {
    EXPECT_EQ(v, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OperatorTest, testing::ValuesIn(kOperatorCases));

TEST(Evaluator, IntegerResultsHaveNoNegativeZero) {
  ZVDATA zv;
  SVECTORTYPE sv = {};
  // Both texts round or cut a negative value to zero; the result must be +0.0, not -0.0.
  for (const char* text : {"0.4 _ rnd", "0.7 _ trnc"}) {
    const CSTABTYPE cs = postfix(zv.ACTMOD, text);
    EXPECT_FALSE(std::signbit(CALCRPN(zv, &cs, sv))) << text;
  }
}

TEST(Evaluator, ErrorStopsAtTheFailingOperator) {
  // The square root after the division is never applied: its code would be 61.
  ZVDATA zv;
  SVECTORTYPE sv = {};
  const CSTABTYPE cs = postfix(zv.ACTMOD, "1 0 / 1 _ sqrt +");
  EXPECT_EQ(CALCRPN(zv, &cs, sv), 0.0);
  // Only the first error, from the division, is kept in MATHERR.
  EXPECT_EQ(zv.MATHERR, MATDIVBYZERO);
}

TEST(Evaluator, ExpressionCanBeEvaluatedAgain) {
  ZVDATA zv;
  HandModel hm(zv, {{"a", VPAR, "", 2.0}, {"b", VPAR, "", 5.0}});
  const CSTABTYPE cs = postfix(hm.model(), "a b - a *", "y");
  CSTABTYPE stored;
  // The expression's bytes are saved before evaluation and compared after it, so CALCRPN must
  // leave the expression unmodified.
  std::memcpy(static_cast<void*>(&stored), &cs, sizeof cs);
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), -6.0);
  EXPECT_EQ(std::memcmp(&stored, &cs, sizeof cs), 0);
  hm.model().SVECTOR[hm.at("a")] = 3.0;
  // a is read again: (3 - 5) * 3 = -6, just as (2 - 5) * 2 was.
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), -6.0);
}

// ---- Single operands and system constants -----------------------------------

TEST(Evaluator, SingleElementNeedsNoOperator) {
  ZVDATA zv;
  HandModel hm(zv, {{"a", VPAR, "", 4.25}});
  zv.SYSDT = 1.5L;
  zv.SYSAT = 11.5L;
  zv.SYSSTEP = 0.125L;
  struct {
    const char* text;
    double value;
  } cases[] = {{"7.5", 7.5},      {"a", 4.25},        {"dtime", 1.5},
               {"acttime", 11.5}, {"sysSTEP", 0.125}, {"sysE", std::exp(1.0)}};
  for (const auto& c : cases) {
    // Each text is a single element. dtime, acttime and sysSTEP read SYSDT, SYSAT and SYSSTEP.
    const CSTABTYPE cs = postfix(hm.model(), c.text);
    EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), c.value) << c.text;
  }
  EXPECT_EQ(zv.MATHERR, 0);
}

TEST(Evaluator, SysPiIsTheFifteenDigitConstant) {
  ZVDATA zv;
  SVECTORTYPE sv = {};
  const CSTABTYPE cs = postfix(zv.ACTMOD, "sysPI");
  const double v = CALCRPN(zv, &cs, sv);
  // sysPI is the 15-digit long double literal cast to double, so it differs from the nearest
  // double to pi but by less than 1e-14.
  EXPECT_EQ(v, static_cast<double>(3.14159265358979L));
  EXPECT_NE(v, 3.141592653589793);
  EXPECT_NEAR(v, 3.141592653589793, 1e-14);
}

// ---- Error register on entry, null expression, GOON -------------------------

TEST(Evaluator, PendingErrorAppliesNoOperatorAndFetchesNothing) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "2 3 +"}, {"r", VPAR, ""}});
  hm.make_random("r", EQUAL, 0.0, 1.0);
  zv.MATHERR = MATNEGSQRT;
  const CSTABTYPE cs = postfix(hm.model(), "f r +");
  // With MATHERR already set no operator is applied, so f is not computed, r is not drawn and the
  // error code is unchanged.
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 0.0);
  EXPECT_EQ(zv.MATHERR, MATNEGSQRT);
  EXPECT_FALSE(hm.var("f").YETDONE);
  EXPECT_FALSE(hm.var("r").RANDPTR->RDONE);
}

TEST(Evaluator, PendingErrorStillFetchesALoneOperand) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "2 3 +", 9.0}});
  zv.MATHERR = MATNEGSQRT;
  const CSTABTYPE cs = postfix(hm.model(), "f");
  // A lone operand is still fetched, so f is computed.
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 0.0);
  // The nested evaluation applied nothing either, so f is done with 0.0.
  EXPECT_TRUE(hm.var("f").YETDONE);
  EXPECT_EQ(hm.model().SVECTOR[hm.at("f")], 0.0);
}

class RecordingHost : public Host {
 public:
  // Records each message as "title|line" together with its level, and reports the box as answered.
  bool message_box(std::string_view title, std::string_view line, ERRLEVELTYPE level) override {
    shown.push_back(std::string(title) + "|" + std::string(line));
    last_level = level;
    return true;
  }
  std::vector<std::string> shown;
  ERRLEVELTYPE last_level = INFO;
};

TEST(Evaluator, NullExpressionShowsSevereMessage) {
  ZVDATA zv;
  RecordingHost host;
  zv.HOST = &host;
  SVECTORTYPE sv = {};
  EXPECT_EQ(CALCRPN(zv, nullptr, sv), 0.0);
  EXPECT_EQ(zv.GERROR, CSTCOMSTACKNIL);
  EXPECT_EQ(zv.MATHERR, 0);
  ASSERT_EQ(host.shown.size(), 1u);
  // A nil expression sets GERROR rather than MATHERR and shows one SEVERE message with this exact
  // text; GOON then returns false because of GERROR.
  EXPECT_EQ(host.shown[0], "Zorvek|Command Stack Error 93 : [internal] Command Stack Pointer NIL ");
  EXPECT_EQ(host.last_level, SEVERE);
  EXPECT_FALSE(GOON(zv));
}

TEST(Evaluator, GoonCopiesMathErrorIntoGeneralError) {
  ZVDATA zv;
  // GOON copies a non-zero MATHERR into GERROR and returns false while GERROR is non-zero, so
  // clearing MATHERR alone does not make it true again.
  EXPECT_TRUE(GOON(zv));
  zv.MATHERR = MATDIVBYZERO;
  EXPECT_FALSE(GOON(zv));
  EXPECT_EQ(zv.GERROR, MATDIVBYZERO);
  zv.MATHERR = 0;
  EXPECT_FALSE(GOON(zv));  // GERROR stays until its owner resets it
  zv.GERROR = 0;
  EXPECT_TRUE(GOON(zv));
}

// ---- Lazy function values, cycles and held draws ------------------------------

TEST(Evaluator, FunctionIsComputedOnFirstUseAndKept) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "x 1 +", 99.0}, {"x", VPAR, "", 2.0}});
  SVECTORTYPE& sv = hm.model().SVECTOR;
  const CSTABTYPE cs = postfix(hm.model(), "f f *", "y");
  // f is computed once as x + 1 = 3 and read back for the second operand, so 3 * 3 = 9.
  EXPECT_EQ(CALCRPN(zv, &cs, sv), 9.0);
  EXPECT_TRUE(hm.var("f").YETDONE);
  EXPECT_FALSE(hm.var("f").RECURSIV);
  EXPECT_EQ(sv[hm.at("f")], 3.0);
  EXPECT_EQ(hm.var("f").VSTART.DIG, 99.0);  // only start values go into VSTART
  // Within the round the value is read back, not recomputed.
  sv[hm.at("x")] = 10.0;
  EXPECT_EQ(CALCRPN(zv, &cs, sv), 9.0);
  // GRESNAME ends with the top expression's own name in brackets.
  EXPECT_EQ(zv.GRESNAME, "[y]");
}

TEST(Evaluator, StartValueComputationAlsoSetsVstart) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "x 1 +"}, {"x", VPAR, "", 2.0}});
  // With GISSTARTVAL set, the lazily computed 3 is written to VSTART as well.
  zv.GISSTARTVAL = true;
  const CSTABTYPE cs = postfix(hm.model(), "f");
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 3.0);
  EXPECT_EQ(hm.var("f").VSTART.DIG, 3.0);
}

TEST(Evaluator, CycleRaisesRecursionErrorNamingTheVariable) {
  ZVDATA zv;
  HandModel hm(zv, {{"f1", VFUNC, "f2 1 +"}, {"f2", VFUNC, "f1 1 +"}});
  const CSTABTYPE cs = postfix(hm.model(), "f1", "y");
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 0.0);
  EXPECT_EQ(zv.MATHERR, ERRINVREDEF);
  // f1 is met again while being computed.
  EXPECT_EQ(zv.GDGL, hm.at("f1"));
  EXPECT_EQ(zv.GRESNAME, "[f1]");
  // Both RECURSIV flags are cleared again once the cycle has been reported.
  EXPECT_FALSE(hm.var("f1").RECURSIV);
  EXPECT_FALSE(hm.var("f2").RECURSIV);
}

TEST(Evaluator, OperatorIsAppliedToAnOperandThatFailed) {
  // g fails inside its own evaluation and comes back as 0.0; the division by it
  // still happens and its code replaces the first one.
  ZVDATA zv;
  HandModel hm(zv, {{"g", VFUNC, "1 _ sqrt"}});
  const CSTABTYPE cs = postfix(hm.model(), "1 g /", "y");
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 0.0);
  // g came back as 0.0 with MATNEGSQRT, and dividing by it replaces that code with MATDIVBYZERO.
  EXPECT_EQ(zv.MATHERR, MATDIVBYZERO);
  EXPECT_EQ(zv.GRESNAME, "[g]");  // the nested evaluation named last
}

TEST(Evaluator, OperandMetInACycleIsFetchedTwiceByABinaryOperator) {
  // The element that met the cycle stays in place, so the left operand is that
  // element again (0.0): r is never drawn, and 0 ^ 0 raises nothing over the 106.
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "r f ^"}, {"r", VPAR, ""}});
  RANDDESCR& r = hm.make_random("r", EQUAL, -2.0, -1.0);
  const CSTABTYPE cs = postfix(hm.model(), "f", "y");
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 0.0);
  EXPECT_EQ(zv.MATHERR, ERRINVREDEF);
  EXPECT_EQ(zv.GDGL, hm.at("f"));
  EXPECT_FALSE(r.RDONE);
}

TEST(Evaluator, RandomVariableKeepsItsDrawWithinAStep) {
  ZVDATA zv;
  HandModel hm(zv, {{"r", VPAR, ""}});
  RANDDESCR& r = hm.make_random("r", EQUAL, 10.0, 20.0);
  seed_random(zv, 7);
  const CSTABTYPE cs = postfix(hm.model(), "r r -");
  // Both operands use the same held draw, so r - r is exactly 0.
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 0.0);
  EXPECT_TRUE(r.RDONE);
  const double held = r.RVAL;
  EXPECT_GE(held, 10.0);
  EXPECT_LT(held, 20.0);
  const CSTABTYPE single = postfix(hm.model(), "r");
  EXPECT_EQ(CALCRPN(zv, &single, hm.model().SVECTOR), held);
  RESETRANDOM(hm.model());
  // RESETRANDOM clears the held draws, so the next read draws anew.
  EXPECT_NE(CALCRPN(zv, &single, hm.model().SVECTOR), held);
}

// ---- Fetch order: operands are fetched when the operator is applied ------------

struct OrderCase {
  const char* postfix;
  // Names listed in the order their draws are taken from the generator.
  std::vector<const char*> draw_order;  // random variables in the order they draw
};

TEST(Evaluator, RandomDrawsFollowTheFetchOrder) {
  // Leftmost pending operator first, its right operand before its left one.
  const OrderCase cases[] = {
      {"r1 r2 -", {"r2", "r1"}},
      {"r1 r2 + r3 *", {"r2", "r1", "r3"}},
      {"r1 r2 r3 * +", {"r3", "r2", "r1"}},
      {"r1 sin r2 r3 - max", {"r1", "r3", "r2"}},
      {"r1 r2 r3 - _ *", {"r3", "r2", "r1"}},
  };
  for (const OrderCase& c : cases) {
    ZVDATA zv;
    HandModel hm(zv, {{"r1", VPAR, ""}, {"r2", VPAR, ""}, {"r3", VPAR, ""}});
    for (const char* name : {"r1", "r2", "r3"}) hm.make_random(name, EQUAL, 0.0, 1.0);
    seed_random(zv, 12345);
    const CSTABTYPE cs = postfix(hm.model(), c.postfix);
    CALCRPN(zv, &cs, hm.model().SVECTOR);
    RandomEngine expected(12345);
    for (const char* name : c.draw_order)
      EXPECT_EQ(hm.var(name).RANDPTR->RVAL, uniform_random(expected)) << c.postfix << " " << name;
  }
}

TEST(Evaluator, LazyFunctionsAreComputedInFetchOrder) {
  // Each function draws its own random variable, so the draws show which function
  // was computed first; GRESNAME names the one computed last.
  ZVDATA zv;
  HandModel hm(zv, {{"f1", VFUNC, "r1"}, {"f2", VFUNC, "r2"}, {"r1", VPAR, ""}, {"r2", VPAR, ""}});
  hm.make_random("r1", EQUAL, 0.0, 1.0);
  hm.make_random("r2", EQUAL, 0.0, 1.0);
  seed_random(zv, 99);
  const CSTABTYPE cs = postfix(hm.model(), "f1 f2 -", "y");
  const double v = CALCRPN(zv, &cs, hm.model().SVECTOR);
  RandomEngine expected(99);
  const double first = uniform_random(expected);
  const double second = uniform_random(expected);
  EXPECT_EQ(hm.model().SVECTOR[hm.at("f2")], first);
  EXPECT_EQ(hm.model().SVECTOR[hm.at("f1")], second);
  // f2, the right operand, is computed first and takes the first draw, so v = f1 - f2 = second -
  // first.
  EXPECT_EQ(v, second - first);
  EXPECT_EQ(zv.GRESNAME, "[f1]");
}

// ---- The conditional, lookup tables and time functions ------------------------

struct TimedCase {
  const char* postfix;
  long double time;  // SYSAT
  double value;
  MSGCODE code;
};

// Lookup cases: points (0,0) and (10,5) give 2 at time 4. Three points give 5 at 15 and hold 5
// past the last x, so 99 gives 5 + 1 = 6. Two points with equal x give PASLOOKUPX. In the first
// case the condition -1 > 0 is false, so 7 is taken.
const TimedCase kTimedCases[] = {
    {"1 _ 0 > if( 1 _ ln , 7 )", 0, 7.0, 0},  // ln of -1 is never taken
    {"2 0 > if( 1 ln , 7 )", 0, 0.0, 0},
    {"0 if( 1 0 / , 2 )", 0, 2.0, 0},
    {"1 if( 2 , 1 0 / )", 0, 2.0, 0},
    {"1 if( 0 if( 1 , 2 ) , 3 ) 10 +", 0, 12.0, 0},
    {"0 if( 0 if( 1 , 2 ) , 3 if( 4 , 5 ) ) 10 *", 0, 40.0, 0},
    {"1 2 < 3 4 > or() if( 5 , 6 )", 0, 5.0, 0},
    {"1 2 < 3 4 > and() if( 5 , 6 )", 0, 6.0, 0},
    {"1 2 < not() if( 5 , 6 )", 0, 6.0, 0},
    {"1 0 / if( 5 , 6 )", 0, 0.0, MATDIVBYZERO},  // the condition's own error
    {"1 if( 4 _ sqrt , 6 )", 0, 0.0, MATNEGSQRT},
    {"5 2 acttime step()", 1.5, 0.0, 0},
    {"5 2 acttime step()", 2.0, 5.0, 0},
    {"0 1 12 acttime pulse_every() 100 *", 48.5, 100.0, 0},
    {"0 1 12 acttime pulse_every() 100 *", 49.5, 0.0, 0},
    {"3 1 acttime pulse()", 3.5, 1.0, 0},
    {"2 1 acttime ramp()", 4.0, 6.0, 0},
    {"2 1 3 acttime ramp_until()", 4.0, 4.0, 0},
    {"acttime 0 0 10 5 2 lookup()", 4.0, 2.0, 0},
    {"acttime 0 0 10 5 20 5 3 lookup()", 15.0, 5.0, 0},
    {"acttime 0 0 10 5 20 5 3 lookup() 1 +", 99.0, 6.0, 0},
    {"acttime 0 0 0 5 2 lookup()", 4.0, 0.0, PASLOOKUPX},
};

class TimedTest : public testing::TestWithParam<TimedCase> {};

TEST_P(TimedTest, GivesValueOrCode) {
  const TimedCase& c = GetParam();
  ZVDATA zv;
  SVECTORTYPE sv = {};
  zv.SYSAT = c.time;
  const CSTABTYPE cs = postfix(zv.ACTMOD, c.postfix, "y");
  const double v = CALCRPN(zv, &cs, sv);
  EXPECT_EQ(zv.MATHERR, c.code) << c.postfix;
  // Exact equality: time-function results are compared bit for bit, not with a tolerance.
  EXPECT_EQ(v, c.value) << c.postfix;
}

INSTANTIATE_TEST_SUITE_P(Table, TimedTest, testing::ValuesIn(kTimedCases));

// Only the branch taken is computed: a function read in the other one stays undone
// and its error never arises.
TEST(Evaluator, OnlyTheBranchTakenComputesItsFunctions) {
  for (double c : {1.0, 0.0}) {
    ZVDATA zv;
    HandModel hm(zv, {{"g", VFUNC, "2 3 +"}, {"f", VFUNC, "1 _ sqrt"}, {"c", VPAR, "", c}});
    const CSTABTYPE cs = postfix(hm.model(), "c if( g , f )", "y");
    const double v = CALCRPN(zv, &cs, hm.model().SVECTOR);
    EXPECT_EQ(hm.var("g").YETDONE, c != 0.0);
    EXPECT_EQ(hm.var("f").YETDONE, c == 0.0);
    EXPECT_EQ(v, c != 0.0 ? 5.0 : 0.0);
    // c = 1 takes g and gives 5. c = 0 takes f, whose square root of -1 gives 0 and MATNEGSQRT.
    // The function in the branch not taken keeps YETDONE false.
    EXPECT_EQ(zv.MATHERR, c != 0.0 ? ERROK : MATNEGSQRT);
  }
}

// x values given by parameters are checked as the lookup reads them.
TEST(Evaluator, ALookupWhosePointsDoNotIncreaseIsRefusedWhenRead) {
  ZVDATA zv;
  HandModel hm(zv, {{"a", VPAR, "", 3.0}, {"b", VPAR, "", 2.0}});
  const CSTABTYPE good = postfix(hm.model(), "2.5 b 10 a 20 2 lookup()", "y");
  // The x values b = 2 and a = 3 rise, and 2.5 lies halfway between (2,10) and (3,20), giving 15.
  EXPECT_EQ(CALCRPN(zv, &good, hm.model().SVECTOR), 15.0);
  EXPECT_EQ(zv.MATHERR, ERROK);
  const CSTABTYPE bad = postfix(hm.model(), "2.5 a 10 b 20 2 lookup()", "y");
  // Here x falls from 3 to 2, and the lookup refuses it with PASLOOKUPX.
  EXPECT_EQ(CALCRPN(zv, &bad, hm.model().SVECTOR), 0.0);
  EXPECT_EQ(zv.MATHERR, PASLOOKUPX);
}

// ---- Malformed expressions and derivative references --------------------------

TEST(Evaluator, MalformedExpressionsGiveInvalidRpnCode) {
  // Each text has an operator short of operands, operands left over, an unknown or zero operator
  // code, an unfinished conditional, or a lookup whose count does not fit its operands; each must
  // give ERRINVRPN and 0.0.
  const char* cases[] = {"1 +",        "1 2",       "1 2 op:999",      "+",
                         "1 2 op:0",   "1 if( 2",   "0 if( 2 ,",       "1 2 0 lookup()",
                         "1 2 step()", "0 if( 1 )", "1 2 3 5 lookup()"};
  for (const char* text : cases) {
    ZVDATA zv;
    SVECTORTYPE sv = {};
    const CSTABTYPE cs = postfix(zv.ACTMOD, text);
    EXPECT_EQ(CALCRPN(zv, &cs, sv), 0.0) << text;
    EXPECT_EQ(zv.MATHERR, ERRINVRPN) << text;
  }
  ZVDATA zv;
  SVECTORTYPE sv = {};
  CSTABTYPE empty;  // CSLAST -1
  EXPECT_EQ(CALCRPN(zv, &empty, sv), 0.0);
  EXPECT_EQ(zv.MATHERR, ERRINVRPN);
}

TEST(Evaluator, DerivativeReferenceDoesNotFail) {
  ZVDATA zv;
  HandModel hm(zv, {{"a", VPAR, "", 1.0}, {"x", VPAR, "", 5.0}});
  // "a + x." : the reference takes a and yields 99; x is left for the sum.
  const CSTABTYPE cs = postfix(hm.model(), "a dx x +");
  // 99 from the reference plus x = 5 gives 104.
  EXPECT_EQ(CALCRPN(zv, &cs, hm.model().SVECTOR), 104.0);
  EXPECT_EQ(zv.MATHERR, 0);
  // Opening the expression it takes nothing.
  const CSTABTYPE opening = postfix(hm.model(), "dx x 2 * +");
  // The reference yields 99 without taking an operand: 99 + 5 * 2 = 109.
  EXPECT_EQ(CALCRPN(zv, &opening, hm.model().SVECTOR), 109.0);
}

// ---- The same results as the copy-and-rescan form of the algorithm -----------

// The evaluation as first written: a working copy, rescanned from element 0 for
// every operator. Lazy computation nests into this form too.
class RescanEvaluator {
 public:
  explicit RescanEvaluator(ZVDATA& zv) : zv_(zv) {}

  // Works on a private copy so the caller's expression is never changed, and sets GRESNAME from
  // the copy's RESNAME before evaluating.
  double calc(const CSTABTYPE* cp, SVECTORTYPE& sv) {
    CSTABTYPE w;
    std::memcpy(static_cast<void*>(&w), cp, sizeof w);
    zv_.GRESNAME = w.RESNAME;
    PREPRESNAME(zv_.GRESNAME);
    double result = 0.0;
    // A one-element expression has CSLAST 0; that element is fetched directly.
    if (w.CSLAST == 0) {
      result = prevval(w, 1, sv);
    } else {
      int last = 0;
      // Repeats until the last element has been replaced by an operator's result or an error has
      // arisen.
      while (last < w.CSLAST && zv_.MATHERR == 0) {
        int i = 0;
        while (w.CSTCK[i].OPTYPE != OPERATOR) ++i;
        const std::int16_t op = w.CSTCK[i].OP;
        const double r = prevval(w, i, sv);
        // The right operand is fetched before the left one, which sets the order of lazy
        // computation and random draws.
        const double l = operator_arity(op) == 2 ? prevval(w, i, sv) : 0.0;
        const double v = apply_operator(zv_.MATHERR, zv_.LNMAX, op, r, l);
        // The result stays active in the operator's slot, so a later operator can fetch it as an
        // operand.
        w.CSTCK[i].OPTYPE = CONSTANT;
        w.CSTCK[i].CVAL = v;
        last = i;
      }
      result = w.CSTCK[w.CSLAST].CVAL;
    }
    // Any error makes the result 0.0, whatever the last element holds.
    return zv_.MATHERR != 0 ? 0.0 : result;
  }

 private:
  // Walks left from the operator to the nearest active element, fetches its value and deactivates
  // it.
  double prevval(CSTABTYPE& w, int opi, SVECTORTYPE& sv) {
    int j = opi - 1;
    while (j >= 0 && !w.CSTCK[j].ACTIV) --j;
    if (j < 0) {
      ADD_FAILURE() << "operator without operand";
      return 0.0;
    }
    CSELETYPE& e = w.CSTCK[j];
    double v = 0.0;
    switch (e.OPTYPE) {
      case CONSTANT:
        v = e.CVAL;
        break;
      case SYSCONST: {
        bool used = true;
        v = fetch_operand(zv_, e, sv, used);
        break;
      }
      case OPERAND: {
        MODDESCR& m = *zv_.GMOD;
        const int k = m.CVTAB[e.IDNR];
        VARDESCRTYPE& var = m.VDESCR[k];
        if (!var.YETDONE) {
          // A variable met again while it is still being computed reports ERRINVREDEF and returns
          // without deactivating its element, so the next fetch finds the same element.
          if (var.RECURSIV) {
            zv_.GRESNAME = var.NAME;
            PREPRESNAME(zv_.GRESNAME);
            zv_.MATHERR = ERRINVREDEF;
            zv_.GDGL = static_cast<std::int16_t>(k);
            return 0.0;  // the element stays active
          }
          // RECURSIV marks the variable during its nested evaluation; the value is then kept in
          // the vector, and in VSTART when start values are being computed.
          var.RECURSIV = true;
          const double x = calc(m.CSPTAB[k], sv);
          var.RECURSIV = false;
          var.YETDONE = true;
          if (zv_.GISSTARTVAL) var.VSTART.DIG = x;
          sv[k] = x;
        }
        // A random variable takes its held draw, drawing only when RDONE is false.
        if (var.VATTR == ARAND) {
          RANDDESCR& r = *var.RANDPTR;
          if (!r.RDONE) {
            r.RVAL = DISPATCHRANDOM(zv_, &r);
            r.RDONE = true;
          }
          v = r.RVAL;
        } else {
          v = sv[k];
        }
        break;
      }
      default:
        break;
    }
    e.ACTIV = false;
    return v;
  }

  ZVDATA& zv_;
};

// Random well-formed postfix texts over a fixed set of names and constants.
constexpr const char* kMixedLeaves[] = {
    "0",  "0.5", "1",  "2",  "2.5", "3",  "1e-300", "1e200", "1e300",   "x",     "x",   "p",
    "r1", "r2",  "r3", "f1", "f2",  "f3", "f4",     "dtime", "acttime", "sysPI", "sysE"};
constexpr const char* kMixedUnary[] = {"sin", "cos", "abs", "sqrt", "rnd",
                                       "_",   "ln",  "lg",  "trnc", "sgn"};
constexpr const char* kMixedBinary[] = {"*", "+", "/", "-", "^", "max", "min", "iexp", "range"};
constexpr testing_support::PostfixVocabulary kMixedWords{kMixedLeaves, kMixedUnary, kMixedBinary,
                                                         3};

// Everything an evaluation may change, for comparing two sessions.
void expect_same_state(ZVDATA& a, ZVDATA& b, const std::string& where) {
  EXPECT_EQ(a.MATHERR, b.MATHERR) << where;
  EXPECT_EQ(a.GRESNAME, b.GRESNAME) << where;
  EXPECT_EQ(a.GDGL, b.GDGL) << where;
  // Every slot up to MAXVAR is compared. The state vector is compared by bytes, so NaNs and signed
  // zeros must match too.
  for (int i = 0; i <= MAXVAR; ++i) {
    const VARDESCRTYPE& va = a.ACTMOD.VDESCR[i];
    const VARDESCRTYPE& vb = b.ACTMOD.VDESCR[i];
    EXPECT_EQ(std::memcmp(&a.ACTMOD.SVECTOR[i], &b.ACTMOD.SVECTOR[i], sizeof(double)), 0)
        << where << " SV[" << i << "]";
    EXPECT_EQ(va.YETDONE, vb.YETDONE) << where << " " << i;
    EXPECT_EQ(va.VSTART.DIG, vb.VSTART.DIG) << where << " " << i;
    if (va.RANDPTR) {
      EXPECT_EQ(va.RANDPTR->RDONE, vb.RANDPTR->RDONE) << where << " " << i;
      EXPECT_EQ(va.RANDPTR->RVAL, vb.RANDPTR->RVAL) << where << " " << i;
    }
  }
  // The generators must end in equal states, so both evaluations consumed the same draws.
  EXPECT_EQ(a.RANDGEN, b.RANDGEN) << where;
}

TEST(Evaluator, MatchesCopyAndRescanEvaluation) {
  // Each round builds four function equations and one top expression from seeded random text over
  // kMixedWords.
  testing_support::RandomPostfix maker(kMixedWords, 2024);
  for (int round = 0; round < 1000; ++round) {
    std::vector<VarDef> vars = {{"f1", VFUNC, maker.make(2)},
                                {"f2", VFUNC, maker.make(2)},
                                {"f3", VFUNC, maker.make(1)},
                                {"f4", VFUNC, maker.make(3)},
                                {"x", VPAR, "", 1.5},
                                {"p", VPAR, "", -2.0},
                                {"r1", VPAR, ""},
                                {"r2", VPAR, ""},
                                {"r3", VPAR, ""}};
    const std::string top = maker.make(4);
    const std::string where = "round " + std::to_string(round) + ": " + top;
    ZVDATA fast, slow;
    HandModel mf(fast, vars), ms(slow, vars);
    for (auto* pair : {&mf, &ms}) {
      pair->make_random("r1", EQUAL, 0.0, 4.0);
      pair->make_random("r2", NORM, 1.0, 2.0);
      pair->make_random("r3", EXPONENTIAL, 0.5, 0.0);
    }
    seed_random(fast, static_cast<std::uint64_t>(round));
    seed_random(slow, static_cast<std::uint64_t>(round));
    fast.SYSDT = slow.SYSDT = 0.25L;
    fast.SYSAT = slow.SYSAT = 3.25L;
    // Both sessions get the same model, seeds and times, and every third round runs as a
    // start-value computation.
    fast.GISSTARTVAL = slow.GISSTARTVAL = (round % 3 == 0);
    const CSTABTYPE cs = postfix(mf.model(), top, "y");
    const double vf = CALCRPN(fast, &cs, fast.ACTMOD.SVECTOR);
    const double vs = RescanEvaluator(slow).calc(&cs, slow.ACTMOD.SVECTOR);
    // Results are compared by their bytes, so NaN and -0.0 must agree as well.
    EXPECT_EQ(std::memcmp(&vf, &vs, sizeof vf), 0) << where << ": " << vf << " vs " << vs;
    expect_same_state(fast, slow, where);
    // Stops at the first failing round so that later rounds add no output.
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace zv
