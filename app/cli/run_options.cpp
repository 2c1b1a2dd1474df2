/*
 * Declares run options from the shared run-option table onto a command and carries them into a
 * session after loading. Parsing writes values into a RunSettings through each option's take
 * function. prepare_batch_run then loads the model, refuses a model with GNOSIMUL set, and applies
 * those settings, in that order. run_prepared_model runs the model and reports its outcome and
 * figures on err.
 */
#include "cli/run_options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/numbers.h"
#include "base/text_encoding.h"
#include "cli/batch_host.h"
#include "commands/batch_session.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "commands/run_option_table.h"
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

// A validator that asks O's own check, on settings of its own.
CLI::Validator checked_by(const RunOption& o) {
  // The check calls take on a scratch RunSettings, so a bad value is refused during parsing
  // without touching the real settings; the callback then takes the value again into S.
  return CLI::Validator(
      [&o](std::string& v) {
        RunSettings scratch;
        return o.take(o, scratch, v);
      },
      "");
}

// The bit of RunOptionUse for the command NAME.
std::uint8_t command_use(const std::string& name) {
  // Any other name, such as "run", gets USE_RUN.
  if (name == "sweep") return USE_SWEEP;
  if (name == "plot") return USE_PLOT;
  return USE_RUN;
}

// Declares O on CMD, read into S.
CLI::Option* add_run_option(CLI::App& cmd, const RunOption& o, RunSettings& s) {
  const std::string help = run_option_help(o);
  switch (o.kind) {
    case RunOptionKind::SWITCH:
      // A switch that turns its setting on takes the flag's own value (--stats=1).
      if (o.when_given) return cmd.add_flag(o.flag, s.*o.setting, help);
      // Without when_given, each use of the flag calls take with an empty value and no flag value
      // is read.
      return cmd.add_flag_callback(
          o.flag, [&s, &o] { o.take(o, s, ""); }, help);
    case RunOptionKind::ALL_CLASSIC:
      return cmd.add_flag_callback(
          o.flag, [&s, &o] { o.take(o, s, ""); }, help);
    // These options may repeat: each value is taken in the order given, and
    // allow_extra_args(false) keeps one value per flag so a following MODEL is not swallowed.
    case RunOptionKind::ASSIGNMENT:
    case RunOptionKind::NAME:
      return cmd
          .add_option_function<std::vector<std::string>>(
              o.flag,
              [&s, &o](const std::vector<std::string>& values) {
                for (const std::string& v : values) o.take(o, s, v);
              },
              help)
          ->type_name(run_option_value_name(o))
          ->allow_extra_args(false)
          ->check(checked_by(o));
    default:
      return cmd
          .add_option_function<std::string>(
              o.flag, [&s, &o](const std::string& v) { o.take(o, s, v); }, help)
          ->type_name(run_option_value_name(o))
          ->check(checked_by(o));
  }
}

}  // namespace

CLI::Option* add_language_option(CLI::App& cmd, LANGUAGETYPE& language) {
  // Dereferenced unchecked, so the option table must hold an entry for --lang.
  const RunOption& o = *run_option_by_flag("--lang");
  return cmd
      .add_option_function<std::string>(
          o.flag, [&language](const std::string& v) { read_language(v, language); },
          run_option_help(o))
      ->check(checked_by(o))
      ->type_name(run_option_value_name(o));
}

void add_run_options(CLI::App& cmd, RunSettings& s) {
  // Must be set before command_use below, which picks the options by this name.
  s.command = cmd.get_name();
  cmd.add_option("MODEL", s.model, "the model file")->required()->type_name("MODEL.MOD");
  const std::uint8_t use = command_use(s.command);
  // Only options whose use mask has this command's bit are declared; all of them go into one help
  // group.
  for (const RunOption& o : run_options())
    if (o.use & use) add_run_option(cmd, o, s)->group(kRunGroup);
}

int apply_run_options(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  const RunSettingsFault f = apply_run_settings(zv, s);
  // Any fault other than ERROK becomes exit status 2, with text naming the option or value.
  if (f.code == ERROK) return 0;
  err << run_settings_fault_text(zv, s, f);
  return 2;
}

int prepare_batch_run(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  if (!load_batch_model(zv, s, err)) return 2;
  // This check must come after the load, which is what sets GNOSIMUL.
  if (zv.GNOSIMUL) return 2;  // its policy message is already out: no simulation is offered
  return apply_run_options(zv, s, err);
}

bool load_batch_model(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  const LoadOutcome lo = open_batch_session(zv, s, s.model);
  err << load_outcome_text(zv, lo);  // every fault of a readable model, one a line
  return lo.loaded;
}

int run_prepared_model(ZVDATA& zv, const RunSettings& s, std::ostream& err) {
  // max_runs bounds the parameter loop and repeats; reaching it sets limit_reached instead of
  // running on.
  const RunReport r = run_start_command(zv, RunLimits{s.max_runs});
  print_message(err, zv, r.code, r.addinfo.view(), r.level);
  if (r.limit_reached) {
    err << "zorvek " << s.command << ": stopped after " << r.runs
        << " runs; the parameter loop or a repeat statement would go on (raise --max-runs)\n";
  }
  if (const std::string w = min_step_warning(zv.GSTATS); !w.empty()) err << w << "\n";
  if (s.stats) print_run_stats(zv.GSTATS, err);
  // A limit stop counts as failure even when every finished run ended without error.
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
  // The Jacobian and Newton counts are printed only for a method marked stiff.
  if (method_at(st.method).stiff)
    err << "jacobian_evaluations: " << st.jacobian_evaluations << "\n"
        << "newton_iterations: " << st.newton_iterations << "\n";
  if (st.stiff_switch) err << "stiff_from: " << shortest_text(st.stiff_from) << "\n";
  err << "seconds: " << shortest_text(st.seconds) << "\n";
}

}  // namespace zv::cli
