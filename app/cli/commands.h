// The batch front end: subcommands of the zorvek executable. Each subcommand
// declares its arguments once on a CLI11 command, which also writes its --help.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zv::cli {

using Args = std::vector<std::string>;

// Runs one invocation (args without the program name); returns the exit status:
// usage errors exit 2, --help and --version 0, else what the subcommand returns.
int run_cli(const Args& args, std::ostream& out, std::ostream& err);

// A subcommand declared on the program's command: once the command line has been
// parsed into its options, `run` does the work and returns the exit status.
struct Subcommand {
  CLI::App* command = nullptr;
  std::function<int(std::ostream& out, std::ostream& err)> run;
};

// Each adds its subcommand to PROGRAM.
Subcommand add_formula_command(CLI::App& program);
Subcommand add_eval_command(CLI::App& program);
Subcommand add_run_command(CLI::App& program);
Subcommand add_check_command(CLI::App& program);
Subcommand add_report_command(CLI::App& program);
Subcommand add_plot_command(CLI::App& program);

}  // namespace zv::cli
