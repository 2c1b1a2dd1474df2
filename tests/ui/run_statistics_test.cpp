// The Simulation menu's Classic Integration switch and Run Statistics box.
#include "ui/run_statistics.h"

#include <gtest/gtest.h>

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
                                             "&Classic Integration", "Run &Statistics...", "",
                                             "&Change Value...", "&Halt", "", "&Start"}));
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

TEST_F(FrameTest, RunStatisticsShowsEachFigureOnALineOfItsOwn) {
  start_frame();
  zv.GSTATS = RunStats{1234, 5, 9876, 0.001, 0.25, 2, 1.5};
  ASSERT_TRUE(hp.choose_menu(RU_STATS));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  const auto& box = hp.message_boxes()[0];
  EXPECT_EQ(box.text,
            "steps: 1234\rrejected: 5\revaluations: 9876\rmin_step: 0.001\rmax_step: 0.25\r"
            "min_step_hits: 2\rseconds: 1.5");
  EXPECT_EQ(box.caption, "Run Statistics");
  EXPECT_EQ(box.icon, platform::MessageIcon::INFORMATION);
  EXPECT_EQ(box.buttons, platform::MessageButtons::OK);
  EXPECT_FALSE(zv.GMODAL);
}

TEST_F(FrameTest, RunStatisticsBeforeAnyRunShowsZerosAndIsGrayedDuringARun) {
  start_frame();
  EXPECT_EQ(run_statistics_text(RunStats{}),
            "steps: 0\rrejected: 0\revaluations: 0\rmin_step: 0\rmax_step: 0\r"
            "min_step_hits: 0\rseconds: 0");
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
