/*
 * Holds the table of integration methods, each line pairing a name, menu text and traits with the
 * function that builds its stepper, and answers lookups by exact name or by index. It also gives a
 * comma-joined list of the names. The Euler and RK4 lines build fixed-step Runge-Kutta steppers
 * from their tableaux, and the Dormand-Prince line builds an embedded one.
 */
#include "simulation/methods.h"

#include "simulation/bdf_method.h"
#include "simulation/explicit_rk.h"

namespace zv {
namespace {

std::unique_ptr<Stepper> make_euler(const StepperSetup& s) {
  return make_fixed_rk(kEulerTableau, s);
}
std::unique_ptr<Stepper> make_rk4(const StepperSetup& s) { return make_fixed_rk(kRK4Tableau, s); }
std::unique_ptr<Stepper> make_dopri5(const StepperSetup& s) {
  return make_embedded_rk(kDopri5Tableau, s);
}

// name, menu text, order, adaptive, stiff, stepper
constexpr Method kMethods[] = {
    {"england", "&England (adaptive RK4)", 4, true, false, nullptr},
    {"euler", "E&uler (fixed step)", 1, false, false, make_euler},
    {"rk4", "&RK4 (fixed step)", 4, false, false, make_rk4},
    {"dopri5", "&Dormand-Prince 5(4)", 5, true, false, make_dopri5},
    {"bdf", "&BDF (stiff, CVODE)", 5, true, true, make_bdf},
    {"auto", "&Automatic (Dormand-Prince, BDF when stiff)", 5, true, true, make_auto},
};

}  // namespace

std::span<const Method> methods() { return kMethods; }

int find_method(std::string_view NAME) {
  for (std::size_t i = 0; i < std::size(kMethods); ++i)
    if (NAME == kMethods[i].name) return static_cast<int>(i);
  return -1;
}

const Method& method_at(std::uint8_t INDEX) {
  return INDEX < std::size(kMethods) ? kMethods[INDEX] : kMethods[0];
}

std::string method_names() {
  std::string s;
  // The separator goes in only once s holds a name, so the list never starts with a comma.
  for (const Method& m : kMethods) s += (s.empty() ? "" : ", ") + std::string(m.name);
  return s;
}

}  // namespace zv
