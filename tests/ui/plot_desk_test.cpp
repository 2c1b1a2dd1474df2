// Chart -> Plot in the frame: the dialog, the plot windows it opens, the offer
// to record when nothing is recorded, and the windows following a run.
#include "ui/plot_desk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/test_model.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "platform/headless/headless_plot_windows.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/plot_dialog.h"

namespace zv::ui {
namespace {

using platform::MessageAnswer;
using platform::headless::HeadlessDialog;
using platform::headless::HeadlessPlotPlatform;
using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

// hp, zv and frame are declared in this order, so the frame is constructed after the platform and
// the data it refers to. SetUp points zv.HOST at hp before the window is set up.
class PlotDeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zv.HOST = &hp;
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.TEND.DIG = 10;
    zv.SDESCR.STEP.DIG = 0.1;
    zv.SDESCR.MAXSTEP.DIG = 0.1;
    zv.SDESCR.TSTEP.DIG = 0.1;
    ASSERT_TRUE(frame.SETUPWINDOW());
  }
  // After every test, the headless platform must report no script faults.
  void TearDown() override { EXPECT_EQ(hp.script_faults(), std::vector<std::string>{}); }

  // The oscillator x. = v, v. = -x with x and v recorded, run once.
  void run_oscillator() {
    define_model(zv, {"x. = v", "v. = -x"});
    set_start(zv, "x", 1);
    zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
    zv.ACTMOD.VDESCR[var(zv, "v")].REC = true;
    ASSERT_EQ(run_start_command(zv, {}).err, ERROK);
  }
  // Expects exactly one open plot window and returns its record.
  const platform::headless::PlotWindowRecord& only_window() {
    EXPECT_EQ(hp.plots().windows().size(), 1u);
    return hp.plots().windows().begin()->second;
  }

  HeadlessPlotPlatform hp;
  ZVDATA zv;
  TMAIN frame{zv, hp, ""};
};

TEST_F(PlotDeskTest, PlotItemEndsTheChartMenuAndIsAlwaysThere) {
  // The fourth popup is the Chart menu. CH_PLOT is its last item and is enabled even before
  // anything has been recorded.
  const auto& chart_menu = hp.menu_popups()[3];
  ASSERT_FALSE(chart_menu.items.empty());
  EXPECT_EQ(chart_menu.items.back().id, CH_PLOT);
  EXPECT_EQ(hp.menu_item_text(CH_PLOT), "&Plot...");
  EXPECT_TRUE(hp.item_enabled(CH_PLOT));
}

TEST_F(PlotDeskTest, DialogListsTheRecordedVariablesAndOpensAWindowOfTheChoice) {
  run_oscillator();
  // The y list holds the recorded variables, and the x list holds "Time" followed by the same
  // variables. Selecting in the y list toggles the mark, so selecting v adds it to the marked x.
  hp.on_dialog("PLOT", [](HeadlessDialog& d) {
    EXPECT_EQ(d.lines(PL_Y), (std::vector<std::string>{"x", "v"}));
    EXPECT_EQ(d.lines(PL_X), (std::vector<std::string>{"Time", "x", "v"}));
    EXPECT_EQ(d.list_selection(PL_Y), std::vector<int>{0});  // the first proposed
    EXPECT_EQ(d.list_current(PL_X), 0);
    d.select(PL_Y, 1);  // v too
    d.click(platform::IDOK);
  });
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  const auto& w = only_window();
  EXPECT_EQ(w.desc.title, "Plot: x, v");
  ASSERT_EQ(w.figure.curves.size(), 2u);
  EXPECT_EQ(w.figure.curves[0].name, "x");
  EXPECT_EQ(w.figure.curves[1].name, "v");
  EXPECT_FALSE(w.figure.phase);
  // Time runs to the run's end, TEND = 10.
  EXPECT_NEAR(w.figure.curves[0].x.back(), 10.0, 1e-9);  // the run's own time
  EXPECT_EQ(frame.plots().window_count(), 1u);
}

TEST_F(PlotDeskTest, PhasePlotWithLogScaleAndAnEmptyChoiceRefused) {
  run_oscillator();
  hp.on_dialog("PLOT", [](HeadlessDialog& d) {
    // Unmarking x leaves nothing chosen. OK then brings up a message and keeps the dialog open for
    // another choice: v against x with a log x axis.
    d.select(PL_Y, 0);  // unmarks x: nothing chosen
    d.click(platform::IDOK);
    EXPECT_TRUE(d.is_open());
    d.select(PL_Y, 1);
    d.select(PL_X, 1);
    d.click(PL_LOGX);
    d.click(platform::IDOK);
  });
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].text, "Choose at least one variable to draw.");
  const auto& w = only_window();
  EXPECT_TRUE(w.figure.phase);
  EXPECT_EQ(w.desc.title, "Plot: v over x");
  EXPECT_TRUE(w.figure.x.log);
  EXPECT_FALSE(w.figure.y.log);
}

TEST_F(PlotDeskTest, CancelOpensNothing) {
  run_oscillator();
  // Escape closes the dialog as Cancel does, and no window opens.
  hp.on_dialog("PLOT", [](HeadlessDialog& d) { d.press_escape(); });
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  EXPECT_TRUE(hp.plots().windows().empty());
}

// None of the model's variables is recorded. The offer is answered No and then Yes: No leaves the
// flags alone, while Yes records x and v. The function e is not a state variable and stays
// unrecorded. No plot dialog opens on either pass.
TEST_F(PlotDeskTest, NothingRecordedOffersToRecordTheStateVariables) {
  define_model(zv, {"x. = v", "v. = -x", "e = x*x + v*v"});
  struct Case {
    MessageAnswer answer;
    bool recorded;
  };
  for (const Case c : {Case{MessageAnswer::NO, false}, Case{MessageAnswer::YES, true}}) {
    hp.answer_box(c.answer);
    ASSERT_TRUE(hp.choose_menu(CH_PLOT));
    ASSERT_FALSE(hp.message_boxes().empty());
    EXPECT_NE(hp.message_boxes().back().text.find("records no variable"), std::string::npos);
    EXPECT_EQ(hp.message_boxes().back().buttons, platform::MessageButtons::YES_NO_CANCEL);
    EXPECT_EQ(zv.ACTMOD.VDESCR[var(zv, "x")].REC, c.recorded);
    EXPECT_EQ(zv.ACTMOD.VDESCR[var(zv, "v")].REC, c.recorded);
    EXPECT_FALSE(zv.ACTMOD.VDESCR[var(zv, "e")].REC);  // a function is no state variable
  }
  EXPECT_TRUE(hp.dialogs().empty());
  // Recorded but not run yet: the user is told to start first.
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  EXPECT_NE(hp.message_boxes().back().text.find("Start the simulation first"), std::string::npos);
  // The next Start has something to draw.
  ASSERT_EQ(run_start_command(zv, {}).err, ERROK);
  hp.on_dialog("PLOT", [](HeadlessDialog& d) {
    EXPECT_EQ(d.lines(PL_Y), (std::vector<std::string>{"x", "v"}));
    d.click(platform::IDOK);
  });
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  EXPECT_EQ(hp.plots().windows().size(), 1u);
}

// The charts from the oscillator run remain after a model that records nothing is loaded. Cancel
// ends the command. No goes on to plot those earlier charts and leaves y unrecorded.
TEST_F(PlotDeskTest, ChartsOfAnEarlierModelComeWithWordThatTheCurrentOneRecordsNothing) {
  run_oscillator();
  define_model(zv, {"y. = 1"});  // a model loaded after the run, recording nothing
  ASSERT_TRUE(zv.ACTMOD.DEFINED);
  hp.answer_box(MessageAnswer::CANCEL);
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].text,
            "The current model records no variable: the charts offered are from earlier runs.\r"
            "Record its differential-equation variables from the next Start on?");
  EXPECT_TRUE(hp.dialogs().empty());  // Cancel ends the command
  hp.answer_box(MessageAnswer::NO);
  hp.on_dialog("PLOT", [](HeadlessDialog& d) {
    EXPECT_EQ(d.lines(PL_Y), (std::vector<std::string>{"x", "v"}));
    d.click(platform::IDOK);
  });
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  EXPECT_EQ(hp.plots().windows().size(), 1u);
  EXPECT_FALSE(zv.ACTMOD.VDESCR[var(zv, "y")].REC);
}

// A plain headless platform cannot show plots, so the command answers with a message alone.
TEST_F(PlotDeskTest, WithoutPlotWindowsTheCommandSaysSo) {
  platform::headless::HeadlessPlatform plain;
  ZVDATA zv2;
  zv2.HOST = &plain;
  TMAIN frame2{zv2, plain, ""};
  ASSERT_TRUE(frame2.SETUPWINDOW());
  ASSERT_TRUE(plain.choose_menu(CH_PLOT));
  ASSERT_EQ(plain.message_boxes().size(), 1u);
  EXPECT_EQ(plain.message_boxes()[0].text, "This window system cannot show plots.");
}

TEST_F(PlotDeskTest, OpenWindowsFollowARunAFewTimesASecond) {
  run_oscillator();
  hp.on_dialog("PLOT", [](HeadlessDialog& d) { d.click(platform::IDOK); });
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  const platform::WindowId id = hp.plots().windows().begin()->first;
  // A second run of 1000 rows, pumping after every step with 1 ms passing each.
  zv.SDESCR.TEND.DIG = 100;
  // Each pump advances the headless clock by 1 ms before it pumps. Because the run pumps once per
  // step, time passes during the run and the timed refresh can fire.
  struct Clock : Host {
    HeadlessPlotPlatform& hp;
    explicit Clock(HeadlessPlotPlatform& p) : hp(p) {}
    void pump_messages() override {
      hp.advance_clock(1);
      hp.pump_messages();
    }
    std::uint32_t tick_count() override { return hp.tick_count(); }
  } clock(hp);
  // clock is a local object, so HOST is pointed back at hp before the test goes on.
  zv.HOST = &clock;
  const std::uint32_t start = hp.tick_count();
  ASSERT_EQ(run_start_command(zv, {}).err, ERROK);
  const std::uint32_t elapsed = hp.tick_count() - start;
  zv.HOST = &hp;
  const int updates = hp.plots().window(id)->updates;
  EXPECT_GE(updates, 2);
  // With TEND = 100 and a step of 0.1 the run has 1000 rows. The window must refresh at least
  // twice but no more than once per refresh period of elapsed time, plus one.
  EXPECT_LE(updates, static_cast<int>(elapsed / PLOT_REFRESH_MS) + 1);
  // Once the run is over, the next refresh shows both runs whole.
  hp.advance_clock(PLOT_REFRESH_MS);
  hp.pump_messages();
  const auto& f = hp.plots().window(id)->figure;
  ASSERT_EQ(f.curves.size(), 2u);
  EXPECT_EQ(f.curves[0].name, "run 0");  // as its charts are named: "x:0"
  EXPECT_NEAR(f.curves[1].x.back(), 100.0, 1e-9);
  // Nothing changed: no redraw.
  const int settled = hp.plots().window(id)->updates;
  hp.advance_clock(PLOT_REFRESH_MS);
  hp.pump_messages();
  EXPECT_EQ(hp.plots().window(id)->updates, settled);
  // Closed by the user: forgotten on the next refresh.
  hp.plots().close_plot(id);
  hp.advance_clock(PLOT_REFRESH_MS);
  hp.pump_messages();
  EXPECT_EQ(frame.plots().window_count(), 0u);
}

}  // namespace
}  // namespace zv::ui

namespace zv::ui {
namespace {

// A model named on the command line is loaded as Load loads it, and its runs plot.
TEST(PlotOfALoadedModel, ModelFileOpenedByNameRunsAndPlots) {
  HeadlessPlotPlatform hp;
  ZVDATA zv;
  zv.HOST = &hp;
  TMAIN frame{zv, hp, ""};
  ASSERT_TRUE(frame.SETUPWINDOW());
  // The example model is read from the source tree. The frame title must end with its file name,
  // and loading it must raise no message box.
  const std::string path = std::string(ZV_SOURCE_DIR) + "/examples/predator_prey.MOD";
  frame.open_model(path);
  EXPECT_TRUE(hp.message_boxes().empty());
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_NE(hp.title(hp.frame_window()).find("predator_prey.MOD]"), std::string::npos)
      << hp.title(hp.frame_window());
  ASSERT_EQ(run_start_command(zv, {}).err, ERROK);
  hp.on_dialog("PLOT", [](HeadlessDialog& d) {
    // The x list entry 1 is prey. In the y list, selecting prey again unmarks it, and selecting
    // pred marks it.
    d.select(PL_X, 1);  // against prey
    d.select(PL_Y, 0);  // prey off ...
    d.select(PL_Y, 1);  // ... pred on
    d.click(platform::IDOK);
  });
  ASSERT_TRUE(hp.choose_menu(CH_PLOT));
  ASSERT_EQ(hp.plots().windows().size(), 1u);
  EXPECT_EQ(hp.plots().windows().begin()->second.desc.title, "Plot: pred over prey");
  EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zv::ui
