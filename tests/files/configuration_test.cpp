/*
 * Checks how the list of recently used model paths is read from and written back to "ZV.CFG", and
 * how INITALL returns a used session to its start values. In every test that writes, READCONFIG
 * runs first: it takes the current folder as the start folder in XGPATH and fills OLDMOD, with
 * GOLDMOD as the index of the last entry (-1 when there is none). WRITECONFIG then writes entries
 * 0 to GOLDMOD, each ended by CR LF, into the folder named by XGPATH and returns whether that
 * worked. Failing writes come from a file-size limit, /proc/self and an over-long folder, and must
 * leave the old file and no other file behind.
 */
#include "files/configuration.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "charts/chart_store.h"
#include "common/file_size_limit.h"
#include "common/test_model.h"
#include "model/model_builder.h"

namespace zv {
namespace {

using testing_support::FileSizeLimit;

namespace fs = std::filesystem;

// Each test starts in a fresh empty folder of its own and returns to where it was.
class ConfigurationTest : public ::testing::Test {
 protected:
  // The folder name holds the process id and the test name, so tests never share a folder; any
  // leftover from an earlier run is removed first. The test then moves into the folder because
  // READCONFIG looks for "ZV.CFG" in the current folder.
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("zv_cfg_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  // Moves back out before removing, since the folder may still be the current one; the error_code
  // overload keeps a failed removal from throwing during TearDown.
  void TearDown() override {
    fs::current_path(home_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Binary mode lets the CR and LF bytes reach the file exactly as given.
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path home_, dir_;
  ZVDATA zv;
};

TEST_F(ConfigurationTest, FirstStartCreatesAnEmptyFileAndAnEmptyList) {
  // Stale values show that a missing file clears the list instead of keeping what was in memory.
  zv.GOLDMOD = 2;
  zv.OLDMOD[0] = "stale";
  READCONFIG(zv);
  EXPECT_EQ(zv.GOLDMOD, -1);
  EXPECT_TRUE(zv.OLDMOD[0].empty());
  ASSERT_TRUE(fs::exists(dir_ / "ZV.CFG"));
  EXPECT_EQ(fs::file_size(dir_ / "ZV.CFG"), 0u);
  EXPECT_EQ(zv.XGPATH.view(), dir_.string());
  EXPECT_TRUE(WRITECONFIG(zv));
  EXPECT_EQ(get(dir_ / "ZV.CFG"), "");
}

TEST_F(ConfigurationTest, ReadsAtMostFourLinesCutTo128AndWritesOnlyThoseBack) {
  // 8 + 140 + 4 gives 152 characters, so the reader must cut this entry to 128.
  const std::string long_path = "/models/" + std::string(140, 'x') + ".MOD";
  // Six lines, the third ended by LF alone; only the first four are taken (GOLDMOD 3).
  put(dir_ / "ZV.CFG",
      "/m/a.mod\r\n" + long_path + "\r\n/m/c.mod\n/m/d.mod\r\n/m/e.mod\r\n/m/f.mod\r\n");
  READCONFIG(zv);
  ASSERT_EQ(zv.GOLDMOD, 3);
  EXPECT_EQ(zv.OLDMOD[0], "/m/a.mod");
  EXPECT_EQ(zv.OLDMOD[1].view(), long_path.substr(0, 128));
  EXPECT_EQ(zv.OLDMOD[2], "/m/c.mod");
  EXPECT_EQ(zv.OLDMOD[3], "/m/d.mod");
  EXPECT_TRUE(WRITECONFIG(zv));
  // Every line is written back with CR LF, even the one read with LF alone, and the fifth and
  // sixth lines are gone.
  EXPECT_EQ(get(dir_ / "ZV.CFG"),
            "/m/a.mod\r\n" + long_path.substr(0, 128) + "\r\n/m/c.mod\r\n/m/d.mod\r\n");
}

TEST_F(ConfigurationTest, ALastLineWithoutLineEndCountsAndAnExact128PathKeepsItsEnd) {
  // 1 + 127 gives exactly 128 characters, so nothing is cut; the second line has no line end and
  // still counts (GOLDMOD 1).
  const std::string exact = "/" + std::string(127, 'p');
  put(dir_ / "ZV.CFG", exact + "\r\n/m/b.mod");
  READCONFIG(zv);
  ASSERT_EQ(zv.GOLDMOD, 1);
  EXPECT_EQ(zv.OLDMOD[0].view(), exact);
  EXPECT_EQ(zv.OLDMOD[1], "/m/b.mod");
}

TEST_F(ConfigurationTest, TheListGoesBackToTheStartFolderAfterTheFolderChanged) {
  put(dir_ / "ZV.CFG", "/m/a.mod\r\n");
  READCONFIG(zv);
  fs::create_directories(dir_ / "elsewhere");
  // After the change of folder the list still goes to the folder recorded in XGPATH by READCONFIG.
  fs::current_path(dir_ / "elsewhere");
  zv.OLDMOD[1] = "/m/new.mod";
  zv.GOLDMOD = 1;
  EXPECT_TRUE(WRITECONFIG(zv));
  EXPECT_EQ(get(dir_ / "ZV.CFG"), "/m/a.mod\r\n/m/new.mod\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "ZV.CFG"));
}

TEST_F(ConfigurationTest, AStartFolderEndingInASeparatorGetsNoSecondOne) {
  READCONFIG(zv);
  zv.XGPATH = dir_.string() + "/";
  zv.OLDMOD[0] = "/m/a.mod";
  zv.GOLDMOD = 0;
  EXPECT_TRUE(WRITECONFIG(zv));
  EXPECT_EQ(get(dir_ / "ZV.CFG"), "/m/a.mod\r\n");
}

TEST_F(ConfigurationTest, AFailedWriteKeepsTheOldListFile) {
  const std::string old = "/m/a.mod\r\n/m/b.mod\r\n";
  put(dir_ / "ZV.CFG", old);
  READCONFIG(zv);
  // 8 + 100 + 4 gives a 112-character first entry, so the new list no longer fits the 16-byte
  // limit below.
  zv.OLDMOD[0] = "/models/" + std::string(100, 'y') + ".mod";
  bool saved = true;
  {
    // The block ends the limit, restoring the old limit and the SIGXFSZ handler before the file is
    // read back.
    FileSizeLimit limit(16);
    saved = WRITECONFIG(zv);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(get(dir_ / "ZV.CFG"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "a temporary was left behind";
}

TEST_F(ConfigurationTest, AFolderThatTakesNoFilesNeitherStopsReadingNorWriting) {
  READCONFIG(zv);
  zv.XGPATH = "/proc/self";  // no new file can be made there, whoever we are
  zv.OLDMOD[0] = "/m/a.mod";
  zv.GOLDMOD = 0;
  EXPECT_FALSE(WRITECONFIG(zv));
  // Reading inside /proc/self, where "ZV.CFG" can't be created, must still return, with an empty
  // list.
  fs::current_path("/proc/self");
  ZVDATA other;
  READCONFIG(other);
  EXPECT_EQ(other.GOLDMOD, -1);
}

TEST_F(ConfigurationTest, AStartFolderTooLongForTheListIsNotCutButLeftUnsaved) {
  fs::path deep = dir_;
  while (deep.string().size() <= 260) deep /= std::string(40, 'd');
  fs::create_directories(deep);
  fs::current_path(deep);
  READCONFIG(zv);
  EXPECT_TRUE(zv.XGPATH.empty());
  EXPECT_FALSE(WRITECONFIG(zv));
}

TEST_F(ConfigurationTest, InitAllReturnsAUsedSessionToItsStartValues) {
  put(dir_ / "ZV.CFG", "/m/a.mod\r\n");
  // The model, the loop option and the chart below all put records on HEAP, so the last check
  // shows that INITALL releases them.
  testing_support::define_model(zv, {"N. = r*N"});
  zv.SDESCR.TEND = {99.0, 4, 1, false};
  zv.LDESCR.ON = true;
  zv.SIMMODE = STOPPED;
  zv.GERROR = ERRNOMEM;
  zv.GNOSIMUL = false;
  zv.GRCHECK = zv.GRELATIV = false;
  zv.CHARTOPT = {false, false, true, ',', CHTSP};
  zv.GCLEARALL = true;
  zv.MAGICIDX = 5;
  zv.PCOND = PMODIFIED;
  zv.GMODAL = true;
  zv.MODELNAME = "old.mod";
  zv.PD.OS[1][0] = "value";
  zv.PD.FILLPOINTER = 4;
  TABPTRTYPE t = GETTABPTR(zv.CHARTS);
  ASSERT_NE(t, nullptr);
  INSERTTPTR(zv.CHARTS, t);
  zv.CHARTS.GLASTSIM = 1;

  int window_calls = 0;
  // The window callback counts its calls; INITALL must call it exactly once.
  INITALL(zv, [&] { ++window_calls; });

  EXPECT_EQ(window_calls, 1);
  EXPECT_EQ(zv.GOLDMOD, 0);
  EXPECT_EQ(zv.OLDMOD[0], "/m/a.mod");
  EXPECT_FALSE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.ACTMOD.NOFVAR, 0);
  EXPECT_EQ(zv.ACTMOD.MNAME, "nomod");
  EXPECT_EQ(zv.ACTMOD.CSPSHADOW[0], nullptr);
  EXPECT_EQ(zv.SDESCR.TEND.DIG, 10.0);
  EXPECT_FALSE(zv.LDESCR.ON);
  EXPECT_EQ(zv.SIMMODE, INACTIVE);
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_TRUE(zv.GNOSIMUL);
  EXPECT_TRUE(zv.GRCHECK);
  EXPECT_TRUE(zv.GRELATIV);
  EXPECT_TRUE(zv.CHARTOPT.GVAR);
  EXPECT_TRUE(zv.CHARTOPT.GCOMMA);
  EXPECT_FALSE(zv.CHARTOPT.GDELIMCOMMA);
  EXPECT_EQ(zv.CHARTOPT.GVALDELIM, '\t');
  EXPECT_EQ(zv.CHARTOPT.CHARTIOMODE, CHUNDEF);
  EXPECT_FALSE(zv.GCLEARALL);
  EXPECT_EQ(zv.MAGICIDX, 0);
  EXPECT_EQ(zv.PCOND, PUNDEFINED);
  EXPECT_FALSE(zv.GMODAL);
  EXPECT_EQ(zv.MODELNAME, "MODEL.MOD");
  EXPECT_EQ(zv.PD.OS[1][0].view(), std::string(12, ' '));
  EXPECT_EQ(zv.PD.FILLPOINTER, 0);
  EXPECT_EQ(zv.PD.LASTVISIBLE, 3);
  EXPECT_EQ(zv.PD.POS[23].YPOS, 18 * 23 + 6);
  EXPECT_EQ(zv.CHARTS.GCHARTS, 0);
  EXPECT_EQ(zv.CHARTS.TABANKER, nullptr);
  EXPECT_EQ(zv.CHARTS.GLASTSIM, 0);
  EXPECT_NEAR(zv.LNMAX, 690.7755, 1e-4);
  EXPECT_NEAR(zv.GOPT, 26.8328, 1e-4);
  EXPECT_EQ(zv.HEAP.live(), 0) << "records of the old model or charts were not released";
}

TEST_F(ConfigurationTest, InitAllRunsWithoutAWindowSide) {
  // Without a callback INITALL still reads the configuration, which creates an empty "ZV.CFG" in
  // the fresh folder.
  INITALL(zv);
  EXPECT_EQ(zv.GOLDMOD, -1);
  EXPECT_TRUE(fs::exists(dir_ / "ZV.CFG"));
  EXPECT_EQ(zv.MODELNAME, "MODEL.MOD");
}

}  // namespace
}  // namespace zv
