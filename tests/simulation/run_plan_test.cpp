// The run plan against the full evaluation it stands in for: fast programs against
// CALCRPN, a merged stage against DIFFFUNC one equation at a time, steps with the
// plan against steps without it, and the results table of a run without a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "charts/chart_store.h"
#include "common/random_postfix.h"
#include "common/test_model.h"
#include "files/model_file.h"
#include "model/model_builder.h"
#include "rpn_fixture.h"
#include "session/random_values.h"
#include "session/results_table.h"
#include "simulation/driver.h"
#include "simulation/equation_groups.h"
#include "simulation/evaluator.h"
#include "simulation/integrator.h"
#include "simulation/policies.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::HandModel;
using test::postfix;
using test::VarDef;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- Fast programs and merged stages against the evaluator ---------------------

// Random well-formed postfix texts over plain variables, constants near and far
// from the bounds, and the time registers.
constexpr const char* kPlainLeaves[] = {"0", "0.5",   "2",       "3",     "1e-300", "1e150",
                                        "a", "b",     "c",       "x",     "y",      "z",
                                        "h", "dtime", "acttime", "sysPI", "sysSTEP"};
constexpr const char* kPlainUnary[] = {"sin", "abs", "sqrt", "_", "ln", "rnd", "sgn"};
constexpr const char* kPlainBinary[] = {"*", "*", "+", "-", "-", "/", "^", "max", "iexp"};
constexpr testing_support::PostfixVocabulary kPlainWords{kPlainLeaves, kPlainUnary, kPlainBinary,
                                                         2};

// Variables x, y, z (states) and a, b, c, h (parameters) with values of a round.
std::vector<VarDef> plain_variables(std::mt19937& gen) {
  static constexpr double kValues[] = {0.0, -0.0, 1.0, -2.5, 0.1, 7e4, -3e20, 1e140, 1e160, 1e-310};
  auto value = [&] { return kValues[std::uniform_int_distribution<int>(0, 9)(gen)]; };
  return {{"x", VDGL, "x", value()}, {"y", VDGL, "y", value()}, {"z", VDGL, "z", value()},
          {"a", VPAR, "", value()},  {"b", VPAR, "", value()},  {"c", VPAR, "", value()},
          {"h", VPAR, "", value()}};
}

TEST(FastProgram, GivesTheValuesAndCodesOfTheEvaluator) {
  testing_support::RandomPostfix maker(kPlainWords, 77);
  std::mt19937 gen(5);
  int made = 0;
  for (int round = 0; round < 2000; ++round) {
    ZVDATA zv;
    HandModel hm(zv, plain_variables(gen));
    zv.SYSAT = 12.5L;
    zv.SYSDT = 2.5L;
    zv.SYSSTEP = 0.125L;
    const std::string text = maker.make(4);
    const CSTABTYPE cs = postfix(hm.model(), text, "y");
    FastProgram p;
    if (!make_fast_program(hm.model(), cs, p)) continue;
    ++made;
    const double fast = run_fast_program(zv, p, hm.model().SVECTOR);
    const MSGCODE fast_code = zv.MATHERR;
    zv.MATHERR = ERROK;
    const double full = CALCRPN(zv, &cs, hm.model().SVECTOR);
    EXPECT_TRUE(same_bits(fast, full)) << text << ": " << fast << " vs " << full;
    EXPECT_EQ(fast_code, zv.MATHERR) << text;
    EXPECT_EQ(p.resname, zv.GRESNAME) << text;
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GT(made, 1500);  // the generator leaves few expressions to the full evaluator
}

TEST(FastProgram, LeavesRandomValuesAndDerivativeReferencesToTheEvaluator) {
  ZVDATA zv;
  HandModel hm(zv, {{"f", VFUNC, "x 1 +"}, {"x", VPAR, "", 2.0}, {"r", VPAR, ""}});
  hm.make_random("r", EQUAL, 0.0, 1.0);
  FastProgram p;
  EXPECT_FALSE(make_fast_program(hm.model(), postfix(hm.model(), "x r +"), p));
  EXPECT_FALSE(make_fast_program(hm.model(), postfix(hm.model(), "x dx x +"), p));
  EXPECT_FALSE(make_fast_program(hm.model(), postfix(hm.model(), "1 2"), p));
  // A function is read once it is done: the program watches it.
  ASSERT_TRUE(make_fast_program(hm.model(), postfix(hm.model(), "f x *"), p));
  EXPECT_FALSE(fast_program_ready(hm.model(), p));
  hm.var("f").YETDONE = true;
  EXPECT_TRUE(fast_program_ready(hm.model(), p));
}

TEST(StageProgram, GivesWhatDifffuncGivesEquationByEquation) {
  // Sixteen equations of one shape (so that runs of one kind are long) and two of
  // another; some rounds make one of them fail, which the runs must pin on the
  // first failing equation in turn.
  std::mt19937 gen(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<VarDef> vars;
    const int n = 18;
    for (int i = 0; i < n; ++i) {
      std::string me = "x", next = "x";
      me += std::to_string(i);
      next += std::to_string((i + 1) % n);
      std::string eq = i < 16 ? "mu 1 " + me + " " + me + " * - * " + next + " * " + me + " -"
                              : me + " sqrt " + next + " ln +";
      vars.push_back({me, VDGL, eq, 0.0});
    }
    vars.push_back({"mu", VPAR, "", 0.5});
    for (int i = 0; i < n; ++i) {
      const int kind = std::uniform_int_distribution<int>(0, 19)(gen);
      vars[i].value = kind == 0 ? -1.0 : kind == 1 ? 1e60 : 0.25 + 0.01 * i;
    }
    ZVDATA a, b;
    HandModel ma(a, vars), mb(b, vars);
    FastProgram programs[n];
    const FastProgram* list[n];
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(make_fast_program(ma.model(), *ma.model().CSPTAB[i], programs[i]));
      list[i] = &programs[i];
    }
    auto stage = std::make_unique<StageProgram>();
    make_stage_program(list, n, *stage);
    ASSERT_TRUE(stage_program_ready(ma.model(), *stage, n));
    double k[n];
    const int failed = run_stage_program(a, *stage, a.ACTMOD.SVECTOR, k);

    std::vector<double> want;  // the derivatives one by one, as the integrator asks for them
    for (int i = 0; i < n; ++i) want.push_back(DIFFFUNC(b, 0.0L, b.ACTMOD.SVECTOR, i));
    int first_failed = -1;
    if (b.MATHERR != ERROK) {
      for (int i = 0; i < n && first_failed < 0; ++i)
        if (b.GRESNAME == programs[i].resname) first_failed = i;
    }
    EXPECT_EQ(failed, first_failed) << "round " << round;
    EXPECT_EQ(a.MATHERR, b.MATHERR) << "round " << round;
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(same_bits(k[i], want[i])) << "round " << round << " " << i;
    if (testing::Test::HasFailure()) break;
  }
}

// ---- Steps with the plan against steps with a plan of no programs ----------------

// A model file: equations, start values in sorted order, options, recorded
// variables and policy lines.
struct ModelText {
  const char* name;
  std::vector<std::string> equations;
  std::vector<std::string> starts;
  std::vector<std::string> options;  // TSTART TEND TSTEP MINSTEP MAXSTEP STEP ERRRANGE
  std::vector<std::string> conditions, vstates, eqstates;
};

std::string file_text(const ModelText& t) {
  const std::string sep = "@@@@@@@@@@\r\n";
  std::string s = "Zorvek Model Version 1.6\r\n" + std::string(t.name) + "\r\n";
  for (const std::string& e : t.equations) s += e + "\r\n";
  s += sep;
  for (const std::string& v : t.starts) s += v + "\r\n";
  s += sep;
  for (const std::string& o : t.options) s += o + "\r\n";
  s += sep + "   0\r\n" + sep;
  for (const auto* block : {&t.conditions, &t.vstates, &t.eqstates}) {
    for (const std::string& line : *block) s += line + "\r\n";
    s += sep;
  }
  for (int i = 0; i < 7; ++i) s += "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 5 @\r\n";
  return s;
}

const std::vector<std::string> kOptions = {"0.0", "20.0", "0.5", "0.0001", "0.1", "0.05", "0.0001"};

const ModelText kModels[] = {
    {"lorenz",
     {"x. = s*(y-x)", "y. = x*(r-z)-y", "z. = x*y-b*z"},
     {"1.0", "1.0", "1.0", "10.0", "28.0", "2.6666666667"},
     kOptions,
     {},
     {},
     {}},
    {"huge states", {"x. = -x*y", "y. = x*1e100"}, {"1e60", "1e50"}, kOptions, {}, {}, {}},
    {"functions out of order",
     {"x. = f1 - x + s1", "f1 = f2 + f3", "f2 = f3*2 + s1", "f3 = x*x", "s1: = s2 + 1",
      "s2: = x*0.1 + acttime*0.01 + sysSTEP", "v. = -f2*v + s2 - dtime*0.001"},
     {"1", "0.5", "0", "0", "0", "0", "0"},
     kOptions,
     {},
     {},
     {}},
    {"random values",
     {"x. = -x + r + f", "f = q*0.1", "g = r*x"},
     {"1.0", "0", "0", "R(0.0,1.0)", "N(1.0,0.5)"},
     kOptions,
     {},
     {},
     {}},
    {"log of a falling state",
     {"x. = -1", "g = ln(x) + h", "h = 2*x"},
     {"1.5", "0", "0"},
     kOptions,
     {},
     {},
     {}},
    {"root of a falling state in a derivative",
     {"y. = sqrt(x) + 1", "x. = -1"},
     {"0", "0.7"},
     kOptions,
     {},
     {},
     {}},
    {"overflow", {"x. = x*x*k"}, {"1.0", "1.0"}, kOptions, {}, {}, {}},
    {"cycle", {"x. = f", "f = g + 1", "g = f*2"}, {"1", "0", "0"}, kOptions, {}, {}, {}},
    {"policies",
     {"x. = -a*x + f", "f = g*2 + sin(acttime)", "g = x*0.5"},
     {"1.0", "0", "0", "0.3"},
     kOptions,
     {"BIG @ x > 1.2", "SMALL @ x < 0.8"},
     {"BIG @ a = a*1.01", "SMALL @ a = a*0.99"},
     {"BIG @ x. = -2*a*x + f {}", "SMALL @ g = x*0.25 {g = x*0.75}"}},
};

// Loads T into a session of its own.
class Session {
 public:
  Session(const ModelText& t, const fs::path& dir) {
    const fs::path file = dir / "m.MOD";
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    const std::string text = file_text(t);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    seed_random(zv, 4242);
    EXPECT_TRUE(begin_model_build(zv, false));
    zv.GERROR = ERROK;
    LOADMODEL(zv, file.string());
    loaded = zv.GERROR == ERROK;
    if (!loaded) return;
    accept_built_model(zv);
    zv.DPTR = nullptr;
    zv.GMOD = &zv.ACTMOD;
  }
  ZVDATA zv;
  bool loaded = false;
};

// Everything a step may change, compared between two sessions.
void expect_same_step(ZVDATA& a, ZVDATA& b, long double ta, long double tb, double sa, double sb,
                      const std::string& where) {
  EXPECT_EQ(std::memcmp(a.ACTMOD.MYVEC, b.ACTMOD.MYVEC, sizeof(SVECTORTYPE)), 0) << where;
  EXPECT_EQ(ta, tb) << where;
  EXPECT_TRUE(same_bits(sa, sb)) << where;
  EXPECT_EQ(a.MATHERR, b.MATHERR) << where;
  EXPECT_EQ(a.GERROR, b.GERROR) << where;
  EXPECT_EQ(a.GRESNAME, b.GRESNAME) << where;
  EXPECT_EQ(a.GDGL, b.GDGL) << where;
  EXPECT_EQ(a.SYSAT, b.SYSAT) << where;
  EXPECT_EQ(a.SYSDT, b.SYSDT) << where;
  EXPECT_EQ(a.SYSSTEP, b.SYSSTEP) << where;
  EXPECT_EQ(a.GSPECIAL, b.GSPECIAL) << where;
  for (int i = 0; i <= MAXVAR; ++i) {
    EXPECT_EQ(a.ACTMOD.VDESCR[i].YETDONE, b.ACTMOD.VDESCR[i].YETDONE) << where << " " << i;
    if (const RANDDESCR* r = a.ACTMOD.VDESCR[i].RANDPTR) {
      EXPECT_EQ(r->RDONE, b.ACTMOD.VDESCR[i].RANDPTR->RDONE) << where << " " << i;
      EXPECT_TRUE(same_bits(r->RVAL, b.ACTMOD.VDESCR[i].RANDPTR->RVAL)) << where << " " << i;
    }
  }
  // Equation changes switch the same equations to their alternatives.
  for (int i = 0; i <= MAXDGL; ++i) {
    EXPECT_EQ(a.ACTMOD.CSPTAB[i] == a.ACTMOD.CSPSHADOW[i],
              b.ACTMOD.CSPTAB[i] == b.ACTMOD.CSPSHADOW[i])
        << where << " equation " << i;
  }
}

// The model's own equations again, as the run commands put them back after a run.
void restore_after_run(ZVDATA& zv) {
  std::copy(std::begin(zv.ACTMOD.CSPSHADOW), std::end(zv.ACTMOD.CSPSHADOW),
            std::begin(zv.ACTMOD.CSPTAB));
}

class PlannedSteps : public testing::TestWithParam<std::tuple<int, bool, bool, bool>> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv_run_plan_" + std::to_string(::getpid()) + "_" +
            std::to_string(std::get<0>(GetParam())) + (std::get<1>(GetParam()) ? "c" : "p") +
            (std::get<3>(GetParam()) ? "k" : "s"));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// Runs the model with its plan and with one of no programs (every evaluation the
// full one), step by step, from the start values
// (computed first, or left to the first step as a caller may do), with
// auxiliaries computed at every stage or held for the step (classic).
TEST_P(PlannedSteps, TakeTheStepsOfTheFullEvaluation) {
  const auto [index, checked, start_values, classic] = GetParam();
  const ModelText& t = kModels[index];
  Session a(t, dir_), b(t, dir_);
  ASSERT_TRUE(a.loaded && b.loaded) << t.name;
  for (ZVDATA* zv : {&a.zv, &b.zv}) {
    zv->GRCHECK = checked;
    zv->GCLASSIC = classic;
    RESETFUNCVALUES(zv->ACTMOD);
    RESETSUBST(zv->ACTMOD);
    if (start_values) CALCENDOGEN(*zv);
    zv->GERROR = zv->MATHERR = ERROK;
    std::memcpy(zv->ACTMOD.MYVEC, zv->ACTMOD.SVECTOR, sizeof(SVECTORTYPE));
    zv->SIMMODE = RUNNING;
    RESETPOLITICS(*zv);
  }
  auto plan = std::make_unique<RunPlan>(), empty = std::make_unique<RunPlan>();
  make_run_plan(a.zv, *plan);
  make_run_plan(b.zv, *empty, false);
  StepOptions oa{0.5, 0.0001, 0.1, 0.0001}, ob = oa;
  oa.PLAN = plan.get();
  ob.PLAN = empty.get();
  long double ta = 0.0L, tb = 0.0L;
  double sa = 0.05, sb = 0.05;
  int steps = 0;
  for (; steps < 400 && ta < 20.0L && GOON(a.zv) && a.zv.SIMMODE == RUNNING; ++steps) {
    SIMULATE(a.zv, a.zv.ACTMOD.MYVEC, ta, sa, oa);
    SIMULATE(b.zv, b.zv.ACTMOD.MYVEC, tb, sb, ob);
    expect_same_step(a.zv, b.zv, ta, tb, sa, sb,
                     std::string(t.name) + " step " + std::to_string(steps));
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GT(steps, 0) << t.name;
  restore_after_run(a.zv);
  restore_after_run(b.zv);
}

INSTANTIATE_TEST_SUITE_P(Models, PlannedSteps,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kModels))),
                                          testing::Bool(), testing::Bool(), testing::Bool()));

// ---- Rows of the results table while no window shows them ----------------------

// A host whose message pump runs a test's action after every step.
class PumpHost : public Host {
 public:
  std::function<void(int)> on_pump;  // gets the number of the step
  void pump_messages() override {
    if (on_pump) on_pump(++steps);
  }
  int steps = 0;
};

// The results table after a run of a decay recorded every 0.1 time units, with
// RESWIN as the result window at the start (0: none) and the pump's action.
PDESCRTYPE table_after_run(std::uintptr_t reswin, int visible, double tend,
                           std::function<void(ZVDATA&, int)> pump_action = {}) {
  ZVDATA zv;
  PumpHost host;
  zv.HOST = &host;
  testing_support::define_model(zv, {"x. = -k*x", "y = x*2"});
  testing_support::set_start(zv, "x", 1.0);
  testing_support::set_start(zv, "k", 0.3);
  for (const char* name : {"x", "y"}) zv.ACTMOD.VDESCR[testing_support::var(zv, name)].REC = true;
  INITSIMDESCR(zv.SDESCR);
  zv.SDESCR.TEND.DIG = tend;
  zv.SDESCR.TSTEP.DIG = 0.1;
  zv.SDESCR.MAXSTEP.DIG = 0.05;
  zv.SDESCR.STEP.DIG = 0.05;
  zv.GRESWIN = reswin;
  zv.PD.LASTVISIBLE = static_cast<std::int16_t>(visible);
  if (pump_action) host.on_pump = [&](int step) { pump_action(zv, step); };
  zv.SIMMODE = RUNNING;
  RESETFUNCVALUES(zv.ACTMOD);
  RESETSUBST(zv.ACTMOD);
  EXPECT_EQ(CALCENDOGEN(zv), ERROK);
  EXPECT_EQ(MODSIMUL(zv), ERROK);
  return zv.PD;
}

void expect_same_table(const PDESCRTYPE& a, const PDESCRTYPE& b, const std::string& where) {
  EXPECT_EQ(a.FILLPOINTER, b.FILLPOINTER) << where;
  EXPECT_EQ(a.NOFVAL, b.NOFVAL) << where;
  for (int j = 0; j <= MAXLINES; ++j)
    for (int i = 0; i <= MAXDISPVAR; ++i) EXPECT_EQ(a.OS[j][i], b.OS[j][i]) << where << " " << j;
}

TEST(ResultsTableWithoutWindow, EndsAsWithAWindow) {
  // Runs with fewer rows than the window shows and with many more.
  for (int visible : {1, 3, 22}) {
    for (double tend : {0.5, 1.0, 10.0}) {
      const std::string where = std::to_string(visible) + " rows, to " + std::to_string(tend);
      const PDESCRTYPE without = table_after_run(0, visible, tend);
      const PDESCRTYPE with = table_after_run(9, visible, tend);
      expect_same_table(without, with, where);
      EXPECT_GT(with.FILLPOINTER, 0) << where;
    }
  }
}

TEST(ResultsTableWithoutWindow, WindowOpenedDuringTheRunGetsTheRowsFromThen) {
  // Opening the result window empties the table; the rows before are gone in
  // either case, those after are shown (fewer than fit, near the end of the run).
  auto open_window = [](ZVDATA& zv, int step) {
    if (step != 190) return;
    zv.PD.FILLPOINTER = 0;
    zv.GRESWIN = 9;
    zv.GCLEARALL = false;
    CLEARRESULTBOX(zv);
  };
  auto empty_table = [](ZVDATA& zv, int step) {
    if (step != 190) return;
    zv.PD.FILLPOINTER = 0;
    zv.GCLEARALL = false;
    CLEARRESULTBOX(zv);
  };
  expect_same_table(table_after_run(0, 22, 10.0, open_window),
                    table_after_run(9, 22, 10.0, empty_table), "emptied");
  // A window that appears without emptying the table shows every row as well.
  auto appear = [](ZVDATA& zv, int step) {
    if (step == 190) zv.GRESWIN = 9;
  };
  expect_same_table(table_after_run(0, 22, 10.0, appear), table_after_run(9, 22, 10.0), "kept");
}

}  // namespace
}  // namespace zv
