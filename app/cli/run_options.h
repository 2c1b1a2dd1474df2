// The options of every batch command that runs a model (run, and later plot and
// sweep): declared once on the command, applied to the session after the load.
// They change that run only, never the model file.
#pragma once

#include <ostream>
#include <string>

#include "commands/run_settings.h"
#include "session/zvdata.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zv::cli {

// Declares --lang en|de on CMD, read into LANGUAGE (which must outlive CMD's parse).
CLI::Option* add_language_option(CLI::App& cmd, LANGUAGETYPE& language);

// Declares MODEL.MOD and the run options on CMD, to be read into S.
void add_run_options(CLI::App& cmd, RunSettings& s);

// Applies the simulation options and start values of S to the loaded model.
// 0, or 2 with the message naming the option or the value on err.
int apply_run_options(ZVDATA& zv, const RunSettings& s, std::ostream& err);

// Starts the batch session in ZV (whose HOST is set) with the switches of S and
// the model S.model (open_batch_session); prints the load's message on err.
// False when the model was not loaded.
bool load_batch_model(ZVDATA& zv, const RunSettings& s, std::ostream& err);

// Sets up a batch session for S.model in ZV (whose HOST is set): switches, load,
// run options. 0 when the model is ready to run, else the exit status (2) with
// the message already on err.
int prepare_batch_run(ZVDATA& zv, const RunSettings& s, std::ostream& err);

// Runs the prepared model as the Start command does and reports on err: the end
// message, a stop at max_runs and, with stats, the figures. 0 when every run ended
// without error, 1 when one ended with an error or max_runs stopped the runs.
int run_prepared_model(ZVDATA& zv, const RunSettings& s, std::ostream& err);

// The figures of the last run, one "name: value" line each.
void print_run_stats(const RunStats& stats, std::ostream& err);

}  // namespace zv::cli
