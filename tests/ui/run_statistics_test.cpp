// The Simulation menu's Classic Integration switch and Run Statistics box.
#include "ui/run_statistics.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "ui/command_ids.h"
#include "ui/menu_state.h"

namespace zv::ui {
namespace {

using testing::FrameTest;

TEST_F(FrameTest, SimulationMenuHoldsTheNewItemsAfterTheSwitches) {
  start_frame();
  std::vector<std::string> texts;
  for (const auto& item : hp.menu_popups()[2].items) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"&Options...", "", "&Range Check", "&Error Relative",
                                             "Classic &Integration", "Run S&tatistics...", "",
                                             "&Change Value...", "&Halt", "", "&Start"}));
}

// The letter after "&" in `text`, lowered; 0 when it has none.
char mnemonic(const std::string& text) {
  const auto amp = text.find('&');
  if (amp == std::string::npos || amp + 1 >= text.size()) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
}

// Alt+S, S must start a run: a letter shared by two items of a menu only moves between them.
TEST_F(FrameTest, EveryItemOfAMenuHasAMnemonicOfItsOwn) {
  start_frame();
  for (const auto& popup : hp.menu_popups()) {
    std::map<char, std::string> seen;
    for (const auto& item : popup.items) {
      if (item.id == 0) continue;
      const char m = mnemonic(item.text);
      EXPECT_NE(m, 0) << item.text;
      const auto [at, fresh] = seen.emplace(m, item.text);
      EXPECT_TRUE(fresh) << item.text << " shares its letter with " << at->second;
    }
  }
  EXPECT_EQ(mnemonic("Run S&tatistics..."), 't');
}

TEST_F(FrameTest, ClassicIntegrationTogglesItsSwitchAndMark) {
  start_frame();
  ASSERT_FALSE(zv.GCLASSIC);
  ASSERT_TRUE(hp.choose_menu(RU_CLASSIC));
  EXPECT_TRUE(zv.GCLASSIC);
  EXPECT_TRUE(hp.item_checked(RU_CLASSIC));
  EXPECT_TRUE(zv.GRCHECK);  // the other switches stay as they were
  EXPECT_TRUE(zv.GRELATIV);
  ASSERT_TRUE(hp.choose_menu(RU_CLASSIC));
  EXPECT_FALSE(zv.GCLASSIC);
  EXPECT_FALSE(hp.item_checked(RU_CLASSIC));
}

TEST_F(FrameTest, RunStatisticsShowsEachFigureLabelledAndRounded) {
  start_frame();
  zv.GSTATS = RunStats{1234, 5, 9876, 0.0010000000000000002, 0.2500000000000001, 2, 1.5371234567};
  ASSERT_TRUE(hp.choose_menu(RU_STATS));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  const auto& box = hp.message_boxes()[0];
  EXPECT_EQ(box.text,
            "Steps taken: 1234\rSteps rejected: 5\rEvaluations of the model: 9876\r"
            "Smallest step: 0.001\rLargest step: 0.25\rSteps at the smallest step: 2\r"
            "Computing time: 1.53712 s");
  EXPECT_EQ(box.caption, "Run Statistics");
  EXPECT_EQ(box.icon, platform::MessageIcon::INFORMATION);
  EXPECT_EQ(box.buttons, platform::MessageButtons::OK);
  EXPECT_FALSE(zv.GMODAL);
}

TEST_F(FrameTest, RunStatisticsBeforeAnyRunSaysSoAndIsGrayedDuringARun) {
  start_frame();
  EXPECT_EQ(run_statistics_text(RunStats{}, ENGLISH), "No simulation has been run yet.");
  EXPECT_EQ(run_statistics_text(RunStats{}, GERMAN), "Es wurde noch keine Simulation gerechnet.");
  const std::string german = run_statistics_text(RunStats{10, 0, 61, 0.5, 1e-7, 0, 0}, GERMAN);
  EXPECT_NE(german.find("Gr\xf6\xdf"
                        "ter Schritt: 1e-07\r"),
            std::string::npos)
      << german;
  define_model();
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  menu_for_run_start(frame.ui(), hp, zv);
  EXPECT_FALSE(hp.choose_menu(RU_STATS));
  EXPECT_TRUE(hp.item_enabled(RU_CLASSIC));
  menu_for_run_end(frame.ui(), hp, zv);
  EXPECT_TRUE(hp.item_enabled(RU_STATS));
  EXPECT_TRUE(hp.message_boxes().empty());
}

}  // namespace
}  // namespace zv::ui
