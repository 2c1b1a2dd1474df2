// The run options of the batch commands and of the Python module, one line each.
// The command line declares its run options by walking this table, --help and
// the Python docstrings are written from it, and Python's keywords are checked
// and applied by it, so that no front end keeps a list of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commands/option_rules.h"
#include "commands/run_settings.h"

namespace zv {

// What the value of a run option is.
enum class RunOptionKind : std::uint8_t {
  TIME,         // a simulation option as typed, read and checked after the load
  NUMBER,       // a positive number
  COUNT,        // a whole number within a WholeNumberRule
  WORD,         // a word of a table (a method, a language)
  ASSIGNMENT,   // NAME=VALUE, repeatable; Python: a dict
  NAME,         // a variable name, repeatable; Python: a list of names
  SWITCH,       // a flag that sets a switch of RunSettings; Python: True or False
  ALL_CLASSIC,  // every classic rule at once
};

// Where a run option is taken (bits of RunOption::use).
enum RunOptionUse : std::uint8_t {
  USE_RUN = 1,
  USE_SWEEP = 2,
  USE_PLOT = 4,
  USE_PY_RUN = 8,
  USE_PY_SWEEP = 16,
  USE_COMMANDS = USE_RUN | USE_SWEEP | USE_PLOT,
  USE_PYTHON = USE_PY_RUN | USE_PY_SWEEP,
  USE_EVERYWHERE = USE_COMMANDS | USE_PYTHON,
};

struct RunOption;

// Checks VALUE (as typed, UTF-8; "" for a switch) and stores it in S. Empty when
// taken, else why not, naming the value ("'0' is not a positive number").
using TakeRunOption = std::string (*)(const RunOption& o, RunSettings& s, std::string_view value);

struct RunOption {
  const char* flag;        // on the command line: "--end"
  const char* keyword;     // the Python keyword: "end"; nullptr when Python has none
  const char* value_name;  // in --help: "T"; nullptr for a switch or a word list's words
  RunOptionKind kind;
  const char* help;  // the --help text, lines parted by "\n"
  // The default as --help and the docstrings name it; "" when the model's own
  // value (or nothing) holds without the option.
  const char* default_text;
  std::uint8_t use;  // RunOptionUse bits
  TakeRunOption take;
  // TIME: the slot of the simulation options it fills.
  DIGDOUBLE SIMDESCRTYPE::*slot = nullptr;
  // COUNT: the values it takes.
  const WholeNumberRule* rule = nullptr;
  // SWITCH: the setting, and the value the flag gives it (Python's keyword gives
  // either value).
  bool RunSettings::*setting = nullptr;
  bool when_given = true;
  // WORD: the words it takes, parted by SEP.
  std::string (*words)(std::string_view sep) = nullptr;
};

// Every run option, in the order --help lists them.
std::span<const RunOption> run_options();

// The option of command-line flag FLAG, or nullptr.
const RunOption* run_option_by_flag(std::string_view flag);

// The option of Python keyword KEYWORD, or nullptr.
const RunOption* run_option_by_keyword(std::string_view keyword);

// What O does: its text and, unless its value name lists them, the words it takes.
std::string run_option_description(const RunOption& o);

// The --help text of O: its description and its default.
std::string run_option_help(const RunOption& o);

// The value name --help shows for O ("T", "en|de"); empty for a switch.
std::string run_option_value_name(const RunOption& o);

// The word of KIND in the Python module's option list ("time", "switch" ...).
const char* run_option_kind_word(RunOptionKind kind);

}  // namespace zv
