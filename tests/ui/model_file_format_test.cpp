// The desktop saves a model in the format its file name asks for: Save As by the
// extension chosen, and Save afterwards in the format of the model's own file.
#include "ui/model_file_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/readable_model.h"
#include "frame_fixture.h"
#include "temp_folder.h"
#include "ui/command_ids.h"
#include "ui/file_dialog.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;

// A minimal readable model. SetUp writes it as growth.zvm and opens it, so every test starts with
// a defined active model.
constexpr const char* kGrowth =
    "model: growth\n"
    "equations:\n"
    "  x. = r*x\n"
    "values:\n"
    "  x = 1.0\n"
    "  r = 0.1\n";

std::string file_text(const fs::path& p) {
  // Binary mode keeps the bytes exactly as written, so the comparisons below are byte for byte.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ModelFileFormatTest : public testing::FrameTest {
 protected:
  // The frame is started before the model file is written and opened; an empty temp folder path
  // aborts the test.
  void SetUp() override {
    FrameTest::SetUp();
    root_ = testing::unique_temp_folder("zv_format_");
    ASSERT_FALSE(root_.empty());
    start_frame();
    std::ofstream(root_ / "growth.zvm", std::ios::binary) << kGrowth;
    frame.open_model(at("growth.zvm"));
    ASSERT_TRUE(zv.ACTMOD.DEFINED);
  }
  void TearDown() override {
    fs::remove_all(root_);
    FrameTest::TearDown();
  }
  std::string at(const char* name) const { return (root_ / name).string(); }

  fs::path root_;
};

// A name ending in .zvm, in either case, gets the readable text; .MOD, .mod, .txt and a name
// without an extension all get model_file_text.
TEST_F(ModelFileFormatTest, TheExtensionDecidesTheFormatWritten) {
  struct Case {
    const char* name;
    bool readable;
  };
  for (const Case c : {Case{"a.zvm", true}, Case{"b.ZVM", true}, Case{"c.MOD", false},
                       Case{"d.mod", false}, Case{"e.txt", false}, Case{"f", false}}) {
    SCOPED_TRACE(c.name);
    save_model_by_extension(zv, at(c.name));
    ASSERT_EQ(zv.GERROR, ERROK);
    const std::string bytes = file_text(root_ / c.name);
    std::vector<std::string> notes;
    if (c.readable)
      EXPECT_EQ(bytes, readable_model_text(zv, notes));
    else
      EXPECT_EQ(bytes, model_file_text(zv));
  }
}

TEST_F(ModelFileFormatTest, AFileThatCannotBeCreatedIsCode118AndNothingIsLeft) {
  // The folder "missing" does not exist, so the file cannot be created.
  save_model_by_extension(zv, at("missing/m.zvm"));
  EXPECT_EQ(zv.GERROR, ERRMODSAVE);
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  // GERROR stays set on zv, so it is reset here.
  zv.GERROR = ERROK;
}

// For each format, Save As through the file dialog gives the model its file; Save then writes the
// changed model there in the same format and sets PCOND back to PUNDEFINED. Reopening the file
// must give back the changed name without any message.
TEST_F(ModelFileFormatTest, SaveAfterSaveAsKeepsWritingTheFormatOfTheFileChosen) {
  for (const char* name : {"kept.zvm", "kept.MOD"}) {
    SCOPED_TRACE(name);
    hp.on_dialog("FILEIO", [&](platform::headless::HeadlessDialog& d) {
      d.type(FD_NAME, at(name));
      d.click(platform::IDOK);
    });
    ASSERT_TRUE(hp.choose_menu(MO_SAVEAS));
    ASSERT_EQ(zv.MODELNAME.str(), at(name));
    // The model changes, then Save writes it to the same file.
    zv.ACTMOD.MNAME = "changed";
    zv.PCOND = PMODIFIED;
    ASSERT_TRUE(hp.choose_menu(MO_SAVE));
    EXPECT_EQ(zv.PCOND, PUNDEFINED);
    const std::string bytes = file_text(root_ / name);
    EXPECT_EQ(looks_readable(bytes), is_readable_model_name(name)) << bytes;
    frame.open_model(at(name));
    EXPECT_EQ(zv.ACTMOD.MNAME.str(), "changed");
    EXPECT_EQ(hp.message_boxes().size(), 0u);
  }
}

// The type list of the Save As dialog starts on the format of the model's own file: 0 for .zvm, 1
// for .MOD. The bare name typed then gets that type's extension.
TEST_F(ModelFileFormatTest, SaveAsStartsOnTheFormatOfTheModelsOwnFile) {
  struct Case {
    const char* own;
    int type;
  };
  for (const Case c : {Case{"growth.zvm", 0}, Case{"growth.MOD", 1}}) {
    SCOPED_TRACE(c.own);
    zv.MODELNAME = at(c.own);
    hp.on_dialog("FILEIO", [&](platform::headless::HeadlessDialog& d) {
      EXPECT_EQ(d.list_current(FD_TYPES), c.type);
      d.type(FD_NAME, at("bare"));
      d.click(platform::IDOK);
    });
    ASSERT_TRUE(hp.choose_menu(MO_SAVEAS));
    EXPECT_EQ(zv.MODELNAME.str(), at(c.type == 0 ? "bare.zvm" : "bare.MOD"));
    // Both possible results are removed so the next case cannot find a file left by this one.
    fs::remove(root_ / "bare.zvm");
    fs::remove(root_ / "bare.MOD");
  }
}

}  // namespace
}  // namespace zv::ui
