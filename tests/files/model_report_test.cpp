/*
 * Tests the model report and the stack dump. Each test loads or defines a model as the active one
 * in the fixture's ZVDATA session, then writes it with WRITEMODEL, model_report_text, OUTCOMSTACK,
 * stack_dump_text or write_stack_dump. The output is compared byte for byte, with CRLF line ends,
 * against golden files or literal text. Each test gets its own temporary folder, and the working
 * folder is restored afterwards. The failure cases use /proc/self, /dev/full and a file size limit
 * to check the GERROR codes, and check that an older file is left as it was.
 */
#include "files/model_report.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_size_limit.h"
#include "common/test_model.h"
#include "files/model_file.h"
#include "model/model_builder.h"
#include "session/random_values.h"

namespace zv {
namespace {

using testing_support::FileSizeLimit;

namespace fs = std::filesystem;

// ZV_TEST_DATA_DIR is a build-time macro; the model files and golden outputs are in its model
// subfolder.
const fs::path kData = fs::path(ZV_TEST_DATA_DIR) / "model";

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Binary mode keeps the CRLF pairs, so the golden comparisons also check the line ends.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on CRLF and drops the pairs, so "a\r\n\r\n" gives {"a", ""}; a final CRLF adds no empty
// line because the loop stops once at reaches the size.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class ModelReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    // The process id and the test name keep folders of parallel runs and of different tests apart;
    // remove_all then clears anything left from an earlier run.
    dir_ = fs::temp_directory_path() /
           ("zv_report_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Restores the folder that the stack-dump test changed into dir_, and only then removes dir_;
    // the error_code overload keeps teardown from throwing.
    fs::current_path(home_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Makes the model of FILE the active one.
  void load_active(const fs::path& file) {
    // begin_model_build opens a build, LOADMODEL fills it from the file, and accept_built_model
    // makes it the active model; the build pointer is cleared afterwards.
    ASSERT_TRUE(begin_model_build(zv, false));
    LOADMODEL(zv, file.string());
    ASSERT_EQ(zv.GERROR, ERROK);
    accept_built_model(zv);
    zv.DPTR = nullptr;
  }

  fs::path home_, dir_;
  ZVDATA zv;
};

TEST_F(ModelReportTest, TheReportOfAFullModelMatchesItsGoldenFile) {
  load_active(kData / "full.MOD");
  const fs::path out = dir_ / "full.DOC";
  // GERROR is reset first so the check sees only this write's result.
  zv.GERROR = ERROK;
  WRITEMODEL(zv, out.string());
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(read_bytes(out), read_bytes(kData / "full_report.DOC"));
}

TEST_F(ModelReportTest, TheStackDumpOfAFullModelGoesToStackOutInTheCurrentFolder) {
  load_active(kData / "full.MOD");
  // OUTCOMSTACK writes Stack.out into the current folder, so the test moves into dir_ first.
  fs::current_path(dir_);
  EXPECT_TRUE(OUTCOMSTACK(zv));
  EXPECT_EQ(read_bytes(dir_ / "Stack.out"), read_bytes(kData / "full_stack.out"));
}

TEST_F(ModelReportTest, VariableLinesFollowTheColumns) {
  testing_support::define_model(zv, {"abcdefghijkl. = -rate*abcdefghijkl + tiny + looped + drawn"});
  MODDESCR& m = zv.ACTMOD;
  const int x = testing_support::var(zv, "abcdefghijkl");
  const int rate = testing_support::var(zv, "rate");
  const int tiny = testing_support::var(zv, "tiny");
  const int looped = testing_support::var(zv, "looped");
  const int drawn = testing_support::var(zv, "drawn");
  m.VDESCR[x].VSTART = {1.5, 2, 1, false};
  m.VDESCR[x].REC = true;
  m.VDESCR[rate].VSTART = {-250.125, 5, 3, false};
  m.VDESCR[tiny].VSTART = {1.5e-3, 1, 4, true};  // typed with an exponent
  zv.LDESCR.ON = true;
  zv.LDESCR.REF = static_cast<std::int16_t>(looped);
  zv.LDESCR.LSTART = {1.0, 2, 1, false};
  zv.LDESCR.LEND = {10.0, 3, 1, false};
  zv.LDESCR.LSTEP = {0.5, 2, 1, false};
  m.VDESCR[looped].REC = true;
  MSGCODE err = ERROK;
  // STRRAND parses the random-value text into drawn's RANDPTR on the session heap; the report is
  // expected to print that text back.
  ASSERT_TRUE(STRRAND(zv.HEAP, "N(10.0,2.5)", m.VDESCR[drawn].RANDPTR, err));
  m.VDESCR[drawn].REC = true;

  const std::vector<std::string> lines = lines_of(model_report_text(zv));
  // Finds the line that starts with four blanks, the index and two blanks; it returns "missing" so
  // an absent line fails with a readable value.
  const auto line_of = [&](int i) {
    const std::string head = std::string(4, ' ') + std::to_string(i) + "  ";
    for (const std::string& l : lines)
      if (l.rfind(head, 0) == 0) return l;
    return std::string("missing");
  };
  // A 12-character name fills its column; 1.5 gets six blanks so its point is in column 8.
  EXPECT_EQ(line_of(x), "    " + std::to_string(x) + "    abcdefghijkl       1.5" +
                            std::string(6, ' ') + "  wird protokolliert");
  // The point lands in column 8 of the value field: three blanks, then -250, then the point. Three
  // decimals plus four blanks fill the seven places after the point, as 1.5's one decimal plus six
  // blanks did. There is no note here because REC is unset.
  EXPECT_EQ(line_of(rate), "    " + std::to_string(rate) + "    rate         " + "   -250.125" +
                               std::string(4, ' '));
  // The exponent flag is not consulted: fixed form with the value's decimals.
  EXPECT_EQ(line_of(tiny), "    " + std::to_string(tiny) + "    tiny         " + "      0.0015" +
                               std::string(3, ' '));
  // Loop and random values show their texts and never the recording note.
  EXPECT_EQ(line_of(looped), "    " + std::to_string(looped) + "  [1.0&10.0]0.5");
  EXPECT_EQ(line_of(drawn), "    " + std::to_string(drawn) + "  N(10.0,2.5)");
}

TEST_F(ModelReportTest, AModelWithoutPolicyStillHasEveryHeading) {
  testing_support::define_model(zv, {"N. = r*N"});
  const std::vector<std::string> lines = lines_of(model_report_text(zv));
  const std::string rule(40, '_');
  // The size check guards the slice of the last ten lines: three headings, each with its
  // 40-underscore rule, and two empty lines between them.
  ASSERT_GE(lines.size(), 10u);
  const std::vector<std::string> last(lines.end() - 10, lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{"Systemzust\xe4nde:", rule, "", "", "Wertzuweisungen:",
                                            rule, "", "", "Gleichungs\xe4nderungen:", rule}));
}

TEST_F(ModelReportTest, AnEmptyModelGivesHeadingsRulesAndEmptySections) {
  // A default ZVDATA with no model gives the fixed skeleton: model name nomod, every option 0.0,
  // and a 52-underscore rule that closes the options.
  const std::string text = model_report_text(zv);
  const std::string rule = std::string(40, '_') + "\r\n";
  EXPECT_EQ(text, "Zorvek Model Version 1.6\r\n" + rule + "\r\nModell : nomod\r\n" + rule +
                      "\r\nGleichungen und Funktionen :\r\n" + rule +
                      "\r\nStartwerte und Parameter :\r\n" + rule +
                      "\r\nSimulationsoptionen :\r\n"
                      "Simulationsbeginn       : 0.0\r\n"
                      "Simulationsende         : 0.0\r\n"
                      "Protokollschrittweite   : 0.0\r\n"
                      "Minimumschrittweite     : 0.0\r\n"
                      "Maximumschrittweite     : 0.0\r\n"
                      "Startschrittweite       : 0.0\r\n"
                      "Maximaler Fehler        : 0.0\r\n" +
                      std::string(52, '_') + "\r\n\r\nSystemzust\xe4nde:\r\n" + rule +
                      "\r\n\r\nWertzuweisungen:\r\n" + rule +
                      "\r\n\r\nGleichungs\xe4nderungen:\r\n" + rule);
  EXPECT_EQ(stack_dump_text(zv.ACTMOD),
            "Model information\r\n--------------------\r\n\r\nConditions:\r\n-----------\r\n"
            "Value Statements:\r\n-----------------\r\n"
            "Equation Statements:\r\n--------------------\r\n");
}

TEST_F(ModelReportTest, TheDumpNamesSystemConstantsOperatorsAndConstants) {
  // The formula touches system constants, time names, functions, numeric constants and a unary
  // minus, so that each kind appears in the dump.
  testing_support::define_model(
      zv, {"y = max(sysSTEP, dtime) + min(acttime, sysE) * sysPI - iexp(2.5, 3) / abs(-y0)"});
  const std::string dump = stack_dump_text(zv.ACTMOD);
  for (const char* element :
       {"systemSTEP\r\n", "DTime\r\n", "ATime\r\n", "systemE\r\n", "systemPI\r\n", " max\r\n",
        " min\r\n", " iexp\r\n", " abs\r\n", " _\r\n", " 2.500000\r\n", " 3.000000\r\n",
        " y0    1\r\n", "FUNC : y y  equal y  no   0\r\n"})
    EXPECT_NE(dump.find(element), std::string::npos) << element;
}

TEST_F(ModelReportTest, AFolderThatTakesNoFileGivesCode118) {
  testing_support::define_model(zv, {"N. = r*N"});
  zv.GERROR = ERROK;
  // No file can be created inside /proc/self, so the open fails and the code is ERRMODSAVE.
  WRITEMODEL(zv, "/proc/self/report.DOC");
  EXPECT_EQ(zv.GERROR, ERRMODSAVE);
}

TEST_F(ModelReportTest, AFullDiskGivesCode119AndKeepsAnOlderReport) {
  load_active(kData / "full.MOD");
  zv.GERROR = ERROK;
  // /dev/full opens, but every write fails for lack of space, which gives ERRMODSPACE instead.
  WRITEMODEL(zv, "/dev/full");
  EXPECT_EQ(zv.GERROR, ERRMODSPACE);

  const fs::path out = dir_ / "old.DOC";
  std::ofstream(out, std::ios::binary) << "an older report";
  zv.GERROR = ERROK;
  {
    // The scoped limit stops the report partway through; the test expects the earlier content of
    // old.DOC to remain after the failed write.
    FileSizeLimit limit(200);
    WRITEMODEL(zv, out.string());
  }
  EXPECT_EQ(zv.GERROR, ERRMODSPACE);
  EXPECT_EQ(read_bytes(out), "an older report");
}

TEST_F(ModelReportTest, ASuccessfulReportLeavesGerrorAlone) {
  testing_support::define_model(zv, {"N. = r*N"});
  // A successful write must leave a code set beforehand, here MESGEN, unchanged rather than reset
  // it to ERROK.
  zv.GERROR = MESGEN;
  WRITEMODEL(zv, (dir_ / "r.DOC").string());
  EXPECT_EQ(zv.GERROR, MESGEN);
  EXPECT_TRUE(fs::exists(dir_ / "r.DOC"));
}

TEST_F(ModelReportTest, AStackDumpThatCannotBeWrittenIsReportedAndNothingElse) {
  testing_support::define_model(zv, {"N. = r*N"});
  // Both failing targets make write_stack_dump return false, and GERROR stays ERROK.
  EXPECT_FALSE(write_stack_dump(zv.ACTMOD, "/proc/self/Stack.out"));
  EXPECT_FALSE(write_stack_dump(zv.ACTMOD, "/dev/full"));
  EXPECT_EQ(zv.GERROR, ERROK);
}

}  // namespace
}  // namespace zv
