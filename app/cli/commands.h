// The batch front end: subcommands of the zorvek executable. Each subcommand
// declares its arguments once on a CLI11 command, which also writes its --help.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace zv {
class TemporaryWatch;
}

namespace zv::cli {

using Args = std::vector<std::string>;

// Runs one invocation (args without the program name); returns the exit status:
// usage errors exit 2, --help and --version 0, else what the subcommand returns.
// While the subcommand runs, a signal that ends the program first removes the
// temporaries of the files it is writing; an exception it lets out (memory, the
// system refusing a thread or a file) ends it with a message and exit status 1.
int run_cli(const Args& args, std::ostream& out, std::ostream& err);

class TemporaryRegistry;

// Runs WORK for the command WHO ("zorvek run") as run_cli runs a subcommand: an
// exception from it becomes a message on err and exit status 1, once every
// temporary listed in TEMPORARIES is gone.
int run_guarded(std::string_view who, const std::function<int()>& work,
                TemporaryRegistry& temporaries, std::ostream& err);

// A subcommand declared on the program's command: once the command line has been
// parsed into its options, `run` does the work and returns the exit status.
struct Subcommand {
  CLI::App* command = nullptr;
  std::function<int(std::ostream& out, std::ostream& err)> run;
};

// Each adds its subcommand to PROGRAM. Commands that write files tell
// TEMPORARIES of the temporaries they write them through.
Subcommand add_formula_command(CLI::App& program);
Subcommand add_eval_command(CLI::App& program);
Subcommand add_run_command(CLI::App& program, TemporaryWatch& temporaries);
Subcommand add_check_command(CLI::App& program);
Subcommand add_report_command(CLI::App& program, TemporaryWatch& temporaries);
Subcommand add_plot_command(CLI::App& program, TemporaryWatch& temporaries);

}  // namespace zv::cli
