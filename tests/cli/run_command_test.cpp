#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/cli/";

using testing_support::Result;
using testing_support::run;

// A fresh folder of its own under the temporary folder, removed at the end, so
// that two test runs on one machine never share files.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvek-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// The bytes of a file; empty when it cannot be read.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exit status of the real program run by the shell with ARGS, output discarded.
int exit_status(const std::string& args) {
  const std::string command = std::string(ZV_BINARY) + " " + args + " >/dev/null 2>&1";
  return WEXITSTATUS(std::system(command.c_str()));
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
  EXPECT_EQ(r.err, "Error 101 : file not found " + kData + "missing.MOD\n");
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
  const TempFolder dir;
  ASSERT_TRUE(dir.ok());
  const std::string xls = dir.file("decay.xls");
  Result r = run({"run", kData + "decay.MOD", "--format", "excel", "--out", xls});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string file = read_bytes(xls);
  // x = exp(-t/2) at t = 0, 1, 2: the names line, the empty description line, values.
  const std::string opening =
      "x:0\t\r\n\t\r\n1.0000000000\t\r\n0.6065306643\t\r\n0.3678794540\t\r\n";
  EXPECT_EQ(file.substr(0, opening.size()), opening);
  // The same export to standard output with the decimal comma: the same bytes with
  // a comma in place of every decimal point.
  r = run({"run", kData + "decay.MOD", "--format", "excel", "--decimal-comma"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string with_comma = file;
  std::replace(with_comma.begin(), with_comma.end(), '.', ',');
  EXPECT_EQ(r.out, with_comma);

  r = run({"run", kData + "decay.MOD", "--format", "tsp", "--out", dir.file("decay")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_bytes(dir.file("decay.H")).substr(0, 2), "1,");
  EXPECT_EQ(read_bytes(dir.file("decay")).substr(0, 14), "1.0000000000\r\n");
}

// The opening bytes of each format, with and without the names: Excel keeps the
// description line without names, ASCII drops both header lines, MDF always names.
TEST(RunCommand, FormatAndNamesOptionsReachTheExport) {
  struct Case {
    const char* format;
    bool names;
    std::string opening;
  };
  const Case cases[] = {
      {"excel", true, "x:0\t\r\n\t\r\n1.0000000000\t\r\n0.6065306643\t\r\n"},
      {"excel", false, "\r\n\t\r\n1.0000000000\t\r\n0.6065306643\t\r\n"},
      {"ascii", true, "x:0\t\r\n\t\r\n1.0000000000\t\r\n0.6065306643\t\r\n"},
      {"ascii", false, "\r\n\r\n1.0000000000\t\r\n0.6065306643\t\r\n"},
      {"mdf", true, "ZORVEK1.6 /A/L/C=   1/D=09            10x:0\t\t1.0000000000\t0.6065306643\t"},
      {"mdf", false, "ZORVEK1.6 /A/L/C=   1/D=09            10x:0\t\t1.0000000000\t0.6065306643\t"},
  };
  for (const Case& c : cases) {
    Args args = {"run", kData + "decay.MOD", "--format", c.format};
    if (!c.names) args.push_back("--no-names");
    const Result r = run(args);
    ASSERT_EQ(r.status, 0) << c.format << " " << r.err;
    EXPECT_EQ(r.out.substr(0, c.opening.size()), c.opening) << c.format << " names " << c.names;
  }
}

// x. = k with k = 1E300: the checked integrator refuses a sum past the bound, the
// plain one goes on while the values stay finite.
TEST(RunCommand, NoRangeCheckLetsTheIntegratorPassTheBound) {
  Result r = run({"run", kData + "growth_past_range.MOD"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Math Error 65 : addition overflow"), std::string::npos) << r.err;
  r = run({"run", kData + "growth_past_range.MOD", "--no-range-check"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = parse_csv(r.out);
  ASSERT_EQ(rows.size(), 6u);  // header and t = 0 .. 4
  EXPECT_NEAR(std::stod(rows[5][1]), 4e300, 1e286);
}

TEST(RunCommand, ChartsThatCannotBeWrittenExitOne) {
  const Result r = run({"run", kData + "decay.MOD", "--out", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Charts Error 82 : chart exceeds disk space"), std::string::npos) << r.err;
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

TEST(CheckCommand, MissingModelExitsOne) {
  const Result r = run({"check", kData + "missing.MOD"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error 101 : file not found " + kData + "missing.MOD\n");
  EXPECT_TRUE(r.out.empty());
}

TEST(ReportCommand, WritesTheReportFile) {
  const TempFolder dir;
  ASSERT_TRUE(dir.ok());
  const std::string out = dir.file("decay.DOC");
  const Result r = run({"report", kData + "decay.MOD", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_bytes(out).find("x. = -k*x"), std::string::npos);
}

TEST(ReportCommand, MissingModelOrUnwritableOutputExitsOne) {
  const TempFolder dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    std::string model, out, message;
  };
  const Case cases[] = {
      {kData + "missing.MOD", dir.file("missing.DOC"),
       "Error 101 : file not found " + kData + "missing.MOD"},
      {kData + "decay.MOD", dir.file("no_folder/decay.DOC"), "Error 118 : cannot open file"},
      {kData + "decay.MOD", "/dev/full", "Error 119 : not enough disk space"},
  };
  for (const Case& c : cases) {
    const Result r = run({"report", c.model, c.out});
    EXPECT_EQ(r.status, 1) << c.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.DOC")));
}

TEST(RunCommand, RealBinaryExitCodes) {
  struct Case {
    std::string args;
    int status;
  };
  const Case cases[] = {
      {"run " + kData + "decay.MOD", 0},
      {"run " + kData + "divzero.MOD", 1},
      {"run nowhere.MOD", 2},
      {"--help", 0},
      {"--version", 0},
      {"nosuchcommand", 2},
      {"check nowhere.MOD", 1},
      {"report nowhere.MOD out.DOC", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(exit_status(c.args), c.status) << c.args;
}

// Output that cannot reach standard output (here a full disk) is a failure with its
// reason, never a success.
TEST(RunCommand, StandardOutputThatCannotBeWrittenExitsOne) {
  const std::vector<std::string> commands = {"run " + kData + "decay.MOD",
                                             "check " + kData + "decay.MOD --values", "--help"};
  for (const std::string& args : commands) {
    const std::string command = std::string(ZV_BINARY) + " " + args + " 2>&1 >/dev/full";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) err += buf;
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 1) << args << ": " << err;
    EXPECT_NE(err.find("standard output could not be written (No space left on device)"),
              std::string::npos)
        << args << ": " << err;
  }
}

// The program's own options print to standard output and succeed; a word that is
// no command is a usage error with nothing on standard output.
TEST(ProgramOptions, HelpVersionAndUnknownCommand) {
  Result r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"run", "check", "report", "formula", "eval"})
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
  r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("zorvek ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find_first_of("0123456789"), std::string::npos) << r.out;
  r = run({"nosuchcommand"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("nosuchcommand"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zv::cli
