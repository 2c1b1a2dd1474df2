// Models larger than a .MOD file holds: a readable model of 1,000 equations and
// 4,000 variables loads, runs with the right values, plots and sweeps; saving it
// as a .MOD file is refused with the limit it passes, and a .MOD file still holds
// no more than it did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/model_types.h"
#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;
using testing_support::Result;
using testing_support::run;

// A folder of the test's own, removed at the end.
class LargeModel : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv-large-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
};

// N decays xI. = -(aI+bI+cI)*xI, each with its own rate, and N functions
// yI = (dI+eI+fI)*xI: 2N equations and 8N variables. Rates and factors differ
// from one index to the next, so a value taken from the wrong slot shows.
std::string decays(int n, const std::vector<int>& recorded) {
  std::ostringstream t;
  t << "model: decays\n\nequations:\n";
  for (int i = 1; i <= n; ++i)
    t << "  x" << i << ". = -(a" << i << "+b" << i << "+c" << i << ")*x" << i << "\n";
  for (int i = 1; i <= n; ++i)
    t << "  y" << i << " = (d" << i << "+e" << i << "+f" << i << ")*x" << i << "\n";
  t << "\nvalues:\n";
  for (int i = 1; i <= n; ++i) {
    t << "  x" << i << " = 1\n";
    t << "  a" << i << " = " << 0.0001 * i << "\n  b" << i << " = 0\n  c" << i << " = 0\n";
    t << "  d" << i << " = " << i << "\n  e" << i << " = 0\n  f" << i << " = 0\n";
  }
  t << "\noptions:\n  start = 0\n  end = 2\n  record = 1\n  min-step = 0.0001\n"
       "  max-step = 0.1\n  step = 0.05\n  error-limit = 0.000001\n\nrecord:";
  for (std::size_t k = 0; k < recorded.size(); ++k)
    t << (k ? ", " : " ") << "x" << recorded[k] << ", y" << recorded[k];
  t << "\n";
  return t.str();
}

// The cells of a comma-separated line.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> v;
  std::istringstream row(line);
  for (std::string c; std::getline(row, c, ',');) {
    if (!c.empty() && c.back() == '\r') c.pop_back();
    v.push_back(c);
  }
  return v;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST_F(LargeModel, ThousandEquationsAndFourThousandVariablesCheckAndRun) {
  const std::vector<int> recorded = {1, 2, 250, 499, 500};
  const std::string model = write("decays.zvm", decays(500, recorded));
  const Result check = run({"check", model});
  ASSERT_EQ(check.status, 0) << check.err << check.out;
  EXPECT_NE(check.out.find(": 1000 equations, 4000 variables (500 differential, 500 functions, "
                           "0 substitutions, 0 difference, 3000 parameters)"),
            std::string::npos)
      << check.out;

  const Result r = run({"run", model, "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> l = lines(r.out);
  ASSERT_GE(l.size(), 4u) << r.out;
  const std::vector<std::string> head = cells(l[0]);
  const std::vector<std::string> last = cells(l.back());
  ASSERT_EQ(head.size(), last.size());
  int seen = 0;
  for (int i : recorded) {
    for (std::size_t c = 0; c < head.size(); ++c) {
      const double rate = 0.0001 * i, t = std::stod(last[0]);
      if (head[c] == "x" + std::to_string(i) + ":0") {
        EXPECT_NEAR(std::stod(last[c]), std::exp(-rate * t), 1e-5) << head[c];
        ++seen;
      } else if (head[c] == "y" + std::to_string(i) + ":0") {
        EXPECT_NEAR(std::stod(last[c]), i * std::exp(-rate * t), 1e-5 * i) << head[c];
        ++seen;
      }
    }
  }
  EXPECT_EQ(seen, 2 * static_cast<int>(recorded.size())) << l[0];
}

#if ZV_DESKTOP_PART_BUILT
// Plots are drawn by the desktop part of the build, which the real program starts.
TEST_F(LargeModel, ThousandEquationsPlot) {
  const std::string model = write("decays.zvm", decays(500, {1, 2, 500}));
  const fs::path png = dir_ / "decays.png";
  const std::string command = std::string(ZV_BINARY) + " plot '" + model + "' --out '" +
                              png.string() + "' >'" + (dir_ / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(png, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}
#endif

TEST_F(LargeModel, ThousandEquationsSweep) {
  const std::string model = write("decays.zvm", decays(500, {1, 500}));
  const Result sweep = run({"sweep", model, "--vary", "a500=0.05:0.1:2", "--jobs", "2"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::vector<std::string> l = lines(sweep.out);
  ASSERT_GE(l.size(), 3u) << sweep.out;
  // The last row of the second run: x500 at t = 2 with the rate swept to 0.1.
  const std::vector<std::string> head = cells(l[0]);
  const std::vector<std::string> row = cells(l.back());
  const auto at = std::find(head.begin(), head.end(), "x500");
  ASSERT_NE(at, head.end()) << l[0];
  ASSERT_EQ(row.size(), head.size());
  EXPECT_NEAR(std::stod(row[static_cast<std::size_t>(at - head.begin())]), std::exp(-0.2), 1e-5);
}

TEST_F(LargeModel, SavingAsModFileRefusedWithTheLimitItPasses) {
  struct Case {
    std::string text;
    std::string limit;  // in the message
  };
  // 33 equations; and 10 equations reading 130 variables.
  std::string many_vars = "equations:\n";
  for (int i = 1; i <= 10; ++i) {
    many_vars += "  z" + std::to_string(i) + ". = -(";
    for (int j = 0; j < 13; ++j) many_vars += (j ? "+p" : "p") + std::to_string(i * 13 + j);
    many_vars += ")*z" + std::to_string(i) + "\n";
  }
  many_vars += "values:\n";
  for (int i = 1; i <= 10; ++i) {
    many_vars += "  z" + std::to_string(i) + " = 1\n";
    for (int j = 0; j < 13; ++j) many_vars += "  p" + std::to_string(i * 13 + j) + " = 0.1\n";
  }
  const Case cases[] = {{decays(17, {}), "32 equations"}, {many_vars, "128 variables"}};
  for (const Case& c : cases) {
    const std::string model = write("big.zvm", c.text);
    const std::string out = (dir_ / "big.MOD").string();
    const Result r = run({"convert", model, out});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.limit), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
    // The readable form still takes it back whole.
    const std::string back = (dir_ / "back.zvm").string();
    EXPECT_EQ(run({"convert", model, back}).status, 0);
    EXPECT_EQ(run({"check", back}).status, 0);
  }
}

TEST_F(LargeModel, ModFileHoldsNoMoreThanBefore) {
  // 33 equations; and 10 equations whose formulas name 140 variables.
  std::string many_eq = "Zorvek Model Version 1.6\nmany\n";
  for (int i = 1; i <= 33; ++i)
    many_eq += "x" + std::to_string(i) + ". = -x" + std::to_string(i) + "\n";
  std::string many_var = "Zorvek Model Version 1.6\nmany\n";
  for (int i = 1; i <= 10; ++i) {
    many_var += "z" + std::to_string(i) + ". = -(";
    for (int j = 0; j < 13; ++j) many_var += (j ? "+p" : "p") + std::to_string(i * 13 + j);
    many_var += ")*z" + std::to_string(i) + "\n";
  }
  struct Case {
    std::string text;
    std::string message;
  };
  // The sections after the equations of a whole file: no start values, the
  // options, no records, no policies, the windows.
  std::string rest = "@@@@@@@@@@\n@@@@@@@@@@\n0.0\n1.0\n1.0\n0.001\n0.1\n0.05\n0.001\n";
  for (int k = 0; k < 5; ++k) rest += "@@@@@@@@@@\n";
  for (int k = 0; k < 7; ++k) rest += "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 4 @\n";
  const Case cases[] = {{many_eq + rest, "more than 32 equations"},
                        {many_var + rest, "too much variables"}};
  for (const Case& c : cases) {
    const Result r = run({"check", write("many.MOD", c.text)});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(LargeModel, HiddenStatesTakeNoRoomOfAModFile) {
  // 32 typed equations, one of them a smooth whose hidden states make 34 in memory.
  std::string text = "equations:\n";
  for (int i = 0; i < 31; ++i)
    text += "  x" + std::to_string(i) + ". = -x" + std::to_string(i) + "\n";
  text += "  y = smooth(x0, 2)\nvalues:\n";
  for (int i = 0; i < 31; ++i) text += "  x" + std::to_string(i) + " = 1\n";
  const std::string model = write("smooth.zvm", text);
  const std::string out = (dir_ / "smooth.MOD").string();
  const Result r = run({"convert", model, out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run({"check", out}).status, 0);
}

}  // namespace
}  // namespace zv::cli
