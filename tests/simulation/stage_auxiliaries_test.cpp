// Functions and substitutions read by derivatives are computed at every stage of
// an integration step, so a model that reads them is integrated to fourth order;
// the classic rule holds them for the whole step.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "commands/model_commands.h"
#include "common/test_model.h"
#include "model/model_builder.h"
#include "simulation/driver.h"
#include "simulation/equation_groups.h"

namespace zv {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

struct Options {
  double tend = 1.0, tstep = 1.0, maxstep = 0.1, errlimit = 1e10;
};

// Runs the active model with steps fixed at maxstep (the error limit never
// rejects one) and returns the final value of NAME.
double final_value(ZVDATA& zv, const char* name, const Options& o, bool classic) {
  INITSIMDESCR(zv.SDESCR);
  zv.SDESCR.TSTART.DIG = 0.0;
  zv.SDESCR.TEND.DIG = o.tend;
  zv.SDESCR.TSTEP.DIG = o.tstep;
  zv.SDESCR.MINSTEP.DIG = 0.0;
  zv.SDESCR.MAXSTEP.DIG = o.maxstep;
  zv.SDESCR.STEP.DIG = o.maxstep;
  zv.SDESCR.ERRRANGE.DIG = o.errlimit;
  zv.GRELATIV = false;
  zv.GCLASSIC = classic;
  RESETFUNCVALUES(zv.ACTMOD);
  RESETSUBST(zv.ACTMOD);
  EXPECT_EQ(CALCENDOGEN(zv), ERROK);
  zv.SIMMODE = RUNNING;
  EXPECT_EQ(MODSIMUL(zv), ERROK);
  zv.SIMMODE = INACTIVE;
  return zv.ACTMOD.MYVEC[var(zv, name)];
}

struct OrderCase {
  const char* what;
  std::initializer_list<const char*> equations;
};

// y' = -y, written so that the derivative reads an auxiliary; y(1) = exp(-1).
const OrderCase kOrderCases[] = {
    {"function", {"y. = f", "f = -y"}},
    {"substitution", {"y. = s", "s: = -y"}},
    {"nested functions", {"y. = g", "g = 2*f", "f = -y/2"}},
    {"function of a substitution", {"y. = f", "f = 2*s", "s: = -y/2"}},
};

// The errors at t = 1 of y' = -y, written as in C, at steps of 0.1 and 0.05.
struct StepErrors {
  double coarse, fine;
};
StepErrors errors_of(const OrderCase& c, bool classic) {
  ZVDATA zv;
  define_model(zv, c.equations);
  set_start(zv, "y", 1.0);
  const double exact = std::exp(-1.0);
  return {std::fabs(final_value(zv, "y", {1.0, 1.0, 0.1}, classic) - exact),
          std::fabs(final_value(zv, "y", {1.0, 1.0, 0.05}, classic) - exact)};
}

TEST(StageAuxiliaries, HalvingTheStepDividesTheErrorBySixteen) {
  for (const OrderCase& c : kOrderCases) {
    const StepErrors e = errors_of(c, false);
    EXPECT_LT(e.coarse, 1e-6) << c.what;
    EXPECT_NEAR(e.coarse / e.fine, 16.0, 3.0) << c.what;
  }
}

TEST(StageAuxiliaries, ClassicRuleHoldsThemForTheStep) {
  // Held for the step, the auxiliary makes the method first order: the error
  // only halves with the step, and stays near 2 % at a step of 0.1.
  for (const OrderCase& c : kOrderCases) {
    const StepErrors e = errors_of(c, true);
    EXPECT_GT(e.coarse, 1e-3) << c.what;
    EXPECT_NEAR(e.coarse / e.fine, 2.0, 0.3) << c.what;
  }
}

TEST(StageAuxiliaries, ModelsWithoutAuxiliariesInDerivativesAreUnchangedByTheSwitch) {
  ZVDATA zv;
  define_model(zv, {"x. = -k*x + y", "y. = x - y", "f = x*y"});
  set_start(zv, "x", 1.0);
  set_start(zv, "k", 0.3);
  const Options o{5.0, 1.0, 0.25, 1e-7};
  const double modern = final_value(zv, "x", o, false);
  const double classic = final_value(zv, "x", o, true);
  EXPECT_EQ(modern, classic);
}

TEST(StageAuxiliaries, RecordedSubstitutionsKeepTheirStepEndValues) {
  // The stages compute the substitution in their own vector; the state carries the
  // value computed for the end of the step from its start, as before.
  ZVDATA zv;
  define_model(zv, {"x. = s", "s: = acttime"});
  const Options o{1.0, 1.0, 0.5, 1e10};
  final_value(zv, "x", o, false);
  EXPECT_EQ(zv.ACTMOD.MYVEC[var(zv, "s")], 1.0);
  // x' = t integrated exactly by a fourth-order method.
  EXPECT_NEAR(zv.ACTMOD.MYVEC[var(zv, "x")], 0.5, 1e-15);
}

// Shipped examples whose derivatives read functions or substitutions, against
// reference solutions (classical Runge-Kutta at steps of 1e-4 and 2e-4 for
// predator and prey, 1e-3 and 2e-3 for the epidemic, the two agreeing to 1e-13).
struct Reference {
  const char* file;
  const char* name;
  double t, value;
  double errlimit;   // error limit of the run (0: the file's own)
  double tolerance;  // relative
};

const Reference kReferences[] = {
    {"predator_prey.MOD", "prey", 5.0, 0.0241752738855706, 1e-8, 1e-5},
    {"predator_prey.MOD", "prey", 10.0, 1.12264615507652, 1e-8, 1e-5},
    {"predator_prey.MOD", "prey", 50.0, 0.0748407206277886, 1e-8, 1e-5},
    {"sir_epidemic.MOD", "S", 20.0, 584.458266575696, 0.0, 1e-6},
    {"sir_epidemic.MOD", "I", 50.0, 88.1122826157878, 0.0, 1e-6},
    {"sir_epidemic.MOD", "R", 160.0, 941.189165984948, 0.0, 1e-6},
};

TEST(StageAuxiliaries, ExamplesAgreeWithReferenceSolutions) {
  for (const Reference& r : kReferences) {
    ZVDATA zv;
    const LoadOutcome out =
        load_model_command(zv, std::string(ZV_TEST_DATA_DIR) + "/../../examples/" + r.file);
    ASSERT_EQ(out.code, ERROK) << r.file;
    zv.SDESCR.TEND.DIG = r.t;
    if (r.errlimit > 0.0) {
      zv.SDESCR.ERRRANGE.DIG = r.errlimit;
      zv.SDESCR.MINSTEP.DIG = 1e-9;
      zv.SDESCR.STEP.DIG = 1e-3;
    }
    RESETFUNCVALUES(zv.ACTMOD);
    RESETSUBST(zv.ACTMOD);
    ASSERT_EQ(CALCENDOGEN(zv), ERROK);
    zv.SIMMODE = RUNNING;
    ASSERT_EQ(MODSIMUL(zv), ERROK);
    const double got = zv.ACTMOD.MYVEC[var(zv, r.name)];
    EXPECT_NEAR(got / r.value, 1.0, r.tolerance) << r.file << " " << r.name << " at " << r.t;
  }
}

}  // namespace
}  // namespace zv
