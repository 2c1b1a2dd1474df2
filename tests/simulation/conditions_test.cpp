#include "simulation/conditions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

// A session whose active model is built from real equation texts:
// x (state), f (function), n (difference variable), k (parameter).
class ConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(begin_model_build(zv, false));
    const char* eqs[] = {"x. = -k*x", "f = 2*x", "n& = n + 1"};
    for (int i = 0; i < 3; ++i) zv.DPTR->DGLTAB[i] = eqs[i];
    ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
    accept_built_model(zv);
    ASSERT_EQ(zv.GMOD, &zv.ACTMOD);
  }

  void TearDown() override { CLEARCONDTAB(zv.HEAP, table); }

  // Index of variable NAME in the active model.
  int at(const char* name) {
    std::int16_t idx = -1;
    EXPECT_TRUE(LOOKVAR(zv.ACTMOD, name, idx)) << name;
    return idx;
  }

  // Appends condition NAME = CSTR to the model's table.
  CONDREC& add(const char* name, const char* cstr) {
    CONDTABTYPE& tab = zv.ACTMOD.CONDTAB;
    int i = 0;
    while (tab[i]) ++i;
    tab[i] = GETCOND(zv.HEAP);
    tab[i]->NAME = name;
    tab[i]->CSTR = cstr;
    return *tab[i];
  }

  // Appends condition NAME = CSTR to the private table.
  CONDREC& add_to_table(const char* name, const char* cstr) {
    int i = 0;
    while (table[i]) ++i;
    table[i] = GETCOND(zv.HEAP);
    table[i]->NAME = name;
    table[i]->CSTR = cstr;
    return *table[i];
  }

  ZVDATA zv;
  CONDTABTYPE table = {};
};

TEST(LegalCondName, RefusedCharactersAndCutting) {
  struct Case {
    const char* name;
    bool legal;
  };
  const Case cases[] = {
      {"HOT", true},           {"  HOT  ", true}, {"", true},     {"H OT", false},
      {"A&B", false},          {"A*B", false},    {"A-B", false}, {"A\\B", false},
      {"A+B", false},          {"$A", false},     {"A:", false},  {"hot.x_1", true},
      {"abcdefghijkl+", true},  // the 13th character is cut before the test
      {"abcdefghijk+", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LEGALCONDNAME(c.name), c.legal) << c.name;
}

TEST_F(ConditionsTest, CheckingOneCondition) {
  struct Case {
    const char* name;
    const char* cstr;
    MSGCODE code;
    COMPOPTYPE op;
    const char* resname;  // GRESNAME expected after a failure, or null
  };
  const Case cases[] = {
      {"HOT", "x>0", ERROK, GT, nullptr},
      {"HOT", "   x  >  0   ", ERROK, GT, nullptr},
      {"LOW", "x < k", ERROK, LT, nullptr},
      {"SAME", "x = f", ERROK, EQ, nullptr},
      {"R", "in(x, k) > 0", ERROK, GT, nullptr},  // compiles to operator 147
      {"SYS", "acttime > sysPI * 2", ERROK, GT, nullptr},
      {"", "x > 0", ERROK, GT, nullptr},  // an empty name passes the name test
      {"bad name", "x > 0", IFINVCONDNAME, GT, "[bad name]"},
      {"c", "x 0", IFNOCOMPOP, EQ, nullptr},
      {"c", "  < 1", IFNOFIRSTEXP, LT, nullptr},
      {"c", "x >   ", IFNOSECONDEXP, GT, nullptr},
      {"c", "x < f > 1", PASNOEND, LT, nullptr},  // split at "<": "f > 1" is no expression
      {"c", "x <= 1", PASNOEND, LT, nullptr},
      {"c", "zz > 1", IFVARNOTFOUND, GT, "[zz]"},
      {"c", "x > (1", PASKZU, GT, nullptr},
      {"c", "x. > 0", PASNOIDENT, GT, "[x.]"},  // derivative references are refused
      {"c", "1 < 2 * x.", PASNOIDENT, LT, "[x.]"},
  };
  for (const Case& c : cases) {
    CONDREC& r = add_to_table(c.name, c.cstr);
    zv.GRESNAME.clear();
    const MSGCODE code = CONDOK(zv, &r);
    EXPECT_EQ(code, c.code) << c.cstr;
    EXPECT_EQ(zv.GERROR, c.code) << c.cstr;
    if (c.code != IFINVCONDNAME && c.code != IFNOCOMPOP) {
      EXPECT_EQ(r.COMPOP, c.op) << c.cstr;
    }
    if (c.resname) {
      EXPECT_EQ(zv.GRESNAME.view(), c.resname) << c.cstr;
    }
    CLEARCONDTAB(zv.HEAP, table);
  }
}

TEST_F(ConditionsTest, ComparisonSignPrecedenceIsLessGreaterEquals) {
  // "=" appears first in the text but "<" is looked for first.
  CONDREC& r = add_to_table("c", "x = 1 < 2");
  EXPECT_NE(CONDOK(zv, &r), ERROK);  // left part "x = 1" is no expression
  CONDREC& s = add_to_table("d", "x > k < 2");
  EXPECT_NE(CONDOK(zv, &s), ERROK);  // split at "<" although ">" comes first
}

// A comparison inside parentheses belongs to the formula of its side (the
// condition of an if()); only a sign outside them splits the condition.
TEST_F(ConditionsTest, ComparisonInsideParenthesesBelongsToTheFormula) {
  struct Case {
    const char* cstr;
    COMPOPTYPE op;
    double x, k;
    bool holds;
  };
  const Case cases[] = {
      {"if(x < k, x, k) > 1", GT, 3.0, 2.0, true},    // min(3, 2) = 2 > 1
      {"if(x < k, x, k) > 1", GT, 0.5, 2.0, false},   // min(0.5, 2) = 0.5
      {"2 = if(x > k, k, x)", EQ, 3.0, 2.0, true},    // "=" outside, ">" inside
      {"x < if(k = 1, 10, 0)", LT, 3.0, 1.0, true},   // "=" inside the right side
      {"x < if(k = 1, 10, 0)", LT, 3.0, 2.0, false},  // 3 < 0 fails
      {"(if((x >= k), 1, 0)) = 1", EQ, 2.0, 2.0, true},
  };
  for (const Case& c : cases) {
    CONDREC& r = add("C", c.cstr);
    ASSERT_EQ(CONDOK(zv, &r), ERROK) << c.cstr;
    EXPECT_EQ(r.COMPOP, c.op) << c.cstr;
    SVECTORTYPE V = {};
    V[at("x")] = c.x;
    V[at("k")] = c.k;
    zv.MATHERR = ERROK;
    RESETFUNCVALUES(zv.ACTMOD);
    CALCSYSCOND(zv, V);
    EXPECT_EQ(zv.MATHERR, ERROK) << c.cstr;
    EXPECT_EQ(r.ACTCOND, c.holds) << c.cstr << " x=" << c.x << " k=" << c.k;
    CLEARCONDTAB(zv.HEAP, zv.ACTMOD.CONDTAB);
  }
}

TEST_F(ConditionsTest, CompiledSidesAreNamedAfterTheCondition) {
  CONDREC& r = add("HOT", "x > 2 * k");
  ASSERT_EQ(CONDOK(zv, &r), ERROK);
  EXPECT_EQ(r.CS1.RESNAME.view(), "1.HOT");
  EXPECT_EQ(r.CS2.RESNAME.view(), "2.HOT");
  EXPECT_EQ(r.CS1.CSLAST, 0);
  EXPECT_EQ(r.CS2.CSLAST, 2);
}

TEST_F(ConditionsTest, OperandsFindTheirVariableThroughCvtab) {
  // The parameter k sits elsewhere after sorting than when first met; the
  // evaluator must still read k through the compiled element.
  SVECTORTYPE V = {};
  V[at("k")] = 7.0;
  V[at("x")] = 1.0;
  V[at("n")] = 2.0;
  CSTABTYPE cs;
  ASSERT_EQ(BUILDCOMSTACK(zv, "k * 100 + n * 10 + x", cs), ERROK);
  EXPECT_EQ(CALCRPN(zv, &cs, V), 721.0);
}

TEST_F(ConditionsTest, StackReaderElements) {
  CSTABTYPE cs;
  IFINTERPRET(zv, "x 2 _ iexp dtime sysSTEP max + ", cs);
  ASSERT_EQ(zv.GERROR, ERROK);
  ASSERT_EQ(cs.CSLAST, 7);
  EXPECT_EQ(cs.CSTCK[0].OPTYPE, OPERAND);
  EXPECT_EQ(cs.CSTCK[1].OPTYPE, CONSTANT);
  EXPECT_EQ(cs.CSTCK[1].CVAL, 2.0);
  EXPECT_EQ(cs.CSTCK[2].OP, CUMIN);
  EXPECT_EQ(cs.CSTCK[3].OP, CIEXP);
  EXPECT_EQ(cs.CSTCK[4].OPTYPE, SYSCONST);
  EXPECT_EQ(cs.CSTCK[4].SYSVAL, DELTATIME);
  EXPECT_EQ(cs.CSTCK[5].SYSVAL, SYSTEMSTEP);
  EXPECT_EQ(cs.CSTCK[6].OP, CMAX);
  EXPECT_EQ(cs.CSTCK[7].OP, CPLUS);
  for (int i = 0; i <= 7; ++i) EXPECT_TRUE(cs.CSTCK[i].ACTIV) << i;

  ASSERT_EQ(BUILDCOMSTACK(zv, "in(x, k)", cs), ERROK);
  ASSERT_EQ(cs.CSLAST, 2);
  EXPECT_EQ(cs.CSTCK[2].OP, CRANGE);

  // Names are compared exactly.
  IFINTERPRET(zv, "X ", cs);
  EXPECT_EQ(zv.GERROR, IFVARNOTFOUND);
  EXPECT_EQ(zv.GRESNAME.view(), "[X]");
}

TEST_F(ConditionsTest, BadNumberNamesTheToken) {
  CONDREC& r = add_to_table("c", "x > 3E400");
  EXPECT_NE(CONDOK(zv, &r), ERROK);
  EXPECT_EQ(zv.GRESNAME.view(), "[3E400]");
}

TEST_F(ConditionsTest, SeventyNineElementsFitEightyDoNot) {
  std::string sum = "x";
  for (int i = 1; i < 40; ++i) sum += "+x";  // 40 operands, 39 operators
  CSTABTYPE cs;
  ASSERT_EQ(BUILDCOMSTACK(zv, sum, cs), ERROK);
  EXPECT_EQ(cs.CSLAST, 78);
  CSTABTYPE before = cs;
  EXPECT_EQ(BUILDCOMSTACK(zv, "-" + sum, cs), CSTCOMSTACKOFLOW);  // one more: the minus
  EXPECT_EQ(cs.CSLAST, before.CSLAST);  // a failed compilation leaves the target alone
}

TEST_F(ConditionsTest, NoMemoryForTheScratchStack) {
  CONDREC& r = add_to_table("c", "x > 1");
  const std::int64_t live = zv.HEAP.live();
  zv.HEAP.fail_nth(1);
  EXPECT_EQ(CONDOK(zv, &r), ERRNOMEM);
  EXPECT_EQ(zv.HEAP.live(), live);
  EXPECT_EQ(CONDOK(zv, &r), ERROK);
  EXPECT_EQ(zv.HEAP.live(), live);  // the scratch stack is returned
}

TEST_F(ConditionsTest, CheckingATable) {
  add_to_table("A", "x > 0");
  add_to_table("B", "x >");
  add_to_table("C", "x > 0");
  EXPECT_EQ(CHECKALLCONDS(zv, table), 1);
  EXPECT_EQ(zv.GERROR, IFNOSECONDEXP);
  table[1]->CSTR = "x < 1";
  EXPECT_EQ(CHECKALLCONDS(zv, table), -1);
  EXPECT_EQ(zv.GERROR, ERROK);
}

TEST_F(ConditionsTest, DuplicateNamesAreCaseSensitive) {
  add_to_table("hot", "x > 0");
  add_to_table("HOT", "x > 1");
  EXPECT_EQ(CHECKALLCONDS(zv, table), -1);
  add_to_table("cold", "x < 0");
  add_to_table("HOT", "x > 2");
  EXPECT_EQ(CHECKALLCONDS(zv, table), 3);
  EXPECT_EQ(zv.GERROR, IFINVCONDREDEF);
  EXPECT_EQ(zv.GRESNAME.view(), "[HOT]");
}

TEST_F(ConditionsTest, CheckStopsAtTheFirstGap) {
  add_to_table("A", "x > 0");
  table[2] = GETCOND(zv.HEAP);  // after a gap: not part of the table
  table[2]->NAME = "A";
  table[2]->CSTR = "broken";
  EXPECT_EQ(CHECKALLCONDS(zv, table), -1);
}

TEST_F(ConditionsTest, LookingUpAConditionName) {
  add("HOT", "x > 0");
  add("abcdefghijkl", "x > 1");
  std::int16_t idx = -1;
  EXPECT_TRUE(ISCONDITION(zv.ACTMOD, "HOT", idx));
  EXPECT_EQ(idx, 0);
  EXPECT_FALSE(ISCONDITION(zv.ACTMOD, "hot", idx));
  EXPECT_TRUE(ISCONDITION(zv.ACTMOD, "abcdefghijklm", idx));  // cut to 12
  EXPECT_EQ(idx, 1);
  EXPECT_FALSE(ISCONDITION(zv.ACTMOD, "", idx));
}

TEST_F(ConditionsTest, CopyIsDeepAndReplacesTheDestination) {
  add_to_table("A", "x > 0");
  add_to_table("B", "x < 0");
  CONDTABTYPE dst = {};
  for (int i = 0; i < 3; ++i) {  // three stale records that must not survive
    dst[i] = GETCOND(zv.HEAP);
    dst[i]->NAME = "OLD";
  }
  const std::int64_t live = zv.HEAP.live();
  CONDCOPY(zv, table, dst);
  EXPECT_EQ(zv.HEAP.live(), live - 1);
  ASSERT_NE(dst[0], nullptr);
  ASSERT_NE(dst[1], nullptr);
  EXPECT_EQ(dst[2], nullptr);
  EXPECT_NE(dst[0], table[0]);
  EXPECT_EQ(dst[1]->CSTR.view(), "x < 0");
  table[0]->NAME = "Z";
  EXPECT_EQ(dst[0]->NAME.view(), "A");
  CLEARCONDTAB(zv.HEAP, dst);
  for (CONDPTRTYPE p : dst) EXPECT_EQ(p, nullptr);
}

TEST_F(ConditionsTest, CopyWithoutMemoryStopsWithCode151) {
  add_to_table("A", "x > 0");
  add_to_table("B", "x < 0");
  CONDTABTYPE dst = {};
  zv.HEAP.fail_nth(2);
  CONDCOPY(zv, table, dst);
  EXPECT_EQ(zv.GERROR, IFCONDNIL);
  ASSERT_NE(dst[0], nullptr);
  EXPECT_EQ(dst[1], nullptr);
  CLEARCONDTAB(zv.HEAP, dst);
}

TEST_F(ConditionsTest, EvaluatingAllConditions) {
  CONDREC& hot = add("HOT", "x > 2 * k");
  CONDREC& fun = add("FUN", "f = 6");
  CONDREC& neg = add("NEG", "n < 0");
  CONDREC& exact = add("EXACT", "x = 0.3");
  ASSERT_EQ(CHECKALLCONDS(zv, zv.ACTMOD.CONDTAB), -1);
  SVECTORTYPE V = {};
  V[at("x")] = 3.0;
  V[at("k")] = 1.0;
  V[at("n")] = 5.0;
  SVECTORTYPE before;
  std::memcpy(before, V, sizeof V);
  zv.MATHERR = ERROK;
  CALCSYSCOND(zv, V);
  EXPECT_EQ(zv.MATHERR, ERROK);
  EXPECT_TRUE(hot.ACTCOND);
  EXPECT_TRUE(fun.ACTCOND);  // the function is computed from x on the way
  EXPECT_FALSE(neg.ACTCOND);
  EXPECT_FALSE(exact.ACTCOND);
  EXPECT_EQ(std::memcmp(before, V, sizeof V), 0);  // the caller's vector is untouched

  RESETFUNCVALUES(zv.ACTMOD);
  V[at("x")] = 0.1 + 0.2;  // not exactly 0.3
  CALCSYSCOND(zv, V);
  EXPECT_FALSE(exact.ACTCOND);
  EXPECT_FALSE(hot.ACTCOND);
  RESETFUNCVALUES(zv.ACTMOD);
  V[at("x")] = 0.3;
  CALCSYSCOND(zv, V);
  EXPECT_TRUE(exact.ACTCOND);
}

TEST_F(ConditionsTest, AnErrorMakesTheRemainingComparisonsSeeZero) {
  CONDREC& div = add("DIV", "1 / x > 0");
  CONDREC& eq = add("EQ", "k = 5");
  CONDREC& gt = add("GT", "k > 0");
  CONDREC& lt = add("LT", "0 < k");
  ASSERT_EQ(CHECKALLCONDS(zv, zv.ACTMOD.CONDTAB), -1);
  SVECTORTYPE V = {};
  V[at("k")] = 1.0;  // x = 0: division by zero
  zv.MATHERR = ERROK;
  CALCSYSCOND(zv, V);
  EXPECT_EQ(zv.MATHERR, MATDIVBYZERO);
  EXPECT_FALSE(div.ACTCOND);
  EXPECT_TRUE(eq.ACTCOND);
  EXPECT_FALSE(gt.ACTCOND);
  EXPECT_FALSE(lt.ACTCOND);
}

}  // namespace
}  // namespace zv
