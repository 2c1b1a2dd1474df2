/*
 * Tests how run options and start values are checked and applied to a loaded model.
 * check_sim_options returns the code of the first rule that a SIMDESCRTYPE breaks.
 * read_typed_value reads a number into a DIGDOUBLE and keeps the style it was typed in.
 * set_start_value changes the start value of one variable to a plain number, a parameter loop
 * written [start&end]step, or a random value such as R(a,b) or N(m,s). The SetStartValue fixture
 * loads a model file before each test. Snapshot records everything set_start_value may touch, so a
 * refusal can be shown to change nothing, the heap's count of live blocks included.
 */
#include "commands/run_options.h"

#include <gtest/gtest.h>

#include <string>

#include "base/numbers.h"
#include "commands/model_commands.h"
#include "model/model_builder.h"

namespace zv {
namespace {

const std::string kDecay = std::string(ZV_TEST_DATA_DIR) + "/cli/decay.MOD";  // x, k
const std::string kRandom =
    std::string(ZV_TEST_DATA_DIR) + "/../../examples/random_decay.MOD";  // M, half, lambda

// Fills start, end, record interval, minimum, maximum and initial step, and the error limit, in
// that order.
SIMDESCRTYPE options(double start, double end, double record, double min, double max, double step,
                     double limit) {
  SIMDESCRTYPE s;
  s.TSTART.DIG = start, s.TEND.DIG = end, s.TSTEP.DIG = record;
  s.MINSTEP.DIG = min, s.MAXSTEP.DIG = max, s.STEP.DIG = step, s.ERRRANGE.DIG = limit;
  return s;
}

// Only the error limit must be strictly above zero: a limit of 0 is refused with SIMERANGE, while
// steps of 0 pass.
TEST(CheckSimOptions, FirstBrokenRuleGivesItsCode) {
  const struct {
    SIMDESCRTYPE s;
    MSGCODE code;
  } cases[] = {
      {options(0, 10, 1, 1e-5, 0.1, 0.01, 1e-6), ERROK},
      {options(0, 10, 0.1, 0.1, 0.1, 0.1, 1e-6), ERROK},  // every bound may be met exactly
      {options(-5, -1, 1, 0, 0, 0, 1e-6), ERROK},         // times may be negative, steps 0
      {options(0, 10, 1, -1e-5, 0.1, 0.01, 1e-6), SIMNEGVALUES},
      {options(0, 10, -1, 1e-5, 0.1, 0.01, 1e-6), SIMNEGVALUES},
      {options(0, 0, -1, 1e-5, 0.1, 0.01, 1e-6), SIMNEGVALUES},  // checked before the times
      {options(0, 0, 1, 1e-5, 0.1, 0.01, 1e-6), SIMSTARTEND},
      {options(3, 2, 1, 1e-5, 0.1, 0.01, 1e-6), SIMSTARTEND},
      {options(0, 10, 1, 0.2, 0.1, 0.01, 1e-6), SIMMAXMIN},
      {options(0, 10, 1, 1e-5, 0.1, 0.5, 1e-6), SIMSTARTMAX},
      {options(0, 10, 1, 0.05, 0.1, 0.01, 1e-6), SIMSTARTMIN},
      {options(0, 10, 0.05, 1e-5, 0.1, 0.01, 1e-6), SIMTAPEMAX},
      {options(0, 10, 1, 1e-5, 0.1, 0.01, 0), SIMERANGE},
      {options(0, 10, 1, 1e-5, 0.1, 0.01, -1e-6), SIMERANGE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_sim_options(c.s), c.code)
        << c.s.TSTART.DIG << " " << c.s.TEND.DIG << " " << c.s.TSTEP.DIG << " " << c.s.MINSTEP.DIG
        << " " << c.s.MAXSTEP.DIG << " " << c.s.STEP.DIG;
  }
}

TEST(ReadTypedValue, KeepsTheStyleItWasTypedIn) {
  DIGDOUBLE d;
  // DIGSTR rebuilds the text from the stored digits, so 12.250 comes back with its trailing zero;
  // EXPO marks exponent form such as 1E-3.
  ASSERT_EQ(read_typed_value("12.250", d), ERROK);
  EXPECT_EQ(d.DIG, 12.25);
  EXPECT_FALSE(d.EXPO);
  EXPECT_EQ(DIGSTR(d).view(), "12.250");
  ASSERT_EQ(read_typed_value("1E-3", d), ERROK);
  EXPECT_EQ(d.DIG, 1e-3);
  EXPECT_TRUE(d.EXPO);
  // A refused text leaves the value and its style alone.
  EXPECT_EQ(read_typed_value("0.5x", d), ERRINVFORMAT);
  EXPECT_EQ(d.DIG, 1e-3);
  EXPECT_TRUE(d.EXPO);
}

// What set_start_value may change for one variable.
struct Snapshot {
  // The start value is compared through VK, NK and EXPO as well as DIG, so a change in typed style
  // alone counts as a change.
  DIGDOUBLE start;
  VATTRIBUTE attr;
  // Compared as a pointer: replacing a descriptor with an equal one still counts as a change.
  RANDDESCRPTR rand;
  double svector, myvec;
  bool loop_on;
  std::int16_t loop_ref;
  // The heap's count of live blocks, so a descriptor that is allocated or released shows up as a
  // change.
  std::int64_t live;

  Snapshot(const ZVDATA& zv, int i)
      : start(zv.ACTMOD.VDESCR[i].VSTART),
        attr(zv.ACTMOD.VDESCR[i].VATTR),
        rand(zv.ACTMOD.VDESCR[i].RANDPTR),
        svector(zv.ACTMOD.SVECTOR[i]),
        myvec(zv.ACTMOD.MYVEC[i]),
        loop_on(zv.LDESCR.ON),
        loop_ref(zv.LDESCR.REF),
        live(zv.HEAP.live()) {}
  bool operator==(const Snapshot& o) const {
    return start.DIG == o.start.DIG && start.VK == o.start.VK && start.NK == o.start.NK &&
           start.EXPO == o.start.EXPO && attr == o.attr && rand == o.rand && svector == o.svector &&
           myvec == o.myvec && loop_on == o.loop_on && loop_ref == o.loop_ref && live == o.live;
  }
};

class SetStartValue : public ::testing::Test {
 protected:
  // An ASSERT failure here returns from load alone, so the test body goes on and fails in later
  // checks as well.
  void load(const std::string& path) {
    INITSIMDESCR(zv.SDESCR);
    ASSERT_TRUE(load_model_command(zv, path).loaded);
  }
  StartValueOutcome set(std::int16_t i, const char* text) {
    return set_start_value(zv, zv.ACTMOD, i, text);
  }
  const VARDESCRTYPE& var(int i) const { return zv.ACTMOD.VDESCR[i]; }
  ZVDATA zv;
};

TEST_F(SetStartValue, NumberKeepsItsTypedStyleInEveryVector) {
  load(kDecay);
  // Spaces around the number are trimmed, and the value lands in VSTART, SVECTOR and MYVEC alike,
  // kept in the typed style 2.50.
  ASSERT_EQ(set(1, " 2.50 ").code, ERROK);
  EXPECT_EQ(var(1).VSTART.DIG, 2.5);
  EXPECT_EQ(DIGSTR(var(1).VSTART).view(), "2.50");
  EXPECT_EQ(zv.ACTMOD.SVECTOR[1], 2.5);
  EXPECT_EQ(zv.ACTMOD.MYVEC[1], 2.5);
  EXPECT_EQ(var(1).VATTR, ANORMAL);
  ASSERT_EQ(set(0, "3E2").code, ERROK);
  EXPECT_EQ(zv.ACTMOD.SVECTOR[0], 300.0);
  EXPECT_TRUE(var(0).VSTART.EXPO);
}

TEST_F(SetStartValue, LoopBecomesTheModelsLoop) {
  load(kDecay);
  // Loops from 0.5 to 1.5 by 0.25; the variable is marked ALOOP and its start vector holds the
  // first value, 0.5.
  ASSERT_EQ(set(1, "[0.5&1.5]0.25").code, ERROK);
  EXPECT_TRUE(zv.LDESCR.ON);
  EXPECT_EQ(zv.LDESCR.REF, 1);
  EXPECT_EQ(zv.LDESCR.LSTART.DIG, 0.5);
  EXPECT_EQ(zv.LDESCR.LEND.DIG, 1.5);
  EXPECT_EQ(zv.LDESCR.LSTEP.DIG, 0.25);
  EXPECT_EQ(var(1).VATTR, ALOOP);
  EXPECT_EQ(zv.ACTMOD.SVECTOR[1], 0.5);
  // A loop for a second variable is refused; a number for the loop variable ends it.
  EXPECT_EQ(set(0, "[1&2]1").code, ERRTWOPARLOOP);
  ASSERT_EQ(set(1, "0.7").code, ERROK);
  EXPECT_FALSE(zv.LDESCR.ON);
  EXPECT_EQ(var(1).VATTR, ANORMAL);
  EXPECT_EQ(set(0, "[1&2]1").code, ERROK);
  EXPECT_EQ(zv.LDESCR.REF, 0);
}

TEST_F(SetStartValue, RandomValueIsDrawnAndItsDescriptorOwnedOnce) {
  load(kDecay);
  // The live count is taken before, so each check is relative: one descriptor stays live while the
  // value is random.
  const std::int64_t live = zv.HEAP.live();
  ASSERT_EQ(set(1, "R(0.1,0.2)").code, ERROK);
  ASSERT_NE(var(1).RANDPTR, nullptr);
  EXPECT_EQ(var(1).VATTR, ARAND);
  EXPECT_GE(zv.ACTMOD.SVECTOR[1], 0.1);
  EXPECT_LE(zv.ACTMOD.SVECTOR[1], 0.2);
  // The drawn value is also kept as VSTART and lies within R's bounds, 0.1 and 0.2.
  EXPECT_EQ(var(1).VSTART.DIG, zv.ACTMOD.SVECTOR[1]);
  EXPECT_EQ(zv.HEAP.live(), live + 1);
  // A new random value replaces the old descriptor; a number releases it.
  ASSERT_EQ(set(1, "N(5,1)").code, ERROK);
  EXPECT_EQ(zv.HEAP.live(), live + 1);
  ASSERT_EQ(set(1, "0.5").code, ERROK);
  EXPECT_EQ(var(1).RANDPTR, nullptr);
  EXPECT_EQ(zv.HEAP.live(), live);
}

TEST_F(SetStartValue, RandomValueEndsTheLoopOfItsVariable) {
  load(kDecay);
  ASSERT_EQ(set(1, "[1&2]1").code, ERROK);
  ASSERT_EQ(set(1, "E(2,0)").code, ERROK);
  EXPECT_FALSE(zv.LDESCR.ON);
  EXPECT_EQ(var(1).VATTR, ARAND);
}

TEST_F(SetStartValue, RefusalsChangeNothing) {
  load(kRandom);  // M differential, half function, lambda random parameter
  const struct {
    std::int16_t var;
    const char* text;
    LANGUAGETYPE language;
    MSGCODE code;
    const char* addinfo;
  } cases[] = {
      {0, "N(1,2)", ENGLISH, ERRRANDDGL, ""},
      {1, "3", ENGLISH, ERRENDOGENVAR, ""},
      {2, "abc", ENGLISH, ERRINVFORMAT, "abc"},
      {2, "1E999", ENGLISH, ERRVALTOOBIG, "1E999"},
      {2, "N(1,-2)", ENGLISH, ERRNEGSIGMA, " "},
      {2, "R(2,1)", ENGLISH, ERRINVRANDRANGE, " "},
      {2, "[2&1]1", ENGLISH, ERRLOPSTARTEND, ""},
      {2, "[1&2]5", ENGLISH, ERRLOPINVVALUES, " invalid increment"},
      {2, "[1&2]5", GERMAN, ERRLOPINVVALUES, " unzul\xe4ssiges Inkrement"},
      {2, "[1&2]-1", ENGLISH, ERRLOPINVVALUES, " increment must be positiv"},
      {2, "[1&2", ENGLISH, ERRLOPINVVALUES, " invalid syntax"},
  };
  // All cases act on the one loaded model, so a refusal that did change something would also spoil
  // the cases after it.
  for (const auto& c : cases) {
    // The language is set case by case, because the loop reasons are translated.
    zv.LANGUAGE = c.language;
    const Snapshot before(zv, c.var);
    const StartValueOutcome r = set(c.var, c.text);
    EXPECT_EQ(r.code, c.code) << c.text;
    EXPECT_EQ(r.addinfo, c.addinfo) << c.text;
    EXPECT_TRUE(Snapshot(zv, c.var) == before) << c.text;
  }
}

}  // namespace
}  // namespace zv
