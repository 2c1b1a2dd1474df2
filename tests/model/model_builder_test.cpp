#include "model/model_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/stack_reader.h"

namespace zv {
namespace {

// A session with an empty model being built.
class ModelBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(begin_model_build(zv, false)); }

  MODDESCR& model() { return *zv.DPTR; }

  // Compiles one equation into the model being built, keeping its record.
  std::int16_t compile(const std::string& text) {
    CSPTRTYPE p = nullptr;
    zv.GERROR = ERROK;
    const std::int16_t r = PROCUFUNC(zv, DGLSTYPE(text), p);
    kept_.push_back(p);
    return r;
  }

  void TearDown() override {
    for (auto& p : kept_) PUTCSPTR(zv.HEAP, p);
  }

  // Builds the model from the given equation texts.
  BuildOutcome build(const std::vector<std::string>& equations) {
    for (std::size_t i = 0; i < equations.size(); ++i) model().DGLTAB[i] = equations[i];
    return build_model(zv, model());
  }

  ZVDATA zv;
  std::vector<CSPTRTYPE> kept_;
};

TEST_F(ModelBuilderTest, SuffixGivesEquationAndVariableKind) {
  struct Case {
    const char* text;
    FUNCTYPETYPE kind;
    VTYPETYPE vtype;
  };
  const Case cases[] = {
      {"X. = -X", DGLFUNC, VDGL},      {"Y . = -Y", DGLFUNC, VDGL},
      {"Z: = 1", SUBSTFUNC, VSUBST},   {"N& = N+1", DELTAFUNC, VDIFF},
      {"F = sin(X)", NORMFUNC, VFUNC},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(compile(c.text), 0) << c.text;
    const CSTABTYPE* cs = kept_.back();
    EXPECT_EQ(cs->FUNCTYPE, c.kind) << c.text;
    std::int16_t idx = -1;
    ASSERT_TRUE(LOOKVAR(model(), cs->RESNAME.view(), idx)) << c.text;
    EXPECT_EQ(model().VDESCR[idx].VTYPE, c.vtype) << c.text;
  }
}

TEST_F(ModelBuilderTest, ResultCodesOfBadEquations) {
  struct Case {
    const char* text;
    std::int16_t result;
    MSGCODE message;
  };
  const Case cases[] = {
      {"abcdefghijklm = 1", PROCU_NAMETOOLONG, PASINVRESNAMELEN},
      {"1X = 2", PROCU_BADNAME, PASINVRESNAME},
      {"X =", PROCU_NOEQUALS, PASSTRANGEEQ},
      {"X 5", PROCU_NOEQUALS, PASSTRANGEEQ},
      {"    ", PROCU_EMPTY, PASEMPTYLINE},
      {"", PROCU_EMPTY, PASEMPTYLINE},
      {"X = 2 + 3E400", PROCU_BADNUMBER, ERRVALTOOBIG},
      {"X = a$", PROCU_BADIDENT, PASNOIDENT},
      {"= 5", PROCU_BADNAME, PASINVRESNAME},
      {"X.: = 1", PROCU_BADNAME, PASINVRESNAME},
      {"A-B = 1", PROCU_BADNAME, PASINVRESNAME},
  };
  for (const Case& c : cases) {
    const std::int16_t r = compile(c.text);
    EXPECT_EQ(r, c.result) << c.text;
    EXPECT_EQ(procufunc_message(r, zv.GERROR), c.message) << c.text;
  }
}

TEST_F(ModelBuilderTest, SyntaxErrorGivesPositionAfterEqualsSign) {
  const std::int16_t r = compile("X = (a");
  EXPECT_GT(r, 0);
  EXPECT_EQ(zv.GERROR, PASKZU);
  EXPECT_EQ(procufunc_message(r, zv.GERROR), PASKZU);
}

TEST_F(ModelBuilderTest, BadNumberIsNamedInGresname) {
  EXPECT_EQ(compile("X = 2 + 3E400"), PROCU_BADNUMBER);
  EXPECT_EQ(zv.GRESNAME, "[3E400]");
}

TEST_F(ModelBuilderTest, ResultNameMayHoldCharactersFormulasRefuse) {
  EXPECT_EQ(ISLEGALNAME("a$b"), ERROK);
  EXPECT_EQ(ISLEGALNAME("sin"), ERROK);
  EXPECT_EQ(ISLEGALNAME("a@b"), PASINVRESNAME);
  EXPECT_EQ(ISLEGALNAME(""), PASINVRESNAME);
  EXPECT_EQ(ISLEGALNAME("_x"), PASINVRESNAME);
}

TEST_F(ModelBuilderTest, SortPutsKindsInOrderAndMapsCompileNumbers) {
  const BuildOutcome out = build({"F = X*2", "N& = N+c", "X. = -k*X", "S: = X+F"});
  ASSERT_EQ(out.code, ERROK);
  const MODDESCR& m = model();
  // Compile-time numbers: F 0, X 1, N 2, c 3, k 4, S 5.
  ASSERT_EQ(m.NOFVAR, 6);
  EXPECT_EQ(m.NOFDGL, 1);
  EXPECT_EQ(m.NOFFUNC, 1);
  EXPECT_EQ(m.NOFSUBST, 1);
  EXPECT_EQ(m.NOFDIFF, 1);
  const char* names[] = {"X", "F", "S", "N", "c", "k"};
  const VTYPETYPE kinds[] = {VDGL, VFUNC, VSUBST, VDIFF, VPAR, VPAR};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m.VDESCR[i].NAME, names[i]) << i;
    EXPECT_EQ(m.VDESCR[i].VTYPE, kinds[i]) << i;
  }
  const std::int16_t expected_cvtab[] = {1, 0, 3, 4, 5, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.CVTAB[i], expected_cvtab[i]) << i;
  // Compiled equations follow the variable order.
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(m.CSPTAB[i], nullptr);
    EXPECT_EQ(m.CSPTAB[i]->RESNAME, m.VDESCR[i].NAME.view());
  }
  EXPECT_EQ(m.CSPTAB[4], nullptr);
  // Functions must be computed before use; parameters need nothing.
  EXPECT_FALSE(m.VDESCR[1].YETDONE);
}

TEST_F(ModelBuilderTest, ParameterDefinedLaterTakesEquationKind) {
  ASSERT_EQ(build({"Y. = a*Z", "Z = 2"}).code, ERROK);
  std::int16_t idx = -1;
  ASSERT_TRUE(LOOKVAR(model(), "Z", idx));
  EXPECT_EQ(model().VDESCR[idx].VTYPE, VFUNC);
  EXPECT_EQ(model().NOFFUNC, 1);
}

TEST_F(ModelBuilderTest, NamesDifferingInCaseAreDistinct) {
  ASSERT_EQ(build({"x. = X"}).code, ERROK);
  EXPECT_EQ(model().NOFVAR, 2);
}

// A model written before exp, mod and step were functions keeps its variables of
// those names; where "(" follows, the same words call the functions.
TEST_F(ModelBuilderTest, VariablesNamedLikeTheLaterFunctionsKeepTheirMeaning) {
  const BuildOutcome out =
      build({"exp. = -mod*exp", "step = exp + 1", "y = exp(step) + mod(exp, 2)"});
  ASSERT_EQ(out.code, ERROK);
  const MODDESCR& m = model();
  const char* names[] = {"exp", "step", "y", "mod"};
  const VTYPETYPE kinds[] = {VDGL, VFUNC, VFUNC, VPAR};
  ASSERT_EQ(m.NOFVAR, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.VDESCR[i].NAME, names[i]) << i;
    EXPECT_EQ(m.VDESCR[i].VTYPE, kinds[i]) << i;
  }
  // y: step exp() exp 2 mod() +
  const CSTABTYPE& y = *m.CSPTAB[2];
  ASSERT_EQ(y.CSLAST, 5);
  EXPECT_EQ(y.CSTCK[0].OPTYPE, OPERAND);
  EXPECT_EQ(m.CVTAB[y.CSTCK[0].IDNR], 1);
  EXPECT_EQ(y.CSTCK[1].OP, CEXP);
  EXPECT_EQ(m.CVTAB[y.CSTCK[2].IDNR], 0);
  EXPECT_EQ(y.CSTCK[4].OP, CMOD);
  EXPECT_EQ(y.CSTCK[5].OP, CPLUS);
}

// A lookup whose x values are numbers that do not increase is refused at its place.
TEST_F(ModelBuilderTest, ALookupWhoseXDoNotIncreaseIsRefusedWithItsPlace) {
  const BuildOutcome out = build({"A = 1", "B = lookup(A, 0, 1, 2, 3, 1, 4)"});
  EXPECT_EQ(out.equation, 1);
  EXPECT_EQ(out.code, PASLOOKUPX);
  EXPECT_EQ(out.result, 26);  // in the formula, behind the "," after the x not above 2
  discard_built_model(zv);
  EXPECT_EQ(zv.HEAP.live(), 0);
}

TEST_F(ModelBuilderTest, FailedBuildStopsAtFirstBadEquationAndKeepsNothing) {
  const BuildOutcome out = build({"A = 1", "B = 2", "C = (", "D = 4"});
  EXPECT_EQ(out.equation, 2);
  EXPECT_GT(out.result, 0);
  EXPECT_EQ(out.code, PASKZU);  // the missing ")" replaces the error of the empty operand
  for (int i = 0; i <= MAXDGL; ++i) EXPECT_EQ(model().CSPTAB[i], nullptr);
  discard_built_model(zv);
  EXPECT_EQ(zv.HEAP.live(), 0);
}

TEST_F(ModelBuilderTest, RebuildAfterFailureStartsFromNothing) {
  ASSERT_NE(build({"A = b", "C = ("}).code, ERROK);
  model().DGLTAB[1] = "C = 3";
  ASSERT_EQ(build_model(zv, model()).code, ERROK);
  EXPECT_EQ(model().NOFVAR, 3);
  EXPECT_EQ(model().NOFFUNC, 2);
}

TEST_F(ModelBuilderTest, OneHundredTwentyEightNamesFitButNotOneMore) {
  // The room of a model read from a .MOD file.
  zv.BUILDMAXVAR = MODFILE_MAXVAR;
  std::vector<std::string> eqs;
  // 8 equations with 16 names each (the result name included): 128 names.
  for (int e = 0; e < 8; ++e) {
    std::string text = "r" + std::to_string(e) + " = ";
    for (int k = 0; k < 15; ++k)
      text += (k ? "+" : "") + std::string("p") + std::to_string(e * 15 + k);
    eqs.push_back(text);
  }
  ASSERT_EQ(build(eqs).code, ERROK);
  EXPECT_EQ(model().NOFVAR, MODFILE_MAXVAR);
  eqs.push_back("extra = 1");
  const BuildOutcome out = build(eqs);
  EXPECT_EQ(out.code, ERRTOOMUCHVAR);
  EXPECT_EQ(out.equation, 8);
  // A model built in the session has the whole room.
  zv.BUILDMAXVAR = MAXVAR;
  EXPECT_EQ(build(eqs).code, ERROK);
  EXPECT_EQ(model().NOFVAR, MODFILE_MAXVAR + 1);
}

TEST_F(ModelBuilderTest, OutOfMemoryWhileCompilingLeavesNothingBehind) {
  for (int n = 1; n <= 3; ++n) {
    zv.HEAP.fail_nth(n);
    const BuildOutcome out = build({"A = 1", "B = 2", "C = A+B"});
    EXPECT_EQ(out.code, ERRNOMEM) << n;
    EXPECT_EQ(out.equation, n - 1) << n;
    EXPECT_EQ(zv.HEAP.live(), 1) << n;  // only the model record itself
  }
  zv.HEAP.fail_nth(0);
  EXPECT_EQ(build({"A = 1"}).code, ERROK);
}

TEST(ModelLifecycle, AcceptThenEditThenDiscardKeepsActiveModel) {
  ZVDATA zv;
  ASSERT_TRUE(begin_model_build(zv, false));
  zv.DPTR->DGLTAB[0] = "X. = -k*X";
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.ACTMOD.CSPSHADOW[0], zv.ACTMOD.CSPTAB[0]);
  const CSTABTYPE* original = zv.ACTMOD.CSPSHADOW[0];

  // An edit that is cancelled leaves the active model and its records alone.
  ASSERT_TRUE(begin_model_build(zv, true));
  zv.DPTR->DGLTAB[0] = "X. = -2*k*X";
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  discard_built_model(zv);
  EXPECT_EQ(zv.ACTMOD.CSPSHADOW[0], original);
  EXPECT_EQ(zv.HEAP.live(), 1);

  // An accepted edit replaces the old compiled equation.
  ASSERT_TRUE(begin_model_build(zv, true));
  zv.DPTR->DGLTAB[0] = "X. = -2*k*X";
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  EXPECT_EQ(zv.HEAP.live(), 1);
}

TEST(ModelLifecycle, UpdateStartValCarriesValuesByName) {
  ZVDATA zv;
  ASSERT_TRUE(begin_model_build(zv, false));
  zv.DPTR->DGLTAB[0] = "X. = -k*X";
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  zv.ACTMOD.VDESCR[1].VSTART.DIG = 0.5;  // k
  zv.ACTMOD.VDESCR[1].VDEFINED = true;
  zv.ACTMOD.VDESCR[0].REC = true;  // X

  ASSERT_TRUE(begin_model_build(zv, true));
  zv.DPTR->DGLTAB[0] = "Y = k";
  zv.DPTR->DGLTAB[1] = "X. = -Y*X";
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  UPDATESTARTVAL(zv);
  std::int16_t k = -1, x = -1;
  ASSERT_TRUE(LOOKVAR(*zv.DPTR, "k", k));
  ASSERT_TRUE(LOOKVAR(*zv.DPTR, "X", x));
  EXPECT_EQ(zv.DPTR->VDESCR[k].VSTART.DIG, 0.5);
  EXPECT_TRUE(zv.DPTR->VDESCR[x].REC);
  accept_built_model(zv);
}

TEST(ModelLifecycle, RandomDescriptorsAreReleasedOnceWhenModelGoes) {
  ZVDATA zv;
  ASSERT_TRUE(begin_model_build(zv, false));
  zv.DPTR->DGLTAB[0] = "X. = -k*X";
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  zv.ACTMOD.VDESCR[1].VATTR = ARAND;
  zv.ACTMOD.VDESCR[1].RANDPTR = GETRANDPTR(zv.HEAP);
  // The edit shares the descriptor; accepting it must neither free nor leak it.
  ASSERT_TRUE(begin_model_build(zv, true));
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  UPDATESTARTVAL(zv);
  accept_built_model(zv);
  EXPECT_NE(zv.ACTMOD.VDESCR[1].RANDPTR, nullptr);
  EXPECT_EQ(zv.HEAP.live(), 2);
  // A new empty model takes nothing over.
  ASSERT_TRUE(begin_model_build(zv, false));
  accept_built_model(zv);
  EXPECT_EQ(zv.HEAP.live(), 0);
}

TEST(ModelDefaults, InitModAndSimulationOptions) {
  MODDESCR m;
  m.NOFVAR = 5;
  m.VDESCR[3].NAME = "abc";
  INITMOD(m);
  EXPECT_EQ(m.NOFVAR, 0);
  EXPECT_EQ(m.MNAME, "nomod");
  EXPECT_TRUE(m.VDESCR[3].NAME.empty());
  EXPECT_TRUE(m.VDESCR[3].YETDONE);
  EXPECT_EQ(m.WINTAB[6].Y, 253);
  EXPECT_EQ(m.WINTAB[6].W, 583);
  EXPECT_EQ(m.WINTAB[1].WMODE, ISCLOSE);

  SIMDESCRTYPE sd;
  INITSIMDESCR(sd);
  EXPECT_EQ(sd.TEND.DIG, 10.0);
  EXPECT_EQ(sd.TEND.VK, 2);
  EXPECT_EQ(sd.MINSTEP.NK, 3);
  EXPECT_EQ(sd.STEP.DIG, 0.05);
  EXPECT_EQ(sd.ERRRANGE.DIG, 0.001);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(ModelLifecycle, SessionEndReleasesDialogTablesOnce) {
  auto zv = std::make_unique<ZVDATA>();
  CONDPTRTYPE shared = GETCOND(zv->HEAP);
  zv->ACTMOD.CONDTAB[0] = shared;
  zv->GCONDS[0] = shared;             // the dialog still shows the model's record
  zv->GCONDS[1] = GETCOND(zv->HEAP);  // and one of its own
  zv->GVSTATES[0] = GETVSTATEREC(zv->HEAP);
  zv->GVSTATES[0]->NODE = GETVSTATE(zv->HEAP);
  zv->GEQSTATES[0] = GETEQSTATEREC(zv->HEAP);
  release_dialog_tables(*zv);
  EXPECT_EQ(zv->GCONDS[0], nullptr);
  EXPECT_EQ(zv->HEAP.live(), 1);  // only the model's own condition is left
  zv.reset();                     // releases it; the sanitizer build catches a double release
}

}  // namespace
}  // namespace zv
