// The methods that locate events (dopri5, bdf, auto) against exact or independent
// solutions: a condition that changes inside a step, the switching times of step,
// pulse and ramp as step boundaries, and stiff models against SciPy's Radau.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace zv {
namespace {

using Rows = std::vector<std::vector<double>>;

// The rows of a CSV text after its header: time first.
Rows csv_rows(const std::string& csv) {
  Rows rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

// Runs model file FILE with zorvek run and ARGS; the rows it recorded.
Rows run_file(const std::string& file, const cli::Args& args) {
  cli::Args all = {"run", file};
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const int status = cli::run_cli(all, out, err);
  EXPECT_EQ(status, 0) << err.str();
  return csv_rows(out.str());
}

// Runs the readable model TEXT (written to a file named after NAME).
Rows run_text(const std::string& name, const std::string& text, const cli::Args& args) {
  const std::string file = testing::TempDir() + "event_methods_" + name + ".zvm";
  {
    std::ofstream f(file);
    f << text;
  }
  Rows rows = run_file(file, args);
  std::remove(file.c_str());
  return rows;
}

// The tolerances each method is run with: the error limit (relative) and abs-tol.
cli::Args tolerances(const std::string& method, const char* rtol, const char* atol) {
  return {"--method", method, "--error-limit", rtol, "--abs-tol", atol, "--min-step", "1e-12"};
}

// ---- A condition located inside the step ----

// SIR with the contact rate halved when I passes 500 (sir_intervention.MOD), solved
// by the classical method at a step of 1e-3, the event found by bisection on the
// step that passes it: I at t = 0, 1, ..., 100.
std::vector<double> sir_reference() {
  using State = std::array<double, 3>;
  const double gamma = 0.1, h = 1e-3;
  auto f = [&](const State& y, double beta) {
    const double infect = beta * y[0] * y[1] / (y[0] + y[1] + y[2]);
    return State{-infect, infect - gamma * y[1], gamma * y[1]};
  };
  auto rk4 = [&](const State& y, double beta, double dt) {
    auto add = [](const State& a, const State& k, double c) {
      return State{a[0] + c * k[0], a[1] + c * k[1], a[2] + c * k[2]};
    };
    const State k1 = f(y, beta), k2 = f(add(y, k1, dt / 2), beta);
    const State k3 = f(add(y, k2, dt / 2), beta), k4 = f(add(y, k3, dt), beta);
    State r = y;
    for (int i = 0; i < 3; ++i) r[i] += dt / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    return r;
  };
  auto advance = [&](State& y, double& t, double target, double beta) {
    while (t < target) {
      const double dt = std::min(h, target - t);
      y = rk4(y, beta, dt);
      t = target - t <= h ? target : t + dt;
    }
  };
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

TEST(EventMethods, EachLocatingMethodMeetsTheSirInterventionAtEveryRecordingPoint) {
  const std::vector<double> ref = sir_reference();
  const std::string file = std::string(ZV_TEST_DATA_DIR) + "/cli/sir_intervention.MOD";
  for (const char* method : {"dopri5", "bdf", "auto"}) {
    SCOPED_TRACE(method);
    // The file's own maximum step, 0.1.
    const Rows rows = run_file(file, tolerances(method, "1e-10", "1e-8"));
    ASSERT_EQ(rows.size(), ref.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
      EXPECT_EQ(rows[n][0], static_cast<double>(n));
      EXPECT_NEAR(rows[n][2], ref[n], 1e-6 * ref[n]) << "t = " << n;
    }
  }
}

// ---- Time functions: their switching times end the steps ----

struct TimeCase {
  const char* name;
  const char* equation;  // of the state x, from 0 at t = 0
  const char* values;    // the parameters, one "name = value" a line
  double end;
  std::function<double(double)> exact;
};

// One dose of R for a time D from T0, then elimination at rate K: its part at T.
double infusion(double t, double t0, double d, double r, double k) {
  if (t <= t0) return 0.0;
  if (t <= t0 + d) return r / k * (1.0 - std::exp(-k * (t - t0)));
  return r / k * (1.0 - std::exp(-k * d)) * std::exp(-k * (t - t0 - d));
}

const TimeCase kTimeCases[] = {
    {"step_at_a_parameters_time", "step(2, t0) - x", "t0 = 3.3", 10.0,
     [](double t) { return t < 3.3 ? 0.0 : 2.0 * (1.0 - std::exp(-(t - 3.3))); }},
    // The switching time as a formula with a conditional: found at every step.
    {"step_at_a_formulas_time", "step(2, if(t0 > 1, 2*t0, 1) + 0*lookup(t0, 0, 0, 9, 1)) - x",
     "t0 = 1.65", 10.0,
     [](double t) { return t < 3.3 ? 0.0 : 2.0 * (1.0 - std::exp(-(t - 3.3))); }},
    {"ramp_held_from_its_end", "ramp(0.5, 1.7, 6.2) - x", "", 12.0,
     [](double t) {
       auto rising = [](double s) { return 0.5 * (s - 1.0 + std::exp(-s)); };
       if (t <= 1.7) return 0.0;
       if (t <= 6.2) return rising(t - 1.7);
       const double held = 0.5 * 4.5;
       return held + (rising(4.5) - held) * std::exp(-(t - 6.2));
     }},
    // 0.1 has no double: the switches sit where the pulse's own comparison says.
    {"pulses_of_a_period_no_double_holds", "pulse(0.05, 0.05, 0.1)", "", 10.0,
     [](double t) { return t / 2.0; }},
    // Pharmacokinetics: 100 infused over half an hour every 12 h for 5 days (the
    // dose at 120.25 is stopped by the step), one compartment, elimination 0.1/h.
    {"pulse_dosing_for_five_days", "100/dur*pulse(0.25, dur, 12)*(1 - step(1, 120)) - k*x",
     "dur = 0.5\n  k = 0.1", 144.0,
     [](double t) {
       double a = 0.0;
       for (int j = 0; j < 10; ++j) a += infusion(t, 0.25 + 12.0 * j, 0.5, 200.0, 0.1);
       return a;
     }},
};

std::string time_model(const TimeCase& c) {
  std::ostringstream m;
  m << "model: " << c.name << "\nequations:\n  x. = " << c.equation << "\nvalues:\n  x = 0.0\n";
  if (*c.values) m << "  " << c.values << "\n";
  m << "options:\n  start = 0.0\n  end = " << c.end
    << "\n  record = 1.0\n  min-step = 1e-12\n  max-step = 1.0\n  step = 0.01\n"
       "  error-limit = 1e-6\nrecord: x\n";
  return m.str();
}

TEST(EventMethods, TimeFunctionsSwitchOnStepBoundariesAndMeetTheirClosedForms) {
  // Tolerances at which a step across a switch is off by far more than 1e-6.
  struct MethodCase {
    const char* method;
    const char* rtol;
    const char* atol;
  };
  const MethodCase methods[] = {
      {"dopri5", "1e-6", "1e-8"}, {"bdf", "1e-8", "1e-8"}, {"auto", "1e-6", "1e-8"}};
  for (const TimeCase& c : kTimeCases) {
    for (const MethodCase& m : methods) {
      SCOPED_TRACE(std::string(c.name) + " with " + m.method);
      const Rows rows = run_text(c.name, time_model(c), tolerances(m.method, m.rtol, m.atol));
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.end) + 1);
      for (const auto& row : rows) {
        const double want = c.exact(row[0]);
        // Relative, and absolute where the value is below 1 (a ramp's start).
        EXPECT_NEAR(row[1], want, 1e-6 * std::max(std::fabs(want), 1.0)) << "t = " << row[0];
      }
    }
  }
}

// ---- Stiff models against SciPy's Radau ----

// Reference rows {t, states...} made by scripts/stiff_reference.py:
// SciPy 1.10.1 solve_ivp(method="Radau"), Robertson at rtol=1e-12, atol=1e-20.
const std::vector<std::vector<double>> kRobertson = {
    {0, 1, 0, 0},
    {10000, 0.10730042853779566, 4.8001669725711512e-07, 0.8926990914455103},
    {20000, 0.066567951589453112, 2.8500008544414619e-07, 0.93343176341046485},
    {30000, 0.048994834069986073, 2.0594224893922222e-07, 0.95100495998776824},
    {40000, 0.038983377085483592, 1.6217683159097079e-07, 0.96101646073768809},
    {50000, 0.032459854969648393, 1.3413961008659763e-07, 0.96754001089074571},
    {60000, 0.027851082581805128, 1.145554685657704e-07, 0.97214880286273053},
    {70000, 0.024412776198768828, 1.0006391452390053e-07, 0.97558712373732093},
    {80000, 0.021744725207842645, 8.8888051835624467e-08, 0.97825518590410998},
    {90000, 0.019611678304401907, 7.9996384796283485e-08, 0.98038824169921746},
    {100000, 0.017865921142100331, 7.2747514684366445e-08, 0.98213400611038948},
};
// Van der Pol, mu = 1000, from (2, 0): Radau at rtol=1e-12, atol=1e-12.
const std::vector<std::vector<double>> kVanDerPol = {
    {0, 2, 0},
    {500, 1.5967689510553651, -0.0010303911878334483},
    {1000, -1.863646254811508, 0.00075354308654221574},
    {1500, -1.3547459194980807, 0.0016217887275517659},
    {2000, 1.7061677321789845, -0.00089280970101193475},
    {2500, -1.9465395178043117, 0.00069793038915622638},
    {3000, -1.5106069367597537, 0.0011783800006993327},
};

const char kVanDerPolModel[] =
    "model: Van der Pol\nequations:\n  x. = y\n  y. = mu*(1 - x*x)*y - x\n"
    "values:\n  x = 2.0\n  y = 0.0\n  mu = 1000.0\n"
    "options:\n  start = 0.0\n  end = 3000.0\n  record = 500.0\n  min-step = 1e-12\n"
    "  max-step = 100.0\n  step = 1e-6\n  error-limit = 1e-8\nrecord: x, y\n";

TEST(EventMethods, StiffModelsAgreeWithRadauForBdfAndAuto) {
  const std::string robertson = std::string(ZV_TEST_DATA_DIR) + "/../../examples/robertson.MOD";
  for (const char* method : {"bdf", "auto"}) {
    SCOPED_TRACE(method);
    const Rows r = run_file(robertson, {"--method", method, "--error-limit", "1e-8", "--abs-tol",
                                        "1e-14", "--record", "10000"});
    ASSERT_EQ(r.size(), kRobertson.size());
    for (std::size_t n = 0; n < r.size(); ++n) {
      EXPECT_EQ(r[n][0], kRobertson[n][0]);
      for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(r[n][i], kRobertson[n][i], 1e-4 * std::fabs(kRobertson[n][i]))
            << "t = " << r[n][0] << ", y" << i;
        EXPECT_GE(r[n][i], -1e-12);
      }
    }
    const Rows v = run_text("van_der_pol", kVanDerPolModel, tolerances(method, "1e-8", "1e-10"));
    ASSERT_EQ(v.size(), kVanDerPol.size());
    for (std::size_t n = 0; n < v.size(); ++n) {
      EXPECT_EQ(v[n][0], kVanDerPol[n][0]);
      for (int i = 1; i <= 2; ++i)
        EXPECT_NEAR(v[n][i], kVanDerPol[n][i], 1e-4 * std::fabs(kVanDerPol[n][i]))
            << "t = " << v[n][0];
    }
  }
}

}  // namespace
}  // namespace zv
