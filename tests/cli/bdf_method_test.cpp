// zorvek run with the stiff method and the automatic choice: Robertson's kinetics
// against an independent Radau IIA reference, the figures --stats adds, and a
// guarded-arithmetic error that ends a run only where the step cannot shrink.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../simulation/radau_reference.h"
#include "cli/commands.h"

namespace zv::cli {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/";
const std::string kRobertson = kData + "../../examples/robertson.MOD";

struct Output {
  int status = 0;
  std::string out, err;
};

Output zorvek(const Args& args) {
  std::ostringstream out, err;
  Output o;
  o.status = run_cli(args, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// The rows of a CSV text after its header: time first.
std::vector<std::vector<double>> csv_rows(const std::string& csv) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

// The value of figure NAME in the --stats text ERR ("" when missing).
std::string figure(const std::string& err, const std::string& name) {
  const std::string key = "\n" + name + ": ";
  const std::size_t at = ("\n" + err).find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() - 1;
  return err.substr(from, err.find('\n', from) - from);
}

TEST(BdfMethod, RobertsonAgreesWithAnIndependentReferenceForBdfAndAuto) {
  for (const char* method : {"bdf", "auto"}) {
    SCOPED_TRACE(method);
    const Output o = zorvek({"run", kRobertson, "--method", method, "--abs-tol", "1e-14",
                             "--error-limit", "1e-8", "--stats"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto rows = csv_rows(o.out);
    ASSERT_EQ(rows.size(), 101u);  // 0, 1000, ..., 1e5
    std::vector<double> times;
    for (const auto& r : rows) times.push_back(r[0]);
    times.erase(times.begin());
    const auto ref = Radau(3, robertson, robertson_jac, 1e-10, 1e-16).run(0.0, {1, 0, 0}, times);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      for (int i = 0; i < 3; ++i) {
        const double want = ref[k - 1][i], got = rows[k][1 + i];
        if (i == 1) EXPECT_GE(got, -1e-12) << "t = " << rows[k][0];
        if (i == 1 && want <= 1e-12) continue;
        EXPECT_NEAR(got, want, 1e-4 * std::fabs(want)) << "y" << i + 1 << " at t = " << rows[k][0];
      }
    }
    EXPECT_EQ(figure(o.err, "method"), method);
    EXPECT_GT(std::stoull("0" + figure(o.err, "jacobian_evaluations")), 0u) << o.err;
    EXPECT_GT(std::stoull("0" + figure(o.err, "newton_iterations")), 0u) << o.err;
    // Hundreds of steps, where England's method needs hundreds of millions.
    EXPECT_LT(std::stoull("0" + figure(o.err, "steps")), 5000u) << o.err;
    if (std::string(method) == "auto") {
      EXPECT_NE(figure(o.err, "stiff_from"), "") << o.err;
    }
  }
}

TEST(BdfMethod, AutoStaysWithDormandPrinceOnASmoothModel) {
  const Output o =
      zorvek({"run", kData + "../../examples/predator_prey.MOD", "--method", "auto", "--stats"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(figure(o.err, "stiff_from"), "") << o.err;
  EXPECT_EQ(figure(o.err, "jacobian_evaluations"), "0") << o.err;
  const Output ref =
      zorvek({"run", kData + "../../examples/predator_prey.MOD", "--method", "dopri5"});
  EXPECT_EQ(o.out, ref.out);
}

// A model whose derivative has no value past x = 2: the run ends there with the
// guard's code, and not before, since each failed step is retried smaller.
TEST(BdfMethod, AGuardedErrorEndsTheRunOnlyWhereTheStepCannotShrink) {
  const std::string path = ::testing::TempDir() + "bdf_bound.MOD";
  {
    std::ofstream f(path, std::ios::binary);
    f << "Zorvek Model Version 1.6\r\nbound\r\nx. = 1 + 0*sqrt(2 - x)\r\n@@@@@@@@@@\r\n0.0\r\n"
         "@@@@@@@@@@\r\n0.0\r\n5.0\r\n0.25\r\n0.0\r\n0.25\r\n0.1\r\n0.000001\r\n"
         "@@@@@@@@@@\r\n   0\r\n@@@@@@@@@@\r\n@@@@@@@@@@\r\n@@@@@@@@@@\r\n@@@@@@@@@@\r\n";
  }
  const Output o = zorvek({"run", path, "--method", "bdf", "--stats"});
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("61"), std::string::npos) << o.err;  // negative square root
  const auto rows = csv_rows(o.out);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.back()[0], 1.75);  // every grid point before the bound was reached
  EXPECT_LE(rows.back()[0], 2.0);
}

}  // namespace
}  // namespace zv::cli
