// The file types a file dialog offers: Load lists both model formats together,
// each alone or every file, and a name typed without extension takes the
// extension of the type chosen (or of an existing file of either format).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "temp_folder.h"
#include "ui/file_dialog.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::IDOK;
using platform::headless::HeadlessDialog;
using platform::headless::HeadlessPlatform;

// A folder with a.zvm, b.MOD, c.mod, only_mod.MOD, notes.txt, made current.
class FileTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zv.HOST = &hp;
    previous_ = fs::current_path();
    root_ = testing::unique_temp_folder("zv_filetypes_");
    ASSERT_FALSE(root_.empty());
    for (const char* f : {"a.zvm", "b.MOD", "c.mod", "only_mod.MOD", "notes.txt"})
      std::ofstream(root_ / f) << "x";
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
    EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
  }
  std::optional<std::string> choose(std::function<void(HeadlessDialog&)> script,
                                    std::span<const FileType> types, int chosen,
                                    IOMODETYPE mode = MODLOAD) {
    hp.on_dialog("FILEIO", std::move(script));
    return DOMODIO(zv, hp, types, chosen, mode);
  }
  std::string at(const char* rel) const { return (root_ / rel).lexically_normal().string(); }

  HeadlessPlatform hp;
  ZVDATA zv;
  fs::path previous_, root_;
};

TEST_F(FileTypesTest, LoadOffersBothFormatsFirstAndEachTypeListsItsFiles) {
  struct Case {
    int type;
    std::string name_field;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {0, "*.zvm;*.MOD", {"a.zvm", "b.MOD", "c.mod", "only_mod.MOD"}},
      {1, "*.zvm", {"a.zvm"}},
      {2, "*.MOD", {"b.MOD", "c.mod", "only_mod.MOD"}},
      {3, "*.*", {"a.zvm", "b.MOD", "c.mod", "notes.txt", "only_mod.MOD"}},
  };
  choose(
      [&](HeadlessDialog& d) {
        EXPECT_EQ(d.lines(FD_TYPES),
                  (std::vector<std::string>{"Models (*.zvm *.MOD)", "Readable models (*.zvm)",
                                            "Model files (*.MOD)", "All files (*.*)"}));
        EXPECT_EQ(d.list_current(FD_TYPES), 0);
        EXPECT_EQ(d.lines(FD_FILES), cases[0].files);
        // Choosing each type in turn, and back to the first.
        for (int k : {1, 2, 3, 0}) {
          const Case& c = cases[static_cast<std::size_t>(k)];
          SCOPED_TRACE(c.name_field);
          ASSERT_TRUE(d.select(FD_TYPES, c.type));
          EXPECT_EQ(d.text(FD_NAME), c.name_field);
          EXPECT_EQ(d.lines(FD_FILES), c.files);
        }
        d.press_escape();
      },
      kModelLoadTypes, 0);
}

TEST_F(FileTypesTest, GermanListsTheTypesInGerman) {
  zv.LANGUAGE = GERMAN;
  choose(
      [&](HeadlessDialog& d) {
        EXPECT_EQ(d.lines(FD_TYPES),
                  (std::vector<std::string>{"Lesbare Modelle (*.zvm)", "Modelldateien (*.MOD)"}));
        EXPECT_EQ(d.list_current(FD_TYPES), 1);
        d.press_escape();
      },
      kModelSaveTypes, 1, MODSAVE);
}

TEST_F(FileTypesTest, NameWithoutExtensionTakesTheExtensionOfTheTypeOrOfAnExistingFile) {
  struct Case {
    std::span<const FileType> types;
    int type;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      // Both formats: an existing file of either is the one meant, readable first.
      {kModelLoadTypes, 0, "a", "a.zvm"},
      {kModelLoadTypes, 0, "only_mod", "only_mod.MOD"},
      {kModelLoadTypes, 0, "c", "c.mod"},  // the letter case of the file that is there
      {kModelLoadTypes, 0, "new", "new.zvm"},
      {kModelLoadTypes, 3, "new", "new"},  // every file: no extension is added
      {kModelSaveTypes, 0, "new", "new.zvm"},
      {kModelSaveTypes, 1, "new", "new.MOD"},
      {kModelSaveTypes, 1, "other.zvm", "other.zvm"},  // a typed extension stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " with type " + std::to_string(c.type));
    const auto chosen = choose(
        [&](HeadlessDialog& d) {
          d.type(FD_NAME, c.typed);
          d.click(IDOK);
        },
        c.types, c.type);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, at(c.expected));
  }
}

TEST_F(FileTypesTest, ChoosingATypeInTheDialogDecidesTheExtensionOfASavedName) {
  const auto chosen = choose(
      [&](HeadlessDialog& d) {
        EXPECT_EQ(d.list_current(FD_TYPES), 1);
        d.select(FD_TYPES, 0);
        d.type(FD_NAME, "fresh");
        d.click(IDOK);
      },
      kModelSaveTypes, 1, MODSAVE);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, at("fresh.zvm"));
}

TEST_F(FileTypesTest, DialogWithoutTypesHasNoTypeList) {
  hp.on_dialog("FILEIO", [](HeadlessDialog& d) {
    EXPECT_EQ(d.controls().count(FD_TYPES), 0u);
    d.press_escape();
  });
  EXPECT_FALSE(DOMODIO(zv, hp, "*.DOC", MODWRITE).has_value());
}

}  // namespace
}  // namespace zv::ui
