/*
 * These tests check the program's start-up and shutdown on the headless platform, each run from
 * the current folder set to a fresh temporary folder. run_desktop_program shows the start-up
 * picture, opens the frame, fills the recent-file items from ZV.CFG, and writes that list back
 * when the frame closes. Callbacks queued with post run inside the program's loop, so they can
 * inspect the open frame and then quit. find_program_files and executable_path locate the
 * program's data files from the path of the executable.
 */
#include "ui/desktop_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/headless_platform.h"
#include "temp_folder.h"
#include "ui/command_ids.h"
#include "ui/program_files.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::headless::HeadlessPlatform;

// Runs each test in a folder of its own, as the program is started in one.
class InFolder : public ::testing::Test {
 protected:
  // Saves the current folder, creates the test folder and switches into it, so that ZV.CFG is read
  // and written there.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = testing::unique_temp_folder("zv_desktop_");
    // An empty path means the folder could not be made.
    ASSERT_FALSE(dir_.empty());
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old folder is restored before the removal, so that later tests do not run in a folder
    // that no longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path old_, dir_;
};

TEST_F(InFolder, ProgramShowsThePictureOpensTheFrameAndWritesTheListAtTheEnd) {
  // A relative name in the list means the file beside ZV.CFG, wherever dialogs go later.
  std::ofstream(dir_ / "ZV.CFG", std::ios::binary) << "/models/PRED.MOD\r\nsub/../b.MOD\r\n";
  fs::create_directories(dir_ / "sub");
  const std::string b = (dir_ / "b.MOD").string();
  HeadlessPlatform hp;
  ZVDATA zv;
  DesktopOptions options;
  options.files.curve = (dir_ / "logo.atr").string();  // not there: no curve, no message
  options.files.help_index = "/opt/zorvek/help/index.html";
  bool frame_was_up = false;
  // The queued callback runs once the program is inside its loop with the frame open, which is why
  // it can check the title, the menu items and zv.HOST.
  hp.post([&] {
    frame_was_up = hp.frame_open();
    EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6");
    EXPECT_EQ(hp.menu_item_text(MO_OLD1), "/models/PRED.MOD");
    EXPECT_EQ(hp.menu_item_text(MO_OLD2), b);
    EXPECT_FALSE(hp.item_enabled(MO_SAVE));
    EXPECT_EQ(zv.HOST, &hp);
    hp.choose_menu(HE_INDEX);
    // Quitting from inside sub still writes ZV.CFG in dir_, where it was read.
    fs::current_path(dir_ / "sub");  // as a file dialog's browsing leaves it
    hp.choose_menu(MO_QUIT);
  });
  EXPECT_EQ(run_desktop_program(zv, hp, options), 0);
  EXPECT_TRUE(frame_was_up);
  EXPECT_FALSE(hp.frame_open());
  EXPECT_NE(hp.splash(), nullptr);
  EXPECT_FALSE(hp.splash_open());  // the frame covers it
  EXPECT_EQ(hp.help_shown(), std::vector<std::string>{"/opt/zorvek/help/index.html"});
  EXPECT_TRUE(hp.message_boxes().empty());
  EXPECT_EQ(zv.MODELNAME, "MODEL.MOD");
  EXPECT_EQ(read(dir_ / "ZV.CFG"), "/models/PRED.MOD\r\n" + b + "\r\n");
}

TEST_F(InFolder, NoSplashSkipsThePicture) {
  HeadlessPlatform hp;
  ZVDATA zv;
  DesktopOptions options;
  // With the picture turned off there is no splash, and the tick count stays at 0 because its
  // waits are skipped too.
  options.startup_picture = false;
  hp.post([&] { hp.user_closes_frame(); });
  EXPECT_EQ(run_desktop_program(zv, hp, options), 0);
  EXPECT_EQ(hp.splash(), nullptr);
  EXPECT_EQ(hp.tick_count(), 0u);            // and its waits
  EXPECT_TRUE(fs::exists(dir_ / "ZV.CFG"));  // a first start leaves an empty list behind
}

TEST_F(InFolder, DataFilesAreFoundBesideTheProgramOrInstalledAndTheCurveFirstHere) {
  fs::create_directories(dir_ / "build" / "share" / "zorvek" / "help");
  fs::create_directories(dir_ / "prefix" / "bin");
  fs::create_directories(dir_ / "prefix" / "share" / "zorvek" / "help");
  for (const fs::path& p : {dir_ / "build" / "share" / "zorvek" / "help" / "index.html",
                            dir_ / "prefix" / "share" / "zorvek" / "logo.atr",
                            dir_ / "prefix" / "share" / "zorvek" / "zorvek.png"})
    std::ofstream(p) << "x";
  // A build binary at build/zorvek finds its help under build/share/zorvek. An installed binary at
  // prefix/bin/zorvek looks in prefix/share/zorvek.
  const ProgramFiles build = find_program_files((dir_ / "build" / "zorvek").string());
  EXPECT_EQ(build.help_index, (dir_ / "build/share/zorvek/help/index.html").string());
  const ProgramFiles installed = find_program_files((dir_ / "prefix" / "bin" / "zorvek").string());
  EXPECT_EQ(installed.curve, (dir_ / "prefix/share/zorvek/logo.atr").string());
  EXPECT_EQ(installed.icon, (dir_ / "prefix/share/zorvek/zorvek.png").string());
  // Not there at all: the installed place, so a message can name it.
  EXPECT_EQ(installed.help_index, (dir_ / "prefix/share/zorvek/help/index.html").string());
  // A logo.atr in the current folder takes precedence over the installed one.
  std::ofstream(dir_ / "logo.atr") << "1\t1\n";
  EXPECT_EQ(find_program_files((dir_ / "prefix" / "bin" / "zorvek").string()).curve,
            (dir_ / "logo.atr").string());
}

TEST(ExecutablePath, IsTheRunningTestItself) {
  const fs::path self = executable_path(nullptr);
  EXPECT_EQ(self.filename(), "desktop_program_test");
}

}  // namespace
}  // namespace zv::ui
