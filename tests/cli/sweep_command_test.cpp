// zorvek sweep: the tidy table and its summary, the same for any --jobs, failed
// runs kept with their code, refusals before any run, and the model's own loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The cells of a CSV line as numbers.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  std::istringstream row(line);
  for (std::string c; std::getline(row, c, ',');) v.push_back(std::stod(c));
  return v;
}

// Runs the real zorvek with ARGS in a child process whose address space is limited
// to LIMIT bytes, as a machine short of memory would have it.
Result run_limited(const Args& args, rlim_t limit) {
  const fs::path dir = fs::temp_directory_path() / ("zv-sweep-lim-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string out = (dir / "out").string(), err = (dir / "err").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_AS, &lim);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, STDOUT_FILENO);
    ::dup2(e, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(ZV_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ZV_BINARY, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Result r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), file_text(out),
           file_text(err)};
  fs::remove_all(dir);
  return r;
}

// An address-space limit cannot hold a sanitizer's shadow memory.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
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
      {{"sweep", m, "--jobs", "0"}, "--jobs: '0' is not a whole number from 1 to 1024"},
      {{"sweep", m, "--jobs", "1025"}, "--jobs: '1025' is not a whole number from 1 to 1024"},
      {{"sweep", m, "--samples", "0"}, "--samples: '0' is not a whole number from 1"},
      {{"sweep", m, "--samples", "2.7"}, "--samples: '2.7' is not a whole number"},
      {{"sweep", m, "--seed", "18446744073709551616"},
       "--seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615"},
      {{"sweep", m, "--seed", "-1"}, "--seed: '-1' is not a whole number"},
      {{"sweep", m, "--lang", "fr"}, "--lang: 'fr' is not en or de"},
      {{"sweep", m, "--max-runs", "0"}, "--max-runs: '0' is not a whole number from 1 to"},
      {{"sweep", m, "--vary", "k=1:2:3", "--vary", "k=4:5:2"},
       "--vary k: k is given twice; each name is varied or drawn once"},
      {{"sweep", m, "--vary", "k=1:2:3", "--sample", "k=N(1,0.1)"}, "--sample k: k is given twice"},
      {{"sweep", m, "--sample", "k"}, "--sample k: is not NAME=DIST"},
      {{"sweep", m, "--sample", "k=7"}, "--sample k=7: is not a random value N(mean,sd)"},
      {{"sweep", m, "--sample", "k=R(2,1)"}, "--sample k=R(2,1): Error 123"},
      {{"sweep", kData + "logistic.MOD", "--vary", "N=0:1:2100", "--vary", "r=0:1:2100", "--vary",
        "K=0:1:2100", "--samples", "1000000000"},
       "zorvek sweep: more runs than a sweep can number (9007199254740992)"},
      {{"sweep", "/dev/zero"}, "zorvek sweep: /dev/zero: is not a model file: longer than 16 MB"},
      {{"sweep", kData + "missing.MOD"}, "zorvek sweep"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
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

// --sample draws r once per run: every run grows by the closed form of its own
// r, and the 5 to 95 per cent band at t = 10 is the band of the closed form under
// r ~ N(0.5, 0.05), some ten times wider than a band of r drawn anew at every step.
TEST(SweepCommand, SampleDrawsOncePerRunAndGivesTheParameterBand) {
  const Args args = {
      "sweep",    kData + "logistic.MOD",  // N0 10, K 1000
      "--sample", "r=N(0.5,0.05)",        "--samples", "400",        "--end", "10",     "--record",
      "5",        "--error-limit",        "1e-9",      "--min-step", "1e-9",  "--jobs", "2"};
  const Result r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto l = lines(r.out);
  ASSERT_EQ(l.size(), 1u + 400 * 3);
  EXPECT_EQ(l[0], "run,r,time,N,error");
  const auto closed = [](double rate, double t) {
    return 1000.0 / (1.0 + 99.0 * std::exp(-rate * t));
  };
  std::vector<double> at10;
  for (std::size_t i = 1; i < l.size(); ++i) {
    const std::vector<double> c = numbers(l[i]);  // run, r, time, N, error
    ASSERT_EQ(c.size(), 5u);
    EXPECT_NEAR(c[3], closed(c[1], c[2]), 1e-5 * c[3]) << l[i];
    if (c[2] == 10) at10.push_back(c[3]);
  }
  ASSERT_EQ(at10.size(), 400u);
  std::sort(at10.begin(), at10.end());
  const auto quantile = [&at10](double p) {
    const double h = p * static_cast<double>(at10.size() - 1);
    const auto lo = static_cast<std::size_t>(h);
    return at10[lo] + (h - static_cast<double>(lo)) * (at10[lo + 1] - at10[lo]);
  };
  // N(10) grows with r, so its 5 and 95 per cent points lie at r = 0.5 -+ 1.645 * 0.05.
  EXPECT_NEAR(quantile(0.05), closed(0.5 - 1.6449 * 0.05, 10), 25.0);
  EXPECT_NEAR(quantile(0.95), closed(0.5 + 1.6449 * 0.05, 10), 25.0);

  // Any number of jobs, the same draws; another seed, others.
  Args one = args;
  one.back() = "1";
  EXPECT_EQ(run(one).out, r.out);
  Args seeded = args;
  seeded.insert(seeded.end(), {"--seed", "1"});
  EXPECT_NE(run(seeded).out, r.out);
}

// --stats gives the figures of all runs: the counts summed, the smallest and the
// largest step over the runs, as each run alone reports them.
TEST(SweepCommand, StatsAreTheSumOfTheRuns) {
  const auto figures = [](const std::string& err) {
    std::map<std::string, double> f;
    for (const std::string& l : lines(err))
      if (const auto colon = l.find(": "); colon != std::string::npos && l.find(' ') > colon)
        f[l.substr(0, colon)] = std::atof(l.substr(colon + 2).c_str());
    return f;
  };
  const Result sweep =
      run({"sweep", kData + "decay.MOD", "--vary", "k=0.5:3:2", "--end", "3", "--stats"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const auto all = figures(sweep.err);
  const auto a =
      figures(run({"run", kData + "decay.MOD", "--set", "k=0.5", "--end", "3", "--stats"}).err);
  const auto b =
      figures(run({"run", kData + "decay.MOD", "--set", "k=3", "--end", "3", "--stats"}).err);
  EXPECT_EQ(all.at("runs"), 2);
  for (const char* summed : {"steps", "rejected", "evaluations", "min_step_hits"})
    EXPECT_EQ(all.at(summed), a.at(summed) + b.at(summed)) << summed;
  EXPECT_GT(all.at("steps"), 0);
  EXPECT_EQ(all.at("min_step"), std::min(a.at("min_step"), b.at("min_step")));
  EXPECT_EQ(all.at("max_step"), std::max(a.at("max_step"), b.at("max_step")));
  EXPECT_EQ(all.count("seconds"), 1u);
}

// Short of memory: a billion values of one axis take none before the first run (a
// bad name after it is refused as usual), and worker threads that cannot start are
// a message and exit 1 with nothing written, not an abort.
TEST(SweepCommand, ShortOfMemoryTheSweepRefusesOrEndsCleanly) {
  if (sanitized()) GTEST_SKIP() << "an address-space limit cannot hold the sanitizers' shadow";
  const rlim_t limit = rlim_t{512} << 20;
  const Result lazy = run_limited(
      {"sweep", kData + "decay.MOD", "--vary", "k=0.5:1.5:999999999", "--vary", "nope=1:2:2"},
      limit);
  EXPECT_EQ(lazy.status, 2) << lazy.err;
  EXPECT_NE(lazy.err.find("--vary nope: variable not found [nope]"), std::string::npos) << lazy.err;

  const fs::path dir = fs::temp_directory_path() / ("zv-sweep-jobs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "t.csv").string();
  for (const bool to_file : {false, true}) {
    Args args = {"sweep", kData + "decay.MOD", "--samples", "2000", "--jobs", "1024"};
    if (to_file) args.insert(args.end(), {"--out", file});
    const Result jobs = run_limited(args, limit);
    EXPECT_EQ(jobs.status, 1) << jobs.err;
    // The threads that did start may run short of memory before the next one fails
    // to start: either ends the sweep with its reason.
    const bool threads =
        jobs.err.find("zorvek sweep: cannot start 1024 worker threads (") != std::string::npos &&
        jobs.err.find("give fewer --jobs") != std::string::npos;
    const bool memory = jobs.err.find("zorvek sweep: not enough memory") != std::string::npos;
    EXPECT_TRUE(threads || memory) << jobs.err;
    EXPECT_TRUE(jobs.out.empty()) << jobs.out.substr(0, 200);
  }
  EXPECT_TRUE(fs::is_empty(dir));  // no table, no temporary left behind
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zv::cli
