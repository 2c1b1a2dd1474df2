// zorvek plot given a table that is no sweep summary: a folder gets the system's
// reason, and a binary file never reaches the terminal as raw bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;
using testing_support::Result;
using testing_support::run;

class PlotTableInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zorvek-plot-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  Result plot(const std::string& table) const {
    return run({"plot", table, "--out", (dir_ / "p.png").string()});
  }
  fs::path dir_;
};

// True when TEXT holds a byte a terminal would act on or could not show.
bool has_raw_bytes(const std::string& text) {
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\n') || c == 0x7f || c >= 0x80) return true;
  }
  return false;
}

TEST_F(PlotTableInput, AFolderGivesTheSystemsReason) {
  fs::create_directory(dir_ / "runs.csv");
  const Result r = plot((dir_ / "runs.csv").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zorvek plot: " + (dir_ / "runs.csv").string() + ": Is a directory\n");
  EXPECT_FALSE(fs::exists(dir_ / "p.png"));
}

TEST_F(PlotTableInput, ABinaryFileIsShownEscapedOrByItsLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // a part of the message
  };
  const Case cases[] = {
      {"nul.csv",
       std::string("time,a_mean\n1,2\n\x7f"
                   "ELF\0\x01\x02",
                   23),
       ": line 3: a NUL byte, so it is no text"},
      {"escape.csv", "\x1b[2J\x1b[31m\xff\xfe,x\n",
       "the first column is '\\x1b[2J\\x1b[31m\\xff\\xfe'"},
      {"long.csv", std::string(5000, '\x01') + ",x\n", "'\\x01\\x01"},
      {"utf8.csv", "Zeit \xc3\xa4,x\n", "the first column is 'Zeit \xc3\xa4'"},
  };
  for (const Case& c : cases) {
    const Result r = plot(file(c.name, c.bytes));
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    if (std::string(c.name) != "utf8.csv") {
      EXPECT_FALSE(has_raw_bytes(r.err)) << c.name;
    }
    EXPECT_LT(r.err.size(), 400u) << c.name << ": the excerpt is not short";
  }
}

}  // namespace
}  // namespace zv::cli
