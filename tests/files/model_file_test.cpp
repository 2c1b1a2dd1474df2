/*
 * Checks saving and loading of model files, the clipboard text of a model, and the example models.
 * A load fills the record that begin_model_build put into DPTR and reports through GERROR;
 * load_active then makes that record the active model, and SAVEMODEL writes the active model to a
 * path. Round trips are compared byte for byte with stored files, and damaged texts made from
 * full.MOD by line number must each give their own code without touching the options, the loop or
 * the heap. Saves that fail, through /proc, /dev/full, a read-only folder or a file-size limit,
 * must keep the old file and leave no temporary.
 */
#include "files/model_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "common/file_size_limit.h"
#include "common/test_model.h"
#include "model/model_builder.h"
#include "session/display_strings.h"
#include "session/random_values.h"
#include "simulation/equation_groups.h"

namespace zv {
namespace {

using testing_support::FileSizeLimit;

namespace fs = std::filesystem;

// Stored model and clipboard files; the example models lie two folders up, under examples.
const fs::path kData = fs::path(ZV_TEST_DATA_DIR) / "model";
const fs::path kExamples = fs::path(ZV_TEST_DATA_DIR) / ".." / ".." / "examples";

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The lines of a model text (CR LF ended) and back.
std::vector<std::string> lines_of(const std::string& text) {
  // Expects every line, the last one too, to end with CR LF; an empty text gives no lines.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}
// Puts CR LF after every line, so text_of(lines_of(t)) gives back a text t whose lines all end
// that way.
std::string text_of(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\r\n";
  return t;
}

class ModelFileTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, named by process id and test name. The random draws are seeded
  // with a fixed number so every run draws the same values.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv_modfile_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    seed_random(zv, 7);
  }
  // Drops a record still left in DPTR so its heap records go before the next test.
  void TearDown() override {
    if (zv.DPTR) discard_built_model(zv);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Loads FILE into a new model record of zv (kept in DPTR); returns GERROR.
  MSGCODE load(ZVDATA& z, const fs::path& file) {
    // Any earlier record is dropped first, so every load starts from a new, empty record.
    if (z.DPTR) discard_built_model(z);
    EXPECT_TRUE(begin_model_build(z, false));
    // Reset so the returned code is the one this load set.
    z.GERROR = ERROK;
    LOADMODEL(z, file.string());
    return z.GERROR;
  }
  MSGCODE load(const fs::path& file) { return load(zv, file); }
  // Loads the model text TEXT from a file.
  MSGCODE load_text(const std::string& text) {
    // Every call overwrites the same file t.MOD.
    const fs::path p = dir_ / "t.MOD";
    write_bytes(p, text);
    return load(p);
  }
  // Loads FILE and makes it the active model; false when the load failed.
  bool load_active(ZVDATA& z, const fs::path& file) {
    const MSGCODE code = load(z, file);
    EXPECT_EQ(code, ERROK) << file;
    if (code != ERROK) return false;
    accept_built_model(z);
    // Cleared so the next load and TearDown do not discard the record that is now the active
    // model.
    z.DPTR = nullptr;
    return true;
  }
  // Saves the active model of Z and returns the file's bytes.
  std::string saved(ZVDATA& z) {
    // Always the same file, saved.MOD, which later tests load back by that name.
    const fs::path p = dir_ / "saved.MOD";
    z.GERROR = ERROK;
    SAVEMODEL(z, p.string());
    EXPECT_EQ(z.GERROR, ERROK);
    return read_bytes(p);
  }

  fs::path dir_;
  ZVDATA zv;
};

// ---- Saving and loading reproduce a model ----------------------------------------

TEST_F(ModelFileTest, LoadingAndSavingAFullModelGivesTheSameBytes) {
  ASSERT_TRUE(load_active(zv, kData / "full.MOD"));
  // The file written from the loaded model must match full.MOD byte for byte.
  EXPECT_EQ(saved(zv), read_bytes(kData / "full.MOD"));
}

TEST_F(ModelFileTest, ALoadedModelHoldsEveryPartOfTheFile) {
  ASSERT_EQ(load(kData / "full.MOD"), ERROK);
  // The record is still in DPTR, not yet accepted, so the check sees exactly what the loader
  // filled in.
  const MODDESCR& m = *zv.DPTR;
  EXPECT_EQ(m.MNAME, "predators");
  EXPECT_EQ(m.equation_count(), 5);
  EXPECT_EQ(m.DGLTAB[3], "total: = prey + pred");
  ASSERT_EQ(m.NOFVAR, 10);
  const char* names[] = {"prey", "pred", "h", "total", "season", "a", "b", "c", "d", "q"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.VDESCR[i].NAME, names[i]) << i;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(m.VDESCR[i].VDEFINED) << i;
  // Start values with the style they were typed in.
  EXPECT_EQ(m.VDESCR[0].VSTART.DIG, 40.0);
  EXPECT_EQ(m.VDESCR[0].VSTART.VK, 3);
  EXPECT_EQ(m.VDESCR[0].VSTART.NK, 1);
  EXPECT_EQ(m.SVECTOR[0], 40.0);
  EXPECT_EQ(m.MYVEC[1], 9.0);
  EXPECT_EQ(m.VDESCR[6].VSTART.DIG, 0.02);
  EXPECT_EQ(m.VDESCR[6].VSTART.NK, 2);
  EXPECT_TRUE(m.VDESCR[9].VSTART.EXPO);
  EXPECT_EQ(m.VDESCR[9].VSTART.DIG, 0.001);
  // The loop and the random value.
  EXPECT_EQ(m.VDESCR[5].VATTR, ALOOP);
  EXPECT_TRUE(zv.LDESCR.ON);
  EXPECT_EQ(zv.LDESCR.REF, 5);
  EXPECT_EQ(zv.LDESCR.LSTART.DIG, 0.1);
  EXPECT_EQ(zv.LDESCR.LEND.DIG, 0.5);
  EXPECT_EQ(m.VDESCR[5].VSTART.DIG, 0.1);
  EXPECT_EQ(m.VDESCR[8].VATTR, ARAND);
  ASSERT_NE(m.VDESCR[8].RANDPTR, nullptr);
  EXPECT_EQ(RANDSTR(m.VDESCR[8].RANDPTR), "N(0.3,0.05)");
  // The random variable's start value and its state vector entry must match.
  EXPECT_EQ(m.SVECTOR[8], m.VDESCR[8].VSTART.DIG) << "the drawn value is the start value";
  // Recorded variables, options, policy and windows.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.VDESCR[i].REC, i <= 2) << i;
  EXPECT_EQ(zv.SDESCR.TEND.DIG, 50.0);
  EXPECT_EQ(zv.SDESCR.TSTEP.DIG, 0.5);
  EXPECT_EQ(zv.SDESCR.MINSTEP.NK, 3);
  ASSERT_NE(m.CONDTAB[1], nullptr);
  EXPECT_EQ(m.CONDTAB[0]->NAME, "MANY");
  EXPECT_EQ(m.CONDTAB[1]->CSTR, "prey < 20");
  EXPECT_EQ(m.CONDTAB[1]->CS1.RESNAME, "1.FEW") << "conditions are compiled by the check";
  ASSERT_NE(m.VSTATETAB[1], nullptr);
  EXPECT_EQ(m.VSTATETAB[1]->CHAIN, "FEW");
  EXPECT_EQ(m.VSTATETAB[1]->STATES, "b = 0.01;");
  EXPECT_NE(m.VSTATETAB[1]->NODE, nullptr);
  ASSERT_NE(m.EQSTATETAB[0], nullptr) << "equation changes start at their own first slot";
  EXPECT_EQ(m.EQSTATETAB[0]->STATES, "h = 2*q*pred;");
  EXPECT_EQ(m.EQSTATETAB[1], nullptr);
  EXPECT_EQ(m.WINTAB[2].X, 340);
  EXPECT_EQ(m.WINTAB[2].YSCROLL, 3);
  EXPECT_EQ(m.WINTAB[4].WMODE, WASICON);
  EXPECT_EQ(m.WINTAB[6].WMODE, WASFULL);
}

TEST_F(ModelFileTest, AModelBuiltFromEquationsSurvivesSaveAndLoad) {
  testing_support::define_model(zv, {"x. = v", "v. = -k*x - c*v", "e: = x*x + v*v"});
  MODDESCR& m = zv.ACTMOD;
  m.MNAME = "oscillator";
  const int k = testing_support::var(zv, "k");
  const int c = testing_support::var(zv, "c");
  const int x = testing_support::var(zv, "x");
  m.VDESCR[k].VSTART = {4.0, 2, 3, false};  // typed "4.000"
  m.VDESCR[c].VSTART = {1.5e-7, 1, 1, true};
  m.VDESCR[x].VSTART = {-2.5, 3, 1, false};
  m.VDESCR[x].REC = true;
  zv.SDESCR.TEND = {20.0, 2, 1, false};
  zv.SDESCR.ERRRANGE = {1e-6, 1, 1, true};
  m.WINTAB[1].WMODE = ISOPEN;
  m.WINTAB[3].WMODE = ISICON;
  m.WINTAB[3].XSCROLL = -4;
  const std::string first = saved(zv);

  ZVDATA back;
  ASSERT_TRUE(load_active(back, dir_ / "saved.MOD"));
  const MODDESCR& b = back.ACTMOD;
  EXPECT_EQ(b.MNAME, "oscillator");
  ASSERT_EQ(b.NOFVAR, m.NOFVAR);
  for (int i = 0; i < m.NOFVAR; ++i) {
    EXPECT_EQ(b.VDESCR[i].NAME, m.VDESCR[i].NAME) << i;
    EXPECT_EQ(b.VDESCR[i].VSTART.DIG, m.VDESCR[i].VSTART.DIG) << i;
    EXPECT_EQ(b.VDESCR[i].VSTART.EXPO, m.VDESCR[i].VSTART.EXPO) << i;
    if (!m.VDESCR[i].VSTART.EXPO) {
      // A width below the number's own (the neutral style's 1) never shows.
      EXPECT_EQ(DIGSTR(b.VDESCR[i].VSTART), DIGSTR(m.VDESCR[i].VSTART)) << i;
      EXPECT_EQ(b.VDESCR[i].VSTART.NK, m.VDESCR[i].VSTART.NK) << i;
    }
    EXPECT_EQ(b.VDESCR[i].REC, m.VDESCR[i].REC) << i;
  }
  EXPECT_EQ(back.SDESCR.TEND.DIG, 20.0);
  EXPECT_EQ(back.SDESCR.ERRRANGE.DIG, 1e-6);
  EXPECT_TRUE(back.SDESCR.ERRRANGE.EXPO);
  EXPECT_EQ(b.VDESCR[k].VSTART.VK, 2);
  EXPECT_EQ(b.VDESCR[k].VSTART.NK, 3);
  EXPECT_EQ(b.WINTAB[1].WMODE, WASOPEN) << "an open window is stored as was-open";
  EXPECT_EQ(b.WINTAB[3].WMODE, WASICON);
  EXPECT_EQ(b.WINTAB[3].XSCROLL, -4);
  // A second save of the loaded copy must give exactly the first file, so nothing drifts over
  // repeated round trips.
  EXPECT_EQ(saved(back), first);
}

TEST_F(ModelFileTest, TheSmallGrowthModelIsWrittenLineForLine) {
  testing_support::define_model(zv, {"N. = r*N"});
  zv.ACTMOD.MNAME = "growth";
  zv.ACTMOD.VDESCR[0].VSTART = {100.0, 3, 1, false};
  zv.ACTMOD.VDESCR[1].VSTART = {0.1, 1, 1, false};
  zv.ACTMOD.VDESCR[0].REC = true;
  // Puts the simulation options back to their start values, the ones growth.MOD holds.
  INITSIMDESCR(zv.SDESCR);
  EXPECT_EQ(saved(zv), read_bytes(kData / "growth.MOD"));
}

TEST_F(ModelFileTest, AValueTypedWithAnExponentIsStoredInTheLongForm) {
  testing_support::define_model(zv, {"y = k"});
  zv.ACTMOD.VDESCR[1].VSTART = {1e-3, 1, 1, true};
  const std::vector<std::string> lines = lines_of(saved(zv));
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[5], " 1.00000000000000E-0003");
}

// A function's start value is computed, and can fall below the 1E-300 the reader
// takes; written with its own exponent (E-0301) the file could not be loaded.
TEST_F(ModelFileTest, AComputedStartValueBelowTheReadersRangeStillLoads) {
  testing_support::define_model(zv, {"y = a*b"});
  const int y = testing_support::var(zv, "y");
  const int a = testing_support::var(zv, "a");
  const int b = testing_support::var(zv, "b");
  // y = a*b is computed as 2.5e-200 * 1e-101 = 2.5e-301, below the 1E-300 the reader takes, so y
  // must be written as zero.
  zv.ACTMOD.VDESCR[a].VSTART = {2.5e-200, 1, 1, true};
  zv.ACTMOD.VDESCR[b].VSTART = {1e-101, 1, 1, true};
  zv.ACTMOD.VDESCR[y].VSTART = {0.0, 1, 1, true};
  zv.ACTMOD.SVECTOR[a] = 2.5e-200;
  zv.ACTMOD.SVECTOR[b] = 1e-101;
  zv.GMOD = &zv.ACTMOD;
  RESETFUNCVALUES(zv.ACTMOD);
  ASSERT_EQ(CALCENDOGEN(zv), ERROK);
  ASSERT_EQ(zv.ACTMOD.VDESCR[y].VSTART.DIG, 2.5e-200 * 1e-101);

  const std::vector<std::string> lines = lines_of(saved(zv));
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[4 + y], " 0.00000000000000E+0000");
  EXPECT_EQ(lines[4 + a], " 2.50000000000000E-0200");

  ZVDATA back;
  ASSERT_TRUE(load_active(back, dir_ / "saved.MOD"));
  EXPECT_EQ(back.ACTMOD.VDESCR[a].VSTART.DIG, 2.5e-200);
  EXPECT_EQ(back.ACTMOD.VDESCR[b].VSTART.DIG, 1e-101);
}

TEST_F(ModelFileTest, APolicyThatFailsItsCheckIsLeftOutUnlessTheUserKeepsIt) {
  ASSERT_TRUE(load_active(zv, kData / "full.MOD"));
  // With GNOSIMUL set and WITHPOLITICS cleared, the five policy lines of full.MOD (two conditions,
  // two value changes, one equation change) are left out. That leaves their three separators side
  // by side, just before the seven window lines.
  zv.GNOSIMUL = true;
  zv.WITHPOLITICS = false;
  const std::vector<std::string> without = lines_of(saved(zv));
  const std::vector<std::string> full = lines_of(read_bytes(kData / "full.MOD"));
  ASSERT_EQ(without.size(), full.size() - 5);
  EXPECT_EQ(without[without.size() - 8], "@@@@@@@@@@");
  EXPECT_EQ(without[without.size() - 9], "@@@@@@@@@@");
  EXPECT_EQ(without[without.size() - 10], "@@@@@@@@@@");
  zv.WITHPOLITICS = true;
  EXPECT_EQ(saved(zv), read_bytes(kData / "full.MOD"));
}

TEST_F(ModelFileTest, AModelWithoutPolicyHasThreeSeparatorsBeforeItsWindows) {
  testing_support::define_model(zv, {"N. = r*N"});
  const std::vector<std::string> lines = lines_of(saved(zv));
  // Header and name 2, one equation and its separator 2, two start values and a separator 3, the
  // options 8, one record line, three separators and seven window lines.
  ASSERT_EQ(lines.size(), 2u + 2 + 3 + 8 + 1 + 3 + 7);
  for (std::size_t k = lines.size() - 10; k < lines.size() - 7; ++k)
    EXPECT_EQ(lines[k], "@@@@@@@@@@") << k;
}

// ---- Saving that fails keeps what was there -----------------------------------------

TEST_F(ModelFileTest, AFolderThatTakesNoFileGivesCode118) {
  testing_support::define_model(zv, {"N. = r*N"});
  zv.GERROR = ERROK;
  // A missing folder and a folder that takes no new files both give ERRMODSAVE.
  SAVEMODEL(zv, "/proc/self/no_such_folder/m.MOD");
  EXPECT_EQ(zv.GERROR, ERRMODSAVE);
  zv.GERROR = ERROK;
  SAVEMODEL(zv, "/proc/self/m.MOD");
  EXPECT_EQ(zv.GERROR, ERRMODSAVE);
}

TEST_F(ModelFileTest, AReadOnlyFolderGivesCode118AndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; see the /proc case";
  testing_support::define_model(zv, {"N. = r*N"});
  fs::create_directories(dir_ / "ro");
  write_bytes(dir_ / "ro" / "m.MOD", "old model");
  // Read and search but no write; the rights come back right after the save so TearDown can remove
  // the folder.
  fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  SAVEMODEL(zv, (dir_ / "ro" / "m.MOD").string());
  fs::permissions(dir_ / "ro", fs::perms::owner_all);
  EXPECT_EQ(zv.GERROR, ERRMODSAVE);
  EXPECT_EQ(read_bytes(dir_ / "ro" / "m.MOD"), "old model");
}

TEST_F(ModelFileTest, AFullDeviceGivesCode119) {
  testing_support::define_model(zv, {"N. = r*N"});
  zv.GERROR = ERROK;
  SAVEMODEL(zv, "/dev/full");
  EXPECT_EQ(zv.GERROR, ERRMODSPACE);
}

TEST_F(ModelFileTest, AWriteThatFailsPartWayKeepsTheOldModelFileByteForByte) {
  const fs::path target = dir_ / "pred.MOD";
  fs::copy_file(kData / "full.MOD", target);
  const std::string before = read_bytes(target);
  ASSERT_TRUE(load_active(zv, target));
  zv.ACTMOD.MNAME = "changed";
  zv.GERROR = ERROK;
  {
    // 100 bytes are fewer than the model file needs, so the write fails part-way.
    FileSizeLimit limit(100);
    SAVEMODEL(zv, target.string());
  }
  EXPECT_EQ(zv.GERROR, ERRMODSPACE);
  EXPECT_EQ(read_bytes(target), before);
  // Only pred.MOD may remain in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "a temporary was left beside the model";
  // The same save without the limit goes through.
  zv.GERROR = ERROK;
  SAVEMODEL(zv, target.string());
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(lines_of(read_bytes(target))[1], "changed");
}

// ---- Loading refuses what is not a sound model -------------------------------------

// The lines of full.MOD with line K replaced by TEXT (K counted from 0).
std::string full_with(std::size_t k, const std::string& text) {
  // at() throws for a line beyond the file, so a wrong line number fails the test instead of
  // writing past the end.
  std::vector<std::string> lines = lines_of(read_bytes(kData / "full.MOD"));
  lines.at(k) = text;
  return text_of(lines);
}
// The lines of full.MOD with EXTRA inserted before line K.
std::string full_inserting(std::size_t k, const std::vector<std::string>& extra) {
  std::vector<std::string> lines = lines_of(read_bytes(kData / "full.MOD"));
  // Inserts before line K, moving the later lines down.
  lines.insert(lines.begin() + static_cast<long>(k), extra.begin(), extra.end());
  return text_of(lines);
}

// The first K lines of full.MOD.
std::string full_first(std::size_t k) {
  std::vector<std::string> lines = lines_of(read_bytes(kData / "full.MOD"));
  lines.resize(k);
  return text_of(lines);
}

// Line numbers of full.MOD.
constexpr std::size_t kFirstEquation = 2, kFirstStart = 8, kLoopLine = 13, kRandomLine = 16,
                      kFirstOption = 19, kFirstRecord = 27, kFirstCondition = 31,
                      kFirstValueChange = 34, kFirstEqChange = 37, kFirstWindow = 39;

std::vector<std::string> repeated(const std::string& line, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), line);
}

// One damaged text: a label for the trace, the text itself and the code its load must give.
struct LoadCase {
  const char* what;
  std::string text;
  MSGCODE code;
};

// Counts come from full.MOD: 5 equations plus 28 make 33, 2 conditions or value changes plus 31
// make 33, and 1 equation change plus 16 makes 17. The extra start values plus the ten already
// there give MODFILE_MAXVAR + 2. Line kLoopLine + 1 is a start value turned into a second loop.
// Only a header differing in case is refused, while two correct letters load. A window line must
// end in "@" and may not use mode 1 or 99.
std::vector<LoadCase> load_cases() {
  return {
      {"header of another program", full_with(0, "ZOrvek Model Version 1.6"), ERRNOMODEL},
      {"header of two letters only", full_with(0, "Zo"), ERROK},
      {"empty file", "", ERRNOMODEL},
      {"33 equations", full_inserting(kFirstEquation, repeated("z = 1", 28)), ERRNOMODEL},
      {"second loop, though valid", full_with(kLoopLine + 1, "[1.0&2.0]0.5"), ERRTWOPARLOOP},
      {"loop with a damaged value", full_with(kLoopLine, "[0.1&x]0.1"), ERRLOPINVVALUES},
      {"loop without a step", full_with(kLoopLine, "[0.1&0.5]"), ERRLOPINVVALUES},
      {"random with a negative spread", full_with(kRandomLine, "N(0.3,-1.0)"), ERRINVRANDRANGE},
      {"start value that is no number", full_with(kFirstStart, "forty"), ERRMODLOAD},
      {"start value with trailing text", full_with(kFirstStart, "40.0 x"), ERRMODLOAD},
      {"130 start values", full_inserting(kFirstStart, repeated("1.0", MODFILE_MAXVAR + 1 - 10 + 1)),
       ERRNOMODEL},
      {"option that is no number", full_with(kFirstOption + 3, "small"), ERRMODLOAD},
      {"six options", full_with(kFirstOption + 6, "@@@@@@@@@@"), ERRMODLOAD},
      {"no options", full_inserting(kFirstOption, {"@@@@@@@@@@"}), ERRMODLOAD},
      {"eight options", full_inserting(kFirstOption, {"1.0"}), ERRMODLOAD},
      {"record index that is no integer", full_with(kFirstRecord, "  1.5"), ERRMODLOAD},
      {"record index beyond the table", full_with(kFirstRecord, " 129"), ERRMODLOAD},
      {"record index below the table", full_with(kFirstRecord, "  -1"), ERRMODLOAD},
      {"33 conditions", full_inserting(kFirstCondition, repeated("X @ prey > 1", 31)), ERRNOMODEL},
      {"33 value changes", full_inserting(kFirstValueChange, repeated("MANY @ b = 1;", 31)),
       ERRNOMODEL},
      {"17 equation changes", full_inserting(kFirstEqChange, repeated("MANY @ h = q;", 16)),
       ERRNOMODEL},
      {"equation that does not compile", full_with(kFirstEquation + 2, "h = q*(pred"), PASKZU},
      {"empty equation line", full_with(kFirstEquation + 2, "   "), PASEMPTYLINE},
      {"window mode of an open window", full_with(kFirstWindow, "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 1 @"),
       kWinPosBadMode},
      {"window mode beyond all modes", full_with(kFirstWindow, "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 99 @"),
       kWinPosBadMode},
      {"window field that is no integer",
       full_with(kFirstWindow + 1, "5 @ five @ 330 @ 200 @ 0 @ 0 @ 4 @"), kWinPosUnreadable},
      {"window line with six fields", full_with(kFirstWindow, "5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 4"),
       kWinPosBadMode},
      {"window lines beyond the seventh",
       read_bytes(kData / "full.MOD") + "1 @ 2 @ 3 @ 4 @ 0 @ 0 @ 4 @\r\n", ERROK},
      {"condition naming an unknown variable", full_with(kFirstCondition, "MANY @ wolves > 60"),
       IFNOTSTABIL},
      {"value change on an unknown condition", full_with(kFirstValueChange, "LOTS @ b = 1;"),
       IFNOTSTABIL},
      {"file ends inside the equations", text_of({"Zorvek Model Version 1.6", "m", "x. = 1"}),
       ERRMODLOAD},
      {"file ends after the policy", full_first(kFirstWindow - 1), ERRMODLOAD},
  };
}

TEST_F(ModelFileTest, EveryDamageGivesItsCode) {
  for (const LoadCase& c : load_cases()) {
    SCOPED_TRACE(c.what);
    // Marked options and loop before each load show whether a refused file changed them.
    zv.SDESCR.TEND = {77.0, 2, 1, false};
    zv.LDESCR = {};
    zv.LDESCR.ON = true;
    zv.LDESCR.REF = 42;
    EXPECT_EQ(load_text(c.text), c.code);
    // A load that ends in ERROK or IFNOTSTABIL takes the file's options (TEND 50); the two window
    // codes still leave the equations in place.
    const bool taken = c.code == ERROK || c.code == IFNOTSTABIL;
    const bool complete = taken || c.code == kWinPosBadMode || c.code == kWinPosUnreadable;
    if (taken) {
      EXPECT_EQ(zv.SDESCR.TEND.DIG, 50.0) << "options not taken";
    } else {
      EXPECT_EQ(zv.SDESCR.TEND.DIG, 77.0) << "a refused file changed the options";
      EXPECT_EQ(zv.LDESCR.REF, 42) << "a refused file changed the loop";
      EXPECT_TRUE(zv.LDESCR.ON);
    }
    // Equations stay in DPTR exactly when the load got through them; every other refusal leaves
    // the record empty.
    EXPECT_EQ(zv.DPTR->equation_count() > 0, complete);
    if (!complete) {
      // Only the DPTR record itself may stay on the heap.
      EXPECT_EQ(zv.HEAP.live(), 1) << "a refused file left records behind (only DPTR may stay)";
    }
  }
}

TEST_F(ModelFileTest, AWindowLineWithAnIsModeKeepsItsOtherFields) {
  // The third window line fills WINTAB[3]; mode 1 is refused, but its other fields and the next
  // lines are still read.
  EXPECT_EQ(load_text(full_with(kFirstWindow + 2, "11 @ 12 @ 13 @ 14 @ 15 @ 16 @ 1 @")),
            kWinPosBadMode);
  EXPECT_EQ(zv.DPTR->WINTAB[3].X, 11);
  EXPECT_EQ(zv.DPTR->WINTAB[3].YSCROLL, 16);
  EXPECT_EQ(zv.DPTR->WINTAB[4].X, 172) << "later lines are read too";
}

TEST_F(ModelFileTest, AStoredPolicyThatFailsItsCheckKeepsTheModelAndNamesTheCulprit) {
  // A condition naming an unknown variable gives IFNOTSTABIL but keeps all ten variables; GRESNAME
  // names the culprit in brackets.
  EXPECT_EQ(load_text(full_with(kFirstCondition, "MANY @ wolves > 60")), IFNOTSTABIL);
  EXPECT_EQ(zv.DPTR->NOFVAR, 10);
  EXPECT_EQ(zv.GRESNAME, "[wolves]");
}

TEST_F(ModelFileTest, AMissingFileGivesCode101AndLeavesTheOptions) {
  zv.SDESCR.TEND = {77.0, 2, 1, false};
  // The record in DPTR stays empty and the options keep their marked value.
  EXPECT_EQ(load(dir_ / "none.MOD"), ERRNOFILE);
  EXPECT_EQ(zv.SDESCR.TEND.DIG, 77.0);
  EXPECT_EQ(zv.DPTR->NOFVAR, 0);
}

TEST_F(ModelFileTest, AFolderInPlaceOfAFileCannotBeLoaded) {
  // A folder opens like a file here; reading it is what fails.
  EXPECT_EQ(load(dir_), ERRMODLOAD);
}

TEST_F(ModelFileTest, LinesEndedByLineFeedAloneReadTheSame) {
  std::string text = read_bytes(kData / "full.MOD");
  // Removes every CR, leaving lines ended by LF alone.
  std::erase(text, '\r');
  EXPECT_EQ(load_text(text), ERROK);
  EXPECT_EQ(zv.DPTR->NOFVAR, 10);
}

TEST_F(ModelFileTest, AFileCutAnywhereIsRefusedOrLoadedButNeverCrashes) {
  const std::string text = read_bytes(kData / "full.MOD");
  // The ten at signs before the windows end at this position; any shorter text
  // lacks a section.
  const std::size_t last_separator = text.find("5 @ 5 @ 330") - 2;
  for (std::size_t n = 0; n < text.size(); ++n) {
    SCOPED_TRACE(n);
    const MSGCODE code = load_text(text.substr(0, n));
    // Every prefix shorter than that must be refused; longer ones may load or fail, but must not
    // crash.
    if (n < last_separator) {
      EXPECT_NE(code, ERROK);
      EXPECT_NE(code, IFNOTSTABIL);
    }
    // Dropped here so each prefix can be checked to leave no heap record behind.
    discard_built_model(zv);
    EXPECT_EQ(zv.HEAP.live(), 0);
  }
}

TEST_F(ModelFileTest, RunningOutOfMemoryAnywhereGivesCode104OrALoadedModel) {
  bool refused = false, loaded = false;
  for (int n = 1; n < 80; ++n) {
    SCOPED_TRACE(n);
    // The record is made before the fault is set, so only the loader's own allocations are
    // counted.
    ASSERT_TRUE(begin_model_build(zv, false));
    zv.GERROR = ERROK;
    // Allocation number n fails; 0 switches this off again before the discard.
    zv.HEAP.fail_nth(n);
    LOADMODEL(zv, (kData / "full.MOD").string());
    zv.HEAP.fail_nth(0);
    const MSGCODE code = zv.GERROR;
    EXPECT_TRUE(code == ERROK || code == ERRNOMEM || code == IFNOTSTABIL) << code;
    refused = refused || code == ERRNOMEM;
    loaded = loaded || code == ERROK;
    discard_built_model(zv);
    EXPECT_EQ(zv.HEAP.live(), 0);
  }
  // Both flags together show that the range 1 to 79 reaches past the loader's last allocation, yet
  // its first allocations fail too.
  EXPECT_TRUE(refused) << "no allocation of the loader failed";
  EXPECT_TRUE(loaded) << "the loader needs more allocations than tried";
}

// ---- Clipboard text ----------------------------------------------------------------------

TEST_F(ModelFileTest, TheClipboardTextOfAModelWithPolicy) {
  ASSERT_TRUE(load_active(zv, kData / "full.MOD"));
  zv.ACTMOD.VDESCR[8].VSTART.DIG = 0.3;  // the random value's draw, shown as any value
  SETMODARRAY(zv.ACTMOD, zv.MODARRAY);
  const std::string expected = read_bytes(kData / "full_clipboard.txt");
  EXPECT_EQ(modarray_text(zv.MODARRAY), expected);
  // NOFBYTES counts the closing NUL, hence size + 1.
  EXPECT_EQ(zv.MODARRAY.NOFBYTES, static_cast<std::int16_t>(expected.size() + 1));
  EXPECT_EQ(zv.MODARRAY.TAB[expected.size()], '\0');
}

TEST_F(ModelFileTest, TheClipboardTextOfAModelWithoutPolicyHasNoPolicyHeadings) {
  testing_support::define_model(zv, {"N. = r*N"});
  zv.ACTMOD.MNAME = "growth";
  zv.ACTMOD.VDESCR[0].VSTART = {100.0, 3, 1, false};
  zv.ACTMOD.VDESCR[1].VSTART = {1e-3, 1, 1, true};
  SETMODARRAY(zv.ACTMOD, zv.MODARRAY);
  // Without a policy the text ends after the variables; the value typed with an exponent shows in
  // the long form.
  EXPECT_EQ(modarray_text(zv.MODARRAY),
            "Modell : growth\r\n"
            "\r\nGleichungen : \r\n"
            "N. = r*N\r\n"
            "\r\nVariable : \r\n"
            "N              =      100.0\r\n"
            "r              =        1.00000000000000E-0003\r\n");
}

TEST_F(ModelFileTest, AClipboardTextBeyondTheBufferIsCutInsideIt) {
  std::vector<std::string> eqs;
  // 32 equations of over 150 characters each give a text longer than the buffer.
  for (int i = 0; i < 32; ++i)
    eqs.push_back("f" + std::to_string(i) + " = " + std::string(150, ' ') + std::to_string(i));
  ASSERT_TRUE(begin_model_build(zv, false));
  for (int i = 0; i < 32; ++i) zv.DPTR->DGLTAB[i] = eqs[static_cast<std::size_t>(i)];
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  zv.DPTR = nullptr;
  zv.ACTMOD.MNAME = "a rather long model name that is cut";
  SETMODARRAY(zv.ACTMOD, zv.MODARRAY);
  // The text is cut to 4048 bytes, the last of them the NUL.
  EXPECT_EQ(zv.MODARRAY.NOFBYTES, 4048);
  EXPECT_EQ(zv.MODARRAY.TAB[4047], '\0');
  // The first 34 characters show the name cut after "nam" and its line still ended by CR LF.
  EXPECT_EQ(modarray_text(zv.MODARRAY).substr(0, 34), "Modell : a rather long model nam\r\n");
}

// ---- Example models ------------------------------------------------------------------------

TEST_F(ModelFileTest, EveryExampleModelLoadsAndSavesBackUnchanged) {
  std::vector<fs::path> examples;
  // Only files whose extension is exactly ".MOD" are taken.
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.path().extension() == ".MOD") examples.push_back(e.path());
  ASSERT_FALSE(examples.empty()) << kExamples;
  for (const fs::path& p : examples) {
    SCOPED_TRACE(p.filename().string());
    // A fresh ZVDATA for each example, so nothing carries over from one to the next.
    ZVDATA z;
    ASSERT_TRUE(load_active(z, p));
    EXPECT_TRUE(z.ACTMOD.equation_count() > 0);
    EXPECT_EQ(saved(z), read_bytes(p)) << "the example is not in the form the program writes";
  }
}

TEST_F(ModelFileTest, PolicyLinesWithoutATriggerAreNotTakenSinceTheyCannotBeSaved) {
  // " @ ..." has an empty trigger: a save would drop it, so the load does too.
  const std::string text = text_of({"Zorvek Model Version 1.6",
                                    "t",
                                    "x. = -b*x",
                                    "@@@@@@@@@@",
                                    "1",
                                    "0.5",
                                    "@@@@@@@@@@",
                                    "0.0",
                                    "10.0",
                                    "1",
                                    "0.001",
                                    "0.1",
                                    "0.05",
                                    "0.001",
                                    "@@@@@@@@@@",
                                    "   0",
                                    "@@@@@@@@@@",
                                    "BIG @ x > 60",
                                    "@@@@@@@@@@",
                                    "BIG @ x = x/4;",
                                    " @ b = 0.01;",
                                    "@@@@@@@@@@",
                                    " @ x. = 0 {}",
                                    "@@@@@@@@@@"});
  // The code is not checked; only which policy entries were taken matters.
  load_text(text);
  ASSERT_NE(zv.DPTR, nullptr);
  // The entry with trigger BIG is kept, while the value change and the equation change with empty
  // triggers are dropped.
  EXPECT_NE(zv.DPTR->VSTATETAB[0], nullptr);
  EXPECT_EQ(zv.DPTR->VSTATETAB[1], nullptr);
  EXPECT_EQ(zv.DPTR->EQSTATETAB[0], nullptr);
}

TEST_F(ModelFileTest, AConditionNameCutToItsLengthKeepsNoBlankAtItsEnd) {
  // Names hold 12 characters: "ABOVELIMIT1 X" is cut after its blank.
  const std::string text = text_of({"Zorvek Model Version 1.6",
                                    "t",
                                    "x. = 1",
                                    "@@@@@@@@@@",
                                    "0",
                                    "@@@@@@@@@@",
                                    "0.0",
                                    "10.0",
                                    "1",
                                    "0.001",
                                    "0.1",
                                    "0.05",
                                    "0.001",
                                    "@@@@@@@@@@",
                                    "   0",
                                    "@@@@@@@@@@",
                                    "ABOVELIMIT1 X @ x > 5",
                                    "@@@@@@@@@@",
                                    "ABOVELIMIT1 @ x = 0;",
                                    "@@@@@@@@@@",
                                    "@@@@@@@@@@"});
  ASSERT_EQ(load_text(text), ERROK);
  ASSERT_NE(zv.DPTR->CONDTAB[0], nullptr);
  // str() gives the name without the blank left by the cut.
  EXPECT_EQ(zv.DPTR->CONDTAB[0]->NAME.str(), "ABOVELIMIT1");
  accept_built_model(zv);
  zv.DPTR = nullptr;
  // Saved and loaded again, the name is the same and its value change still names it.
  ASSERT_EQ(load_text(saved(zv)), ERROK);
  EXPECT_EQ(zv.DPTR->CONDTAB[0]->NAME.str(), "ABOVELIMIT1");
}

TEST_F(ModelFileTest, AValueChangeFillingItsWholeLineLoadsBackWhole) {
  // 255 characters with no blank around "@": written with the usual blanks, the
  // line would be cut at the next load and lose the end of its statements.
  const std::string statements = "x = 1" + std::string(240, ' ') + "+1;";
  const std::string full = "BIGGER@" + statements;
  ASSERT_EQ(full.size(), 255u);
  const std::string text = text_of({"Zorvek Model Version 1.6",
                                    "t",
                                    "x. = 1",
                                    "@@@@@@@@@@",
                                    "0",
                                    "@@@@@@@@@@",
                                    "0.0",
                                    "10.0",
                                    "1",
                                    "0.001",
                                    "0.1",
                                    "0.05",
                                    "0.001",
                                    "@@@@@@@@@@",
                                    "   0",
                                    "@@@@@@@@@@",
                                    "BIGGER @ x > 5",
                                    "@@@@@@@@@@",
                                    full,
                                    "@@@@@@@@@@",
                                    "@@@@@@@@@@"});
  ASSERT_EQ(load_text(text), ERROK);
  ASSERT_NE(zv.DPTR->VSTATETAB[0], nullptr);
  const std::string taken = zv.DPTR->VSTATETAB[0]->STATES.str();
  // The end of the statements survived the first load.
  EXPECT_EQ(taken.substr(taken.size() - 3), "+1;");
  accept_built_model(zv);
  zv.DPTR = nullptr;
  // The file written with blanks around "@" must load back to the same trigger and statements.
  ASSERT_EQ(load_text(saved(zv)), ERROK);
  EXPECT_EQ(zv.DPTR->VSTATETAB[0]->CHAIN.str(), "BIGGER");
  EXPECT_EQ(zv.DPTR->VSTATETAB[0]->STATES.str(), taken);
}

TEST_F(ModelFileTest, APolicyRecordLongerThanALineKeepsBothItsParts) {
  // A trigger and statements of up to 255 characters each: together they pass the
  // length of other lines, and neither part may lose its end.
  const std::string statements = "x = 2" + std::string(244, ' ') + "+1;  ";
  ASSERT_EQ(statements.size(), 254u);
  const std::string text = text_of({"Zorvek Model Version 1.6",
                                    "t",
                                    "x. = 1",
                                    "@@@@@@@@@@",
                                    "0",
                                    "@@@@@@@@@@",
                                    "0.0",
                                    "10.0",
                                    "1",
                                    "0.001",
                                    "0.1",
                                    "0.05",
                                    "0.001",
                                    "@@@@@@@@@@",
                                    "   0",
                                    "@@@@@@@@@@",
                                    "BIGGER @ x > 5",
                                    "@@@@@@@@@@",
                                    "BIGGER @ " + statements,
                                    "@@@@@@@@@@",
                                    "@@@@@@@@@@"});
  ASSERT_EQ(load_text(text), ERROK);
  ASSERT_NE(zv.DPTR->VSTATETAB[0], nullptr);
  // The statements are kept as their first 252 characters, which drops the two trailing blanks and
  // keeps "+1;".
  EXPECT_EQ(zv.DPTR->VSTATETAB[0]->STATES.str(), statements.substr(0, 252));
  accept_built_model(zv);
  zv.DPTR = nullptr;
  // The saved file, longer than other lines with the trigger in front, must load back to the same
  // trigger and statements.
  ASSERT_EQ(load_text(saved(zv)), ERROK);
  EXPECT_EQ(zv.DPTR->VSTATETAB[0]->CHAIN.str(), "BIGGER");
  EXPECT_EQ(zv.DPTR->VSTATETAB[0]->STATES.str(), statements.substr(0, 252));
}

}  // namespace
}  // namespace zv
