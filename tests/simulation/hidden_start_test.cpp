// Runs of models with smooth, delay1 and delay3: their hidden states against closed
// forms and SciPy, and the start of each hidden state at its input's start value.
#include "simulation/hidden_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/batch_run.h"
#include "model/model_builder.h"
#include "simulation/equation_groups.h"

namespace zv {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/hidden/";

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The recorded series of one run of readable model TEXT, by name.
struct Series {
  std::vector<std::string> names;
  RunSeries run;
  const std::vector<double>& of(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return run.values[i];
    ADD_FAILURE() << "not recorded: " << name;
    static const std::vector<double> none;
    return none;
  }
};

Series run_text(const std::string& text, const std::string& method) {
  const ModelText model(text);
  SweepRequest req;
  req.settings.method = method;
  req.settings.abs_tol = 1e-12;
  req.settings.seed = 1;
  const PlanOutcome p = plan_sweep(model, req);
  EXPECT_EQ(p.status, 0) << p.message;
  Series s;
  s.names = p.plan.recorded;
  s.run = run_one(model, req, p.plan, 1);
  EXPECT_EQ(s.run.error, ERROK) << s.run.message;
  return s;
}

// A readable model of EQUATIONS (one per line), recording RECORD, to END.
std::string model_text(const std::string& equations, const std::string& record,
                       const std::string& end = "6.0") {
  return "model: m\n\nequations:\n" + equations + "\noptions:\n  start = 0.0\n  end = " + end +
         "\n  record = 0.5\n  min-step = 0.000001\n  max-step = 0.05\n  step = 0.01\n"
         "  error-limit = 0.0000000001\n\nrecord: " +
         record + "\n";
}

// The outputs of a unit step at t = 1 (a corner the steps land on, with max-step
// 0.05) against their closed forms: first order 1 - exp(-(t-1)/tau), third order
// the Erlang CDF of three stages of rate 3/tau.
TEST(HiddenStates, StepResponsesMeetTheirClosedForms) {
  struct Case {
    const char* call;
    double (*exact)(double t, double tau);
    double tau;
  };
  const auto first = [](double t, double tau) {
    return t < 1 ? 0.0 : 1 - std::exp(-(t - 1) / tau);
  };
  const auto third = [](double t, double tau) {
    if (t < 1) return 0.0;
    const double a = 3 * (t - 1) / tau;
    return 1 - std::exp(-a) * (1 + a + a * a / 2);
  };
  const Case cases[] = {
      {"smooth(u, 2)", first, 2.0},
      {"delay1(u, 0.7)", first, 0.7},
      {"delay3(u, 3)", third, 3.0},
      {"DELAY3 (u, 1.5)", third, 1.5},
  };
  for (const char* method : {"england", "dopri5"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.call);
      const Series s = run_text(
          model_text("  u = step(1, 1)\n  y = " + std::string(c.call) + "\n", "y"), method);
      const std::vector<double>& y = s.of("y");
      ASSERT_EQ(y.size(), s.run.time.size());
      ASSERT_EQ(y.size(), 13u);
      for (std::size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], c.exact(s.run.time[i], c.tau), 1e-6) << "t = " << s.run.time[i];
    }
  }
}

// Every hidden state starts at its input's value: y and z equal u from the start
// on when u is constant, through a chain of smooths and a function that reads a
// delay numbered after the smooth that reads it.
TEST(HiddenStates, StatesStartAtTheirInputsValue) {
  const std::string eqs =
      "  u = 3 + k\n"
      "  y = smooth(f, 1)\n"  // f reads the output of the delay3 below
      "  f = 2 * delay3(u, 2)\n"
      "  z = smooth(smooth(u, 1), 4)\n";
  const std::string text = model_text(eqs, "y, z") + "values:\n  k = 0.5\n";
  for (const char* method : {"england", "dopri5"}) {
    const Series s = run_text(text, method);
    for (double v : s.of("y")) EXPECT_NEAR(v, 7.0, 1e-12) << method;
    for (double v : s.of("z")) EXPECT_NEAR(v, 3.5, 1e-12) << method;
  }
}

// Each column of a table of (t, columns...) rows against a run, to 1e-6.
void expect_rows(const Series& s, const std::vector<std::string>& names,
                 const std::vector<std::vector<double>>& rows) {
  ASSERT_EQ(s.run.time.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(s.run.time[i], rows[i][0], 1e-12);
    for (std::size_t c = 0; c < names.size(); ++c)
      EXPECT_NEAR(s.of(names[c])[i], rows[i][c + 1], 1e-6) << names[c] << " at t = " << rows[i][0];
  }
}

// tests/data/hidden/delays.zvm against SciPy (scripts/hidden_states_reference.py):
// 1 + sin(t) through smooth(u, 2), delay1(u, 0.5) and delay3(u, 3).
TEST(HiddenStates, SmoothAndDelaysOfASineMeetScipy) {
  const std::vector<std::vector<double>> rows = {
      {0.0, 1, 1, 1},
      {0.5, 1.05637239619325, 1.17965918259533, 1.00192147096464},
      {1.0, 1.19478553849938, 1.51118997879408, 1.02243611850246},
      {1.5, 1.36015073775014, 1.78961593596429, 1.08158282816411},
      {2.0, 1.49546999645257, 1.90122293163483, 1.18121673971274},
      {2.5, 1.55475379378364, 1.80193034030119, 1.30205317614638},
      {3.0, 1.51347306431152, 1.50988450595773, 1.41136639560645},
      {3.5, 1.37393560675857, 1.09432084555026, 1.47468423232048},
      {4.0, 1.16423106257851, 0.656149637149345, 1.46708427209735},
      {4.5, 0.930971986064038, 0.3023435895614, 1.38109326559436},
      {5.0, 0.727584270331641, 0.119413866055996, 1.22945704529173},
      {5.5, 0.600995169652101, 0.152106510507704, 1.04238416113859},
      {6.0, 0.579963613047215, 0.3924019444659, 0.860176017051343},
      {6.5, 0.667898630459046, 0.781461844311314, 0.723215210197375},
      {7.0, 0.841915371375226, 1.22402870986002, 0.661867898184185},
      {7.5, 1.05835296656334, 1.61174597664596, 0.688831262783256},
      {8.0, 1.26339791840362, 1.84968665583535, 0.795828565011208},
      {8.5, 1.40620787716223, 1.87959446773338, 0.955471952591267},
      {9.0, 1.45131940041752, 1.69414689903908, 1.12783818926286},
      {9.5, 1.38729931646744, 1.33874796834992, 1.27014392272577},
      {10.0, 1.22951956825234, 0.900411723743472, 1.34714650786676},
  };
  const std::string text = file_text(kData + "delays.zvm");
  ASSERT_FALSE(text.empty());
  for (const char* method : {"england", "dopri5", "rk4"}) {
    SCOPED_TRACE(method);
    expect_rows(run_text(text, method), {"y", "e", "d"}, rows);
  }
}

// tests/data/hidden/seasonal.zvm against SciPy (scripts/hidden_states_reference.py,
// with numpy's interp): a forcing from a named table of twelve monthly values.
TEST(HiddenStates, SeasonalTableMeetsScipy) {
  const std::vector<std::vector<double>> rows = {
      {0.0, 1},
      {0.5, 1.05846548156297},
      {1.0, 1.13277881788647},
      {1.5, 1.22868801324705},
      {2.0, 1.35115621017935},
      {2.5, 1.50128404904681},
      {3.0, 1.6799484970265},
      {3.5, 1.88080587318835},
      {4.0, 2.09823511106443},
      {4.5, 2.31977499892541},
      {5.0, 2.5345069663442},
      {5.5, 2.73219468202671},
      {6.0, 2.90393273061527},
      {6.5, 3.04130635885017},
      {7.0, 3.13705838333957},
      {7.5, 3.18789349630686},
      {8.0, 3.19106784678615},
      {8.5, 3.15111695599378},
      {9.0, 3.07214473323729},
      {9.5, 2.96874873979875},
      {10.0, 2.8537805951187},
      {10.5, 2.73196959851504},
      {11.0, 2.60747606356522},
      {11.5, 2.48781139459837},
      {12.0, 2.37953432450337},
      {12.5, 2.30671975783861},
      {13.0, 2.26224599428405},
      {13.5, 2.25067217689498},
      {14.0, 2.2758857220882},
      {14.5, 2.338013912984},
      {15.0, 2.43705298670507},
      {15.5, 2.56586234481251},
      {16.0, 2.71809984005769},
      {16.5, 2.88065179983926},
      {17.0, 3.04200928271932},
      {17.5, 3.19140176762291},
      {18.0, 3.3194404842899},
      {18.5, 3.41727332185911},
      {19.0, 3.47724735941534},
      {19.5, 3.49570921106358},
      {20.0, 3.46959102335749},
      {20.5, 3.40313514794578},
      {21.0, 3.30018022334121},
      {21.5, 3.17508378388495},
      {22.0, 3.04048026365999},
      {22.5, 2.90090244454612},
      {23.0, 2.76033282378944},
      {23.5, 2.626121910849},
      {24.0, 2.50468285491361},
  };
  const std::string text = file_text(kData + "seasonal.zvm");
  ASSERT_FALSE(text.empty());
  for (const char* method : {"england", "dopri5"}) {
    SCOPED_TRACE(method);
    expect_rows(run_text(text, method), {"p"}, rows);
  }
}

// A time constant of 0 is a division by zero in the hidden state's equation,
// named after it, not a crash or a silent value.
TEST(HiddenStates, ZeroTimeConstantIsADivisionByZero) {
  const ModelText model(model_text("  u = 1\n  y = smooth(u, k)\n", "y") + "values:\n  k = 0\n");
  SweepRequest req;
  const PlanOutcome p = plan_sweep(model, req);
  ASSERT_EQ(p.status, 0) << p.message;
  const RunSeries r = run_one(model, req, p.plan, 1);
  EXPECT_EQ(r.error, MATDIVBYZERO);
  EXPECT_NE(r.message.find("$smooth1"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace zv
