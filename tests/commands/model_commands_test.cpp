/*
 * Checks load_model_command and load_outcome_text. A file that loads becomes the active model with
 * its start values, a refused one leaves the earlier model and its heap count as they were, and a
 * damaged or odd file yields one message line that names the place and the cause. LoadPlaceTest
 * writes each file into a folder of its own, built from decay_lines after a damage function has
 * edited the line vector, and loads it in a fresh ZVDATA with English text.
 */
#include "commands/model_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_model.h"
#include "files/model_file.h"

namespace zv {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/cli/";

TEST(LoadCommand, LoadedModelBecomesActiveWithStartValues) {
  ZVDATA zv;
  const LoadOutcome out = load_model_command(zv, kData + "decay.MOD");
  ASSERT_TRUE(out.loaded);
  EXPECT_EQ(out.code, ERROK);
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.MODELNAME, kData + "decay.MOD");
  EXPECT_EQ(zv.SDESCR.TEND.DIG, 10.0);
  EXPECT_FALSE(zv.GNOSIMUL);
}

TEST(LoadCommand, RefusedFileLeavesActiveModelAlone) {
  ZVDATA zv;
  ASSERT_TRUE(load_model_command(zv, kData + "oscillator.MOD").loaded);
  // Taken after the first load, so that the refused second load can be shown to leave no
  // allocation behind and none freed.
  const std::int64_t live = zv.HEAP.live();
  const LoadOutcome out = load_model_command(zv, kData + "missing.MOD");
  EXPECT_FALSE(out.loaded);
  EXPECT_EQ(out.code, ERRNOFILE);
  EXPECT_EQ(zv.ACTMOD.NOFDGL, 2);
  EXPECT_EQ(zv.MODELNAME, "MODEL.MOD");
  EXPECT_EQ(zv.HEAP.live(), live);
  EXPECT_EQ(zv.GERROR, ERROK);
}

// A policy fault does not refuse the file: it loads, simulation is switched off through GNOSIMUL,
// and the outcome is only of level INFO.
TEST(LoadCommand, FailingPolicyLoadsButNamesTheFault) {
  ZVDATA zv;
  const LoadOutcome out = load_model_command(zv, kData + "bad_policy.MOD");
  EXPECT_TRUE(out.loaded);
  EXPECT_TRUE(zv.GNOSIMUL);
  EXPECT_EQ(out.code, IFVARNOTFOUND);
  EXPECT_EQ(out.level, INFO);
  EXPECT_EQ(out.addinfo, "[nothere].\r\rCheck the politic-section ! Simulation disabled.");
}

TEST(LoadCommand, OutOfMemoryIsRefusedWithoutLeaks) {
  int refused = 0;
  // Each pass makes the nth allocation of a fresh heap fail. A pass whose load still succeeds
  // never reached that allocation and is skipped, while a refused one must report ERRNOMEM and
  // have freed everything.
  for (int n = 1; n <= 4; ++n) {
    ZVDATA zv;
    zv.HEAP.fail_nth(n);
    const LoadOutcome out = load_model_command(zv, kData + "decay.MOD");
    if (out.loaded) continue;
    ++refused;
    EXPECT_EQ(out.code, ERRNOMEM) << n;
    EXPECT_EQ(zv.HEAP.live(), 0) << n;
  }
  // Otherwise no allocation failed and nothing above was checked.
  EXPECT_GT(refused, 0);
}

// The decay model's file, line by line (without line ends).
std::vector<std::string> decay_lines() {
  return {"Zorvek Model Version 1.6",
          "decay",
          "x. = -k*x",
          "@@@@@@@@@@",
          "1.0",
          "0.5",
          "@@@@@@@@@@",
          "0.0",
          "10.0",
          "1.0",
          "0.00001",
          "0.1",
          "0.01",
          "0.000001",
          "@@@@@@@@@@",
          "   0",
          "@@@@@@@@@@",
          "@@@@@@@@@@",
          "@@@@@@@@@@",
          "@@@@@@@@@@",
          "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 4 @",
          "340 @ 5 @ 220 @ 200 @ 0 @ 0 @ 4 @",
          "150 @ 120 @ 300 @ 130 @ 0 @ 0 @ 5 @",
          "172 @ 143 @ 300 @ 130 @ 0 @ 0 @ 5 @",
          "194 @ 166 @ 300 @ 130 @ 0 @ 0 @ 5 @",
          "5 @ 253 @ 583 @ 145 @ 0 @ 0 @ 4 @",
          "120 @ 120 @ 99 @ 99 @ 0 @ 0 @ 5 @"};
}

// A folder of the test's own, removed at the end.
class LoadPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pid and test name keep the folders of parallel processes and of different tests apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("zv_load_place_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    // Each line ends in CR LF, and an empty vector gives an empty file, which the empty.MOD case
    // relies on.
    for (const std::string& l : lines) out << l << "\r\n";
    return path;
  }

  // The message line a batch command prints for loading PATH.
  std::string message(const std::string& path, LoadOutcome* keep = nullptr) {
    // A fresh ZVDATA per call keeps earlier loads out of the message, and ENGLISH fixes its
    // wording.
    ZVDATA zv;
    zv.LANGUAGE = ENGLISH;
    const LoadOutcome out = load_model_command(zv, path);
    if (keep) *keep = out;
    return load_outcome_text(zv, out);
  }

  std::filesystem::path dir_;
};

struct DamageCase {
  const char* what;
  std::vector<std::string> (*damage)(std::vector<std::string>);
  const char* message;  // after the file name
};

const DamageCase kDamage[] = {
    {"a separator missing",
     [](std::vector<std::string> l) {
       // With index 16 gone only 6 of the 7 separators remain, and the loader runs to the last of
       // the 26 lines before it finds the window section missing.
       l.erase(l.begin() + 16);
       return l;
     },
     "Error 117 : cannot load model (m.MOD line 26: the file ends before its window section: a "
     "separator line \"@@@@@@@@@@\" is missing (6 of 7 found))\n"},
    {"a separator too many",
     [](std::vector<std::string> l) {
       l.insert(l.begin() + 16, "@@@@@@@@@@");
       return l;
     },
     "Error 117 : cannot load model (m.MOD line 21: one separator line \"@@@@@@@@@@\" too many (7 "
     "expected))\n"},
    {"a bad formula",
     [](std::vector<std::string> l) {
       l[2] = "x. = a^b";
       return l;
     },
     "Lexical-Scan Error 47 : invalid end of equation at position 4 within the expression (m.MOD "
     "line 3, equation 1)\n"},
    {"an unknown function in the second equation",
     [](std::vector<std::string> l) {
       // With the second equation at index 3 the start values move to 5 and 6, and the insert at 6
       // adds a third start value line.
       l.insert(l.begin() + 3, "y = sine(x))");
       l.insert(l.begin() + 6, "0.0");
       return l;
     },
     "Lexical-Scan Error 47 : invalid end of equation at position 7 within the expression (m.MOD "
     "line 4, equation 2)\n"},
    {"a start value that is no number",
     [](std::vector<std::string> l) {
       l[5] = "0,5x";
       return l;
     },
     "Error 117 : cannot load model (m.MOD line 6: not a number)\n"},
    {"an option line missing",
     [](std::vector<std::string> l) {
       l.erase(l.begin() + 10);
       return l;
     },
     "Error 117 : cannot load model (m.MOD line 14: the simulation options are 7 numbers, one a "
     "line)\n"},
    {"a damaged window line",
     [](std::vector<std::string> l) {
       l[22] = "150 @ 120 @ 300 @ 130 @ 0 @ 0 @ 1 @";
       return l;
     },
     "[internal] undefined error occured 777 (m.MOD line 23: the window mode must be 4 to 7)\n"},
    {"a NUL byte in an equation",
     [](std::vector<std::string> l) {
       // Built in pieces because a string literal would end at the NUL.
       l[2] = std::string("x. = -k", 7) + std::string(1, '\0') + "*x";
       return l;
     },
     "Error 117 : cannot load model (m.MOD line 3: the line holds a NUL byte)\n"},
    {"a line past the bound",
     [](std::vector<std::string> l) {
       // 70000 characters pass the bound of 65536 named in the message.
       l[1] = std::string(70000, 'n');
       return l;
     },
     "Error 117 : cannot load model (m.MOD line 2: the line is longer than 65536 characters, the "
     "most a line of a model file may be)\n"},
    {"a formula past the compiled size",
     [](std::vector<std::string> l) {
       std::string f = "x. = -k*x";
       // Forty "+x" add 80 elements to the formula, past the limit of 79.
       for (int i = 0; i < 40; ++i) f += "+x";
       l[2] = f;
       return l;
     },
     "Command Stack Error 91 : [internal] Command Stack Overflow - the formula is too long: at "
     "most 79 elements (numbers, names, operators) (m.MOD line 3, equation 1)\n"},
};

TEST_F(LoadPlaceTest, ADamagedFileIsRefusedSayingWhereAndWhy) {
  for (const DamageCase& c : kDamage) {
    SCOPED_TRACE(c.what);
    const std::string path = write("m.MOD", c.damage(decay_lines()));
    LoadOutcome out;
    const std::string text = message(path, &out);
    EXPECT_FALSE(out.loaded);
    const std::string expected = c.message;
    // Expected texts spell the file as m.MOD, which is 5 characters long, and the real path is put
    // in its place.
    const std::size_t at = expected.find("m.MOD");
    EXPECT_EQ(text, expected.substr(0, at) + path + expected.substr(at + 5));
  }
}

TEST_F(LoadPlaceTest, FilesThatAreNoModelFilesGiveTheSystemsReason) {
  const std::string loop = (dir_ / "loop1.MOD").string();
  // The two links point at each other, so opening either fails with the system's text for a loop
  // of links.
  std::filesystem::create_symlink(dir_ / "loop2.MOD", loop);
  std::filesystem::create_symlink(loop, dir_ / "loop2.MOD");
  EXPECT_EQ(message(loop),
            "Error 101 : file not found " + loop + " (Too many levels of symbolic links)\n");

  const std::string folder = (dir_ / "folder.MOD").string();
  std::filesystem::create_directory(folder);
  EXPECT_EQ(message(folder), "Error 117 : cannot load model (" + folder + ": Is a directory)\n");

  // A FIFO no one writes into ends at once instead of waiting for ever.
  const std::string fifo = (dir_ / "fifo.MOD").string();
  // No writer is ever opened, and the loader must report this rather than block.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(message(fifo),
            "Error 122 : no Zorvek model (" + fifo + ": a FIFO that no program writes into)\n");

  // A device without end is cut at the bound instead of read for ever.
  EXPECT_EQ(message("/dev/zero"),
            "Error 117 : cannot load model (/dev/zero: the file is larger "
            "than 16777216 bytes, the most a model file may be)\n");
  EXPECT_EQ(
      message(write("empty.MOD", {})),
      "Error 122 : no Zorvek model (" + (dir_ / "empty.MOD").string() + ": the file is empty)\n");
}

TEST_F(LoadPlaceTest, AFileLargerThanTheBoundIsRefusedBeforeItIsRead) {
  const std::string path = (dir_ / "big.MOD").string();
  // One byte past kMaxModelFileBytes: the message shows the size is checked before any line is
  // parsed.
  std::filesystem::resize_file(write("big.MOD", decay_lines()), kMaxModelFileBytes + 1);
  EXPECT_EQ(message(path), "Error 117 : cannot load model (" + path +
                               ": the file is larger than 16777216 bytes, the most a model file "
                               "may be)\n");
}

TEST_F(LoadPlaceTest, TheStartValuesOfAFileAreCountedAgainstItsVariables) {
  struct Case {
    int values;  // start value lines kept (the file has 2)
    const char* warning;
  };
  // The file has 2 start values: 1 drops the 0.5 at index 5 and 3 adds 7.0 after it. Each load
  // still succeeds, and only the warning changes.
  for (const Case c : {Case{2, ""}, Case{1, ": 1 start values for 2 variables\n"},
                       Case{3, ": 3 start values for 2 variables\n"}}) {
    std::vector<std::string> lines = decay_lines();
    if (c.values < 2) lines.erase(lines.begin() + 5);
    if (c.values > 2) lines.insert(lines.begin() + 6, "7.0");
    const std::string path = write("count.MOD", lines);
    ZVDATA zv;
    zv.LANGUAGE = ENGLISH;
    const LoadOutcome out = load_model_command(zv, path);
    ASSERT_TRUE(out.loaded) << c.values;
    EXPECT_EQ(out.start_values_found, c.values);
    EXPECT_EQ(out.start_values_expected, 2);
    // The warning starts with the path, and an empty warning means the counts match.
    EXPECT_EQ(start_value_count_warning(zv, out), *c.warning ? path + c.warning : "");
  }
}

}  // namespace
}  // namespace zv
