// The method kept with a model on the desktop: Load checks the radio item of the
// method the file names (England's for a file naming none), Save (as the desktop writes a file)
// keeps it in the readable form, and the model text's Apply takes it as a load does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "simulation/methods.h"
#include "ui/command_ids.h"
#include "ui/model_file_format.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kEngland = 0, kRk4 = 2, kDopri5 = 3;

const fs::path kExamples = fs::path(ZV_TEST_DATA_DIR) / ".." / ".." / "examples";

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModelMethodLoad : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    dir_ = fs::temp_directory_path() / ("zv_ui_model_method_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::string text = read_bytes(kExamples / "predator_prey.zvm");
    const std::size_t at = text.find("options:\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 9, "  method = dopri5\n  abs_tol = 1e-9\n");
    named_ = (dir_ / "named.zvm").string();
    std::ofstream(named_) << text;
    start_frame();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FrameTest::TearDown();
  }

  // The lines of the radio items that are checked.
  std::vector<int> checked_methods() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < methods().size(); ++i)
      if (hp.item_checked(SI_METHOD_FIRST + static_cast<int>(i)))
        out.push_back(static_cast<int>(i));
    return out;
  }

  fs::path dir_;
  std::string named_;
};

TEST_F(ModelMethodLoad, LoadChecksTheFilesMethodAndAFileNamingNoneChecksEngland) {
  ASSERT_TRUE(hp.choose_menu(SI_METHOD_FIRST + kRk4));
  frame.open_model(named_);
  ASSERT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.GMETHOD, kDopri5);
  EXPECT_EQ(zv.GABSTOL, 1e-9);
  EXPECT_EQ(checked_methods(), std::vector<int>{kDopri5});

  frame.open_model((kExamples / "predator_prey.MOD").string());
  EXPECT_EQ(zv.GMETHOD, kEngland);
  EXPECT_EQ(zv.GABSTOL, kDefaultAbsTol);
  EXPECT_EQ(checked_methods(), std::vector<int>{kEngland});
}

TEST_F(ModelMethodLoad, SaveKeepsAMethodChosenInTheMenuInTheReadableForm) {
  frame.open_model((kExamples / "predator_prey.zvm").string());
  const std::string saved = (dir_ / "saved.zvm").string();
  save_model_by_extension(zv, saved);
  ASSERT_EQ(zv.GERROR, ERROK);
  const std::string with_england = read_bytes(saved);
  EXPECT_EQ(with_england.find("method"), std::string::npos) << with_england;

  ASSERT_TRUE(hp.choose_menu(SI_METHOD_FIRST + kRk4));
  save_model_by_extension(zv, saved);
  ASSERT_EQ(zv.GERROR, ERROK);
  EXPECT_NE(read_bytes(saved).find("\n  method = rk4\n"), std::string::npos) << read_bytes(saved);
  frame.open_model((kExamples / "predator_prey.MOD").string());
  frame.open_model(saved);
  EXPECT_EQ(checked_methods(), std::vector<int>{kRk4});

  // Back to England's method, the file is the one saved before, byte for byte.
  ASSERT_TRUE(hp.choose_menu(SI_METHOD_FIRST + kEngland));
  save_model_by_extension(zv, saved);
  EXPECT_EQ(read_bytes(saved), with_england);
}

TEST_F(ModelMethodLoad, TheModelTextsApplyTakesTheMethodItNames) {
  frame.open_model(named_);
  std::string text = read_bytes(named_);
  text.replace(text.find("dopri5"), 6, "rk4");
  ASSERT_TRUE(frame.apply_model_text(text).applied);
  EXPECT_EQ(checked_methods(), std::vector<int>{kRk4});
  // Without the line the text names none: England's method.
  text.erase(text.find("  method = rk4\n"), 15);
  ASSERT_TRUE(frame.apply_model_text(text).applied);
  EXPECT_EQ(checked_methods(), std::vector<int>{kEngland});
}

}  // namespace
}  // namespace zv::ui
