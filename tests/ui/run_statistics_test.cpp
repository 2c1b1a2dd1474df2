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

// Popup index 2 is the Simulation menu; empty texts are separators.
TEST_F(FrameTest, SimulationMenuHoldsTheNewItemsAfterTheSwitches) {
  start_frame();
  std::vector<std::string> texts;
  for (const auto& item : hp.menu_popups()[2].items) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"&Options...", "&Method", "", "&Range Check",
                                             "&Error Relative", "Classic &Integration",
                                             "Run S&tatistics...", "", "&Change Value...", "&Halt",
                                             "", "&Start"}));
}

// The letter after "&" in `text`, lowered; 0 when it has none.
char mnemonic(const std::string& text) {
  // A text without "&", or with "&" as its last character, has no mnemonic.
  const auto amp = text.find('&');
  if (amp == std::string::npos || amp + 1 >= text.size()) return 0;
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
}

// Alt+S, S must start a run: a letter shared by two items of a menu only moves between them.
TEST_F(FrameTest, EveryItemOfAMenuHasAMnemonicOfItsOwn) {
  start_frame();
  // A submenu (Simulation > Method) is a menu of its own.
  std::vector<const std::vector<platform::headless::MenuItemState>*> menus;
  // menus grows inside the loop as submenus are found, so it is walked by index rather than with a
  // range-for.
  for (const auto& popup : hp.menu_popups()) menus.push_back(&popup.items);
  for (std::size_t k = 0; k < menus.size(); ++k) {
    std::map<char, std::string> seen;
    for (const auto& item : *menus[k]) {
      // Items with id 0, the separators, need no letter.
      if (item.id == 0) continue;
      if (!item.items.empty()) menus.push_back(&item.items);
      const char m = mnemonic(item.text);
      EXPECT_NE(m, 0) << item.text;
      // emplace fails on a letter already seen, and at then points to the item that took it first.
      const auto [at, fresh] = seen.emplace(m, item.text);
      EXPECT_TRUE(fresh) << item.text << " shares its letter with " << at->second;
    }
  }
  // At least one submenu must have been found and checked.
  EXPECT_GT(menus.size(), hp.menu_popups().size());
  EXPECT_EQ(mnemonic("Run S&tatistics..."), 't');
}

TEST_F(FrameTest, ClassicIntegrationTogglesItsSwitchAndMark) {
  start_frame();
  // start_frame leaves classic integration off and both other switches on.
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
  // The fields are, in order: steps taken, steps rejected, model evaluations, smallest step,
  // largest step, steps at the smallest step, and computing time. The floating point noise in
  // 0.0010000000000000002 and 0.2500000000000001 must vanish, and 1.5371234567 is cut to six
  // significant digits, 1.53712.
  zv.GSTATS = RunStats{1234, 5, 9876, 0.0010000000000000002, 0.2500000000000001, 2, 1.5371234567};
  ASSERT_TRUE(hp.choose_menu(RU_STATS));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  const auto& box = hp.message_boxes()[0];
  EXPECT_EQ(box.text,
            "Method: England (adaptive RK4)\r"
            "Steps taken: 1234\rSteps rejected: 5\rEvaluations of the model: 9876\r"
            "Smallest step: 0.001\rLargest step: 0.25\rSteps at the smallest step: 2\r"
            "Computing time: 1.53712 s");
  EXPECT_EQ(box.caption, "Run Statistics");
  EXPECT_EQ(box.icon, platform::MessageIcon::INFORMATION);
  EXPECT_EQ(box.buttons, platform::MessageButtons::OK);
  // The modal flag is cleared once the box is gone.
  EXPECT_FALSE(zv.GMODAL);
}

// As --stats: the method by its menu text; for a stiff one its Jacobians and Newton
// iterations, and when auto changed to BDF.
TEST(RunStatisticsText, NamesTheMethodAndTheStiffMethodsWork) {
  // Methods 0 and 3 print no stiff figures; method 4 adds the Jacobian and Newton lines; method 5
  // adds them too, plus the BDF switch line because stiff_switch is set. stiff_from is set in
  // every case but may show only when switched.
  RunStats st{100, 3, 250, 1e-6, 0.5, 0, 0.25};
  st.jacobian_evaluations = 7;
  st.newton_iterations = 321;
  struct Case {
    std::uint8_t method;
    bool switched;
    const char* first_line;
    bool stiff_lines;
    bool switch_line;
  };
  const Case cases[] = {
      {0, false, "Method: England (adaptive RK4)\r", false, false},
      {3, false, "Method: Dormand-Prince 5(4)\r", false, false},
      {4, false, "Method: BDF (stiff, CVODE)\r", true, false},
      {5, true, "Method: Automatic (Dormand-Prince, BDF when stiff)\r", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    st.method = c.method;
    st.stiff_switch = c.switched;
    st.stiff_from = 0.117;
    const std::string text = run_statistics_text(st, ENGLISH);
    // rfind from position 0 is a starts-with check.
    EXPECT_EQ(text.rfind(c.first_line, 0), 0u) << text;
    EXPECT_EQ(text.find("Jacobian evaluations: 7\rNewton iterations: 321\r") != std::string::npos,
              c.stiff_lines)
        << text;
    EXPECT_EQ(text.find("Changed to BDF at t: 0.117\r") != std::string::npos, c.switch_line)
        << text;
    // Computing time must always be the last line, with no trailing "\r".
    EXPECT_EQ(text.substr(text.rfind('\r')), "\rComputing time: 0.25 s");
  }
  st.method = 4;
  // The GERMAN labels replace the English ones but keep the method's name.
  EXPECT_NE(run_statistics_text(st, GERMAN).find("Verfahren: BDF (stiff, CVODE)\r"),
            std::string::npos);
}

TEST_F(FrameTest, RunStatisticsBeforeAnyRunSaysSoAndIsGrayedDuringARun) {
  start_frame();
  // A default RunStats prints a single sentence instead of the figures.
  EXPECT_EQ(run_statistics_text(RunStats{}, ENGLISH), "No simulation has been run yet.");
  EXPECT_EQ(run_statistics_text(RunStats{}, GERMAN), "Es wurde noch keine Simulation gerechnet.");
  // The largest step 1e-7 is printed as "1e-07" in the German text too.
  const std::string german = run_statistics_text(RunStats{10, 0, 61, 0.5, 1e-7, 0, 0}, GERMAN);
  EXPECT_NE(german.find("Gr\xf6\xdf"
                        "ter Schritt: 1e-07\r"),
            std::string::npos)
      << german;
  define_model();
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  menu_for_run_start(frame.ui(), hp, zv);
  // During a run the item is grayed, so choosing it fails and no box appears; the classic switch
  // stays enabled.
  EXPECT_FALSE(hp.choose_menu(RU_STATS));
  EXPECT_TRUE(hp.item_enabled(RU_CLASSIC));
  menu_for_run_end(frame.ui(), hp, zv);
  // Ending the run enables the statistics item again.
  EXPECT_TRUE(hp.item_enabled(RU_STATS));
  EXPECT_TRUE(hp.message_boxes().empty());
}

}  // namespace
}  // namespace zv::ui
