#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

namespace zv::cli {

Subcommand add_sweep_command(CLI::App& program);  // sweep_command.cpp
Subcommand add_convert_command(CLI::App& program);  // convert_command.cpp

namespace {

// Subcommands whose first argument is a formula: it may start with "-" ("-x*y")
// and is then still the formula, never an option.
constexpr std::string_view kFormulaFirst[] = {"formula", "eval"};

bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// The program's command with every subcommand declared on it.
struct Program {
  CLI::App app{"Zorvek: build and simulate continuous dynamic models.", "zorvek"};
  std::vector<Subcommand> subcommands;

  Program() {
    app.set_version_flag("-V,--version", "zorvek " ZV_VERSION);
    app.get_formatter()->column_width(32);
    subcommands = {add_run_command(app),  add_check_command(app),   add_report_command(app),
                   add_plot_command(app), add_formula_command(app), add_eval_command(app),
                   add_sweep_command(app),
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

}  // namespace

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
    if (sc.command->parsed()) return sc.run(out, err);
  err << p.app.help();
  return 2;
}

}  // namespace zv::cli
