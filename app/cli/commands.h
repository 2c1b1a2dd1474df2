// The batch front end: subcommands of the zorvek executable.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zv::cli {

using Args = std::vector<std::string>;

// Runs one invocation (args without the program name); returns the exit status.
int run_cli(const Args& args, std::ostream& out, std::ostream& err);

// True when the arguments ask for a batch subcommand rather than the desktop program.
bool is_batch_invocation(const Args& args);

// Subcommands; each takes the arguments after its own name.
int cmd_formula(const Args& args, std::ostream& out, std::ostream& err);
int cmd_eval(const Args& args, std::ostream& out, std::ostream& err);
int cmd_run(const Args& args, std::ostream& out, std::ostream& err);
int cmd_check(const Args& args, std::ostream& out, std::ostream& err);
int cmd_report(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace zv::cli
