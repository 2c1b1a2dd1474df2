#include "cli/run_options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/numbers.h"
#include "base/text_encoding.h"
#include "cli/batch_host.h"
#include "cli/option_checks.h"
#include "commands/batch_session.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "commands/run_options.h"
#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "session/messages.h"
#include "session/random_values.h"
#include "simulation/methods.h"
#include "simulation/min_step_watch.h"

namespace zv::cli {
namespace {

constexpr const char* kRunGroup = "Run options (this run only; the file is not changed)";

// The simulation options a command line can set, with the dialog's slots.
struct TimeOption {
  const char* flag;
  const char* value_name;
  const char* help;
  DIGDOUBLE SIMDESCRTYPE::*slot;
};
constexpr TimeOption kTimeOptions[] = {
    {"--start", "T", "start time", &SIMDESCRTYPE::TSTART},
    {"--end", "T", "end time", &SIMDESCRTYPE::TEND},
    {"--record", "DT", "recording interval", &SIMDESCRTYPE::TSTEP},
    {"--min-step", "H", "smallest step", &SIMDESCRTYPE::MINSTEP},
    {"--max-step", "H", "largest step", &SIMDESCRTYPE::MAXSTEP},
    {"--step", "H", "first step", &SIMDESCRTYPE::STEP},
    {"--error-limit", "E", "error limit of a step", &SIMDESCRTYPE::ERRRANGE},
};

CLI::Validator assignment() {
  return CLI::Validator(
      [](std::string& v) {
        const std::size_t eq = v.find('=');
        return eq != std::string::npos && eq > 0 ? std::string() : "'" + v + "' is not NAME=VALUE";
      },
      "");
}

void add_time_options(CLI::App& cmd, RunSettings& s) {
  for (const TimeOption& o : kTimeOptions) {
    cmd.add_option_function<std::string>(
           o.flag,
           [&s, &o](const std::string& v) {
             s.times.push_back({o.flag, o.slot, v});
           },
           o.help)
        ->type_name(o.value_name)
        ->group(kRunGroup);
  }
}

// A name of the method table.
CLI::Validator method_name() {
  return CLI::Validator(
      [](std::string& v) {
        return find_method(v) >= 0
                   ? std::string()
                   : "unknown method '" + v + "'; the methods are: " + method_names();
      },
      "");
}

// A positive number.
CLI::Validator positive() {
  return CLI::Validator(
      [](std::string& v) {
        char* end = nullptr;
        const double x = std::strtod(v.c_str(), &end);
        return !v.empty() && *end == '\0' && x > 0.0 && x < HUGE_VAL
                   ? std::string()
                   : "'" + v + "' is not a positive number";
      },
      "");
}

void add_method_options(CLI::App& cmd, RunSettings& s) {
  std::string help = "integration method: " + method_names() + "\n(default england)";
  cmd.add_option("--method", s.method, help)
      ->check(method_name())
      ->type_name("NAME")
      ->group(kRunGroup);
  cmd.add_option("--abs-tol", s.abs_tol,
                 "absolute tolerance of dopri5 beside the error limit,\n"
                 "which is its relative tolerance (default 1e-6)")
      ->check(positive())
      ->type_name("A")
      ->group(kRunGroup);
}

void add_switches(CLI::App& cmd, RunSettings& s) {
  cmd.add_option_function<std::uint64_t>(
         "--seed", [&s](const std::uint64_t& v) { s.seed = v; },
         "seed of the random values, for a repeatable run")
      ->check(whole_number(kSeedRule))
      ->type_name("N")
      ->group(kRunGroup);
  add_language_option(cmd, s.language)->group(kRunGroup);
  cmd.add_flag_callback(
         "--no-range-check", [&s] { s.range_check = false; }, "no range check of the values")
      ->group(kRunGroup);
  cmd.add_flag_callback(
         "--absolute-error", [&s] { s.relative_error = false; },
         "the error limit is absolute, not relative")
      ->group(kRunGroup);
  for (const ClassicRule& c : kClassicRules)
    cmd.add_flag(c.flag, s.*c.setting, c.help)->group(kRunGroup);
  cmd.add_flag_callback(
         "--classic",
         [&s] {
           for (const ClassicRule& c : kClassicRules) s.*c.setting = true;
         },
         "every classic rule above at once: repeats a result\n"
         "made with an earlier version bit for bit")
      ->group(kRunGroup);
  cmd.add_flag_callback(
         "--no-machine-code", [&s] { s.machine_code = false; },
         "formulas interpreted, not compiled for the run\n"
         "(the same numbers, slower; to compare the two)")
      ->group(kRunGroup);
  cmd.add_option("--max-runs", s.max_runs, "stop a loop or repetition after N runs (default 1000)")
      ->check(whole_number(kMaxRunsRule))
      ->type_name("N")
      ->group(kRunGroup);
  cmd.add_flag("--stats", s.stats, "figures of the last run on standard error")->group(kRunGroup);
}

}  // namespace

CLI::Option* add_language_option(CLI::App& cmd, LANGUAGETYPE& language) {
  return cmd
      .add_option_function<std::string>(
          "--lang", [&language](const std::string& v) { read_language(v, language); },
          "language of the messages (default en)")
      ->check(language_word())
      ->type_name("en|de");
}

void add_run_options(CLI::App& cmd, RunSettings& s) {
  s.command = cmd.get_name();
  cmd.add_option("MODEL", s.model, "the model file")->required()->type_name("MODEL.MOD");
  add_time_options(cmd, s);
  cmd.add_option("--set", s.sets,
                 "start value of variable NAME: a number, a loop\n"
                 "[start&end]step or a random value; repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false)
      ->check(assignment())
      ->group(kRunGroup);
  add_method_options(cmd, s);
  add_switches(cmd, s);
}

int apply_run_options(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  const RunSettingsFault f = apply_run_settings(zv, s);
  if (f.code == ERROK) return 0;
  err << run_settings_fault_text(zv, s, f);
  return 2;
}

int prepare_batch_run(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  if (!load_batch_model(zv, s, err)) return 2;
  if (zv.GNOSIMUL) return 2;  // its policy message is already out: no simulation is offered
  return apply_run_options(zv, s, err);
}

bool load_batch_model(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  const LoadOutcome lo = open_batch_session(zv, s, s.model);
  err << load_outcome_text(zv, lo);  // every fault of a readable model, one a line
  return lo.loaded;
}

int run_prepared_model(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  const RunReport r = run_start_command(zv, RunLimits{s.max_runs});
  print_message(err, zv, r.code, r.addinfo.view(), r.level);
  if (r.limit_reached) {
    err << "zorvek " << s.command << ": stopped after " << r.runs
        << " runs; the parameter loop or a repeat statement would go on (raise --max-runs)\n";
  }
  if (const std::string w = min_step_warning(zv.GSTATS); !w.empty()) err << w << "\n";
  if (s.stats) print_run_stats(zv.GSTATS, err);
  return (r.err != ERROK || r.limit_reached) ? 1 : 0;
}

void print_run_stats(const RunStats& st, std::ostream& err) {
  err << "method: " << method_at(st.method).name << "\n"
      << "steps: " << st.steps << "\n"
      << "rejected: " << st.rejected << "\n"
      << "evaluations: " << st.evaluations << "\n"
      << "min_step: " << shortest_text(st.min_step) << "\n"
      << "max_step: " << shortest_text(st.max_step) << "\n"
      << "min_step_hits: " << st.min_step_hits << "\n";
  if (method_at(st.method).stiff)
    err << "jacobian_evaluations: " << st.jacobian_evaluations << "\n"
        << "newton_iterations: " << st.newton_iterations << "\n";
  if (st.stiff_switch) err << "stiff_from: " << shortest_text(st.stiff_from) << "\n";
  err << "seconds: " << shortest_text(st.seconds) << "\n";
}

}  // namespace zv::cli
