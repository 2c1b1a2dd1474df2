// The command line's validators for the sweep's whole-number options, whose rules
// the Python module shares (commands/option_rules.h); the run options check
// themselves through their table (commands/run_option_table.h).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "commands/option_rules.h"

namespace zv::cli {

// Takes a whole number within RULE, as typed (digits only).
inline CLI::Validator whole_number(const WholeNumberRule& rule) {
  return CLI::Validator(
      [&rule](std::string& v) {
        std::uint64_t got = 0;
        return read_whole_number(rule, v, got);
      },
      "");
}

}  // namespace zv::cli
