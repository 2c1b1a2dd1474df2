// Steps held at the minimal step: the stretches counted and when they warn.
#include "simulation/min_step_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

// Figures of a run whose steps begin at t = 0, 1, 2 ..., held where HELD[i] is true.
RunStats run_of(const std::vector<bool>& held) {
  // Each index counts as one step with start time equal to the index, and the held flag feeds both
  // the hit count and note_min_step, so a stretch starting at index 300 is reported as t = 300.
  RunStats s;
  for (std::size_t i = 0; i < held.size(); ++i) {
    ++s.steps;
    s.min_step_hits += held[i];
    note_min_step(s, held[i], static_cast<double>(i));
  }
  return s;
}

// Marks indices from..from+count-1 as held, cut off at the end of the run; e.g. stretch(10, 8, 5)
// holds only indices 8 and 9.
std::vector<bool> stretch(std::size_t steps, std::size_t from, std::size_t count) {
  std::vector<bool> v(steps, false);
  for (std::size_t i = from; i < from + count && i < steps; ++i) v[i] = true;
  return v;
}

TEST(MinStepWatch, WarnsOnAStretchOf100OrMoreThanOnePerCent) {
  struct Case {
    const char* what;
    std::vector<bool> held;
    const char* expect;  // the part naming N and T, or "" for no warning
  };
  std::vector<bool> scattered(1000, false);  // 12 lone steps: more than 1 %
  // Held indices are 5, 95, ..., 995, so the first is t = 5 and the count is (995 - 5) / 90 + 1 =
  // 12, matching the expected "for 12 steps from t = 5:".
  for (std::size_t i = 5; i < 1000; i += 90) scattered[i] = true;
  // In "exactly 1 %", 10 of 1000 steps are held: that is under 100 in a row and not above 1 %, so
  // no warning is expected.
  const Case cases[] = {
      {"stretch of 100 in many steps", stretch(100000, 300, 100), "for 100 steps from t = 300:"},
      {"stretch of 99 in many steps", stretch(100000, 300, 99), ""},
      {"the longest of two stretches",
       [] {
         // Two stretches, 120 steps from t = 10 and 250 steps from t = 500; only the longer one is
         // expected in the text.
         auto v = stretch(100000, 10, 120);
         for (std::size_t i = 500; i < 750; ++i) v[i] = true;
         return v;
       }(),
       "for 250 steps from t = 500:"},
      {"lone steps above 1 %", scattered, "for 12 steps from t = 5:"},
      {"exactly 1 %", stretch(1000, 0, 10), ""},
      {"none", std::vector<bool>(50, false), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunStats s = run_of(c.held);
    const std::string w = min_step_warning(s);
    // The flag and the text must agree: a warning text exists exactly when min_step_warned reports
    // one.
    EXPECT_EQ(min_step_warned(s), !w.empty());
    // An empty expectation, whose first character is the terminator, means no warning at all.
    if (*c.expect) {
      EXPECT_NE(w.find(c.expect), std::string::npos) << w;
      // rfind from position 0 can only match at the start, so this checks that the warning begins
      // with the phrase.
      EXPECT_EQ(w.rfind("the step was held at its minimum ", 0), 0u) << w;
    } else {
      EXPECT_EQ(w, "");
    }
  }
}

TEST(MinStepWatch, GermanTextNamesTheSameFigures) {
  const RunStats s = run_of(stretch(1000, 40, 200));
  const std::string w = min_step_warning(s, GERMAN);
  EXPECT_NE(w.find("200 Schritte lang ab t = 40 "), std::string::npos) << w;
  EXPECT_NE(w.find("k\xf6nnen ungenau"), std::string::npos) << w;
}

TEST(MinStepWatch, SweepWarningCountsTheRunsOrSaysNothing) {
  EXPECT_EQ(min_step_sweep_warning(0, 10), "");
  EXPECT_EQ(min_step_sweep_warning(3, 10),
            "in 3 of 10 runs the step was held at its minimum: their results may be "
            "inaccurate; the model may be stiff (try --method bdf)");
}

}  // namespace
}  // namespace zv
