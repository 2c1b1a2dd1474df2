// The warning of a sweep about runs whose step was held at the minimal step.
#include <gtest/gtest.h>

#include <string>

#include "common/cli_run.h"

namespace zv::cli {
namespace {

const std::string kDecay = std::string(ZV_TEST_DATA_DIR) + "/cli/decay.MOD";

using testing_support::Result;
using testing_support::run;

struct Case {
  const char* what;
  Args extra;          // after the model
  const char* expect;  // the line on standard error, or "" for no warning
};

TEST(SweepMinStep, RunsHeldAtTheMinimumAreCountedOnce) {
  const Case cases[] = {
      // No step can meet a limit of 1e-300: every step of both runs is held at 0.01.
      {"all held",
       {"--vary", "k=0.5:1.0:2", "--error-limit", "1e-300", "--min-step", "0.01", "--step", "0.01"},
       "zorvek sweep: in 2 of 2 runs the step was held at its minimum: their results may be "
       "inaccurate; the model may be stiff (try --method bdf)\n"},
      {"summary too",
       {"--vary", "k=0.5:1.0:3", "--summary", "--error-limit", "1e-300", "--min-step", "0.01",
        "--step", "0.01"},
       "zorvek sweep: in 3 of 3 runs the step was held at its minimum"},
      {"free steps", {"--vary", "k=0.5:1.0:2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Args args = {"sweep", kDecay, "--jobs", "2"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;  // a warning, never a failure
    EXPECT_FALSE(r.out.empty());
    if (*c.expect)
      EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.err.find("held at its minimum"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zv::cli
