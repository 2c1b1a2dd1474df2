/*
 * Tests the equation-group routines on small hand-built models. DIFFFUNC evaluates one
 * differential equation at a given time, SIMFUNC computes function variables into a result vector,
 * CALCSUBST fills substitutions, CALCDELTAFUNC evaluates difference equations and CALCENDOGEN
 * computes start values. Each test builds a ZVDATA session, defines variables through HandModel
 * with postfix equation texts, calls one routine and checks vector entries, YETDONE flags and the
 * registers MATHERR, GERROR, GDGL and GRESNAME. The tests pin which variables are computed or
 * skipped, in what order, and what state an error leaves behind.
 */
#include "simulation/equation_groups.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rpn_fixture.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

using test::HandModel;
using test::VarDef;

TEST(Difffunc, SetsTheTimeAndEvaluatesOneEquation) {
  ZVDATA zv;
  HandModel hm(zv, {{"x", VDGL, "x acttime * dtime +"}});
  zv.SDESCR.TSTART.DIG = 2.0;
  SVECTORTYPE pv = {};
  pv[hm.at("x")] = 3.0;
  // With x = 3 at time 5 and TSTART 2, the expected value 3*5 + 3 shows that acttime is 5 and
  // dtime is 5 - 2 = 3, the time minus the start time, as SYSDT confirms below.
  EXPECT_EQ(DIFFFUNC(zv, 5.0L, pv, hm.at("x")), 3.0 * 5.0 + 3.0);
  EXPECT_EQ(zv.SYSAT, 5.0L);
  EXPECT_EQ(zv.SYSDT, 3.0L);
}

TEST(Difffunc, PendingErrorGivesZeroAndLeavesTheTime) {
  ZVDATA zv;
  HandModel hm(zv, {{"x", VDGL, "1"}});
  zv.MATHERR = MATNEGLOG;
  zv.SYSAT = 7.0L;
  SVECTORTYPE pv = {};
  // A MATHERR already set makes the call return 0.0 without writing SYSAT, so the 7 placed there
  // survives.
  EXPECT_EQ(DIFFFUNC(zv, 5.0L, pv, 0), 0.0);
  EXPECT_EQ(zv.SYSAT, 7.0L);
}

TEST(Simfunc, FunctionReadBeforeItsTurnIsComputedOnce) {
  // f2 comes first and reads f1, which is computed on the way and then skipped.
  ZVDATA zv;
  HandModel hm(
      zv,
      {{"f2", VFUNC, "f1 2 *"}, {"f1", VFUNC, "x 1 + r +"}, {"x", VPAR, "", 4.0}, {"r", VPAR, ""}});
  RANDDESCR& r = hm.make_random("r", EQUAL, 0.0, 1.0);
  SVECTORTYPE iv = {}, rv = {};
  iv[hm.at("x")] = 4.0;
  // iv holds -1 for f1, yet the result is 4 + 1 + r, so f1's value comes from computing it and not
  // from the input vector.
  iv[hm.at("f1")] = -1.0;
  SIMFUNC(zv, iv, 1.0L, rv);
  EXPECT_EQ(rv[hm.at("f1")], 5.0 + r.RVAL);
  EXPECT_EQ(rv[hm.at("f2")], 2.0 * (5.0 + r.RVAL));
  EXPECT_EQ(rv[hm.at("x")], 4.0);
  EXPECT_EQ(iv[hm.at("f1")], -1.0);  // the input vector is not written
  EXPECT_TRUE(hm.var("f1").YETDONE);
  EXPECT_TRUE(hm.var("f2").YETDONE);
  EXPECT_EQ(zv.SYSAT, 1.0L);
}

TEST(Simfunc, FunctionsDoneInThisRoundKeepTheirValue) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "x 1 +"}, {"x", VPAR, "", 1.0}});
  SVECTORTYPE v = {};
  v[hm.at("f")] = 42.0;
  v[hm.at("x")] = 1.0;
  // Marking f done makes SIMFUNC keep the 42 already in the vector; after new_round clears the
  // flag, f is recomputed as x + 1 = 2.
  hm.var("f").YETDONE = true;
  SIMFUNC(zv, v, 0.0L, v);  // the same vector in and out
  EXPECT_EQ(v[hm.at("f")], 42.0);
  hm.new_round();
  SIMFUNC(zv, v, 0.0L, v);
  EXPECT_EQ(v[hm.at("f")], 2.0);
}

TEST(Calcsubst, ComputesOnlySubstitutionsAndStopsAtAnError) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "9"},
                    {"s1", VSUBST, "acttime 2 *"},
                    {"s2", VSUBST, "1 _ ln"},
                    {"s3", VSUBST, "7"}});
  SVECTORTYPE v = {};
  v[hm.at("s3")] = -5.0;
  // At time 3, s1 = 3 * 2 = 6. s2 takes ln of -1, which yields 0 and MATNEGLOG, and the loop stops
  // there, so s3 keeps -5 and the function f is never computed.
  CALCSUBST(zv, v, 3.0L);
  EXPECT_EQ(v[hm.at("s1")], 6.0);
  EXPECT_EQ(v[hm.at("s2")], 0.0);
  EXPECT_EQ(v[hm.at("s3")], -5.0);  // not reached
  EXPECT_FALSE(hm.var("f").YETDONE);
  EXPECT_FALSE(hm.var("s3").YETDONE);
  EXPECT_EQ(zv.GERROR, MATNEGLOG);
}

TEST(Calcdeltafunc, AllDifferenceEquationsReadTheOldVector) {
  ZVDATA zv;
  HandModel hm(zv, {{"a", VDIFF, "b"}, {"b", VDIFF, "a"}, {"t", VDIFF, "acttime"}});
  zv.SYSAT = 8.0L;
  SVECTORTYPE iv = {}, rv = {};
  iv[hm.at("a")] = 1.0;
  iv[hm.at("b")] = 2.0;
  // a and b swap: each reads the input vector, so a gets 2 and b gets 1 rather than both taking
  // one value. Running from rv back to iv restores them, and t reads the SYSAT of 8.
  CALCDELTAFUNC(zv, iv, rv);
  EXPECT_EQ(rv[hm.at("a")], 2.0);
  EXPECT_EQ(rv[hm.at("b")], 1.0);
  EXPECT_EQ(rv[hm.at("t")], 8.0);  // the time registers are left as they were
  CALCDELTAFUNC(zv, rv, iv);
  EXPECT_EQ(iv[hm.at("a")], 1.0);
  EXPECT_EQ(iv[hm.at("b")], 2.0);
}

TEST(Calcendogen, ModelWithoutFunctionsSucceeds) {
  ZVDATA zv;
  HandModel hm(zv, {{"x", VDGL, "x _"}, {"k", VPAR, "", 1.0}});
  // With only a differential equation and a parameter there is nothing to compute, and both the
  // return and GERROR are expected to be 0.
  EXPECT_EQ(CALCENDOGEN(zv), 0);
  EXPECT_EQ(zv.GERROR, 0);
}

TEST(Calcendogen, StartValuesAtTheStartTime) {
  ZVDATA zv;
  HandModel hm(zv, {{"x", VDGL, "1"},
                    {"f2", VFUNC, "f1 10 *"},
                    {"f1", VFUNC, "x acttime + dtime +"},
                    {"s", VSUBST, "f2 1 +"}});
  MODDESCR& m = hm.model();
  m.SVECTOR[hm.at("x")] = 2.0;
  zv.SDESCR.TSTART.DIG = 0.5;
  zv.SYSDT = 99.0L;
  // The start computation uses acttime 0.5 and dtime 0 rather than the preset 99: f1 = 2 + 0.5 + 0
  // = 2.5, f2 = 25 and s = 26. Each value is also copied to VSTART, and GISSTARTVAL is cleared
  // afterwards.
  EXPECT_EQ(CALCENDOGEN(zv), 0);
  EXPECT_EQ(m.SVECTOR[hm.at("f1")], 2.5);
  EXPECT_EQ(m.SVECTOR[hm.at("f2")], 25.0);
  EXPECT_EQ(m.SVECTOR[hm.at("s")], 26.0);
  for (const char* name : {"f1", "f2", "s"})
    EXPECT_EQ(hm.var(name).VSTART.DIG, m.SVECTOR[hm.at(name)]) << name;
  EXPECT_FALSE(zv.GISSTARTVAL);
}

TEST(Calcendogen, FailureKeepsEarlierValuesAndNamesTheFailingVariable) {
  ZVDATA zv;
  HandModel hm(zv,
               {{"f1", VFUNC, "3", 0.0}, {"f2", VFUNC, "1 _ sqrt", 5.0}, {"f3", VFUNC, "4", 6.0}});
  MODDESCR& m = hm.model();
  // f1 is computed to 3. f2 fails on the square root of -1, so its given 5 stays in the vector and
  // GDGL names it. f3 is not reached and keeps 6.
  EXPECT_EQ(CALCENDOGEN(zv), MATNEGSQRT);
  EXPECT_EQ(zv.GERROR, MATNEGSQRT);
  EXPECT_EQ(zv.GDGL, hm.at("f2"));
  EXPECT_EQ(m.SVECTOR[hm.at("f1")], 3.0);
  EXPECT_EQ(m.SVECTOR[hm.at("f2")], 5.0);
  EXPECT_EQ(m.SVECTOR[hm.at("f3")], 6.0);
  EXPECT_EQ(hm.var("f3").VSTART.DIG, 6.0);
  EXPECT_FALSE(zv.GISSTARTVAL);
}

TEST(Calcendogen, CycleKeepsTheVariableTheCycleCheckNamed) {
  ZVDATA zv;
  HandModel hm(zv, {{"f1", VFUNC, "f2 1 +"}, {"f2", VFUNC, "f1 1 +"}});
  // f1 reads f2, which reads f1 while f1 is still being computed, giving ERRINVREDEF.
  EXPECT_EQ(CALCENDOGEN(zv), ERRINVREDEF);
  // f1 is being computed when f2 reads it.
  EXPECT_EQ(zv.GDGL, hm.at("f1"));
  EXPECT_EQ(zv.GRESNAME, "[f1]");
}

TEST(Calcendogen, CodeLeftByAnEarlierRunDoesNotStopIt) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "2", 0.0}});
  zv.GERROR = MATDIVBYZERO;  // as a run that ended with an error leaves it
  // A GERROR left by an earlier run is cleared before computing, so f still gets 2.
  EXPECT_EQ(CALCENDOGEN(zv), ERROK);
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(hm.model().SVECTOR[hm.at("f")], 2.0);
}

TEST(Calcendogen, MissingEquationIsReported) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "1"}});
  // Once PUTCSPTR has been given f's command-stack pointer from CSPTAB, CALCENDOGEN is expected to
  // report CSTCOMSTACKNIL, the code a nil expression pointer raises.
  PUTCSPTR(zv.HEAP, hm.model().CSPTAB[0]);
  EXPECT_EQ(CALCENDOGEN(zv), CSTCOMSTACKNIL);
  EXPECT_EQ(zv.GERROR, CSTCOMSTACKNIL);
}

}  // namespace
}  // namespace zv
