/*
 * Tests SafeFileWriter, which writes to a temporary file and puts it in place of the target only
 * at commit. The old file therefore stays byte for byte if the write is abandoned, destroyed or
 * fails. Devices such as /dev/full and /dev/null are written in place, a symbolic link keeps
 * pointing at its file, and the old file's permissions carry over. A TemporaryWatch is told of
 * each temporary exactly while it exists. error_number keeps the system's reason for a failure,
 * and probe checks a target without creating or opening anything.
 */
#include "base/safe_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_size_limit.h"

namespace zv {
namespace {

using testing_support::FileSizeLimit;

namespace fs = std::filesystem;

// A fresh folder of its own for each test, removed at the end.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and tests apart; remove_all first clears
    // anything an earlier run left behind.
    dir_ = fs::temp_directory_path() /
           ("zv_safe_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Write permission is given back first because one test leaves a folder read-only, which would
    // stop its contents from being removed. The error_code keeps cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  static void put(const std::string& p, const std::string& bytes) {
    // The unnamed stream is flushed and closed at the end of the statement, before anything reads
    // the file.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    // Used to show that no temporary remains next to the target after a write ends.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

  fs::path dir_;
};

TEST_F(SafeFileTest, ReplacesTheTargetOnlyAtCommitAndLeavesNoTemporary) {
  const std::string target = path("m.MOD");
  put(target, "old content\r\n");
  SafeFileWriter w;
  ASSERT_TRUE(w.open(target));
  EXPECT_NE(w.temporary_path(), target);
  EXPECT_TRUE(w.write_line("new"));
  EXPECT_TRUE(w.write("tail"));
  EXPECT_EQ(get(target), "old content\r\n") << "target touched before commit";
  EXPECT_EQ(w.commit(), SafeCommit::DONE);
  EXPECT_EQ(get(target), "new\r\ntail");
  EXPECT_EQ(listing(), std::vector<std::string>{"m.MOD"});
}

TEST_F(SafeFileTest, CreatesANewFile) {
  const std::string target = path("fresh.txt");
  SafeFileWriter w;
  ASSERT_TRUE(w.open(target));
  w.write_line("a");
  EXPECT_EQ(w.commit(), SafeCommit::DONE);
  EXPECT_EQ(get(target), "a\r\n");
}

TEST_F(SafeFileTest, AnAbandonedWriteLeavesTheTargetAndNoTemporary) {
  const std::string target = path("m.MOD");
  put(target, "keep me");
  {
    SafeFileWriter w;
    ASSERT_TRUE(w.open(target));
    w.write("partial");
  }  // destroyed without commit
  EXPECT_EQ(get(target), "keep me");
  EXPECT_EQ(listing(), std::vector<std::string>{"m.MOD"});
}

TEST_F(SafeFileTest, AFailingWriteKeepsTheOldFileByteForByte) {
  const std::string target = path("m.MOD");
  const std::string old = "line one\r\nline two\r\n";
  put(target, old);
  SafeFileWriter w;
  ASSERT_TRUE(w.open(target));
  SafeCommit result;
  {
    // While limit is in scope, writing past 64 bytes fails, so commit must report WRITE_FAILED and
    // leave the old bytes in place.
    FileSizeLimit limit(64);
    for (int i = 0; i < 100; ++i) w.write_line("a line longer than the limit allows in total");
    result = w.commit();
  }
  EXPECT_EQ(result, SafeCommit::WRITE_FAILED);
  EXPECT_EQ(get(target), old);
  EXPECT_EQ(listing(), std::vector<std::string>{"m.MOD"});
}

TEST_F(SafeFileTest, AFolderThatRefusesNewFilesFailsTheOpen) {
  std::string target;
  if (::geteuid() == 0) {
    // Root writes into any folder whatever its mode; /proc takes no new files.
    target = "/proc/self/zv_model.MOD";
  } else {
    fs::create_directories(dir_ / "ro");
    put(path("ro/m.MOD"), "kept");
    // With read and execute only, the old file can still be read but nothing new can be created in
    // the folder, so open must fail without touching it.
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    target = path("ro/m.MOD");
  }
  SafeFileWriter w;
  EXPECT_FALSE(w.open(target));
  EXPECT_FALSE(w.is_open());
  if (::geteuid() != 0) {
    EXPECT_EQ(get(target), "kept");
  }
}

TEST_F(SafeFileTest, AFullDeviceIsWrittenInPlaceAndReportsTheFailure) {
  struct stat before {};
  ASSERT_EQ(::stat("/dev/full", &before), 0);
  SafeFileWriter w;
  ASSERT_TRUE(w.open("/dev/full"));
  // For a device the temporary path is the target itself, so there is nothing to rename into
  // place.
  EXPECT_EQ(w.temporary_path(), "/dev/full");
  w.write_line("anything");
  EXPECT_EQ(w.commit(), SafeCommit::WRITE_FAILED);
  struct stat after {};
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  // The same device type and number afterwards show that commit did not replace the device node
  // with a regular file.
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "the device was replaced";
  EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST_F(SafeFileTest, ASymbolicLinkStaysALinkAndItsFileGetsTheBytes) {
  const std::string real = path("real.MOD");
  const std::string link = path("link.MOD");
  put(real, "old");
  fs::create_symlink(real, link);
  SafeFileWriter w;
  ASSERT_TRUE(w.open(link));
  w.write("new");
  EXPECT_EQ(w.commit(), SafeCommit::DONE);
  // The link itself is kept, and the bytes land in the file it points at.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(get(real), "new");
}

TEST_F(SafeFileTest, TheReplacementKeepsThePermissionsOfTheOldFile) {
  const std::string target = path("m.MOD");
  put(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SafeFileWriter w;
  ASSERT_TRUE(w.open(target));
  w.write("new");
  ASSERT_EQ(w.commit(), SafeCommit::DONE);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A watch that keeps the temporaries it was told of, and checks that each one is
// on the disk while it is listed.
class RecordingWatch : public TemporaryWatch {
 public:
  // Each temporary must already be on disk when it is announced. ever records every announcement
  // so a test can count them.
  void created(const std::string& p) override {
    EXPECT_TRUE(fs::exists(p)) << "listed before it was created: " << p;
    listed.push_back(p);
    ever.push_back(p);
  }
  // A temporary must be gone from disk before it is taken off the list.
  void gone(const std::string& p) override {
    EXPECT_FALSE(fs::exists(p)) << "taken off the list while still there: " << p;
    std::erase(listed, p);
  }
  std::vector<std::string> listed, ever;
};

// However a write ends, its temporary is listed with the watch exactly while it
// exists, so that a program ended by a signal finds every one.
TEST_F(SafeFileTest, TheWatchKnowsTheTemporaryExactlyWhileItExists) {
  struct Case {
    const char* name;
    std::function<void(SafeFileWriter&)> end;
  };
  // These are the four ways a write can end: commit, an explicit abandon, a commit that fails
  // under an 8-byte size limit, and destruction without either.
  const Case cases[] = {
      {"commit", [](SafeFileWriter& w) { EXPECT_EQ(w.commit(), SafeCommit::DONE); }},
      {"abandon", [](SafeFileWriter& w) { w.abandon(); }},
      {"failed write",
       [](SafeFileWriter& w) {
         FileSizeLimit limit(8);
         w.write("more than eight bytes");
         EXPECT_EQ(w.commit(), SafeCommit::WRITE_FAILED);
       }},
      {"destroyed", [](SafeFileWriter&) {}},
  };
  for (const Case& c : cases) {
    RecordingWatch watch;
    {
      SafeFileWriter w(&watch);
      ASSERT_TRUE(w.open(path("out.csv"))) << c.name;
      // Right after open exactly one temporary is listed, the one the writer reports.
      ASSERT_EQ(watch.listed, std::vector<std::string>{w.temporary_path()}) << c.name;
      w.write("x");
      c.end(w);
    }
    EXPECT_TRUE(watch.listed.empty()) << c.name;
    // Each write creates exactly one temporary, and none stays listed however the write ended.
    EXPECT_EQ(watch.ever.size(), 1u) << c.name;
  }
  // A device is written in place: no temporary to list.
  RecordingWatch watch;
  SafeFileWriter w(&watch);
  ASSERT_TRUE(w.open("/dev/null"));
  // /dev/null is written in place, so the watch never hears of a temporary.
  EXPECT_TRUE(watch.ever.empty());
}

// The first failure's reason stays with the writer for the message.
TEST_F(SafeFileTest, AFailureKeepsTheSystemsReason) {
  SafeFileWriter missing;
  EXPECT_FALSE(missing.open(path("no/such/folder/f.csv")));
  // open fails with ENOENT when a folder on the path is missing. Later, a full device gives ENOSPC
  // and the size limit gives EFBIG at commit.
  EXPECT_EQ(missing.error_number(), ENOENT);

  SafeFileWriter full;
  ASSERT_TRUE(full.open("/dev/full"));
  full.write("x");
  EXPECT_EQ(full.commit(), SafeCommit::WRITE_FAILED);
  EXPECT_EQ(full.error_number(), ENOSPC);

  SafeFileWriter big;
  ASSERT_TRUE(big.open(path("big.csv")));
  {
    FileSizeLimit limit(4);
    big.write("longer than four");
    EXPECT_EQ(big.commit(), SafeCommit::WRITE_FAILED);
  }
  EXPECT_EQ(big.error_number(), EFBIG);
}

// A probe tells whether a write could start, and leaves nothing behind: no file, no
// temporary, a pipe not opened (which would wait for a reader).
TEST_F(SafeFileTest, AProbeAnswersWithoutLeavingAnything) {
  put(path("old.csv"), "old");
  fs::create_directories(dir_ / "folder");
  // A named pipe, which probe must judge without opening it.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  struct Case {
    std::string target;
    int reason;
  };
  // The expected result is 0 when a write could start, otherwise the errno value. A folder as
  // target gives EISDIR, a missing folder ENOENT, a regular file used as a folder ENOTDIR, and the
  // empty path ENOENT.
  const Case cases[] = {
      {path("new.csv"), 0},
      {path("old.csv"), 0},
      {"/dev/null", 0},
      {path("pipe"), 0},
      {path("folder"), EISDIR},
      {path("missing/new.csv"), ENOENT},
      {path("old.csv/new.csv"), ENOTDIR},
      {"", ENOENT},
  };
  RecordingWatch watch;
  for (const Case& c : cases)
    EXPECT_EQ(SafeFileWriter::probe(c.target, &watch), c.reason) << c.target;
  // The probes left old.csv's content alone, created neither new.csv nor a temporary, and left the
  // watch empty.
  EXPECT_EQ(get(path("old.csv")), "old");
  EXPECT_TRUE(watch.listed.empty());
  std::vector<std::string> names = listing();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "old.csv", "pipe"}));
}

TEST_F(SafeFileTest, CommitWithoutOpenReportsAFailure) {
  SafeFileWriter w;
  // Without an open, write returns false and commit reports WRITE_FAILED.
  EXPECT_FALSE(w.write("x"));
  EXPECT_EQ(w.commit(), SafeCommit::WRITE_FAILED);
}

}  // namespace
}  // namespace zv
