#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace zv::cli {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/cli/";

struct Result {
  int status;
  std::string out, err;
};

Result run(const Args& args) {
  std::ostringstream out, err;
  const int status = run_cli(args, out, err);
  return {status, out.str(), err.str()};
}

// The CSV text as rows of cells; the header row first.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream ls(line);
    while (std::getline(ls, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    rows.push_back(cells);
  }
  return rows;
}

// Checks column `col` of a run's CSV against exact(t) within tol (relative to max(1,|exact|)).
template <class F>
void expect_solution(const std::string& csv, std::size_t col, F exact, double tol,
                     std::size_t rows_expected) {
  const auto rows = parse_csv(csv);
  ASSERT_EQ(rows.size(), rows_expected + 1);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const double t = std::stod(rows[r][0]);
    const double v = std::stod(rows[r][col]);
    const double want = exact(t);
    EXPECT_NEAR(v, want, tol * std::max(1.0, std::fabs(want))) << "t=" << t;
  }
}

TEST(RunCommand, ChartsAgreeWithAnalyticSolutions) {
  Result r = run({"run", kData + "decay.MOD"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parse_csv(r.out)[0], (std::vector<std::string>{"time", "x:0"}));
  expect_solution(
      r.out, 1, [](double t) { return std::exp(-0.5 * t); }, 1e-5, 11);

  r = run({"run", kData + "logistic.MOD"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_solution(
      r.out, 1, [](double t) { return 1000.0 / (1.0 + 99.0 * std::exp(-0.4 * t)); }, 1e-5, 31);

  r = run({"run", kData + "oscillator.MOD", "--absolute-error"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_solution(
      r.out, 1, [](double t) { return std::cos(2 * t); }, 1e-4, 11);
  expect_solution(
      r.out, 2, [](double t) { return -2 * std::sin(2 * t); }, 1e-4, 11);
}

TEST(RunCommand, ReportsTheEndOnStandardError) {
  Result r = run({"run", kData + "decay.MOD"});
  EXPECT_EQ(r.err.rfind("Message 21 : Simulation End\n\nDuration : ", 0), 0u) << r.err;
  r = run({"run", kData + "decay.MOD", "--lang", "de"});
  EXPECT_EQ(r.err.rfind("Meldung 21 : Ende der Simulation\n\nDauer : ", 0), 0u) << r.err;
}

TEST(RunCommand, RunErrorExitsOneAndKeepsTheValuesSoFar) {
  const Result r = run({"run", kData + "divzero.MOD"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Math Error 60 : Division by Zero, while calculating [f] !"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(parse_csv(r.out).size(), 4u);  // header and t = 0, 1, 2
}

TEST(RunCommand, EndlessLoopStopsAtTheRunLimit) {
  const Result r = run({"run", kData + "endless.MOD", "--max-runs", "4"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("stopped after 4 runs"), std::string::npos) << r.err;
  EXPECT_EQ(parse_csv(r.out)[0].size(), 5u);  // time and four charts
}

TEST(RunCommand, RefusedModelsExitTwo) {
  Result r = run({"run", kData + "missing.MOD"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Error 101 : file not found \n");
  r = run({"run", kData + "bad_policy.MOD"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Check the politic-section ! Simulation disabled."), std::string::npos);
  EXPECT_TRUE(r.out.empty());
}

TEST(RunCommand, UsageErrorsExitTwo) {
  const Args cases[] = {
      {"run"},
      {"run", kData + "decay.MOD", "--format", "pdf"},
      {"run", kData + "decay.MOD", "--format", "tsp"},  // two files need --out
      {"run", kData + "decay.MOD", "--seed", "x"},
      {"run", kData + "decay.MOD", "--max-runs", "0"},
      {"run", kData + "decay.MOD", "--lang", "fr"},
      {"run", kData + "decay.MOD", "extra"},
      {"check"},
      {"report", kData + "decay.MOD"},
  };
  for (const Args& a : cases) EXPECT_EQ(run(a).status, 2) << a.back();
}

TEST(RunCommand, ExportFormatsGoToFileOrStandardOutput) {
  const auto dir = std::filesystem::temp_directory_path() / "zorvek_run_command_test";
  std::filesystem::create_directories(dir);
  const std::string xls = (dir / "decay.xls").string();
  Result r = run({"run", kData + "decay.MOD", "--format", "excel", "--out", xls});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(xls, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same export to standard output, with the decimal comma of the file form.
  r = run({"run", kData + "decay.MOD", "--format", "excel", "--decimal-comma"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(file.empty());
  EXPECT_EQ(file.find(','), std::string::npos);
  EXPECT_NE(r.out.find(','), std::string::npos);
  EXPECT_NE(file.find("\r\n"), std::string::npos);

  r = run({"run", kData + "decay.MOD", "--format", "tsp", "--out", (dir / "decay").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::filesystem::remove_all(dir);
}

// The names of the charts a run wrote, from the header row of its CSV.
std::vector<std::string> chart_names(const std::string& csv) {
  std::vector<std::string> header = parse_csv(csv).at(0);
  header.erase(header.begin());  // the time column
  return header;
}

// A parameter loop over p = 1, 2, 3 whose run with p = 2 ends with error 60 at t = 2
// after a skip statement: the loop goes on, and only the skipped run's charts may go.
TEST(RunCommand, SkipStatementLetsTheLoopGoOnAfterAFailedRun) {
  struct Case {
    const char* model;
    std::vector<std::string> charts;
  };
  const Case cases[] = {
      {"loop_skip_chart.MOD", {"x:0", "f:0", "x:1", "f:1", "x:2", "f:2"}},
      {"loop_skip_no_chart.MOD", {"x:0", "f:0", "x:2", "f:2"}},
  };
  for (const Case& c : cases) {
    const Result r = run({"run", kData + c.model});
    // The last run succeeded, so the command reports a normal end.
    EXPECT_EQ(r.status, 0) << c.model << "\n" << r.err;
    EXPECT_EQ(chart_names(r.out), c.charts) << c.model;
  }
}

TEST(RunCommand, RepeatStatementRepeatsFailedRunsUpToTheRunLimit) {
  const Result r = run({"run", kData + "repeat_after_error.MOD", "--max-runs", "3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("stopped after 3 runs"), std::string::npos) << r.err;
  EXPECT_EQ(chart_names(r.out),
            (std::vector<std::string>{"x:0", "f:0", "x:1", "f:1", "x:2", "f:2"}));
}

// The skip statement of one run does not excuse a later loop value whose start
// values fail: the loop ends there with that error.
TEST(RunCommand, StartValueFailureInALoopEndsItDespiteAnEarlierSkip) {
  const Result r = run({"run", kData + "loop_start_value_error.MOD"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Math Error 60 : Division by Zero, while calculating [f] !"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(chart_names(r.out), (std::vector<std::string>{"x:0", "f:0"}));
}

TEST(RunCommand, SeedMakesRandomRunsRepeatable) {
  const std::string model = std::string(ZV_TEST_DATA_DIR) + "/../../examples/random_decay.MOD";
  const Result a = run({"run", model, "--seed", "7"});
  const Result b = run({"run", model, "--seed", "7"});
  const Result c = run({"run", model, "--seed", "8"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
}

TEST(CheckCommand, PrintsASummaryOrRefuses) {
  Result r = run({"check", kData + "oscillator.MOD"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kData +
                       "oscillator.MOD: 2 equations, 3 variables (2 differential, 0 functions, "
                       "0 substitutions, 0 difference, 1 parameters), 0 conditions, 0 value "
                       "changes, 0 equation changes\n");
  r = run({"check", kData + "bad_policy.MOD"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Policy Message 153 : variable not found [nothere]."), std::string::npos)
      << r.err;
}

TEST(ReportCommand, WritesTheReportFile) {
  const auto out = std::filesystem::temp_directory_path() / "zorvek_report_command_test.DOC";
  const Result r = run({"report", kData + "decay.MOD", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("x. = -k*x"), std::string::npos);
  std::filesystem::remove(out);
}

TEST(RunCommand, RealBinaryExitCodes) {
  const std::string bin = ZV_BINARY;
  const std::string quiet = " >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system((bin + " run " + kData + "decay.MOD" + quiet).c_str())), 0);
  EXPECT_EQ(WEXITSTATUS(std::system((bin + " run " + kData + "divzero.MOD" + quiet).c_str())), 1);
  EXPECT_EQ(WEXITSTATUS(std::system((bin + " run nowhere.MOD" + quiet).c_str())), 2);
}

}  // namespace
}  // namespace zv::cli
