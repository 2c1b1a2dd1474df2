/*
 * Checks the table of run options through its lookups and its parsers. Each row's flag, and its
 * keyword when it has one, must be unique and must lead back to that same row. Each row's take
 * function reads text into a RunSettings and returns an empty string when it accepts the text, or
 * a reason when it refuses. A default named by a row must leave fresh settings unchanged, and the
 * classic switches must agree with kClassicRules. Time options are found through time_option,
 * which gives a member pointer into SIMDESCRTYPE, and help text comes from run_option_help and
 * run_option_value_name.
 */
#include "commands/run_option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zv {
namespace {

TEST(RunOptionTable, FlagsAndKeywordsAreOneEachAndFoundAgain) {
  std::set<std::string> flags, keywords;
  for (const RunOption& o : run_options()) {
    // insert(...).second is false for a flag already seen, so a repeated flag fails here; the
    // lookup is compared by address, so it must return this very row and not an equal copy.
    EXPECT_TRUE(flags.insert(o.flag).second) << o.flag;
    EXPECT_EQ(run_option_by_flag(o.flag), &o) << o.flag;
    // Every row needs a take function, because the other tests call it without checking.
    ASSERT_NE(o.take, nullptr) << o.flag;
    // A null keyword means the row has no keyword form, so the keyword checks skip it.
    if (!o.keyword) continue;
    EXPECT_TRUE(keywords.insert(o.keyword).second) << o.keyword;
    EXPECT_EQ(run_option_by_keyword(o.keyword), &o) << o.keyword;
  }
  EXPECT_EQ(run_option_by_flag("--vary"), nullptr);  // a sweep's own option, not a run option
  EXPECT_EQ(run_option_by_keyword("jobs"), nullptr);
}

// A default named in --help and the docstrings is the value the settings start
// with: taking it changes nothing.
TEST(RunOptionTable, NamedDefaultsAreTheSettingsDefaults) {
  // Fresh settings are the reference: each row that has a default is taken into a new RunSettings
  // of its own and then compared with them field by field.
  const RunSettings fresh;
  for (const RunOption& o : run_options()) {
    // An empty default_text means the row names no default, so there is nothing to compare.
    if (*o.default_text == '\0') continue;
    RunSettings s;
    ASSERT_EQ(o.take(o, s, o.default_text), "") << o.flag;
    EXPECT_EQ(s.method, fresh.method) << o.flag;
    EXPECT_EQ(s.abs_tol, fresh.abs_tol) << o.flag;
    EXPECT_EQ(s.language, fresh.language) << o.flag;
    EXPECT_EQ(s.max_runs, fresh.max_runs) << o.flag;
    EXPECT_EQ(s.seed, fresh.seed) << o.flag;
  }
}

TEST(RunOptionTable, ValuesAreCheckedByTheirRow) {
  const struct {
    const char* flag;
    const char* value;
    const char* why;  // empty: taken
  } cases[] = {
      {"--abs-tol", "1e-9", ""},
      {"--abs-tol", "0", "'0' is not a positive number"},
      {"--abs-tol", "-1", "'-1' is not a positive number"},
      {"--abs-tol", "1e999", "'1e999' is not a positive number"},
      {"--abs-tol", "1e-6x", "'1e-6x' is not a positive number"},
      {"--seed", "18446744073709551615", ""},
      {"--seed", "-1", "'-1' is not a whole number"},
      {"--max-runs", "0", "'0' is not a whole number from 1 to 1000000"},
      {"--method", "dopri5", ""},
      {"--method", "Dopri5", "unknown method 'Dopri5'; the methods are: england"},
      {"--lang", "de", ""},
      {"--lang", "fr", "'fr' is not en or de"},
      {"--set", "k=[0.1&0.5]0.1", ""},
      {"--set", "k", "'k' is not NAME=VALUE"},
      {"--set", "=1", "'=1' is not NAME=VALUE"},
      {"--record-var", "prey", ""},
      {"--record-var", "", "'' is not a variable name"},
      {"--end", "whatever", ""},  // read against the model's options after the load
  };
  for (const auto& c : cases) {
    const RunOption* o = run_option_by_flag(c.flag);
    ASSERT_NE(o, nullptr) << c.flag;
    RunSettings s;
    const std::string why = o->take(*o, s, c.value);
    // Refusals are matched by prefix, so a reason may go on past the part shown, as the method
    // refusal does after 'england'.
    if (*c.why == '\0')
      EXPECT_EQ(why, "") << c.flag << " " << c.value;
    else
      EXPECT_TRUE(why.starts_with(c.why)) << c.flag << " " << c.value << ": " << why;
  }
}

TEST(RunOptionTable, TakenValuesLandInTheirSettings) {
  RunSettings s;
  // The ASSERT ends only this lambda call on a refusal; every flag writes into the one shared s.
  const auto take = [&s](const char* flag, const char* value = "") {
    const RunOption& o = *run_option_by_flag(flag);
    ASSERT_EQ(o.take(o, s, value), "") << flag;
  };
  // --end and --error-limit are kept in s.times as a slot and the raw text, in the order they are
  // taken; each --set is appended rather than replacing the one before it.
  take("--end", "20");
  take("--error-limit", "1e-8");
  take("--set", "k=0.3");
  take("--set", "x=2");
  take("--record-var", "x");
  take("--abs-tol", "1e-12");
  take("--seed", "7");
  take("--max-runs", "12");
  take("--method", "bdf");
  take("--lang", "de");
  // Switches take no value, so the default empty text is passed.
  take("--no-range-check");
  take("--absolute-error");
  take("--no-machine-code");
  take("--stats");
  ASSERT_EQ(s.times.size(), 2u);
  EXPECT_EQ(s.times[0].slot, &SIMDESCRTYPE::TEND);
  EXPECT_EQ(s.times[0].text, "20");
  EXPECT_EQ(s.times[1].slot, &SIMDESCRTYPE::ERRRANGE);
  EXPECT_EQ(s.sets, (std::vector<std::string>{"k=0.3", "x=2"}));
  EXPECT_EQ(s.record_vars, std::vector<std::string>{"x"});
  EXPECT_EQ(s.abs_tol, 1e-12);
  EXPECT_EQ(s.seed, 7u);
  EXPECT_EQ(s.max_runs, 12);
  EXPECT_EQ(s.method, "bdf");
  EXPECT_EQ(s.language, GERMAN);
  EXPECT_FALSE(s.range_check);
  EXPECT_FALSE(s.relative_error);
  EXPECT_FALSE(s.machine_code);
  EXPECT_TRUE(s.stats);
  // Each classic rule names its switch by a member pointer into RunSettings; all of them start
  // false.
  for (const ClassicRule& c : kClassicRules) EXPECT_FALSE(s.*c.setting) << c.flag;
  // --classic-loop-end sets the rule at index 2 alone; comparing the addresses of the rules'
  // setting fields picks out that row.
  take("--classic-loop-end");
  for (const ClassicRule& c : kClassicRules)
    EXPECT_EQ(s.*c.setting, &c.setting == &kClassicRules[2].setting) << c.flag;
  take("--classic");
  for (const ClassicRule& c : kClassicRules) EXPECT_TRUE(s.*c.setting) << c.flag;
}

// The row of each classic switch must point at the same RunSettings member as its rule, and its
// help must be the rule's help.
TEST(RunOptionTable, ClassicSwitchesComeFromTheClassicRules) {
  for (const ClassicRule& c : kClassicRules) {
    const RunOption* o = run_option_by_flag(c.flag);
    ASSERT_NE(o, nullptr) << c.flag;
    EXPECT_EQ(o->setting, c.setting) << c.flag;
    EXPECT_EQ(run_option_help(*o), c.help) << c.flag;
  }
  // Python's `classic` has always stood for the classic integration alone.
  EXPECT_EQ(run_option_by_keyword("classic")->setting, &RunSettings::classic_integration);
}

TEST(RunOptionTable, TimeOptionsAreFoundByTheirFlag) {
  EXPECT_EQ(time_option("--record", "0.5").slot, &SIMDESCRTYPE::TSTEP);
  EXPECT_EQ(time_option("--min-step", "1e-9").slot, &SIMDESCRTYPE::MINSTEP);
  // A flag that is not a time option gives a null slot and an empty flag, and so does the empty
  // flag.
  for (const char* other : {"--method", "--nope", ""}) {
    const TimeOptionValue t = time_option(other, "1");
    EXPECT_EQ(t.slot, nullptr) << other;
    EXPECT_STREQ(t.flag, "") << other;
  }
}

TEST(RunOptionTable, HelpNamesTheWordsAndTheDefault) {
  const RunOption& method = *run_option_by_flag("--method");
  const std::string help = run_option_help(method);
  // The method help lists the method words and puts the default on a line of its own; a switch has
  // no value name.
  EXPECT_TRUE(help.starts_with("integration method: england, euler, rk4")) << help;
  EXPECT_TRUE(help.ends_with("\n(default england)")) << help;  // too long for one line
  const RunOption& lang = *run_option_by_flag("--lang");
  EXPECT_EQ(run_option_value_name(lang), "en|de");
  EXPECT_EQ(run_option_help(lang), "language of the messages (default en)");
  EXPECT_EQ(run_option_value_name(*run_option_by_flag("--stats")), "");
}

}  // namespace
}  // namespace zv
