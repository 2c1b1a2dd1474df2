/*
 * Holds one table row per run option, giving its flag, Python keyword, help text, where it is
 * used, and a take function that checks a typed value and stores it in RunSettings. Rows are built
 * by small constexpr helpers, and a static_assert checks at compile time that every classic rule
 * has a switch row. Lookups walk the table in order by flag or keyword. The help helpers put
 * together the description, value name and default from the row's fields. Each take function
 * returns an empty string when it takes the value, else a reason naming the quoted text, and
 * leaves the settings unchanged on refusal.
 */
#include "commands/run_option_table.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "simulation/methods.h"

namespace zv {
namespace {

std::string quoted(std::string_view v) { return "'" + std::string(v) + "'"; }

// Each occurrence is appended, so a time flag given twice leaves both entries in typed order.
std::string take_time(const RunOption& o, RunSettings& s, std::string_view v) {
  // Read and checked after the load, against the file's other options.
  s.times.push_back({o.flag, o.slot, std::string(v)});
  return {};
}

std::string take_abs_tol(const RunOption&, RunSettings& s, std::string_view v) {
  const std::string text(v);
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  // Refuses empty text and trailing text ("1e-6x" stops end early). It also refuses zero and
  // negatives, NaN (for which x > 0.0 is false), and infinity or overflow, where strtod gives
  // HUGE_VAL. Example: "0" gives x = 0 and is refused.
  if (text.empty() || *end != '\0' || !(x > 0.0) || !(x < HUGE_VAL))
    return quoted(v) + " is not a positive number";
  s.abs_tol = x;
  s.abs_tol_given = true;
  return {};
}

// o.rule must be set; the only row using take_seed points it at kSeedRule, so any 64-bit value is
// taken.
std::string take_seed(const RunOption& o, RunSettings& s, std::string_view v) {
  std::uint64_t got = 0;
  std::string why = read_whole_number(*o.rule, v, got);
  if (why.empty()) s.seed = got;
  return why;
}

std::string take_max_runs(const RunOption& o, RunSettings& s, std::string_view v) {
  std::uint64_t got = 0;
  std::string why = read_whole_number(*o.rule, v, got);
  // kMaxRunsRule caps the value at 1000000, so the narrowing to int keeps it exactly.
  if (why.empty()) s.max_runs = static_cast<int>(got);
  return why;
}

// Joins the method names with SEP; with ", " this gives the list appended to the --method help.
std::string method_words(std::string_view sep) {
  std::string words;
  for (const Method& m : methods()) words += (words.empty() ? "" : std::string(sep)) + m.name;
  return words;
}

std::string take_method(const RunOption&, RunSettings& s, std::string_view v) {
  // A negative index from find_method marks an unknown name.
  if (find_method(v) < 0)
    return "unknown method " + quoted(v) + "; the methods are: " + method_names();
  s.method = std::string(v);
  s.method_given = true;
  return {};
}

// Example: language_words("|") gives "en|de", the value name --lang shows since its row has no
// value_name.
std::string language_words(std::string_view sep) {
  std::string words;
  for (const LanguageWord& l : kLanguages)
    words += (words.empty() ? "" : std::string(sep)) + l.word;
  return words;
}

std::string take_language(const RunOption&, RunSettings& s, std::string_view v) {
  return read_language(v, s.language);
}

std::string take_assignment(const RunOption&, RunSettings& s, std::string_view v) {
  const std::size_t eq = v.find('=');
  // Only the name part is checked here: "=5" (eq == 0) and "x5" are refused, while "x=" passes and
  // keeps its value as typed.
  if (eq == std::string_view::npos || eq == 0) return quoted(v) + " is not NAME=VALUE";
  s.sets.emplace_back(v);
  return {};
}

std::string take_record_var(const RunOption&, RunSettings& s, std::string_view v) {
  // Names are kept as given, duplicates included.
  if (v.empty()) return "'' is not a variable name";
  s.record_vars.emplace_back(v);
  return {};
}

std::string take_switch(const RunOption& o, RunSettings& s, std::string_view) {
  // Writes through the row's member pointer, so o.setting must be non-null; switch_row and
  // classic_row always fill it.
  s.*o.setting = o.when_given;
  return {};
}

std::string take_all_classic(const RunOption&, RunSettings& s, std::string_view) {
  for (const ClassicRule& c : kClassicRules) s.*c.setting = true;
  return {};
}

// Fields not named here, such as rule, setting and words, keep the defaults from the RunOption
// declaration.
constexpr RunOption time_row(const char* flag, const char* keyword, const char* value_name,
                             const char* help, DIGDOUBLE SIMDESCRTYPE::*slot) {
  return {.flag = flag,
          .keyword = keyword,
          .value_name = value_name,
          .kind = RunOptionKind::TIME,
          .help = help,
          .default_text = "",
          .use = USE_EVERYWHERE,
          .take = take_time,
          .slot = slot};
}

// The switch of classic rule I, its flag and help read from kClassicRules.
template <std::size_t I>
constexpr RunOption classic_row(const char* keyword = kClassicRules[I].keyword) {
  // The keyword argument defaults to the rule's own keyword; row 0 passes "classic" instead.
  return {.flag = kClassicRules[I].flag,
          .keyword = keyword,
          .value_name = nullptr,
          .kind = RunOptionKind::SWITCH,
          .help = kClassicRules[I].help,
          .default_text = "",
          .use = USE_EVERYWHERE,
          .take = take_switch,
          .setting = kClassicRules[I].setting};
}

constexpr RunOption switch_row(const char* flag, const char* keyword, const char* help,
                               std::uint8_t use, bool RunSettings::*setting, bool when_given) {
  // when_given false makes a negative flag: --no-range-check stores false into range_check.
  return {.flag = flag,
          .keyword = keyword,
          .value_name = nullptr,
          .kind = RunOptionKind::SWITCH,
          .help = help,
          .default_text = "",
          .use = use,
          .take = take_switch,
          .setting = setting,
          .when_given = when_given};
}

// The row order is the --help order, and the lookups return the first match, so a repeated flag or
// keyword would hide later rows.
constexpr RunOption kRunOptions[] = {
    time_row("--start", "start", "T", "start time", &SIMDESCRTYPE::TSTART),
    time_row("--end", "end", "T", "end time", &SIMDESCRTYPE::TEND),
    time_row("--record", "record", "DT", "recording interval", &SIMDESCRTYPE::TSTEP),
    time_row("--min-step", "min_step", "H", "smallest step", &SIMDESCRTYPE::MINSTEP),
    time_row("--max-step", "max_step", "H", "largest step", &SIMDESCRTYPE::MAXSTEP),
    time_row("--step", "step", "H", "first step", &SIMDESCRTYPE::STEP),
    time_row("--error-limit", "error_limit", "E", "error limit of a step", &SIMDESCRTYPE::ERRRANGE),
    {.flag = "--set",
     .keyword = "params",
     .value_name = "NAME=VALUE",
     .kind = RunOptionKind::ASSIGNMENT,
     .help = "start value of variable NAME: a number, a loop\n"
             "[start&end]step or a random value; repeatable",
     .default_text = "",
     .use = USE_EVERYWHERE,
     .take = take_assignment},
    {.flag = "--record-var",
     .keyword = "record_vars",
     .value_name = "NAME",
     .kind = RunOptionKind::NAME,
     .help = "record equation variable NAME (and every other one\n"
             "given so) instead of those the model records; repeatable",
     .default_text = "",
     .use = USE_EVERYWHERE,
     .take = take_record_var},
    {.flag = "--method",
     .keyword = "method",
     .value_name = "NAME",
     .kind = RunOptionKind::WORD,
     .help = "integration method:",
     .default_text = "england",
     .use = USE_EVERYWHERE,
     .take = take_method,
     .words = method_words},
    {.flag = "--abs-tol",
     .keyword = "abs_tol",
     .value_name = "A",
     .kind = RunOptionKind::NUMBER,
     .help = "absolute tolerance of dopri5 beside the error limit,\n"
             "which is its relative tolerance",
     .default_text = "1e-6",
     .use = USE_EVERYWHERE,
     .take = take_abs_tol},
    {.flag = kSeedRule.flag,
     .keyword = kSeedRule.keyword,
     .value_name = "N",
     .kind = RunOptionKind::COUNT,
     .help = "seed of the random values, for a repeatable run",
     .default_text = "",
     .use = USE_EVERYWHERE,
     .take = take_seed,
     .rule = &kSeedRule},
    {.flag = "--lang",
     .keyword = "language",
     .value_name = nullptr,
     .kind = RunOptionKind::WORD,
     .help = "language of the messages",
     .default_text = "en",
     .use = USE_EVERYWHERE,
     .take = take_language,
     .words = language_words},
    switch_row("--no-range-check", "range_check", "no range check of the values", USE_EVERYWHERE,
               &RunSettings::range_check, false),
    switch_row("--absolute-error", "relative_error", "the error limit is absolute, not relative",
               USE_EVERYWHERE, &RunSettings::relative_error, false),
    // Python's `classic` has always meant the classic integration alone.
    classic_row<0>("classic"),
    classic_row<1>(),
    classic_row<2>(),
    classic_row<3>(),
    classic_row<4>(),
    classic_row<5>(),
    {.flag = "--classic",
     .keyword = nullptr,
     .value_name = nullptr,
     .kind = RunOptionKind::ALL_CLASSIC,
     .help = "every classic rule above at once: repeats a result\n"
             "made with an earlier version bit for bit",
     .default_text = "",
     .use = USE_COMMANDS,
     .take = take_all_classic},
    // The Python module always interprets: it cannot hold the machine-code library.
    switch_row("--no-machine-code", nullptr,
               "formulas interpreted, not compiled for the run\n"
               "(the same numbers, slower; to compare the two)",
               USE_COMMANDS, &RunSettings::machine_code, false),
    {.flag = kMaxRunsRule.flag,
     .keyword = kMaxRunsRule.keyword,
     .value_name = "N",
     .kind = RunOptionKind::COUNT,
     .help = "stop a loop or repetition after N runs",
     .default_text = "1000",
     .use = USE_EVERYWHERE,
     .take = take_max_runs,
     .rule = &kMaxRunsRule},
    switch_row("--stats", nullptr, "figures of the last run on standard error", USE_COMMANDS,
               &RunSettings::stats, true),
};

// Every classic rule has its switch in the table: a rule added to kClassicRules
// and forgotten here would have no flag.
constexpr bool every_classic_rule_listed() {
  // A rule counts as listed when some SWITCH row points at the same RunSettings member; the
  // ALL_CLASSIC row is not counted.
  for (const ClassicRule& c : kClassicRules) {
    bool found = false;
    for (const RunOption& o : kRunOptions)
      found = found || (o.kind == RunOptionKind::SWITCH && o.setting == c.setting);
    if (!found) return false;
  }
  return true;
}
static_assert(every_classic_rule_listed());

// The longest last line of a help text that still takes its default beside it.
constexpr std::size_t kHelpWidth = 56;

}  // namespace

std::span<const RunOption> run_options() { return kRunOptions; }

const RunOption* run_option_by_flag(std::string_view flag) {
  for (const RunOption& o : kRunOptions)
    if (flag == o.flag) return &o;
  return nullptr;
}

const RunOption* run_option_by_keyword(std::string_view keyword) {
  // Rows with a nullptr keyword exist only on the command line and must be skipped before
  // comparing.
  for (const RunOption& o : kRunOptions)
    if (o.keyword && keyword == o.keyword) return &o;
  return nullptr;
}

std::string run_option_description(const RunOption& o) {
  // Words not shown as the value name are listed after the text.
  return o.words && o.value_name ? o.help + (" " + o.words(", ")) : std::string(o.help);
}

std::string run_option_help(const RunOption& o) {
  const std::string help = run_option_description(o);
  // An empty default_text means no default is shown.
  if (*o.default_text == '\0') return help;
  const std::string note = std::string("(default ") + o.default_text + ")";
  // This is the length of the last help line; without a newline rfind gives npos, and npos + 1
  // wraps to 0, so the whole text counts. Example: --abs-tol's last line "which is its relative
  // tolerance" has 31 characters, and "(default 1e-6)" has 14; 31 + 1 + 14 = 46 <= 56, so the note
  // stays on that line.
  const std::size_t line = help.size() - (help.rfind('\n') + 1);
  return help + (line + 1 + note.size() <= kHelpWidth ? " " : "\n") + note;
}

std::string run_option_value_name(const RunOption& o) {
  if (o.value_name) return o.value_name;
  // A switch or any row without a word list gets an empty value name.
  return o.words ? o.words("|") : std::string();
}

const char* run_option_kind_word(RunOptionKind kind) {
  switch (kind) {
    case RunOptionKind::TIME:
      return "time";
    case RunOptionKind::NUMBER:
      return "number";
    case RunOptionKind::COUNT:
      return "count";
    case RunOptionKind::WORD:
      return "word";
    case RunOptionKind::ASSIGNMENT:
      return "assignment";
    case RunOptionKind::NAME:
      return "name";
    case RunOptionKind::SWITCH:
      return "switch";
    case RunOptionKind::ALL_CLASSIC:
      return "all_classic";
  }
  // Reached only for a value outside the named enumerators.
  return "";
}

}  // namespace zv
