// The integration methods a run can use: one line per method, read by the
// command line (--method), the Python module (method=) and the desktop menu.
// England's method is line 0, the default; its steps are the driver's own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "simulation/stepper.h"

namespace zv {

// The absolute tolerance a session starts with; a model file names another only
// when it differs.
inline constexpr double kDefaultAbsTol = 1e-6;

struct Method {
  const char* name;  // as --method and method= take it
  const char* menu;  // the desktop menu's item
  int order;
  bool adaptive;  // controls its step by an error estimate (else the run's step, fixed)
  bool stiff;     // fit for stiff models
  // Its stepper for a run; empty for England's method, which the driver steps itself.
  std::unique_ptr<Stepper> (*make)(const StepperSetup&);
};

// Every method, England's first.
std::span<const Method> methods();

// The line of the method named NAME (exactly), or -1.
int find_method(std::string_view NAME);

// The line INDEX of the table (England's for an index outside it).
const Method& method_at(std::uint8_t INDEX);

// "england, euler, rk4, dopri5": the names, for messages and help.
std::string method_names();

}  // namespace zv
