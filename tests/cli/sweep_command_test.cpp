// zorvek sweep: the tidy table and its summary, the same for any --jobs, failed
// runs kept with their code, refusals before any run, and the model's own loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/cli/";
const std::string kExamples = std::string(ZV_TEST_DATA_DIR) + "/../../examples/";

using testing_support::Result;
using testing_support::run;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(SweepCommand, TidyTableWithPointColumnsAndError) {
  // decay: x. = -k*x, x = 1, k = 0.5, 0..10 by 1.
  const Result r = run({"sweep", kData + "decay.MOD", "--vary", "k=0.5:1:2", "--vary", "x=1:3:3",
                        "--end", "2", "--jobs", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto l = lines(r.out);
  ASSERT_EQ(l.size(), 1u + 6 * 3);  // header, 6 points of 3 rows
  EXPECT_EQ(l[0], "run,k,x_start,time,x,error");
  EXPECT_EQ(l[1], "1,0.5,1,0,1,0");
  EXPECT_EQ(l[4].rfind("2,0.5,2,0,2,0", 0), 0u) << l[4];
  EXPECT_EQ(l[16].rfind("6,1,3,0,3,0", 0), 0u) << l[16];
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(SweepCommand, SameTableForAnyNumberOfJobs) {
  const Args base = {
      "sweep", kExamples + "random_decay.MOD", "--samples", "20", "--seed", "3", "--end", "5"};
  Args one = base, four = base;
  one.insert(one.end(), {"--jobs", "1"});
  four.insert(four.end(), {"--jobs", "4"});
  const Result a = run(one), b = run(four);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  Args other = base;
  other[5] = "4";
  EXPECT_NE(run(other).out, a.out);
}

TEST(SweepCommand, FailedRunKeepsRowsAndExitsOne) {
  const Result r =
      run({"sweep", kData + "divzero.MOD", "--vary", "x=0:5:2", "--end", "4", "--jobs", "2"});
  EXPECT_EQ(r.status, 1);
  const auto l = lines(r.out);
  ASSERT_EQ(l.size(), 1u + 3 + 5);
  EXPECT_EQ(l[3], "1,0,2,2,60");
  EXPECT_EQ(l[8], "2,5,4,9,0");
  EXPECT_NE(r.err.find("1 of 2 runs ended with an error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Division by Zero"), std::string::npos) << r.err;
}

TEST(SweepCommand, SummaryPerRecordedTime) {
  // k from 0.5 to 1.5 in 11 steps: x(1) = exp(-k), so the median is exp(-1).
  const Result r = run({"sweep", kData + "decay.MOD", "--vary", "k=0.5:1.5:11", "--end", "1",
                        "--error-limit", "1e-10", "--min-step", "1e-9", "--summary"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto l = lines(r.out);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "time,x_mean,x_p05,x_p50,x_p95");
  EXPECT_EQ(l[1], "0,1,1,1,1");
  std::vector<double> v;
  std::istringstream row(l[2]);
  for (std::string c; std::getline(row, c, ',');) v.push_back(std::stod(c));
  ASSERT_EQ(v.size(), 5u);
  EXPECT_NEAR(v[3], std::exp(-1.0), 1e-7);
  // p05 and p95 lie halfway between the two lowest and the two highest values.
  EXPECT_NEAR(v[2], 0.5 * (std::exp(-1.5) + std::exp(-1.4)), 1e-7);
  EXPECT_NEAR(v[4], 0.5 * (std::exp(-0.6) + std::exp(-0.5)), 1e-7);
}

TEST(SweepCommand, RefusalsExitTwoBeforeAnyRun) {
  struct Case {
    Args args;
    const char* message;
  };
  const std::string m = kData + "decay.MOD";
  const Case cases[] = {
      {{"sweep", m, "--vary", "nope=1:2:3"}, "--vary nope: variable not found [nope]"},
      {{"sweep", m, "--vary", "k=1:2"}, "--vary k=1:2: is not NAME=FROM:TO:COUNT"},
      {{"sweep", m, "--vary", "k=a:2:3"}, "FROM and TO must be numbers"},
      {{"sweep", m, "--vary", "k=1:2:0"}, "COUNT must be a whole number from 1"},
      {{"sweep", m, "--set", "q=1"}, "--set q=1: variable not found [q]"},
      {{"sweep", m, "--end", "-1"}, "zorvek sweep: "},
      {{"sweep", m, "--jobs", "0"}, "--jobs"},
      {{"sweep", kData + "missing.MOD"}, "zorvek sweep"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[2];
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(SweepCommand, OutFileAndLoopValuesAsRuns) {
  const fs::path dir = fs::temp_directory_path() / ("zv-sweep-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "table.csv").string();
  const Result r = run({"sweep", kExamples + "growth_loop.MOD", "--end", "1", "--out", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  const auto l = lines(s.str());
  ASSERT_EQ(l.size(), 1u + 5 * 3);
  EXPECT_EQ(l[0], "run,r,time,N,error");
  EXPECT_EQ(l[13].rfind("5,0.5,0,1,0", 0), 0u) << l[13];
  const Result unwritable =
      run({"sweep", kExamples + "growth_loop.MOD", "--out", (dir / "no" / "t.csv").string()});
  EXPECT_EQ(unwritable.status, 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zv::cli
