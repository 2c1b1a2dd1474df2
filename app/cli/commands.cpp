#include "cli/commands.h"

#include <string_view>

namespace zv::cli {
namespace {

struct Subcommand {
  std::string_view name;
  int (*run)(const Args&, std::ostream&, std::ostream&);
  std::string_view synopsis;
};

const Subcommand kSubcommands[] = {
    {"formula", cmd_formula, "formula 'TEXT'          compile a formula and print its postfix form"},
    {"eval", cmd_eval, "eval 'TEXT' [NAME=VALUE ...]  evaluate a formula once and print its value"},
    {"run", cmd_run,
     "run MODEL.MOD [--out FILE] [--format csv|excel|tsp|ascii|mdf] [--decimal-comma]\n"
     "          [--no-names] [--seed N] [--lang en|de] [--no-range-check]\n"
     "          [--absolute-error] [--max-runs N]\n"
     "                          run a model and write its charts (csv on standard output)"},
    {"check", cmd_check, "check MODEL.MOD         load and check a model, print a summary"},
    {"report", cmd_report, "report MODEL.MOD OUT.DOC  write the model report"},
};

void print_usage(std::ostream& os) {
  os << "Usage: zorvek [--help] [--version] [COMMAND ARGS...]\n"
        "Without a command, zorvek starts the desktop workbench.\n\n"
        "Commands:\n";
  for (const auto& sc : kSubcommands) os << "  zorvek " << sc.synopsis << "\n";
}

}  // namespace

bool is_batch_invocation(const Args& args) { return !args.empty(); }

int run_cli(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    print_usage(err);
    return 2;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    print_usage(out);
    return 0;
  }
  if (first == "--version" || first == "-V") {
    out << "zorvek " << ZV_VERSION << "\n";
    return 0;
  }
  for (const auto& sc : kSubcommands) {
    if (first == sc.name) return sc.run(Args(args.begin() + 1, args.end()), out, err);
  }
  err << "zorvek: unknown command '" << first << "'\n";
  print_usage(err);
  return 2;
}

}  // namespace zv::cli
