// The Start command without its window: a single run with the repetitions a policy
// asks for, or a run per value of the parameter loop, and the report of how it ended.
#pragma once

#include <cstdint>

#include "session/zvdata.h"

namespace zv {

struct RunLimits {
  // Runs after which a loop or repetition that would go on is stopped; 0: none.
  int max_runs = 0;
};

// How the Start command ended, ready to be shown as a message.
struct RunReport {
  MSGCODE err = ERROK;         // result of the last run, 0 when it ended without error
  MSGCODE code = MESSIMEND;    // message code to show
  ERRLEVELTYPE level = INFO;   // SEVERE for an error
  DGLSTYPE addinfo;            // extra text of the message, the duration included
  int runs = 0;                // runs made
  bool limit_reached = false;  // stopped by RunLimits::max_runs
  std::uint32_t millis = 0;    // duration
};

// One run with its repetitions; sets SIMMODE to USERSTOP or RUNNING on return.
MSGCODE SIMULATEMODEL(ZVDATA& zv, const RunLimits& limits, RunReport& report);

// Runs the active model as the Start command does and reports the end. SIMMODE is
// INACTIVE afterwards; GERROR is left 0 (the report carries the code).
RunReport run_start_command(ZVDATA& zv, const RunLimits& limits);

// True when the parameter loop L takes the value ACT (the sum of its steps so far).
// A sum within a millionth of a step of the end value is that value, since the
// rounding of the sum would otherwise drop or shift the last run the user typed;
// CLASSIC keeps the plain test ACT <= end.
bool loop_takes(const LOOPDESCR& L, bool CLASSIC, double& ACT);

}  // namespace zv
