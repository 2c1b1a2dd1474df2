// Writing onto a full device, into a folder that refuses new files, and past a
// file-size limit (which makes a plain folder behave like a full disk, also for
// root): saving a model, writing the report, exporting charts and writing
// "ZV.CFG" give their codes, leave an existing model, report or list untouched,
// and the program goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "charts/chart_export.h"
#include "charts/chart_store.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "common/file_size_limit.h"
#include "files/configuration.h"
#include "files/model_file.h"
#include "files/model_report.h"
#include "model/model_builder.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

using testing_support::FileSizeLimit;

// One of the chart exporters.
using Exporter = void (*)(const ChartExportOptions&, MSGCODE&, std::string_view, const TPARRAY&,
                          std::int16_t);

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv_full_disk_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const LoadOutcome lo =
        load_model_command(zv, std::string(ZV_TEST_DATA_DIR) + "/model/full.MOD");
    ASSERT_TRUE(lo.loaded);
    ASSERT_EQ(run_start_command(zv, RunLimits{}).err, ERROK);
    for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) sel_[charts_++] = t;
    ASSERT_GT(charts_, 0);
  }
  void TearDown() override {
    if (!locked_.empty()) fs::permissions(locked_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  // A folder in which no file can be created: a read-only folder, or, when the
  // tests run as root (who writes there anyway), /proc.
  fs::path unwritable_folder() {
    locked_ = dir_ / "locked";
    fs::create_directories(locked_);
    write_bytes(locked_ / "old.MOD", "old model\r\n");
    ::chmod(locked_.c_str(), 0555);
    const fs::path probe = locked_ / "probe";
    if (!std::ofstream(probe)) return locked_;
    fs::remove(probe);
    return "/proc";
  }

  // The plain files of the work folder (a failed save leaves no temporary behind).
  std::size_t files_in_folder() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  MSGCODE save(const std::string& path) {
    zv.GERROR = ERROK;
    SAVEMODEL(zv, path);
    return zv.GERROR;
  }
  MSGCODE report(const std::string& path) {
    zv.GERROR = ERROK;
    WRITEMODEL(zv, path);
    return zv.GERROR;
  }
  MSGCODE export_charts(Exporter exporter, const std::string& path) {
    MSGCODE code = ERROK;
    exporter(zv.CHARTOPT, code, path, sel_, charts_);
    return code;
  }

  ZVDATA zv;
  fs::path dir_;
  fs::path locked_;
  TPARRAY sel_{};
  std::int16_t charts_ = 0;
};

struct ExportCase {
  const char* name;
  Exporter exporter;
};
const ExportCase kStreamExports[] = {
    {"Excel", CHARTTOFILEEXCEL}, {"ASCII", CHARTTOFILEASCII}, {"MDF", CHARTTOFILEMDF}};

TEST_F(FullDiskTest, FullDeviceGivesTheDiskSpaceCodes) {
  EXPECT_EQ(save("/dev/full"), ERRMODSPACE);
  EXPECT_EQ(report("/dev/full"), ERRMODSPACE);
  for (const ExportCase& c : kStreamExports)
    EXPECT_EQ(export_charts(c.exporter, "/dev/full"), CHANOSPACE) << c.name;
  // "ZV.CFG" reaching a full device is not saved, and nothing else happens.
  fs::create_symlink("/dev/full", dir_ / "ZV.CFG");
  zv.XGPATH = dir_.string();
  zv.OLDMOD[0] = "/models/a.MOD";
  zv.GOLDMOD = 0;
  EXPECT_FALSE(WRITECONFIG(zv));
  // The program goes on: the same save into a plain folder works.
  EXPECT_EQ(save((dir_ / "ok.MOD").string()), ERROK);
}

TEST_F(FullDiskTest, FolderThatRefusesFilesGivesTheOpenCodes) {
  const fs::path folder = unwritable_folder();
  EXPECT_EQ(save((folder / "new.MOD").string()), ERRMODSAVE);
  EXPECT_EQ(report((folder / "new.DOC").string()), ERRMODSAVE);
  for (const ExportCase& c : kStreamExports)
    EXPECT_EQ(export_charts(c.exporter, (folder / "charts.txt").string()), CHAOPENERROR) << c.name;
  EXPECT_EQ(export_charts(CHARTTOFILETSP, (folder / "charts.dat").string()), CHAOPENERROR);
  zv.XGPATH = folder.string();
  EXPECT_FALSE(WRITECONFIG(zv));
  if (folder == locked_) {
    EXPECT_EQ(save((locked_ / "old.MOD").string()), ERRMODSAVE);
    EXPECT_EQ(read_bytes(locked_ / "old.MOD"), "old model\r\n");
  }
}

// The cases below fail while writing, after the file was created.
TEST_F(FullDiskTest, FailedSaveKeepsTheExistingFilesByteForByte) {
  const fs::path model = dir_ / "model.MOD", doc = dir_ / "model.DOC", cfg = dir_ / "ZV.CFG";
  ASSERT_EQ(save(model.string()), ERROK);
  ASSERT_EQ(report(doc.string()), ERROK);
  write_bytes(cfg, "/models/old.MOD\r\n");
  const std::string model_bytes = read_bytes(model), doc_bytes = read_bytes(doc);
  ASSERT_GT(model_bytes.size(), 64u);
  zv.ACTMOD.MNAME = "changed";  // what a complete save would write
  zv.XGPATH = dir_.string();
  for (int k = 0; k <= MAXOLD; ++k)
    zv.OLDMOD[k] = "/models/a/longer/path/to/model" + std::to_string(k);
  zv.GOLDMOD = MAXOLD;  // more than the limit below
  {
    FileSizeLimit full(64);
    EXPECT_EQ(save(model.string()), ERRMODSPACE);
    EXPECT_EQ(report(doc.string()), ERRMODSPACE);
    EXPECT_FALSE(WRITECONFIG(zv));
  }
  EXPECT_EQ(read_bytes(model), model_bytes);
  EXPECT_EQ(read_bytes(doc), doc_bytes);
  EXPECT_EQ(read_bytes(cfg), "/models/old.MOD\r\n");
  EXPECT_EQ(files_in_folder(), 3u) << "a temporary was left behind";
  // With room again the save goes through.
  EXPECT_EQ(save(model.string()), ERROK);
  EXPECT_NE(read_bytes(model), model_bytes);
}

TEST_F(FullDiskTest, ExportRunningOutOfSpaceGivesItsCode) {
  // The sizes of a complete TSP pair, to put the limit inside the data file.
  ASSERT_EQ(export_charts(CHARTTOFILETSP, (dir_ / "whole.dat").string()), ERROK);
  const auto header = fs::file_size(dir_ / "whole.H");
  ASSERT_GT(fs::file_size(dir_ / "whole"), header + 64);
  {
    FileSizeLimit full(16);
    for (const ExportCase& c : kStreamExports)
      EXPECT_EQ(export_charts(c.exporter, (dir_ / "charts.txt").string()), CHANOSPACE) << c.name;
    // TSP: the header file runs out, which its close reports.
    EXPECT_EQ(export_charts(CHARTTOFILETSP, (dir_ / "tiny.dat").string()), CHAHEADERFILE);
  }
  {
    FileSizeLimit full(header + 32);
    EXPECT_EQ(export_charts(CHARTTOFILETSP, (dir_ / "roomy.dat").string()), CHANOSPACE);
    EXPECT_EQ(read_bytes(dir_ / "roomy.H"), read_bytes(dir_ / "whole.H"));
  }
  EXPECT_EQ(export_charts(CHARTTOFILETSP, (dir_ / "roomy.dat").string()), ERROK);
  EXPECT_EQ(read_bytes(dir_ / "roomy"), read_bytes(dir_ / "whole"));
}

}  // namespace
}  // namespace zv
