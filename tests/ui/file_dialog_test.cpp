/*
 * Drives the file dialog through DOMODIO on a headless platform. Each test registers a script for
 * the dialog named "FILEIO", and the script reads and works the dialog's controls. DOMODIO returns
 * the chosen full path, or nothing when the dialog is cancelled. The fixture builds a fresh folder
 * and makes it current, so the dialog starts there and typed names resolve against it; expected
 * paths come from at(). The last two tests check the name, extension, caption and wildcard helpers
 * without a dialog.
 */
#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/file_listing.h"
#include "platform/headless/headless_platform.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::IDCANCEL;
using platform::IDOK;
using platform::headless::HeadlessDialog;
using platform::headless::HeadlessPlatform;

// A fresh folder with a.mod, b.MOD, notes.txt and the subfolder sub (c.mod),
// made the current folder for the test.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any dialog runs, so code that reaches the platform through the session finds the
    // same headless platform the tests script.
    zv.HOST = &hp;
    previous_ = fs::current_path();
    // A random number in the name keeps folders of separate runs apart; create_directories then
    // makes root_ and sub in one call.
    root_ = fs::temp_directory_path() / ("zv_filedlg_" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "sub");
    for (const char* f : {"a.mod", "b.MOD", "notes.txt", "sub/c.mod"})
      std::ofstream(root_ / f) << "x";
    // Made current only after the files exist, so the first listing already holds them.
    fs::current_path(root_);
  }
  void TearDown() override {
    // The process leaves the folder before remove_all deletes it, so the removal does not act on
    // the current folder.
    fs::current_path(previous_);
    fs::remove_all(root_);
    // Every registered script must have run; a check inside a script that never ran would
    // otherwise pass unseen.
    EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
  }
  // Registers the script before DOMODIO runs, because the dialog runs it when it opens; MODLOAD
  // mode gives the caption "Load Model".
  std::optional<std::string> choose(std::function<void(HeadlessDialog&)> script,
                                    std::string_view pattern = "*.MOD") {
    hp.on_dialog("FILEIO", std::move(script));
    return DOMODIO(zv, hp, pattern, MODLOAD);
  }
  // lexically_normal folds "sub/../sub/new.MOD" to "sub/new.MOD" without touching the disk, so
  // expected paths compare equal to the dialog's normalised ones.
  std::string at(const char* rel) const { return (root_ / rel).lexically_normal().string(); }

  HeadlessPlatform hp;
  ZVDATA zv;
  fs::path previous_, root_;
};

TEST_F(FileDialogTest, ListsMatchingFilesAndFoldersOfTheCurrentFolder) {
  const auto chosen = choose([&](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Load Model");
    EXPECT_EQ(d.text(FD_NAME), "*.MOD");
    EXPECT_EQ(d.text(FD_FOLDER), root_.string());
    // Matching ignores case, so both a.mod and b.MOD pass "*.MOD" while notes.txt does not; sub
    // appears only among the folders.
    EXPECT_EQ(d.lines(FD_FILES), (std::vector<std::string>{"a.mod", "b.MOD"}));
    EXPECT_EQ(d.lines(FD_FOLDERS), (std::vector<std::string>{"../", "sub/"}));
    d.double_click(FD_FILES, 1);
  });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, at("b.MOD"));
}

TEST_F(FileDialogTest, NameWithoutExtensionFindsTheFileInAnyCaseOrGetsThePatternsExtension) {
  // The folder holds a.mod, b.MOD and notes.txt; and now these.
  for (const char* f : {"Mixed.Mod", "both.mod", "both.MOD"}) std::ofstream(root_ / f) << "x";
  struct Case {
    const char* typed;
    const char* pattern;
    const char* chosen;
  };
  const Case cases[] = {
      {"a", "*.MOD", "a.mod"},          // existing, extension in other case
      {"b", "*.mod", "b.MOD"},          // the same the other way round
      {"Mixed", "*.MOD", "Mixed.Mod"},  // the typed case of the name is kept
      {"mixed", "*.MOD", "mixed.MOD"},  // another name: a new file
      {"pred", "*.MOD", "pred.MOD"},    // new: the extension as the pattern writes it
      {"pred", "*.xls", "pred.xls"},
      {"notes", "*.TXT", "notes.txt"},
      {"both", "*.mod", "both.mod"},  // two candidates: the pattern's own case first
      {"both", "*.MOD", "both.MOD"},
      {"a.MOD", "*.MOD", "a.MOD"},  // a typed extension stays as typed
      {"pred", "*.*", "pred"},      // a pattern without an extension adds none
  };
  // Each case opens a fresh dialog with its own pattern, types the name and presses Enter.
  for (const Case& c : cases) {
    const auto chosen = choose(
        [&](HeadlessDialog& d) {
          d.type(FD_NAME, c.typed);
          d.press_enter();
        },
        c.pattern);
    ASSERT_TRUE(chosen.has_value()) << c.typed;
    EXPECT_EQ(*chosen, at(c.chosen)) << c.typed << " " << c.pattern;
  }
}

TEST_F(FileDialogTest, TypedFolderIsEnteredKeepingThePattern) {
  const auto chosen = choose([&](HeadlessDialog& d) {
    d.type(FD_NAME, "sub");
    d.click(IDOK);
    // A typed folder name opens that folder instead of closing the dialog, and the name field gets
    // the pattern back.
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.text(FD_FOLDER), at("sub"));
    EXPECT_EQ(d.text(FD_NAME), "*.MOD");
    EXPECT_EQ(d.lines(FD_FILES), (std::vector<std::string>{"c.mod"}));
    d.double_click(FD_FOLDERS, 0);  // back up
    EXPECT_EQ(d.text(FD_FOLDER), root_.string());
    d.type(FD_NAME, "*.txt");  // a pattern lists and stays
    d.click(IDOK);
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.lines(FD_FILES), (std::vector<std::string>{"notes.txt"}));
    d.click(IDCANCEL);
  });
  EXPECT_FALSE(chosen.has_value());
}

TEST_F(FileDialogTest, NameInAMissingFolderSaysWhyAndStaysAndEmptyNameDisablesOk) {
  const auto chosen = choose([&](HeadlessDialog& d) {
    d.type(FD_NAME, "nowhere/x.mod");
    d.click(IDOK);
    EXPECT_TRUE(d.is_open());
    // The missing folder gives one beep and one message box with the dialog's caption, and the
    // name stays selected for retyping.
    EXPECT_EQ(hp.beeps(), 1);
    ASSERT_EQ(hp.message_boxes().size(), 1u);
    EXPECT_EQ(hp.message_boxes()[0].text, at("nowhere") + ": there is no such folder.");
    EXPECT_EQ(hp.message_boxes()[0].caption, "Load Model");
    EXPECT_TRUE(d.control(FD_NAME)->text_selected);
    d.type(FD_NAME, "");
    EXPECT_FALSE(d.is_enabled(IDOK));
    // This passes because sub exists; at() normalises it the same way, and the pattern's extension
    // is added, giving sub/new.MOD.
    d.type(FD_NAME, "sub/../sub/new");
    EXPECT_TRUE(d.is_enabled(IDOK));
    d.click(IDOK);
  });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, at("sub/new.MOD"));
}

TEST_F(FileDialogTest, NamesThatCannotBeTakenSayWhatIsWrong) {
  struct Case {
    std::string typed;
    std::string message;
  };
  // The expected message names the file with ".CSV" already added, so the extension is added
  // before the length is checked.
  const std::string long_name(FNAMELENGTH, 'n');
  const Case cases[] = {
      {"nowhere/x.csv", at("nowhere") + ": there is no such folder."},
      {"notes.txt/x.csv", at("notes.txt") + " is not a folder."},
      {"nowhere/", at("nowhere") + ": there is no such folder."},
      {long_name, at(long_name.c_str()) + ".CSV: the name is longer than 128 characters."},
  };
  for (const Case& c : cases) {
    const std::size_t before = hp.message_boxes().size();
    // A script per case: the dialog must stay open after OK, and cancelling then ends it with no
    // name.
    hp.on_dialog("FILEIO", [&](HeadlessDialog& d) {
      d.type(FD_NAME, c.typed);
      d.click(IDOK);
      EXPECT_TRUE(d.is_open()) << c.typed;
      d.click(IDCANCEL);
    });
    // CHARTSAVE mode, whose caption is "Save Charts".
    EXPECT_FALSE(DOMODIO(zv, hp, "*.CSV", CHARTSAVE).has_value());
    ASSERT_EQ(hp.message_boxes().size(), before + 1) << c.typed;
    EXPECT_EQ(hp.message_boxes().back().text, c.message);
    EXPECT_EQ(hp.message_boxes().back().caption, "Save Charts");
  }
}

TEST_F(FileDialogTest, StartFolderThatDoesNotExistFallsBackToAllFiles) {
  const auto chosen = choose(
      [](HeadlessDialog& d) {
        EXPECT_EQ(d.text(FD_NAME), "*.*");
        // The pattern's folder is missing, so the dialog stays in the current folder with "*.*",
        // listing a.mod, b.MOD and notes.txt; sub is not a file.
        EXPECT_EQ(d.lines(FD_FILES).size(), 3u);
        d.press_escape();
      },
      "/no/such/folder/*.MOD");
  EXPECT_FALSE(chosen.has_value());
}

TEST(FileNames, NameAndExtensionParts) {
  EXPECT_EQ(GETFILENAME("/a/b/pred.mod"), "pred.mod");
  EXPECT_EQ(GETFILENAME("pred"), "pred");
  EXPECT_EQ(GETEXTENSION("*.MOD"), ".MOD");
  // Only a dot in the last part of the path counts, so the folder "a.b" gives no extension;
  // "x.tar.gz" shows that the extension starts at the first dot of the name.
  EXPECT_EQ(GETEXTENSION("/a.b/pred"), "");
  EXPECT_EQ(GETEXTENSION("x.tar.gz"), ".tar.gz");
  EXPECT_EQ(file_dialog_caption(GERMAN, CHARTSAVE), "Tabellen speichern");
  // SIMLOAD in English has the caption "FileIO".
  EXPECT_EQ(file_dialog_caption(ENGLISH, SIMLOAD), "FileIO");
}

TEST(Wildcards, MatchWithoutCase) {
  using platform::wildcard_match;
  EXPECT_TRUE(wildcard_match("*.MOD", "pred.mod"));
  EXPECT_TRUE(wildcard_match("p?ed.*", "PRED.x"));
  EXPECT_TRUE(wildcard_match("*", ""));
  EXPECT_TRUE(wildcard_match("a*b*c", "axxbyyc"));
  // A pattern must match up to the end of the name, so a trailing ".bak" fails.
  EXPECT_FALSE(wildcard_match("*.MOD", "pred.mod.bak"));
  // "?" stands for exactly one character, so "a?" needs two.
  EXPECT_FALSE(wildcard_match("a?", "a"));
}

}  // namespace
}  // namespace zv::ui
