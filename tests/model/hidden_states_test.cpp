// The hidden states that smooth, delay1 and delay3 add: how a formula is expanded,
// and what the model builder makes of it.
#include "model/hidden_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_builder.h"
#include "model/parser.h"
#include "model/stack_reader.h"

namespace zv {
namespace {

std::string listed(const std::vector<HiddenEquation>& eqs) {
  std::string s;
  for (const HiddenEquation& e : eqs)
    s += e.name + (e.kind == DGLFUNC ? ". = " : " = ") + e.text + "; ";
  return s;
}

TEST(ExpandHiddenCalls, CallsBecomeTheirOutputsAndAddTheirEquations) {
  struct Case {
    const char* text;
    int counter;  // calls numbered before
    const char* expanded;
    const char* equations;
    int last;  // the counter afterwards
  };
  const Case cases[] = {
      {"2*smooth(x, tau)", 0, "2*$smooth1",
       "$smooth1in = x; $smooth1. = ($smooth1in - $smooth1)/( tau); ", 1},
      {"delay1(a+b,3)-1", 4, "$delay1_5-1",
       "$delay1_5in = a+b; $delay1_5. = ($delay1_5in - $delay1_5)/(3); ", 5},
      {"delay3(u, 6)", 0, "$delay3_1",
       "$delay3_1in = u; $delay3_1a. = ($delay3_1in - $delay3_1a)/(( 6)/3); "
       "$delay3_1b. = ($delay3_1a - $delay3_1b)/(( 6)/3); "
       "$delay3_1. = ($delay3_1b - $delay3_1)/(( 6)/3); ",
       1},
      // Inner calls first, in any letter case, blanks before "(" allowed.
      {"SMOOTH (Smooth(x,1), max(1, 2))", 0, "$smooth2",
       "$smooth1in = x; $smooth1. = ($smooth1in - $smooth1)/(1); "
       "$smooth2in = $smooth1; $smooth2. = ($smooth2in - $smooth2)/( max(1, 2)); ",
       2},
      // Names that only contain or resemble the words, and the words not called.
      {"smooth + xsmooth(1) + delay1 * smooth1(2)", 0, "smooth + xsmooth(1) + delay1 * smooth1(2)",
       "", 0},
      {"if(x < 1, smooth(x, 2), 0)", 0, "if(x < 1, $smooth1, 0)",
       "$smooth1in = x; $smooth1. = ($smooth1in - $smooth1)/( 2); ", 1},
  };
  for (const Case& c : cases) {
    int counter = c.counter;
    std::vector<HiddenEquation> eqs;
    EXPECT_EQ(expand_hidden_calls(c.text, counter, &eqs), c.expanded) << c.text;
    EXPECT_EQ(listed(eqs), c.equations) << c.text;
    EXPECT_EQ(counter, c.last) << c.text;
  }
}

TEST(ExpandHiddenCalls, NamesOfInputsAndHiddenness) {
  EXPECT_EQ(hidden_input_name("$smooth1"), "$smooth1in");
  EXPECT_EQ(hidden_input_name("$delay3_12a"), "$delay3_12in");
  EXPECT_EQ(hidden_input_name("$delay3_12"), "$delay3_12in");
  EXPECT_TRUE(is_hidden_name("$delay1_3"));
  EXPECT_FALSE(is_hidden_name("smooth"));
  EXPECT_FALSE(is_hidden_name(""));
  EXPECT_TRUE(calls_hidden_states("x 1 smooth() "));
  EXPECT_TRUE(calls_hidden_states("delay3() "));
  EXPECT_FALSE(calls_hidden_states("xsmooth() "));
  EXPECT_FALSE(calls_hidden_states("x smooth 1 + "));
}

// The compiler reads the new words as functions only where "(" follows, and never
// reads a hidden name in a typed formula.
TEST(ExpandHiddenCalls, CompilerForms) {
  struct Case {
    const char* formula;
    const char* postfix;
    std::int16_t pos;
  };
  const Case cases[] = {
      {"smooth(x, 2)", "x 2 smooth() ", 0},
      {"Delay1(x+1, tau)", "x 1 + tau delay1() ", 0},
      {"delay3(x, 1)*2", "x 1 delay3() 2 * ", 0},
      {"smooth + delay3", "smooth delay3 + ", 0},
      {"smooth(x)", "", 10},
      {"$smooth1 + 1", "", 9},
  };
  for (const Case& c : cases) {
    MSGCODE e = ERROK;
    DGLSTYPE out;
    EXPECT_EQ(MAKERPN(e, c.formula, out), c.pos) << c.formula;
    if (c.pos == 0) {
      EXPECT_EQ(out.view(), c.postfix) << c.formula;
    }
  }
  MSGCODE e = ERROK;
  DGLSTYPE out;
  EXPECT_EQ(compile_hidden_formula(e, "$smooth1 + 1", out), 0);
  EXPECT_EQ(out.view(), "$smooth1 1 + ");
}

class HiddenBuildTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(begin_model_build(zv, false)); }
  BuildOutcome build(const std::vector<std::string>& equations) {
    for (std::size_t i = 0; i < equations.size(); ++i) zv.DPTR->DGLTAB[i] = equations[i];
    return build_model(zv, *zv.DPTR);
  }
  ZVDATA zv;
};

TEST_F(HiddenBuildTest, HiddenEquationsFollowTheModelsAndTheTextsStayAsTyped) {
  const BuildOutcome out = build({"y = 2*smooth(x, 3)", "x. = -x", "w = delay3(x, 1)"});
  ASSERT_EQ(out.code, ERROK);
  const MODDESCR& m = *zv.DPTR;
  EXPECT_EQ(m.DGLTAB[0].view(), "y = 2*smooth(x, 3)");
  EXPECT_EQ(m.DGLTAB[2].view(), "w = delay3(x, 1)");
  EXPECT_TRUE(m.DGLTAB[3].empty());
  // x, $smooth1, $delay3_2 and its two stages; y, w and the two inputs.
  EXPECT_EQ(m.NOFDGL, 5);
  EXPECT_EQ(m.NOFFUNC, 4);
  EXPECT_EQ(m.equation_count(), 9);
  for (const char* name : {"$smooth1", "$delay3_2", "$delay3_2a", "$delay3_2b"}) {
    std::int16_t idx = -1;
    ASSERT_TRUE(LOOKVAR(m, name, idx)) << name;
    EXPECT_EQ(m.VDESCR[idx].VTYPE, VDGL) << name;
    EXPECT_FALSE(m.VDESCR[idx].REC) << name;
    EXPECT_EQ(m.CSPTAB[idx]->RESNAME.view(), name);  // sorted with the states
    EXPECT_EQ(m.CSPTAB[idx]->FUNCTYPE, DGLFUNC);
  }
  std::int16_t y = -1;
  ASSERT_TRUE(LOOKVAR(m, "y", y));
  std::string read;  // the names y's compiled formula reads: 2 * $smooth1
  const CSTABTYPE& cs = *m.CSPTAB[y];
  for (int i = 0; i <= cs.CSLAST; ++i)
    if (cs.CSTCK[i].OPTYPE == OPERAND) read += m.VDESCR[m.CVTAB[cs.CSTCK[i].IDNR]].NAME.str() + " ";
  EXPECT_EQ(read, "$smooth1 ");
  EXPECT_EQ(cs.CSLAST, 2);
}

// The hidden equations count toward the equations a model may have.
TEST_F(HiddenBuildTest, TooManyEquationsWithHiddenStatesAreRefused) {
  std::vector<std::string> eqs;
  for (int i = 0; i + 4 <= MAXDGL; ++i)
    eqs.push_back("f" + std::to_string(i) + " = " + std::to_string(i));
  eqs.push_back("d = delay3(f1, 2)");  // adds four: one too many
  ASSERT_EQ(static_cast<int>(eqs.size()), MAXDGL - 2);
  BuildOutcome out = build(eqs);
  EXPECT_EQ(out.code, PASHIDDENFULL);
  EXPECT_EQ(out.equation, MAXDGL - 3);
  for (const CSPTRTYPE p : zv.DPTR->CSPTAB) EXPECT_EQ(p, nullptr);
  eqs.erase(eqs.begin());  // now exactly the limit
  for (int i = 0; i <= MAXDGL; ++i) zv.DPTR->DGLTAB[i].clear();
  out = build(eqs);
  EXPECT_EQ(out.code, ERROK);
  EXPECT_EQ(zv.DPTR->equation_count(), MAXDGL + 1);
}

// Faults inside a call are found at their place in the text as typed.
TEST_F(HiddenBuildTest, FaultsInsideACallKeepTheirPlace) {
  const BuildOutcome out = build({"x. = 1", "y = 1 + smooth(x +, 2)"});
  EXPECT_EQ(out.equation, 1);
  EXPECT_GT(out.result, 0);
  MSGCODE e = ERROK;
  DGLSTYPE postfix;
  EXPECT_EQ(out.result, MAKERPN(e, " 1 + smooth(x +, 2)", postfix));
}

}  // namespace
}  // namespace zv
