// The run options of the batch commands: simulation options and start values
// typed on the command line, the classic switches, run statistics, check --values
// and the generated help.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

// The directory of the CLI test models, with a trailing slash so names can be appended.
const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/cli/";
// The exact solution is x(t) = exp(-0.5 t), so x(10) = exp(-5) ≈ 0.0067. The tests compare runs
// against it.
const std::string kDecay = kData + "decay.MOD";  // x. = -k*x, x = 1, k = 0.5, 0..10 by 1

using testing_support::Result;
using testing_support::run;

using Table = std::vector<std::vector<double>>;

// The rows of a run's CSV as numbers, without the header.
Table rows_of(const std::string& csv) {
  // The header line is read and thrown away. std::stod throws on a cell that is not a number, so
  // stray text in the output fails the test.
  Table rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream ls(line);
    for (std::string cell; std::getline(ls, cell, ',');) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

// The header line of a run's CSV, without its line end.
std::string header_of(const std::string& csv) { return csv.substr(0, csv.find_first_of("\r\n")); }

// |x(10) - exp(-5)| of a run of the decay model.
double decay_error(const Args& extra) {
  // The extra options are appended after the model path. An empty table returns INFINITY instead
  // of indexing back(); the status EXPECT has already marked that failure.
  Args args = {"run", kDecay};
  args.insert(args.end(), extra.begin(), extra.end());
  const Result r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  const Table t = rows_of(r.out);
  if (t.empty()) return INFINITY;
  // Every accuracy comparison measures the error at time 10.
  EXPECT_DOUBLE_EQ(t.back()[0], 10.0);
  return std::fabs(t.back()[1] - std::exp(-5.0));
}

// Reads the whole file in binary, for a byte-exact before-and-after comparison.
std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A model file: equations, start values, the seven options, recorded indices.
std::string model_text(const std::vector<std::string>& equations,
                       const std::vector<std::string>& starts,
                       const std::vector<std::string>& options, const std::vector<int>& recorded) {
  // The sections are separated by this line, with CRLF line ends throughout.
  const std::string sep = "@@@@@@@@@@\r\n";
  std::string t = "Zorvek Model Version 1.6\r\ntest\r\n";
  // Equations, start values (positional), the seven options and the recorded indices follow one
  // another. The options are start, end, record, min step, max step, step and error limit, as the
  // decay.MOD list below gives them.
  for (const auto& e : equations) t += e + "\r\n";
  t += sep;
  for (const auto& s : starts) t += s + "\r\n";
  t += sep;
  for (const auto& o : options) t += o + "\r\n";
  t += sep;
  for (int i : recorded) t += "   " + std::to_string(i) + "\r\n";
  // Four empty sections, then seven identical lines of fixed numbers, complete the file.
  t += sep + sep + sep + sep;
  for (int i = 0; i < 7; ++i) t += "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 4 @\r\n";
  return t;
}

// Each test gets a fresh mkdtemp directory, so generated models never collide. Teardown uses the
// error_code overload so it cannot throw.
class RunOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "zorvek_run_options_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

// With the file's record interval of 1: 0..10 gives 11 rows, 0..3 gives 4, and 2..10 gives 9.
// -2..1 gives 4, and 0..10 by 0.5 gives 21. The '=' form lets -2 be read as the value, not as an
// option.
TEST(RunOptions, TimeOptionsChangeTheRecordedTimes) {
  const struct {
    Args extra;
    double first, last;
    std::size_t rows;
  } cases[] = {
      {{}, 0, 10, 11},
      {{"--end", "3"}, 0, 3, 4},
      {{"--start", "2"}, 2, 10, 9},
      {{"--start=-2", "--end", "1"}, -2, 1, 4},
      {{"--record", "0.5"}, 0, 10, 21},
  };
  for (const auto& c : cases) {
    Args args = {"run", kDecay};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Table t = rows_of(r.out);
    ASSERT_EQ(t.size(), c.rows) << r.out;
    EXPECT_DOUBLE_EQ(t.front()[0], c.first);
    EXPECT_DOUBLE_EQ(t.back()[0], c.last);
    // The start value holds at the start time, whatever it is.
    EXPECT_DOUBLE_EQ(t.front()[1], 1.0);
    // x starts at 1 at whatever the start time is. For --start 2 the expected end value is
    // exp(-0.5 * 8) = exp(-4).
    EXPECT_NEAR(t.back()[1], std::exp(-0.5 * (c.last - c.first)), 1e-5);
  }
}

// Error limit 1 never rejects a step, so the step size alone sets the error. Halving it should
// gain about 16; the test asks for 8 to leave a margin.
TEST(RunOptions, StepOptionsAndErrorLimitDecideTheAccuracy) {
  // An error limit so loose that the largest step decides: a fourth-order method
  // gains about 16 when the step is halved.
  const double coarse = decay_error({"--absolute-error", "--error-limit", "1", "--max-step", "1"});
  const double fine = decay_error({"--absolute-error", "--error-limit", "1", "--max-step", "0.5"});
  EXPECT_GT(coarse, 8 * fine) << coarse << " " << fine;
  // The error limit itself.
  const double loose =
      decay_error({"--absolute-error", "--error-limit", "1E-2", "--max-step", "1"});
  const double tight =
      decay_error({"--absolute-error", "--error-limit", "1E-10", "--max-step", "1"});
  EXPECT_GT(loose, 10 * tight) << loose << " " << tight;
  // A smallest step as large as the largest one keeps the steps from shrinking.
  const double forced = decay_error(
      {"--absolute-error", "--error-limit", "1E-12", "--min-step", "0.1", "--step", "0.1"});
  const double free = decay_error({"--absolute-error", "--error-limit", "1E-12"});
  EXPECT_GT(forced, 10 * free) << forced << " " << free;
}

// Each case breaks one check against the file's values. For example, min step 0.2 exceeds max step
// 0.1 (131), and min step 0.05 exceeds start step 0.01 but not max step 0.1 (133). End 0 equals
// start 0 and still gets 130, so equal times are refused.
TEST(RunOptions, InvalidOptionsExitTwoWithTheOptionsDialogsMessage) {
  // decay.MOD: start 0, end 10, record 1, min step 1E-5, max step 0.1, step 0.01, limit 1E-6.
  const struct {
    Args extra;
    const char* message;
  } cases[] = {
      {{"--end", "0"}, "zorvek run: Simulation Error 130 : start time > end time"},
      {{"--start", "12"}, "Simulation Error 130 : start time > end time"},
      {{"--min-step", "0.2"}, "Simulation Error 131 : step control: minimum > maximum"},
      {{"--step", "0.5"}, "Simulation Error 132 : step control: start > maximum"},
      {{"--min-step", "0.05"}, "Simulation Error 133 : step control: start < minimum"},
      {{"--record", "0.05"}, "Simulation Error 134 : step control: record < maximum"},
      {{"--max-step", "-1", "--end", "0"}, "Simulation Error 135 : negative step"},
      {{"--error-limit", "0"}, "Simulation Error 136 : max. Error <= 0"},
      {{"--end", "ten"}, "zorvek run: --end: Error 103 : invalid format   ten"},
      {{"--lang", "de", "--end", "0"}, "Simulation Fehler 130 : Startzeit > Endzeit"},
  };
  // Only the first case checks the 'zorvek run: ' prefix. The others look for the engine message
  // anywhere in stderr.
  for (const auto& c : cases) {
    Args args = {"run", kDecay};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Empty stdout shows that options are checked before any run starts.
    EXPECT_EQ(r.out, "") << c.message;  // nothing was run
  }
}

TEST(RunOptions, SetGivesNumbersToStatesAndParameters) {
  // With --end 1 there are two rows, t = 0 and 1, and x(1) = 3 * exp(-2).
  Result r = run({"run", kDecay, "--set", "k=2", "--set", "x=3", "--end", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  Table t = rows_of(r.out);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_DOUBLE_EQ(t[0][1], 3.0);
  EXPECT_NEAR(t[1][1], 3 * std::exp(-2.0), 1e-5);
  // The exponent form and blanks are read as the start values dialog reads them.
  r = run({"run", kDecay, "--set", "k = 2E0", "--end", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NEAR(rows_of(r.out)[1][1], std::exp(-2.0), 1e-5);
}

TEST(RunOptions, SetLoopRunsOncePerLoopValue) {
  // The loop [0.5&1.5]0.5 gives k = 0.5, 1.0 and 1.5: three runs in the columns x:0 to x:2.
  const Result r = run({"run", kDecay, "--set", "k=[0.5&1.5]0.5", "--end", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header_of(r.out), "time,x:0,x:1,x:2");
  const Table t = rows_of(r.out);
  ASSERT_EQ(t.size(), 3u);
  // Row 2 is t = 2, so run n expects exp(-(0.5 + 0.5n) * 2).
  for (int run = 0; run < 3; ++run)
    EXPECT_NEAR(t[2][run + 1], std::exp(-(0.5 + 0.5 * run) * 2), 1e-5) << run;
}

// 1.0 + 0.1 + 0.1 rounds past 1.2: the loop still makes its third run, unless the
// classic loop end is asked for.
TEST(RunOptions, LoopReachesTheEndTypedUnlessTheClassicEndIsAsked) {
  // The third run is k = 1.2, in the last column, even though the summed k lands a little past
  // 1.2.
  Result r = run({"run", kDecay, "--set", "k=[1.0&1.2]0.1", "--end", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header_of(r.out), "time,x:0,x:1,x:2");
  EXPECT_NEAR(rows_of(r.out)[2][3], std::exp(-1.2 * 2), 1e-5);
  // The classic end drops that run, so only x:0 and x:1 remain.
  r = run({"run", kDecay, "--set", "k=[1.0&1.2]0.1", "--end", "2", "--classic-loop-end"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header_of(r.out), "time,x:0,x:1");
}

TEST(RunOptions, SetMovesTheLoopOnceItsVariableHasANumber) {
  // The growth_loop model file sits in the examples folder.
  const std::string model = std::string(ZV_TEST_DATA_DIR) + "/../../examples/growth_loop.MOD";
  // The file's loop is on r: a second loop is refused, whatever the order of --set.
  Result r = run({"run", model, "--set", "N=[1&2]1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--set N=[1&2]1: Error 107 : only one parameter loop"), std::string::npos)
      << r.err;
  // Giving r a plain number replaces the file's loop on r, so the loop on N is accepted even
  // though it was typed first.
  r = run({"run", model, "--set", "N=[1&2]1", "--set", "r=0.1", "--end", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header_of(r.out), "time,N:0,N:1");
  const Table t = rows_of(r.out);
  EXPECT_DOUBLE_EQ(t[0][1], 1.0);
  EXPECT_DOUBLE_EQ(t[0][2], 2.0);
  // The two runs differ only in N's start value, 1 and 2. Their last values keep the ratio 2.
  EXPECT_NEAR(t.back()[2] / t.back()[1], 2.0, 1e-9);
}

TEST(RunOptions, SetRandomValueDrawsWithinItsRange) {
  // A fixed seed makes the draw repeatable. The same arguments give the same output.
  const Args args = {"run", kDecay, "--set", "k=R(0.1,0.2)", "--end", "5", "--seed", "11"};
  const Result a = run(args);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(run(args).out, a.out);
  // If k is drawn once in [0.1, 0.2], every x(t) lies between exp(-0.2 t) and exp(-0.1 t). The
  // 1e-9 allows for integration error.
  for (const auto& row : rows_of(a.out)) {
    EXPECT_LE(row[1], std::exp(-0.1 * row[0]) + 1e-9) << row[0];
    EXPECT_GE(row[1], std::exp(-0.2 * row[0]) - 1e-9) << row[0];
  }
  Args other = args;
  // Changing only the seed to 12 must change the output.
  other.back() = "12";
  EXPECT_NE(run(other).out, a.out);
}

TEST_F(RunOptionsTest, SetRefusalsExitTwoNamingTheValue) {
  // The start values are positional: x = 1.0, f = 0.0, k = 0.5.
  const std::string model =
      write("f.MOD", model_text({"x. = -k*x", "f = 2*x"}, {"1.0", "0.0", "0.5"},
                                {"0.0", "10.0", "1.0", "0.00001", "0.1", "0.01", "0.000001"}, {0}));
  const struct {
    const char* set;
    const char* message;
  } cases[] = {
      {"q=1", "zorvek run: --set q=1: variable not found [q]"},
      {"K=1", "zorvek run: --set K=1: variable not found [K]"},
      {"x=N(1,2)", "--set x=N(1,2): Error 124 : result variable cannot be random"},
      {"k=N(1,-2)", "--set k=N(1,-2): Error 125 : negative variance"},
      {"f=1", "--set f=1: Error 110 : cannot change endogenous variable"},
      {"k=abc", "--set k=abc: Error 103 : invalid format abc"},
      {"k=", "--set k=: Error 103 : invalid format"},
      {"k=1E999", "--set k=1E999: Error 129 : invalid value"},
      {"k=[2&1]1", "--set k=[2&1]1: Error 108 : loop start > loop end"},
      {"k=[1&2]5", "--set k=[1&2]5: Error 109 : parameter loop error  invalid increment"},
      {"k=[1&2]-1", "--set k=[1&2]-1: Error 109 : parameter loop error  increment must be positiv"},
      {"k=[1&2", "--set k=[1&2: Error 109 : parameter loop error  invalid syntax"},
      {"k", "zorvek run: --set: 'k' is not NAME=VALUE"},
      {"=1", "zorvek run: --set: '=1' is not NAME=VALUE"},
  };
  // Each message must name the typed text, and stdout must stay empty because no run starts.
  for (const auto& c : cases) {
    const Result r = run({"run", model, "--set", "x=2", "--set", c.set});
    EXPECT_EQ(r.status, 2) << c.set;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.set;
  }
}

TEST_F(RunOptionsTest, RunWithOptionsLeavesTheFileAsItWas) {
  // Runs on a copy in the temp directory. The check covers the bytes, the modification time and
  // the directory's contents.
  const fs::path copy = dir_ / "decay.MOD";
  fs::copy_file(kDecay, copy);
  const std::string before = file_bytes(copy);
  const auto mtime = fs::last_write_time(copy);
  const Result r = run({"run", copy.string(), "--set", "k=[0.5&1.5]0.5", "--set", "x=2", "--end",
                        "3", "--record", "0.5", "--error-limit", "1E-4"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_bytes(copy), before);
  EXPECT_EQ(fs::last_write_time(copy), mtime);
  // The directory holds only the copy afterwards, so the run wrote no other file beside it.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir_), fs::directory_iterator()),
            std::vector<fs::path>{copy});
}

TEST_F(RunOptionsTest, CheckValuesListsEveryVariableInTheFilesOrder) {
  // Start values are positional: differential, function, substitution, difference,
  // then the parameters in the order the equations name them.
  const std::string model =
      write("kinds.MOD",
            model_text({"x. = -k*x + s", "f = x + p", "s: = 2*p", "d& = d + r"},
                       {"1.5", "0.0", "0.0", "2.0", "[0.5&1.5]0.5", "R(1.0,2.0)", "2.50E-01"},
                       {"0.0", "10.0", "1.0", "0.00001", "0.1", "0.01", "0.000001"}, {0}));
  Result r = run({"check", model, "--values"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The r value 2.50E-01 is printed in the dialog's form 0.250. The loop and random forms are
  // printed as typed.
  EXPECT_EQ(r.out, model +
                       ": 4 equations, 7 variables (1 differential, 1 functions, 1 substitutions, "
                       "1 difference, 3 parameters), 0 conditions, 0 value changes, 0 equation "
                       "changes\n"
                       "NR  NAME  KIND          REC  VALUE\n"
                       " 0  x     differential  yes  1.5\n"
                       " 1  f     function      no   endogen\n"
                       " 2  s     substitution  no   endogen\n"
                       " 3  d     difference    no   2.0\n"
                       " 4  k     parameter     -    [0.5&1.5]0.5\n"
                       " 5  p     parameter     -    R(1.0,2.0)\n"
                       " 6  r     parameter     -    0.250\n");  // the dialog's form of 2.50E-01
  // Without --values only the summary.
  r = run({"check", model});
  // Without --values, no table header appears.
  EXPECT_EQ(r.out.find("NR  NAME"), std::string::npos);
}

TEST_F(RunOptionsTest, CheckValuesColumnsFitTheLongestName) {
  // NAME is widened to the longest name, population (10 characters), followed by two blanks.
  const std::string model = write(
      "long.MOD", model_text({"population. = -rate*population"}, {"100.0", "0.05"},
                             {"0.0", "10.0", "1.0", "0.00001", "0.1", "0.01", "0.000001"}, {0}));
  const Result r = run({"check", model, "--values"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("NR  NAME        KIND          REC  VALUE\n"
                       " 0  population  differential  yes  100.0\n"
                       " 1  rate        parameter     -    0.05\n"),
            std::string::npos)
      << r.out;
}

TEST_F(RunOptionsTest, StatsGoToStandardErrorAfterTheRun) {
  // x. = 1 from 0 to 1 with all step options at 0.1. The exact x(1) is 1, which any step size
  // reproduces.
  const std::string model = write(
      "ramp.MOD",
      model_text({"x. = 1"}, {"0.0"}, {"0.0", "1.0", "0.1", "0.1", "0.1", "0.1", "0.000001"}, {0}));
  const Result r = run({"run", model, "--stats"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The figures follow the simulation's end message, in this order, on stderr.
  const std::regex form(
      "Message 21 : Simulation End[\\s\\S]*\n"
      "steps: (\\d+)\nrejected: (\\d+)\nevaluations: (\\d+)\nmin_step: (\\S+)\nmax_step: "
      "(\\S+)\nmin_step_hits: (\\d+)\nseconds: (\\S+)\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.err, m, form)) << r.err;
  const auto steps = std::stoull(m[1]), rejected = std::stoull(m[2]);
  EXPECT_GT(steps, 0u);
  // Six evaluations per attempted step: 10 steps and 0 rejected give 60.
  EXPECT_EQ(std::stoull(m[3]), 6 * (steps + rejected));
  EXPECT_LE(std::stod(m[4]), std::stod(m[5]));
  // No step may exceed the 0.1 max step option.
  EXPECT_LE(std::stod(m[5]), 0.1 + 1e-12);
  EXPECT_GE(std::stod(m[7]), 0.0);
  EXPECT_NEAR(rows_of(r.out).back()[1], 1.0, 1e-12);
  // Without --stats no figures.
  EXPECT_EQ(run({"run", model}).err.find("steps:"), std::string::npos);
}

TEST_F(RunOptionsTest, ClassicSwitchesReachTheEngine) {
  // y. = f with f = -y: the classic rule holds f through a step.
  const std::string fn =
      write("fn.MOD", model_text({"y. = f", "f = -y"}, {"1.0", "0.0"},
                                 {"0.0", "1.0", "1.0", "0.00001", "0.1", "0.01", "0.000001"}, {0}));
  Result r = run({"run", fn});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NEAR(rows_of(r.out).back()[1], std::exp(-1.0), 1e-6);
  // With --classic-integration the error must exceed 1e-3, so the switch reaches the integrator.
  r = run({"run", fn, "--classic-integration"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(std::fabs(rows_of(r.out).back()[1] - std::exp(-1.0)), 1e-3);
  // A step may end past the end time only by the classic rule.
  const std::string stiff =
      write("end.MOD", model_text({"y1. = -y1", "y2. = y1 - y2*y2", "y3. = y2*y2"}, {"1", "0", "0"},
                                  {"0", "20", "1", "1E-12", "1.0", "0.01", "1E-06"}, {0}));
  // By default the last step is cut, so the last time is exactly 20.
  r = run({"run", stiff, "--absolute-error"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_DOUBLE_EQ(rows_of(r.out).back()[0], 20.0);
  // With --classic-end-time the last recorded time passes 20.
  r = run({"run", stiff, "--absolute-error", "--classic-end-time"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(rows_of(r.out).back()[0], 20.0);
}

TEST(RunOptions, HelpIsWrittenFromTheDeclarations) {
  // Each option must appear after two blanks and before a blank. The trailing blank keeps "--step"
  // from matching inside a longer option name.
  Result r = run({"run", "--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--out",
                             "--format",
                             "--decimal-comma",
                             "--no-names",
                             "--seed",
                             "--lang",
                             "--no-range-check",
                             "--absolute-error",
                             "--max-runs",
                             "--start",
                             "--end",
                             "--record",
                             "--min-step",
                             "--max-step",
                             "--step",
                             "--error-limit",
                             "--set",
                             "--classic-integration",
                             "--classic-end-time",
                             "--stats"})
    EXPECT_NE(r.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  r = run({"check", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--values"), std::string::npos) << r.out;
  // The top-level help lists the commands in the same indented form.
  r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"run", "check", "report", "formula", "eval"})
    EXPECT_NE(r.out.find(std::string("  ") + command + " "), std::string::npos) << command;
}

TEST(RunOptions, UsageErrorsOfTheNewOptionsExitTwo) {
  // Cases: a missing value, an option given twice, a value on a switch, --max-runs above 1000000,
  // a negative seed, an extra argument, and --set on check. a[2] labels each case.
  const Args cases[] = {
      {"run", kDecay, "--end"},
      {"run", kDecay, "--set"},
      {"run", kDecay, "--end", "1", "--end", "2"},
      {"run", kDecay, "--classic-integration=maybe"},
      {"run", kDecay, "--max-runs", "1000001"},
      {"run", kDecay, "--seed", "-1"},
      {"run", kDecay, "--stats", "extra"},
      {"check", kDecay, "--values", "extra"},
      {"check", kDecay, "--set", "k=1"},
  };
  for (const Args& a : cases) {
    const Result r = run(a);
    EXPECT_EQ(r.status, 2) << a[2];
    EXPECT_EQ(r.out, "") << a[2];
    // Every usage error is prefixed with the command it belongs to.
    EXPECT_NE(r.err.find("zorvek " + a[0] + ": "), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zv::cli
