// The settings of a batch run as typed on a command line or passed from Python:
// simulation options, start values by name and the session switches. Applied to
// a session after its load; they change that run only, never the model file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/zvdata.h"
#include "simulation/methods.h"

namespace zv {

// A simulation option as typed: the slot it fills and its text.
struct TimeOptionValue {
  const char* flag = "";  // e.g. "--end"
  DIGDOUBLE SIMDESCRTYPE::*slot = nullptr;
  std::string text;
};

struct RunSettings {
  std::string command = "run";  // the subcommand, for messages
  std::string model;
  LANGUAGETYPE language = ENGLISH;
  std::optional<std::uint64_t> seed;
  bool range_check = true;
  bool relative_error = true;
  bool classic_integration = false;
  bool classic_end_time = false;
  bool classic_loop_end = false;
  bool classic_random_state = false;
  bool classic_record_grid = false;
  bool classic_difference = false;
  bool machine_code = true;         // stage programs as machine code (off: interpreted)
  std::string method = "england";   // a name of the method table (methods.h)
  double abs_tol = kDefaultAbsTol;  // absolute tolerance of the methods that take one
  // Typed by the user: then they win over what the model file names.
  bool method_given = false;
  bool abs_tol_given = false;
  int max_runs = 1000;
  bool stats = false;
  std::vector<TimeOptionValue> times;  // in the order typed
  std::vector<std::string> sets;       // NAME=VALUE, in the order typed
  std::vector<std::string>
      record_vars;  // recorded instead of the file's (UTF-8); empty: the file's
};

// A rule older results were made with, kept behind a switch that is off by default.
// The batch commands' switches, the Python keywords and the session flags are all
// made from kClassicRules; `--classic` turns every one on.
struct ClassicRule {
  const char* flag;     // the switch of run, sweep and plot
  const char* keyword;  // the Python keyword
  const char* help;     // its --help text
  bool RunSettings::*setting;
  bool ZVDATA::*global;
};
inline constexpr ClassicRule kClassicRules[] = {
    {"--classic-integration", "classic_integration",
     "functions and substitutions held through a step,\nas older results were made",
     &RunSettings::classic_integration, &ZVDATA::GCLASSIC},
    {"--classic-end-time", "classic_end_time",
     "the last step may end past the end time,\nas older results were made",
     &RunSettings::classic_end_time, &ZVDATA::GCLASSICEND},
    {"--classic-loop-end", "classic_loop_end",
     "a parameter loop ends where the sum of its steps\nrounds past its end value, as older "
     "results were made",
     &RunSettings::classic_loop_end, &ZVDATA::GCLASSICLOOP},
    {"--classic-random-state", "classic_random_state",
     "a state or difference variable with a random start\nvalue is drawn anew at every step "
     "where a formula\nreads it, as older results were made",
     &RunSettings::classic_random_state, &ZVDATA::GCLASSICRANDOM},
    {"--classic-record-grid", "classic_record_grid",
     "the recording grid found again from the time after\nevery step, which can lose a grid "
     "point or the end\ntime by a rounding error, as older results were made",
     &RunSettings::classic_record_grid, &ZVDATA::GCLASSICGRID},
    {"--classic-difference", "classic_difference",
     "difference equations read the state at the start of\nthe step that reaches a grid point, "
     "as older results\nwere made",
     &RunSettings::classic_difference, &ZVDATA::GCLASSICDIFF},
};

// The simulation option FLAG ("--end", "--record" ...) with its text, or an
// option with an empty flag when there is no such option (run_option_table.h).
TimeOptionValue time_option(const std::string& flag, const std::string& text);

// Why the settings were refused; code ERROK when they were taken.
struct RunSettingsFault {
  std::string option;  // "--end", "--set a=b", or empty for the options as a whole
  MSGCODE code = ERROK;
  std::string addinfo;        // extra text of the message (single-byte)
  bool unknown_name = false;  // --set names no variable; addinfo is the name
  std::string text = {};      // a message of its own (UTF-8) instead of the code's
};

// The switches a load must already see: language, seed, range check, error
// measure, the classic rules and the integration method (a name the method table
// lacks leaves England's method: the front ends refuse such names first).
void apply_session_switches(ZVDATA& zv, const RunSettings& s);

// After a load, which set the method and absolute tolerance the file names: the
// ones S was given (--method, --abs-tol, method=, abs_tol=) win over the file's.
void apply_given_method(ZVDATA& zv, const RunSettings& s);

// Applies the simulation options, start values and recorded variables of S to the
// loaded model, the options checked as the options dialog does, the loop texts
// after the other start values. A recorded name that is no equation variable is
// refused with IFVARNOTFOUND, the message naming the variables there are.
RunSettingsFault apply_run_settings(ZVDATA& zv, const RunSettings& s);

// The message of a refusal as terminal text (UTF-8, one line ended by "\n"),
// "zorvek COMMAND: OPTION: " and the system's message line.
std::string run_settings_fault_text(ZVDATA& zv, const RunSettings& s, const RunSettingsFault& f);

// The message line of CODE as terminal text: UTF-8, line breaks for CRs.
std::string message_terminal_text(ZVDATA& zv, MSGCODE code, std::string_view addinfo,
                                  ERRLEVELTYPE level);

}  // namespace zv
