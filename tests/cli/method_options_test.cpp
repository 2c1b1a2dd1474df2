// The integration methods from the command line: --method and --abs-tol, what
// each method gives on models with known solutions, dense recording, conditions
// located inside a step, and the warning about steps held at the minimal step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/cli/";
const std::string kDecay = kData + "decay.MOD";  // x. = -k*x, x = 1, k = 0.5, 0..10 by 1
const std::string kSir = kData + "sir_intervention.MOD";
const std::string kPredatorPrey =
    std::string(ZV_TEST_DATA_DIR) + "/../../examples/predator_prey.MOD";

using testing_support::Result;
using testing_support::run;

using Table = std::vector<std::vector<double>>;

// The rows of a run's CSV as numbers, without the header.
Table rows_of(const std::string& csv) {
  Table rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream ls(line);
    for (std::string cell; std::getline(ls, cell, ',');) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

// The figure NAME of --stats in ERR, or -1.
double stat(const std::string& err, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(err, m, std::regex("(^|\n)" + name + ": ([^\n]*)"))) return -1;
  return std::stod(m[2]);
}

// Runs MODEL with ARGS after it; the result, with the status expected 0.
Result run_model(const std::string& model, const Args& extra) {
  Args args = {"run", model};
  args.insert(args.end(), extra.begin(), extra.end());
  Result r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r;
}

TEST(MethodOption, AnUnknownNameExitsTwoNamingTheMethods) {
  for (const char* bad : {"bdf2", "Dopri5", ""}) {
    const Result r = run({"run", kDecay, "--method", bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("unknown method '" + std::string(bad) + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("england, euler, rk4, dopri5"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  for (const char* bad : {"0", "-1e-6", "x", "1e-6x"}) {
    EXPECT_EQ(run({"run", kDecay, "--method", "dopri5", "--abs-tol", bad}).status, 2) << bad;
  }
  const Result help = run({"run", "--help"});
  EXPECT_NE(help.out.find("--method"), std::string::npos);
  EXPECT_NE(help.out.find("--abs-tol"), std::string::npos);
}

TEST(MethodOption, EveryMethodRecordsTheGridAndMeetsItsAccuracy) {
  struct Case {
    const char* method;
    Args extra;
    double tolerance;  // of x(t) against exp(-t/2) at the recording points
  };
  const Case cases[] = {
      {"england", {}, 1e-5},
      {"euler", {"--step", "0.01"}, 2e-3},
      {"rk4", {"--step", "0.01"}, 1e-10},
      {"rk4", {"--step", "0.07"}, 1e-7},  // steps that do not divide the interval
      {"dopri5", {"--error-limit", "1e-9", "--abs-tol", "1e-12"}, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + std::string(" ") + (c.extra.empty() ? "" : c.extra.back()));
    Args args = {"--method", c.method, "--stats"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = run_model(kDecay, args);
    EXPECT_NE(r.err.find("method: " + std::string(c.method) + "\n"), std::string::npos) << r.err;
    const Table t = rows_of(r.out);
    ASSERT_EQ(t.size(), 11u);
    for (std::size_t k = 0; k < t.size(); ++k) {
      EXPECT_EQ(t[k][0], static_cast<double>(k));
      EXPECT_NEAR(t[k][1], std::exp(-0.5 * k), c.tolerance) << "t = " << k;
    }
  }
  // The default is England's method, the same numbers as naming it.
  EXPECT_EQ(run_model(kDecay, {}).out, run_model(kDecay, {"--method", "england"}).out);
}

TEST(MethodOption, FixedStepsTakeTheRunsStepCutAtTheGrid) {
  // 0.3 does not divide the interval 1: each interval takes 3 full steps and a cut one.
  const Result r =
      run_model(kDecay, {"--method", "rk4", "--step", "0.3", "--max-step", "0.5", "--stats"});
  EXPECT_EQ(stat(r.err, "steps"), 40);
  EXPECT_EQ(stat(r.err, "evaluations"), 160);
  EXPECT_EQ(stat(r.err, "max_step"), 0.3);
  EXPECT_NEAR(stat(r.err, "min_step"), 0.1, 1e-12);
}

TEST(MethodOption, Dopri5InterpolatesRecordingPointsWithoutCuttingSteps) {
  // With dense output the steps do not depend on the recording grid.
  auto figures = [](const char* record) {
    return run_model(kDecay, {"--method", "dopri5", "--record", record, "--max-step", "0.5",
                              "--error-limit", "1e-8", "--abs-tol", "1e-10", "--stats"});
  };
  const Result whole = figures("1"), half = figures("0.5");
  EXPECT_EQ(stat(whole.err, "steps"), stat(half.err, "steps"));
  EXPECT_EQ(stat(whole.err, "evaluations"), stat(half.err, "evaluations"));
  const Table t = rows_of(half.out);
  ASSERT_EQ(t.size(), 21u);
  for (std::size_t k = 0; k < t.size(); ++k) {
    EXPECT_EQ(t[k][0], 0.5 * k);
    EXPECT_NEAR(t[k][1], std::exp(-0.25 * k), 5e-8) << "t = " << 0.5 * k;
  }
}

TEST(MethodOption, Dopri5MeetsATightLimitOnPredatorAndPreyCheaply) {
  const Result ref =
      run_model(kPredatorPrey, {"--method", "rk4", "--step", "0.0005", "--min-step", "0.0001"});
  const Result r = run_model(kPredatorPrey, {"--method", "dopri5", "--error-limit", "1e-8",
                                             "--abs-tol", "1e-8", "--stats"});
  const Table a = rows_of(ref.out), b = rows_of(r.out);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 101u);
  // The end state, prey and pred (the substitution "ratio" is computed from the state
  // at the start of the last step, which depends on its length).
  for (std::size_t j : {1, 2}) EXPECT_NEAR(b.back()[j], a.back()[j], 1e-6) << "column " << j;
  // SciPy's RK45 at rtol = atol = 1e-8 takes 3,746 evaluations with max_step 0.1
  // (the file's), 2,828 with 0.5 or none.
  EXPECT_LE(stat(r.err, "evaluations"), 3746);
  const Result wide =
      run_model(kPredatorPrey, {"--method", "dopri5", "--error-limit", "1e-8", "--abs-tol", "1e-8",
                                "--max-step", "0.5", "--stats"});
  EXPECT_LE(stat(wide.err, "evaluations"), 2828);
}

// The SIR model of sir_intervention.MOD by the classical method with a small
// step, the contact rate halved at the time I reaches 500, found by bisection on
// the step: I at t = 0, 1, ..., 100.
std::vector<double> sir_reference() {
  using State = std::array<double, 3>;
  const double gamma = 0.1, h = 1e-3;
  auto f = [&](const State& y, double beta) {
    const double infect = beta * y[0] * y[1] / (y[0] + y[1] + y[2]);
    return State{-infect, infect - gamma * y[1], gamma * y[1]};
  };
  auto rk4 = [&](State y, double beta, double dt) {
    auto add = [](const State& a, const State& k, double c) {
      return State{a[0] + c * k[0], a[1] + c * k[1], a[2] + c * k[2]};
    };
    const State k1 = f(y, beta), k2 = f(add(y, k1, dt / 2), beta), k3 = f(add(y, k2, dt / 2), beta),
                k4 = f(add(y, k3, dt), beta);
    for (int i = 0; i < 3; ++i) y[i] += dt / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    return y;
  };
  auto advance = [&](State& y, double& t, double target, double beta) {
    while (t < target) {
      const double dt = std::min(h, target - t);
      y = rk4(y, beta, dt);
      t = target - t <= h ? target : t + dt;
    }
  };
  // The event: the step in which I passes 500, then bisection on a part of it.
  State y = {9990.0, 10.0, 0.0};
  double t = 0.0;
  while (rk4(y, 0.3, h)[1] <= 500.0) y = rk4(y, 0.3, h), t += h;
  double lo = 0.0, hi = h;
  for (int k = 0; k < 60; ++k) ((rk4(y, 0.3, (lo + hi) / 2)[1] > 500.0) ? hi : lo) = (lo + hi) / 2;
  const double event = t + hi;

  std::vector<double> I;
  y = {9990.0, 10.0, 0.0};
  t = 0.0;
  double beta = 0.3;
  for (int n = 0; n <= 100; ++n) {
    if (beta == 0.3 && n > event) {
      advance(y, t, event, beta);
      beta = 0.15;
    }
    advance(y, t, n, beta);
    I.push_back(y[1]);
  }
  return I;
}

// The largest relative difference of I in the run's rows from REF.
double largest_deviation(const Table& rows, const std::vector<double>& ref) {
  EXPECT_EQ(rows.size(), ref.size());
  double worst = 0.0;
  for (std::size_t n = 0; n < rows.size() && n < ref.size(); ++n) {
    EXPECT_EQ(rows[n][0], static_cast<double>(n));
    worst = std::max(worst, std::fabs(rows[n][2] - ref[n]) / ref[n]);
  }
  return worst;
}

TEST(MethodOption, Dopri5LocatesAConditionInsideTheStep) {
  const std::vector<double> ref = sir_reference();
  // The file's own maximum step, 0.1.
  const Result r =
      run_model(kSir, {"--method", "dopri5", "--error-limit", "1e-10", "--abs-tol", "1e-8"});
  EXPECT_LT(largest_deviation(rows_of(r.out), ref), 1e-6);
  // England's method lets the policy act at the end of the step in which I passed
  // 500: off by far more.
  const Result e = run_model(kSir, {"--error-limit", "1e-10"});
  EXPECT_GT(largest_deviation(rows_of(e.out), ref), 1e-4);
}

TEST(MinStepWarning, StepsHeldAtTheMinimumAreReportedForEveryMethod) {
  const std::string text =
      "the step was held at its minimum for 1000 steps from t = 0: the results may be "
      "inaccurate; the model may be stiff (try --method bdf)\n";
  for (const char* method : {"england", "dopri5"}) {
    SCOPED_TRACE(method);
    // No step can meet a limit of 1e-300: every step is held at the minimum 0.01.
    const Result r =
        run_model(kDecay, {"--method", method, "--error-limit", "1e-300", "--abs-tol", "1e-300",
                           "--min-step", "0.01", "--step", "0.01", "--stats"});
    EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    EXPECT_EQ(stat(r.err, "min_step_hits"), 1000);
    // A run whose steps are free says nothing.
    const Result free = run_model(kDecay, {"--method", method});
    EXPECT_EQ(free.err.find("held at its minimum"), std::string::npos) << free.err;
  }
}

}  // namespace
}  // namespace zv::cli
