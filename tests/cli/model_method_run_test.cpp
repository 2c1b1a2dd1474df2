// The method a readable model names is the one its runs use, unless --method is
// given; conversion keeps it where the format can and says when it cannot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

using testing_support::Result;
using testing_support::run;

const fs::path kPredatorPrey =
    fs::path(ZV_TEST_DATA_DIR) / ".." / ".." / "examples" / "predator_prey.zvm";

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own with the shipped predator and prey model, once as it
// is and once naming dopri5 and an absolute tolerance in its options section.
class ModelMethodRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv_model_method_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::string text = read_bytes(kPredatorPrey);
    const std::size_t at = text.find("options:\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 9, "  method = dopri5\n  abs_tol = 1e-9\n");
    std::ofstream(named_) << text;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The "method:" line of --stats of a run of MODEL with EXTRA.
  static std::string method_of(const std::string& model, Args extra = {}) {
    Args args = {"run", model, "--stats"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.err.find("method: ");
    if (at == std::string::npos) return "(none)";
    return r.err.substr(at + 8, r.err.find('\n', at) - at - 8);
  }

  fs::path dir_;
  std::string named_ =
      (fs::temp_directory_path() / ("zv_model_method_" + std::to_string(::getpid())) / "named.zvm")
          .string();
};

TEST_F(ModelMethodRun, TheFilesMethodRunsUnlessOneIsTyped) {
  struct Case {
    std::string model;
    Args extra;
    const char* method;
  };
  const Case cases[] = {
      {kPredatorPrey.string(), {}, "england"},
      {named_, {}, "dopri5"},
      {named_, {"--method", "rk4"}, "rk4"},
      {named_, {"--method", "england"}, "england"},  // the default typed still wins
      {kPredatorPrey.string(), {"--method", "bdf"}, "bdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model + " " + (c.extra.empty() ? "" : c.extra[1]));
    EXPECT_EQ(method_of(c.model, c.extra), c.method);
  }
}

TEST_F(ModelMethodRun, TheFilesToleranceRunsUnlessOneIsTyped) {
  // dopri5 reads the absolute tolerance: the file's 1e-9 gives the same numbers
  // as typing it, and other numbers than a loose one. The maximum step is widened
  // so that the tolerance, not the step bound, decides the steps.
  const auto csv = [&](Args extra) {
    Args args = {"run", named_, "--max-step", "0.5"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string from_file = csv({});
  EXPECT_EQ(from_file, csv({"--abs-tol", "1e-9"}));
  EXPECT_NE(from_file, csv({"--abs-tol", "1e-2"}));
}

TEST_F(ModelMethodRun, ConvertKeepsTheMethodInTheReadableFormAndWarnsForTheModFile) {
  const std::string again = (dir_ / "again.zvm").string();
  Result r = run({"convert", named_, again});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(method_of(again), "dopri5");

  const std::string mod = (dir_ / "lost.MOD").string();
  r = run({"convert", named_, mod});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + named_ + ": options: method = dopri5 is kept only"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("abs_tol = 1e-09"), std::string::npos) << r.err;
  // The .MOD file is the one the default method gives, so every reader takes it.
  const std::string plain = (dir_ / "plain.MOD").string();
  ASSERT_EQ(run({"convert", kPredatorPrey.string(), plain}).status, 0);
  EXPECT_EQ(read_bytes(mod), read_bytes(plain));
  EXPECT_EQ(method_of(mod), "england");
}

TEST_F(ModelMethodRun, AnUnknownMethodInTheFileIsRefusedWithItsPlace) {
  const std::string bad = (dir_ / "bad.zvm").string();
  std::string text = read_bytes(named_);
  text.replace(text.find("dopri5"), 6, "radau");
  std::ofstream(bad) << text;
  const Result r = run({"run", bad});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(":20:12: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("unknown method 'radau'; the methods are: england, euler"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zv::cli
