// The command line's validators for the options whose rules the Python module
// shares (commands/option_rules.h): the same values taken, the same words refused.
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

// Takes a word of the language table.
inline CLI::Validator language_word() {
  return CLI::Validator(
      [](std::string& v) {
        LANGUAGETYPE got = ENGLISH;
        return read_language(v, got);
      },
      "");
}

}  // namespace zv::cli
