/*
 * Checks the function bar, the tool window that the W_TOOL command shows and hides. A press over a
 * button inverts it and puts the button's name in the bar's title. A release over the same button
 * sends its command to the frame, but only when the simulation state, the chart count and the
 * modal flag allow it. NotingFrame records each command it reaches in frame.reached, so the tests
 * compare that list. After every release the bar returns to no inverted button, NOWACTIV false,
 * XPRESSED -1 and the title "Functions".
 */
#include "ui/function_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_window_fixture.h"

namespace zv::ui {
namespace {

using testing::DrawKind;
using testing::ListWindowTest;

class FunctionBarTest : public ListWindowTest {
 protected:
  // The base fixture sets up the frame first; only then can W_TOOL show the bar and GTOOLWIN hold
  // its window.
  void SetUp() override {
    ListWindowTest::SetUp();
    frame.command(W_TOOL);
    bar = frame.ui().GTOOLWIN;
    ASSERT_NE(bar, platform::NO_WINDOW);
  }
  TTOOLDLG& dlg() { return *frame.children().TOOLDLG; }
  // Presses at x and releases at (x2, y2), as the user clicks.
  void click(int x, int x2, int y2 = 16) {
    // The press is always at height 16, inside the bar; only the release point varies.
    hp.mouse_down(bar, x, 16);
    hp.mouse_up(bar, x2, y2);
  }
  // Counts the buttons drawn pressed; after every finished click it must be 0.
  int inverted_squares() {
    int n = 0;
    for (int b = 0; b < NOFBUTTONS; ++b) n += dlg().inverted(b);
    return n;
  }
  // Taking a table from the chart store and inserting it raises GCHARTS above 0, which the copy
  // button at x 110 needs.
  void add_chart() {
    TABPTRTYPE t = GETTABPTR(zv.CHARTS);
    ASSERT_NE(t, nullptr);
    INSERTTPTR(zv.CHARTS, t);
  }

  platform::WindowId bar = platform::NO_WINDOW;
};

TEST_F(FunctionBarTest, ShownAndHiddenWithTheMenuCommand) {
  const platform::headless::ToolRecord* rec = hp.tool_window(bar);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->title, "Functions");
  EXPECT_EQ(rec->desc.client_w, 266);
  EXPECT_EQ(rec->desc.client_h, 32);
  EXPECT_TRUE(hp.item_checked(W_TOOL));
  EXPECT_TRUE(frame.ui().GTOOLVISIBLE);
  // The picture: eight raised squares, nothing inverted.
  const auto canvas = hp.paint(bar);
  EXPECT_EQ(canvas.count(DrawKind::INVERT), 0);
  // The eight raised squares account for eight of these rectangles.
  EXPECT_GE(canvas.count(DrawKind::RECTANGLE), 9);

  // Choosing W_TOOL again hides the bar and unchecks the item.
  ASSERT_TRUE(hp.choose_menu(W_TOOL));
  EXPECT_EQ(hp.tool_window(bar), nullptr);
  EXPECT_FALSE(hp.item_checked(W_TOOL));
  EXPECT_FALSE(frame.ui().GTOOLVISIBLE);

  // Shown again, then closed from its own system menu.
  ASSERT_TRUE(hp.choose_menu(W_TOOL));
  const platform::WindowId again = frame.ui().GTOOLWIN;
  ASSERT_NE(hp.tool_window(again), nullptr);
  EXPECT_TRUE(hp.item_checked(W_TOOL));
  // Closing from the system menu leaves the same state as the menu command does, and W_TOOL can
  // still show the bar again.
  hp.close_window(again);
  EXPECT_EQ(hp.tool_window(again), nullptr);
  EXPECT_FALSE(hp.item_checked(W_TOOL));
  EXPECT_FALSE(frame.ui().GTOOLVISIBLE);
  ASSERT_TRUE(hp.choose_menu(W_TOOL));
  EXPECT_NE(hp.tool_window(frame.ui().GTOOLWIN), nullptr);
}

TEST_F(FunctionBarTest, EachButtonReachesItsCommandOnlyInTheStateItAllows) {
  struct Case {
    int x;
    SIMMODETYPE mode;
    bool chart;
    const char* reached;  // nullptr: nothing
    SIMMODETYPE after;
  };
  // Each x hits one button, and 95 lies between two. Stop at 45 reaches no handler but sets
  // USERSTOP itself; the copy button at 110 works only with a chart and not while running.
  const Case cases[] = {
      {15, INACTIVE, false, "SSIMGO 0", INACTIVE},
      {15, RUNNING, false, nullptr, RUNNING},
      {45, RUNNING, false, nullptr, USERSTOP},  // Stop: the run ends at its next step
      {45, INACTIVE, false, nullptr, INACTIVE},
      {75, RUNNING, false, "DOSIMABORT 0", RUNNING},
      {75, INACTIVE, false, nullptr, INACTIVE},
      {110, INACTIVE, true, "WSIMCOPY 0", INACTIVE},
      {110, INACTIVE, false, nullptr, INACTIVE},
      {110, RUNNING, true, nullptr, RUNNING},
      {150, INACTIVE, false, "MMODLOAD 0", INACTIVE},
      {150, RUNNING, false, nullptr, RUNNING},
      {180, INACTIVE, false, "MMODSAVE 0", INACTIVE},
      {210, INACTIVE, false, "PIFCHECK 0", INACTIVE},
      {250, INACTIVE, false, "HELPBAS 0", INACTIVE},
      {250, RUNNING, false, nullptr, RUNNING},
      {95, INACTIVE, false, nullptr, INACTIVE},  // between buttons
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + (c.mode == RUNNING ? " running" : ""));
    // The chart is added, or all charts deleted, only when the case needs the other state.
    if (c.chart && zv.CHARTS.GCHARTS == 0) add_chart();
    if (!c.chart && zv.CHARTS.GCHARTS > 0) DELALLCHARTS(zv.CHARTS);
    zv.SIMMODE = c.mode;
    // Cleared so each case sees only its own commands; each noted command ends in MAGICIDX, which
    // is 0 here.
    frame.reached.clear();
    click(c.x, c.x);
    if (c.reached) {
      EXPECT_EQ(frame.reached, std::vector<std::string>{c.reached});
    } else {
      EXPECT_TRUE(frame.reached.empty());
    }
    // After every click, whether a command was sent or not, the bar is back in its released look.
    EXPECT_EQ(zv.SIMMODE, c.after);
    EXPECT_EQ(inverted_squares(), 0);
    EXPECT_FALSE(dlg().NOWACTIV);
    EXPECT_EQ(dlg().XPRESSED, -1);
    EXPECT_EQ(hp.title(bar), "Functions");
  }
}

TEST_F(FunctionBarTest, PressingShowsTheButtonInvertedWithItsNameAndReleasingRestores) {
  zv.SIMMODE = RUNNING;
  hp.mouse_down(bar, 45, 10);
  // The press at x 45 inverts button index 1, whose inverted square spans x 33 to 63 and y 2 to
  // 32.
  EXPECT_TRUE(dlg().inverted(1));
  EXPECT_TRUE(dlg().NOWACTIV);
  EXPECT_EQ(hp.title(bar), "Stop Simulation");
  const auto canvas = hp.paint(bar);
  ASSERT_EQ(canvas.count(DrawKind::INVERT), 1);
  for (const auto& op : canvas.ops())
    if (op.kind == DrawKind::INVERT) {
      EXPECT_EQ(op.x1, 33);
      EXPECT_EQ(op.y1, 2);
      EXPECT_EQ(op.x2, 63);
      EXPECT_EQ(op.y2, 32);
    }
  // Moved to the Interrupt button before letting go: nothing is sent.
  hp.mouse_up(bar, 75, 10);
  // The release lands over another button, so the press is dropped and Stop leaves SIMMODE at
  // RUNNING.
  EXPECT_EQ(zv.SIMMODE, RUNNING);
  EXPECT_TRUE(frame.reached.empty());
  EXPECT_EQ(inverted_squares(), 0);
  EXPECT_EQ(hp.title(bar), "Functions");
  EXPECT_EQ(hp.paint(bar).count(DrawKind::INVERT), 0);
}

TEST_F(FunctionBarTest, ReleaseRangesAndHeightDecide) {
  // Pressed at 195, button 6 looks pressed, but its release range ends at 193.
  hp.mouse_down(bar, 195, 10);
  // The press picks a button by its drawn square and the release by its own range, so the two can
  // disagree.
  EXPECT_TRUE(dlg().inverted(5));
  EXPECT_EQ(hp.title(bar), "Save Model");
  hp.mouse_up(bar, 195, 10);
  EXPECT_TRUE(frame.reached.empty());
  // Releases at y 0, 33 and -4 fall outside the bar; y 1 and 32 below are the edges that still
  // send.
  for (int y : {0, 33, -4}) {
    click(150, 150, y);
    EXPECT_TRUE(frame.reached.empty()) << y;
  }
  click(150, 150, 1);
  click(150, 150, 32);
  EXPECT_EQ(frame.reached, (std::vector<std::string>{"MMODLOAD 0", "MMODLOAD 0"}));
}

TEST_F(FunctionBarTest, GermanNames) {
  zv.LANGUAGE = GERMAN;
  hp.mouse_down(bar, 210, 10);
  // The German name, with some bytes written as escapes; the release then restores the German bar
  // title.
  EXPECT_EQ(hp.title(bar),
            "Konsistenz \xdc"
            "berpr\xfc"
            "fen");
  hp.mouse_up(bar, 210, 10);
  EXPECT_EQ(hp.title(bar), "Funktionen");
}

TEST_F(FunctionBarTest, UnderAModalBoxAClickOnlyBeeps) {
  // With GMODAL set, the click only beeps: nothing is pressed, inverted or sent.
  zv.GMODAL = true;
  click(150, 150);
  EXPECT_EQ(hp.beeps(), 1);
  EXPECT_TRUE(frame.reached.empty());
  EXPECT_EQ(inverted_squares(), 0);
  EXPECT_FALSE(dlg().NOWACTIV);
  // Once the box is gone the bar works, with the right look and caption.
  zv.GMODAL = false;
  hp.mouse_down(bar, 150, 10);
  EXPECT_EQ(hp.title(bar), "Load Model");
  hp.mouse_up(bar, 150, 10);
  EXPECT_EQ(hp.title(bar), "Functions");
  EXPECT_EQ(frame.reached, std::vector<std::string>{"MMODLOAD 0"});
}

TEST_F(FunctionBarTest, ADoubleClickSendsOnceAndEndsReleased) {
  hp.mouse_down(bar, 150, 10);
  hp.mouse_up(bar, 150, 10);
  // The double-click message that arrives between presses neither sends a second command nor
  // leaves the button pressed.
  hp.double_click_document(bar, 150, 10);
  hp.mouse_up(bar, 150, 10);
  EXPECT_EQ(frame.reached, std::vector<std::string>{"MMODLOAD 0"});
  EXPECT_FALSE(dlg().NOWACTIV);
  EXPECT_EQ(inverted_squares(), 0);
  // The next press looks pressed again.
  hp.mouse_down(bar, 250, 10);
  EXPECT_TRUE(dlg().NOWACTIV);
  EXPECT_EQ(hp.title(bar), "Help");
  hp.mouse_up(bar, 250, 10);
}

TEST_F(FunctionBarTest, CaptionsOfBarAndFrameStayActiveTogether) {
  // Activating the bar also marks the frame's caption active, and deactivating the bar leaves its
  // own caption active.
  hp.activate(bar, true);
  EXPECT_TRUE(hp.frame_caption_active());  // "BeBlue" reached the frame
  hp.activate(bar, false);
  EXPECT_TRUE(hp.tool_window(bar)->caption_active);
  // The frame activated draws the bar's caption active too.
  hp.set_caption_active(bar, false);
  // WM_ACTIVATE with 1 sent to the frame draws the bar's caption active again.
  hp.send_message(hp.frame_window(), platform::WM_ACTIVATE, 1, 0);
  EXPECT_TRUE(hp.tool_window(bar)->caption_active);
  // A release over the bar hands the activation back to the frame.
  hp.set_caption_active(bar, false);
  // A release at 95, between buttons, sends nothing but still makes the bar's caption active.
  click(95, 95);
  EXPECT_TRUE(hp.tool_window(bar)->caption_active);
}

TEST_F(FunctionBarTest, UpdateChildrenRepaintsTheBarToo) {
  const int before = hp.tool_window(bar)->invalidations;
  testing_support::define_model(zv, {"x. = -k*x"});
  // With the start values window open, a double-click on its first line triggers the update that
  // repaints every child of the frame, the bar included.
  ASSERT_TRUE(hp.choose_menu(W_SVAL));
  // A start value edited from its window repaints every child of the frame.
  hp.double_click_document(window(CHSTART), 5, 3);
  EXPECT_GT(hp.tool_window(bar)->invalidations, before);
}

}  // namespace
}  // namespace zv::ui
