// zorvek: the desktop workbench, or a batch subcommand when arguments are given.
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  zv::cli::Args args(argv + 1, argv + argc);
  return zv::cli::run_cli(args, std::cout, std::cerr);
}
