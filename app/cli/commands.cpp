#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <new>
#include <string_view>
#include <system_error>

#include "cli/temporary_files.h"

namespace zv::cli {

Subcommand add_sweep_command(CLI::App& program, TemporaryWatch& temporaries);  // sweep_command.cpp
Subcommand add_convert_command(CLI::App& program);  // convert_command.cpp

namespace {

// Subcommands whose first argument is a formula: it may start with "-" ("-x*y")
// and is then still the formula, never an option.
constexpr std::string_view kFormulaFirst[] = {"formula", "eval"};

bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// The program's command with every subcommand declared on it.
struct Program {
  CLI::App app{"Zorvek: build and simulate continuous dynamic models.", "zorvek"};
  // The temporaries of the files the command is writing, for the signal handler.
  TemporaryRegistry temporaries;
  std::vector<Subcommand> subcommands;

  Program() {
    app.set_version_flag("-V,--version", "zorvek " ZV_VERSION);
    app.get_formatter()->column_width(32);
    subcommands = {add_run_command(app, temporaries),
                   add_check_command(app),
                   add_report_command(app, temporaries),
                   add_plot_command(app, temporaries),
                   add_formula_command(app),
                   add_eval_command(app),
                   add_sweep_command(app, temporaries),
                   add_convert_command(app)};
    app.footer(
        "Without a command, zorvek starts the desktop workbench (--no-splash: without\n"
        "the start-up picture). 'zorvek COMMAND --help' shows the options of a command.");
  }

  const Subcommand* find(std::string_view name) const {
    for (const Subcommand& sc : subcommands)
      if (sc.command->get_name() == name) return &sc;
    return nullptr;
  }
};

// The arguments in the order CLI11 reads them (last first), with a formula
// argument set off by "--" so that a leading "-" does not make it an option.
std::vector<std::string> parse_order(const Args& args) {
  std::vector<std::string> a = args;
  const bool formula_first = std::find(std::begin(kFormulaFirst), std::end(kFormulaFirst), a[0]) !=
                             std::end(kFormulaFirst);
  if (formula_first && a.size() > 1 && !is_help(a[1])) a.insert(a.begin() + 1, "--");
  std::reverse(a.begin(), a.end());
  return a;
}

// A usage error: what is wrong and where to look, on err; exit status 2.
int usage_error(const Args& args, const Program& p, const std::string& what, std::ostream& err) {
  std::string who = "zorvek";
  if (p.find(args[0])) who += " " + args[0];
  err << who << ": " << what << "\n"
      << "Run '" << who << " --help' for the options.\n";
  return 2;
}

// Runs the subcommand SC with the temporaries' signal handler in place.
int run_subcommand(const Subcommand& sc, Program& p, std::ostream& out, std::ostream& err) {
  const SignalCleanup cleanup(p.temporaries);
  return run_guarded(
      "zorvek " + sc.command->get_name(), [&] { return sc.run(out, err); }, p.temporaries, err);
}

}  // namespace

int run_guarded(std::string_view who, const std::function<int()>& work,
                TemporaryRegistry& temporaries, std::ostream& err) {
  // The writers' temporaries went with the stack the exception left; any that a
  // writer off that stack still holds goes here.
  try {
    return work();
  } catch (const std::bad_alloc&) {
    temporaries.remove_all();
    err << who << ": not enough memory; stopped, no output file was changed\n";
  } catch (const std::system_error& e) {
    temporaries.remove_all();
    err << who << ": the system refused: " << e.what() << "; stopped, no output file was changed\n";
  } catch (const std::exception& e) {
    temporaries.remove_all();
    err << who << ": stopped by a failure: " << e.what() << "; no output file was changed\n";
  }
  return 1;
}

int run_cli(const Args& args, std::ostream& out, std::ostream& err) {
  Program p;
  if (args.empty()) {
    err << p.app.help();
    return 2;
  }
  if (args[0] == "help") return run_cli({"--help"}, out, err);
  if (args[0].empty() || (args[0][0] != '-' && !p.find(args[0]))) {
    err << "zorvek: unknown command '" << args[0] << "'\n" << p.app.help();
    return 2;
  }
  std::vector<std::string> reversed = parse_order(args);
  try {
    p.app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << p.app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << p.app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    return usage_error(args, p, e.what(), err);
  }
  for (const Subcommand& sc : p.subcommands)
    if (sc.command->parsed()) return run_subcommand(sc, p, out, err);
  err << p.app.help();
  return 2;
}

}  // namespace zv::cli
