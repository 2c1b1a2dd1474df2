// Functions and substitutions read by derivatives are computed at every stage of
// an integration step, so a model that reads them is integrated to fourth order;
// the classic rule holds them for the whole step. Random draws stay held for the
// whole step, and every shipped example agrees with an independent solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "commands/model_commands.h"
#include "commands/run_options.h"
#include "common/test_model.h"
#include "model/model_builder.h"
#include "session/random_values.h"
#include "simulation/driver.h"
#include "simulation/equation_groups.h"

namespace zv {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

// Runs the active model as the Start command does (start values of functions and
// substitutions first); its random draws seeded with SEED unless it is 0.
void run_active_model(ZVDATA& zv, std::uint64_t seed) {
  RESETFUNCVALUES(zv.ACTMOD);
  RESETSUBST(zv.ACTMOD);
  EXPECT_EQ(CALCENDOGEN(zv), ERROK);
  if (seed != 0) seed_random(zv, seed);
  zv.SIMMODE = RUNNING;
  EXPECT_EQ(MODSIMUL(zv), ERROK);
  zv.SIMMODE = INACTIVE;
}

struct Options {
  double tend = 1.0, tstep = 1.0, maxstep = 0.1, errlimit = 1e10;
  double minstep = 0.0;
  std::uint64_t seed = 0;  // seeds the random draws of the run itself (0: not)
};

// Runs the active model with the options O under an absolute error limit (by
// default steps fixed at maxstep: the error limit never rejects one) and returns
// the final value of NAME.
double final_value(ZVDATA& zv, const char* name, const Options& o, bool classic) {
  INITSIMDESCR(zv.SDESCR);
  zv.SDESCR.TSTART.DIG = 0.0;
  zv.SDESCR.TEND.DIG = o.tend;
  zv.SDESCR.TSTEP.DIG = o.tstep;
  zv.SDESCR.MINSTEP.DIG = o.minstep;
  zv.SDESCR.MAXSTEP.DIG = o.maxstep;
  zv.SDESCR.STEP.DIG = o.maxstep;
  zv.SDESCR.ERRRANGE.DIG = o.errlimit;
  zv.GRELATIV = false;
  zv.GCLASSIC = classic;
  run_active_model(zv, o.seed);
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

TEST(StageAuxiliaries, RandomDrawsStayHeldForTheWholeStep) {
  // The derivative reads a function that holds a draw. Each step draws once, and its
  // six stages and repeated attempts all see that draw: under an error limit far
  // below what a draw changing inside an attempt would cost, no step is forced to
  // the minimal step, and the draws replayed from the seed are one per accepted
  // step although attempts were rejected.
  ZVDATA zv;
  define_model(zv, {"x. = f", "f = w - x"});
  ASSERT_EQ(set_start_value(zv, zv.ACTMOD, static_cast<std::int16_t>(var(zv, "w")), "R(0,1)").code,
            ERROK);
  const std::uint64_t seed = 2024;
  final_value(zv, "x", {4.0, 1.0, 0.5, 1e-10, 1e-4, seed}, false);
  const RunStats& s = zv.GSTATS;
  ASSERT_GT(s.rejected, 0u);  // else the attempts could not show whether they draw anew
  EXPECT_EQ(s.min_step_hits, 0u);
  RandomEngine replay(seed);
  std::uint64_t draws = 0;
  while (!(replay == zv.RANDGEN) && draws <= s.evaluations) replay(), ++draws;
  EXPECT_EQ(draws, s.steps);
  EXPECT_GT(s.steps, 4u);
}

// ---- Shipped examples against independent solutions ----------------------------

template <std::size_t N>
using State = std::array<double, N>;

// Y + C*K.
template <std::size_t N>
State<N> plus(const State<N>& y, double c, const State<N>& k) {
  State<N> r;
  for (std::size_t i = 0; i < N; ++i) r[i] = y[i] + c * k[i];
  return r;
}

// Classical Runge-Kutta over the hand-written equations F (which do not read the
// time) from Y at time 0 to time T, in equal steps of at most H.
template <std::size_t N, class F>
State<N> runge_kutta4(F f, State<N> y, double T, double H) {
  const long n = std::max(1L, std::lround(std::ceil(T / H)));
  const double h = T / static_cast<double>(n);
  for (long s = 0; s < n; ++s) {
    const State<N> k1 = f(y), k2 = f(plus(y, h / 2, k1)), k3 = f(plus(y, h / 2, k2)),
                   k4 = f(plus(y, h, k3));
    for (std::size_t i = 0; i < N; ++i) y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  }
  return y;
}

// Predator and prey (birth 1.1, gain 0.25, death 0.4, hunt 0.4) from 10 and 10:
// prey, pred and eaten at time T.
State<3> predator_prey(double T) {
  const auto f = [](const State<2>& y) {
    const double eaten = 0.4 * y[0] * y[1];
    return State<2>{1.1 * y[0] - eaten, 0.25 * eaten - 0.4 * y[1]};
  };
  const State<2> y = runge_kutta4(f, State<2>{10.0, 10.0}, T, 1e-4);
  return {y[0], y[1], 0.4 * y[0] * y[1]};
}

// The epidemic (beta 0.3, gamma 0.1) from S, I, R = 990, 10, 0 at time T.
State<3> sir_epidemic(double T) {
  const auto f = [](const State<3>& y) {
    const double infect = 0.3 * y[0] * y[1] / (y[0] + y[1] + y[2]), recover = 0.1 * y[1];
    return State<3>{-infect, infect - recover, recover};
  };
  return runge_kutta4(f, State<3>{990.0, 10.0, 0.0}, T, 1e-3);
}

// The damped oscillator x'' = -4x - 0.1x' from x = 1, v = 0: x, v and the energy.
State<3> oscillator(double T) {
  const double g = 0.05, w = std::sqrt(4.0 - g * g), decay = std::exp(-g * T);
  const double x = decay * (std::cos(w * T) + g / w * std::sin(w * T));
  const double v = -decay * 4.0 / w * std::sin(w * T);
  return {x, v, (v * v + 4.0 * x * x) / 2.0};
}

// The stock at whole time T, period by period: 10 leave each period, and the order
// (0 at first) becomes 30 when the stock falls below 20 and 0 when it rises above 60.
double inventory_stock(double T) {
  double stock = 50.0, order = 0.0;
  for (int k = 0; k < T; ++k) {
    const double before = stock;
    stock += order - 10.0;
    // The value changes act when their condition becomes true.
    if (stock < 20.0 && !(before < 20.0)) order = 30.0;
    if (stock > 60.0 && !(before > 60.0)) order = 0.0;
  }
  return stock;
}

// The random examples draw anew in every step, so their solution is that of the
// draws they are given: they run with fixed steps of kRandomStep and the draws
// seeded with kRandomSeed, and the solution replays the draws and solves each
// step exactly with its draw held.
constexpr double kRandomStep = 1.0 / 16.0;
constexpr std::uint64_t kRandomSeed = 1234;

// Decay with lambda from R(0.05,0.15), from M = 100: M and the last step's half-life.
State<2> random_decay(double T) {
  RandomEngine draws(kRandomSeed);
  double M = 100.0, lambda = 0.0;
  for (long k = 0; k < std::lround(T / kRandomStep); ++k) {
    lambda = ERANDOM(draws, 0.05, 0.15);
    M *= std::exp(-lambda * kRandomStep);
  }
  return {M, std::log(2.0) / lambda};
}

// Logistic growth to 100 at the rate 0.5 plus noise from N(0,0.3), from N = 10.
double monte_carlo_growth(double T) {
  RandomEngine draws(kRandomSeed);
  double N = 10.0;
  for (long k = 0; k < std::lround(T / kRandomStep); ++k) {
    const double rate = 0.5 + NRANDOM(draws, std::sqrt(720.0), 0.0, 0.3);
    N = 100.0 / (1.0 + (100.0 / N - 1.0) * std::exp(-rate * kRandomStep));
  }
  return N;
}

struct Reference {
  const char* file;
  const char* name;
  double t;
  double (*solution)(double t);  // the value of NAME at time t
  double errlimit;               // error limit of the run (0: the file's own)
  double tolerance;              // relative
  // The value depends on a derivative that reads a function or a substitution, so
  // that the classic rule moves it.
  bool classic_differs;
  bool random = false;  // fixed steps and seeded draws (see kRandomStep)
};

const Reference kReferences[] = {
    // Prey at 5, 10 and 50 at the error limit 1e-8; the solution agrees with an
    // independent DOP853 run (rtol 1e-12): 0.02418, 1.1226 and 0.07484.
    {"predator_prey.MOD", "prey", 5.0, [](double t) { return predator_prey(t)[0]; }, 1e-8, 1e-5,
     true},
    {"predator_prey.MOD", "prey", 10.0, [](double t) { return predator_prey(t)[0]; }, 1e-8, 1e-5,
     true},
    {"predator_prey.MOD", "prey", 50.0, [](double t) { return predator_prey(t)[0]; }, 1e-8, 1e-5,
     true},
    {"predator_prey.MOD", "pred", 20.0, [](double t) { return predator_prey(t)[1]; }, 1e-10, 1e-7,
     true},
    {"predator_prey.MOD", "eaten", 7.5, [](double t) { return predator_prey(t)[2]; }, 1e-10, 1e-7,
     true},
    {"sir_epidemic.MOD", "S", 20.0, [](double t) { return sir_epidemic(t)[0]; }, 0.0, 1e-6, true},
    {"sir_epidemic.MOD", "I", 50.0, [](double t) { return sir_epidemic(t)[1]; }, 0.0, 1e-6, true},
    {"sir_epidemic.MOD", "R", 160.0, [](double t) { return sir_epidemic(t)[2]; }, 0.0, 1e-6, true},
    {"sir_epidemic.MOD", "I", 30.0, [](double t) { return sir_epidemic(t)[1]; }, 1e-10, 1e-7, true},
    // COLD holds at the start and switches heat to power (4) for good: the equation
    // change has no else part. Under the classic rule the first step still reads the
    // heat of the start (0.4); the error it leaves fades with exp(-0.2 t).
    {"thermostat.MOD", "T", 1.0, [](double t) { return 25.0 - 10.0 * std::exp(-0.2 * t); }, 1e-10,
     1e-7, true},
    {"thermostat.MOD", "T", 5.0, [](double t) { return 25.0 - 10.0 * std::exp(-0.2 * t); }, 1e-10,
     1e-7, true},
    {"thermostat.MOD", "T", 20.0, [](double t) { return 25.0 - 10.0 * std::exp(-0.2 * t); }, 1e-10,
     1e-7, true},
    {"thermostat.MOD", "heat", 10.0, [](double) { return 4.0; }, 1e-10, 0.0, false},
    {"drug_dose.MOD", "dose", 6.0, [](double t) { return 500.0 * std::exp2(-t / 6.0); }, 1e-10,
     1e-7, false},
    {"drug_dose.MOD", "dose", 48.0, [](double t) { return 500.0 * std::exp2(-t / 6.0); }, 1e-10,
     1e-7, false},
    {"drug_dose.MOD", "left", 20.0, [](double t) { return 100.0 * std::exp2(-t / 6.0); }, 1e-10,
     1e-7, false},
    {"growth_loop.MOD", "N", 10.0, [](double t) { return std::exp(0.1 * t); }, 1e-10, 1e-7, false},
    {"logistic.MOD", "N", 10.0, [](double t) { return 1000.0 / (1.0 + 99.0 * std::exp(-0.4 * t)); },
     1e-10, 1e-7, false},
    {"logistic.MOD", "N", 40.0, [](double t) { return 1000.0 / (1.0 + 99.0 * std::exp(-0.4 * t)); },
     1e-10, 1e-7, false},
    {"oscillator.MOD", "x", 1.0, [](double t) { return oscillator(t)[0]; }, 1e-10, 1e-7, false},
    {"oscillator.MOD", "x", 20.0, [](double t) { return oscillator(t)[0]; }, 1e-10, 1e-7, false},
    {"oscillator.MOD", "v", 3.0, [](double t) { return oscillator(t)[1]; }, 1e-10, 1e-7, false},
    {"oscillator.MOD", "energy", 10.0, [](double t) { return oscillator(t)[2]; }, 1e-10, 1e-7,
     false},
    // Difference equations and value changes only: the stock is exact.
    {"inventory.MOD", "stock", 4.0, inventory_stock, 0.0, 0.0, false},
    {"inventory.MOD", "stock", 8.0, inventory_stock, 0.0, 0.0, false},
    {"inventory.MOD", "stock", 14.0, inventory_stock, 0.0, 0.0, false},
    {"inventory.MOD", "cost", 30.0, [](double t) { return 0.5 * inventory_stock(t); }, 0.0, 0.0,
     false},
    {"random_decay.MOD", "M", 10.0, [](double t) { return random_decay(t)[0]; }, 0.0, 1e-7, false,
     true},
    {"random_decay.MOD", "M", 40.0, [](double t) { return random_decay(t)[0]; }, 0.0, 1e-7, false,
     true},
    {"random_decay.MOD", "half", 20.0, [](double t) { return random_decay(t)[1]; }, 0.0, 1e-14,
     false, true},
    {"monte_carlo_growth.MOD", "N", 5.0, monte_carlo_growth, 0.0, 1e-7, false, true},
    {"monte_carlo_growth.MOD", "N", 20.0, monte_carlo_growth, 0.0, 1e-7, false, true},
};

// The engine's value of the row's variable at the row's time, the example run as the
// Start command runs it; CLASSIC as --classic-integration runs it.
double example_value(const Reference& r, bool classic) {
  ZVDATA zv;
  const LoadOutcome out =
      load_model_command(zv, std::string(ZV_TEST_DATA_DIR) + "/../../examples/" + r.file);
  EXPECT_EQ(out.code, ERROK) << r.file;
  if (out.code != ERROK) return std::nan("");
  SIMDESCRTYPE& o = zv.SDESCR;
  o.TEND.DIG = r.t;
  if (r.random) {
    o.MINSTEP.DIG = 0.0;
    o.STEP.DIG = o.MAXSTEP.DIG = kRandomStep;
    o.ERRRANGE.DIG = 1e10;
  } else if (r.errlimit > 0.0) {
    o.ERRRANGE.DIG = r.errlimit;
    o.MINSTEP.DIG = 1e-9;
    o.STEP.DIG = 1e-3;
  }
  zv.GCLASSIC = classic;
  run_active_model(zv, r.random ? kRandomSeed : 0);
  return zv.ACTMOD.MYVEC[var(zv, r.name)];
}

TEST(StageAuxiliaries, ExamplesAgreeWithIndependentSolutions) {
  for (const Reference& r : kReferences) {
    const double want = r.solution(r.t);
    EXPECT_NEAR(example_value(r, false) / want, 1.0, r.tolerance)
        << r.file << " " << r.name << " at " << r.t;
  }
}

TEST(StageAuxiliaries, ClassicRuleMissesTheExamplesThatReadAuxiliaries) {
  // Held through the step, what a derivative reads of an auxiliary is integrated to
  // first order; the error estimate cannot see it. Examples whose derivatives read
  // none run bit for bit as under the default rule.
  for (const Reference& r : kReferences) {
    const double classic = example_value(r, true);
    if (r.classic_differs)
      EXPECT_GT(std::fabs(classic / r.solution(r.t) - 1.0), 10.0 * r.tolerance)
          << r.file << " " << r.name << " at " << r.t;
    else
      EXPECT_EQ(classic, example_value(r, false)) << r.file << " " << r.name << " at " << r.t;
  }
}

}  // namespace
}  // namespace zv
