// Models that run away: growth past 1e300, division by zero, negative square
// roots and logarithms, a cyclic definition, a step of 0. Each run ends with its
// code and the name of what was being computed, keeps the values recorded up to
// then, and the program goes on; through the Start command and through
// `zorvek run`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_store.h"
#include "cli/commands.h"
#include "commands/run_commands.h"
#include "common/test_model.h"

namespace zv {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

struct Runaway {
  const char* what;
  std::vector<const char*> equations;
  const char* recorded;  // the variable whose chart is checked
  double step;           // start step (and smallest step) of the run
  MSGCODE code;
  const char* name;          // "[name]" the message gives
  std::vector<double> kept;  // the values recorded before the run ended
};

void PrintTo(const Runaway& c, std::ostream* os) { *os << c.what; }

// Recording interval 1 from 0 to 10; x. = 1 makes x equal to the time.
const Runaway kRunaways[] = {
    {"difference equation growing past 1e300",
     {"n& = n*1e100", "x. = 1"},
     "n",
     0.5,
     MATNOFLOW,
     "[n]",
     {1.0, 1e100, 1e200, 1e300}},
    {"division by zero",
     {"x. = 1", "f = 1/(x-3)"},
     "f",
     0.5,
     MATDIVBYZERO,
     "[f]",
     {-1.0 / 3, -0.5, -1.0}},
    {"square root of a negative value",
     {"x. = 1", "s = sqrt(2.5-x)"},
     "s",
     0.5,
     MATNEGSQRT,
     "[s]",
     {std::sqrt(2.5), std::sqrt(1.5), std::sqrt(0.5)}},
    {"logarithm of zero",
     {"x. = 1", "l = ln(2.5-x)"},
     "l",
     0.5,
     MATNEGLOG,
     "[l]",
     {std::log(2.5), std::log(1.5), std::log(0.5)}},
    {"quotient beyond 1e300",
     {"x. = 1", "q = 1e300/(3-x)"},
     "q",
     0.25,
     MATDIVOFLOW,
     "[q]",
     {1e300 / 3, 1e300 / 2, 1e300}},
    {"cyclic definition",
     {"f1 = f2 + 1", "f2 = f1 + 1", "x. = f1"},
     "x",
     0.5,
     ERRINVREDEF,
     "[f1]",
     {}},
    {"step that hangs", {"x. = 1", "y = 2*x"}, "y", 0.0, MATSTEPHANGUP, nullptr, {0.0}},
};

// A and B hold the same values, each to the last digit or so.
void expect_values(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_NEAR(a[i], b[i], 1e-15 * std::fabs(b[i])) << "value " << i;
}

class RunawayModelTest : public ::testing::TestWithParam<Runaway> {
 protected:
  void SetUp() override {
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.MAXSTEP.DIG = 0.5;
  }
  // Defines the case's model and runs it once through the Start command.
  RunReport run_case(const Runaway& c) {
    define(c.equations);
    // Every variable starts at 0, but n at 1.
    for (int i = 0; i < zv.ACTMOD.NOFVAR; ++i)
      if (zv.ACTMOD.VDESCR[i].NAME == "n") set_start(zv, "n", 1.0);
    zv.ACTMOD.VDESCR[var(zv, c.recorded)].REC = true;
    zv.SDESCR.STEP.DIG = c.step;
    zv.SDESCR.MINSTEP.DIG = c.step == 0.0 ? 0.0 : 0.001;
    return run_start_command(zv, RunLimits{});
  }
  // Makes EQUATIONS the active model, as define_model does; every variable starts at 0.
  void define(const std::vector<const char*>& equations) {
    ASSERT_TRUE(begin_model_build(zv, false));
    for (std::size_t i = 0; i < equations.size(); ++i) zv.DPTR->DGLTAB[i] = equations[i];
    ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
    accept_built_model(zv);
    for (int v = 0; v < zv.ACTMOD.NOFVAR; ++v) zv.ACTMOD.VDESCR[v].VDEFINED = true;
  }
  // The values of the one chart of the last run.
  std::vector<double> chart_values() {
    std::vector<double> v;
    const TABTYPE* t = TLAST(zv.CHARTS);
    if (!t) return v;
    BlockCursor c = BlockCursor::values(*t);
    for (double x = 0; c.next(x);) v.push_back(x);
    return v;
  }

  ZVDATA zv;
};

TEST_P(RunawayModelTest, RunEndsWithItsCodeAndKeepsTheValuesSoFar) {
  const Runaway& c = GetParam();
  for (bool range_check : {true, false}) {
    SCOPED_TRACE(range_check ? "range check" : "no range check");
    DELALLCHARTS(zv.CHARTS);
    zv.GRCHECK = range_check;
    const RunReport r = run_case(c);
    EXPECT_EQ(r.err, c.code);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.level, SEVERE);
    if (c.name) {
      EXPECT_NE(r.addinfo.view().find(c.name), std::string_view::npos) << r.addinfo.view();
    }
    expect_values(chart_values(), c.kept);
    // Nothing of the run is left in force.
    EXPECT_EQ(zv.SIMMODE, INACTIVE);
    EXPECT_EQ(zv.GERROR, ERROK);
    for (int i = 0; i <= MAXDGL; ++i) EXPECT_EQ(zv.ACTMOD.CSPTAB[i], zv.ACTMOD.CSPSHADOW[i]);
  }
  // The program goes on: a sound model runs to its end in the same session.
  define_model(zv, {"x. = 1"});
  zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
  zv.SDESCR.STEP.DIG = 0.5;
  zv.SDESCR.MINSTEP.DIG = 0.001;
  const RunReport r = run_start_command(zv, RunLimits{});
  EXPECT_EQ(r.err, ERROK);
  EXPECT_EQ(chart_values().size(), 11u);
}

INSTANTIATE_TEST_SUITE_P(Runaways, RunawayModelTest, ::testing::ValuesIn(kRunaways));

// ---- The same models through `zorvek run` -------------------------------------

// A model file of EQUATIONS with the start values STARTS (in sorted variable
// order), recording variable RECORDED, with the given start and smallest step.
std::string model_file(const std::vector<std::string>& equations, const std::vector<double>& starts,
                       int recorded, double step) {
  std::ostringstream f;
  f << "Zorvek Model Version 1.6\r\nrunaway\r\n";
  for (const auto& e : equations) f << e << "\r\n";
  f << "@@@@@@@@@@\r\n";
  for (double v : starts) f << v << ".0\r\n";
  const char* steps = step == 0 ? "0.0\r\n0.5\r\n0.0\r\n" : "0.001\r\n0.5\r\n0.5\r\n";
  f << "@@@@@@@@@@\r\n0.0\r\n10.0\r\n1.0\r\n" << steps << "0.001\r\n@@@@@@@@@@\r\n";
  f << "   " << recorded << "\r\n@@@@@@@@@@\r\n@@@@@@@@@@\r\n@@@@@@@@@@\r\n@@@@@@@@@@\r\n";
  for (int k = 1; k <= 7; ++k) f << "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 5 @\r\n";
  return f.str();
}

struct BatchRunaway {
  const char* what;
  std::vector<std::string> equations;
  std::vector<double> starts;  // in sorted variable order
  int recorded;
  double step;
  const char* message;  // a part of the message printed
  std::size_t rows;     // CSV rows recorded (header not counted)
};

void PrintTo(const BatchRunaway& c, std::ostream* os) { *os << c.what; }

const BatchRunaway kBatchRunaways[] = {
    {"growth",
     {"n& = n*1e100"},
     {1},
     0,
     0.5,
     "Math Error 64 : numerical overflow, while calculating [n] !",
     4},
    {"division by zero",
     {"x. = 1", "f = 1/(x-3)"},
     {0, 0},
     1,
     0.5,
     "Math Error 60 : Division by Zero, while calculating [f] !",
     3},
    {"negative square root",
     {"x. = 1", "s = sqrt(2.5-x)"},
     {0, 0},
     1,
     0.5,
     "Math Error 61 : Negative sqrt-operation, while calculating [s] !",
     3},
    {"negative logarithm",
     {"x. = 1", "l = lg(2.5-x)"},
     {0, 0},
     1,
     0.5,
     "Math Error 62 : Negative log-operation, while calculating [l] !",
     3},
    {"step of 0",
     {"x. = 1"},
     {0},
     0,
     0.0,
     "Math Error 68 : Simulation terminated due to invalid step",
     1},
};

// Writes TEXT as a model file in a folder of its own and runs `zorvek run` on it.
int run_model_file(const std::string& text, std::string& out, std::string& err) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zv_runaway_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "runaway.MOD").string();
  std::ofstream(path, std::ios::binary) << text;
  std::ostringstream o, e;
  const int status = cli::run_cli({"run", path}, o, e);
  std::filesystem::remove_all(dir);
  out = o.str();
  err = e.str();
  return status;
}

class RunawayBatchTest : public ::testing::TestWithParam<BatchRunaway> {};

TEST_P(RunawayBatchTest, RunExitsOneWithTheMessageAndTheRowsSoFar) {
  const BatchRunaway& c = GetParam();
  std::string out, err;
  const int status =
      run_model_file(model_file(c.equations, c.starts, c.recorded, c.step), out, err);
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  std::size_t lines = 0;
  for (char ch : out) lines += ch == '\n' ? 1 : 0;
  EXPECT_EQ(lines, c.rows + 1) << out;
}

INSTANTIATE_TEST_SUITE_P(Runaways, RunawayBatchTest, ::testing::ValuesIn(kBatchRunaways));

TEST(RunawayBatch, CyclicDefinitionIsRefusedWithItsName) {
  std::string out, err;
  const int status = run_model_file(
      model_file({"x. = f1", "f1 = f2 + 1", "f2 = f1 + 1"}, {0, 0, 0}, 0, 0.5), out, err);
  EXPECT_EQ(status, 2);  // refused before any run
  EXPECT_NE(err.find("106"), std::string::npos) << err;
  EXPECT_NE(err.find("[f1]"), std::string::npos) << err;
}

}  // namespace
}  // namespace zv
