/*
 * Checks the frame's list windows, one per CHILDTYPE, each opened by the menu command W_FUNC plus
 * its kind. The tests cover the title and lines each window paints from the active model, and how
 * its show state, placement and scroll offsets go to and come back from the model's WINTAB entry.
 * They also check how a double-click hands the line under the mouse to a frame handler, and how
 * the highlight and scroll ranges follow the mouse and the window size. Lines sit 16 pixels apart,
 * so a y of 16 * n + k falls on line n. The entry for kind c is WINTAB[c + 1], reached through
 * wintab().
 */
#include "ui/list_windows.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "list_window_fixture.h"
#include "session/display_strings.h"

namespace zv::ui {
namespace {

using platform::ShowState;
using testing::ListWindowTest;
using testing::RecordingCanvas;
using testing_support::define_model;
using testing_support::set_start;

class ListWindowsTest : public ListWindowTest {
 protected:
  // A predator and prey model with two conditions (slots 0 and 2), one value
  // change and one equation change.
  void predator_prey() {
    define_model(zv, {"prey. = a*prey - b*prey*pred", "pred. = c*prey*pred - d*pred",
                      "total = prey + pred"});
    set_start(zv, "a", 1.5);
    MODDESCR& m = zv.ACTMOD;
    // Slots 0 and 2 hold conditions and slot 1 stays empty, so the conditions window must keep an
    // empty line between them.
    m.CONDTAB[0] = GETCOND(zv.HEAP);
    m.CONDTAB[0]->NAME = "MANY";
    m.CONDTAB[0]->CSTR = "prey > 10";
    m.CONDTAB[2] = GETCOND(zv.HEAP);
    m.CONDTAB[2]->NAME = "FEW";
    m.CONDTAB[2]->CSTR = "pred < 1";
    // One value change and one equation change, each chained to one of the condition names above.
    m.VSTATETAB[0] = GETVSTATEREC(zv.HEAP);
    m.VSTATETAB[0]->CHAIN = "MANY";
    m.VSTATETAB[0]->STATES = "prey = 5;";
    m.EQSTATETAB[0] = GETEQSTATEREC(zv.HEAP);
    m.EQSTATETAB[0]->CHAIN = "FEW";
    m.EQSTATETAB[0]->STATES = "pred. = 0 {};";
  }
};

TEST_F(ListWindowsTest, EachWindowDrawsTheModelsLinesUnderItsTitle) {
  predator_prey();
  const MODDESCR& m = zv.ACTMOD;
  std::vector<std::string> vars;
  // The start values window must show one BUILDVARSTR line per variable, in index order.
  for (int i = 0; i < m.NOFVAR; ++i)
    vars.push_back(BUILDVARSTR(m, zv.LDESCR, static_cast<std::int16_t>(i)));
  struct Case {
    CHILDTYPE kind;
    const char* title;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {CHFUNC,
       "Equations & Functions",
       {equation_layout(m.DGLTAB[0].view()), equation_layout(m.DGLTAB[1].view()),
        equation_layout(m.DGLTAB[2].view())}},
      {CHSTART, "Startvalues & Parameters", vars},
      // Each entry on the line of its slot: slot 1 is empty.
      {CHCOND, "System Conditions", {BUILDCONDSTR(m, 0), "", BUILDCONDSTR(m, 2)}},
      {CHVAL, "Value Changes", {BUILDVALSTR(m, 0)}},
      {CHDGL, "Equation Changes", {BUILDDGLSTR(m, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Menu ids follow CHILDTYPE order from W_FUNC, so W_FUNC + kind opens that kind.
    ASSERT_TRUE(hp.choose_menu(W_FUNC + c.kind));
    const platform::WindowId id = window(c.kind);
    ASSERT_NE(id, platform::NO_WINDOW);
    EXPECT_EQ(hp.title(id), c.title);
    EXPECT_EQ(hp.document(id)->desc.icon, "xDelta");
    const RecordingCanvas canvas = hp.paint(id);
    EXPECT_EQ(lines_of(canvas), c.lines);
    ASSERT_FALSE(c.lines.empty());
    EXPECT_EQ(highlights_of(canvas), std::vector<std::string>{"0:" + c.lines[0]});
  }
  // Aligned at the "=" in column 14, as the model dialog shows it.
  EXPECT_EQ(lines_of(hp.paint(window(CHFUNC)))[0], "prey.        = a*prey - b*prey*pred");
  EXPECT_NE(lines_of(hp.paint(window(CHSTART)))[0].find(" = "), std::string::npos);
}

TEST_F(ListWindowsTest, GermanTitles) {
  zv.LANGUAGE = GERMAN;
  const char* titles[] = {"Gleichungen & Funktionen", "Startwerte & Parameter",
                          "Systemzust\xe4nde",        "Wert\xe4nderungen",
                          "Gleichungs\xe4nderungen",  "Resultate"};
  // The titles follow CHILDTYPE order, and the last is the result window's.
  for (int c = 0; c < NOFCHILDREN; ++c) {
    hp.choose_menu(W_FUNC + c);
    EXPECT_EQ(hp.title(window(static_cast<CHILDTYPE>(c))), titles[c]);
  }
}

TEST_F(ListWindowsTest, OpeningGraysTheWindowItemAndClosingStoresPlacementAndEnablesIt) {
  predator_prey();
  ASSERT_TRUE(hp.choose_menu(W_SVAL));
  const platform::WindowId id = window(CHSTART);
  EXPECT_FALSE(hp.item_enabled(W_SVAL));
  EXPECT_EQ(wintab(CHSTART).WMODE, ISOPEN);
  // The item is grayed while the window is shown, so choosing it again fails.
  EXPECT_FALSE(hp.choose_menu(W_SVAL));  // grayed: the user cannot open it twice

  hp.move_document(id, 31, 42);
  hp.size_document(id, 250, 120);
  // Read before scrolling, because the start values window does not store its scroll position when
  // closed; YSCROLL must still hold this value afterwards.
  const std::int16_t kept_y = wintab(CHSTART).YSCROLL;
  hp.scroll_to(id, 1, 1);
  hp.close_window(id);
  EXPECT_EQ(window(CHSTART), platform::NO_WINDOW);
  EXPECT_TRUE(hp.item_enabled(W_SVAL));
  const WINDESCRTYPE& w = wintab(CHSTART);
  EXPECT_EQ(w.WMODE, ISCLOSE);
  EXPECT_EQ(w.X, 31);
  EXPECT_EQ(w.Y, 42);
  EXPECT_EQ(w.W, 250);
  EXPECT_EQ(w.H, 120);
  EXPECT_EQ(w.YSCROLL, kept_y);  // only the equations window keeps its scroll position

  // Reopened where it was left.
  ASSERT_TRUE(hp.choose_menu(W_SVAL));
  const platform::headless::DocumentRecord* doc = hp.document(window(CHSTART));
  EXPECT_EQ(doc->place.x, 31);
  EXPECT_EQ(doc->place.w, 250);
  EXPECT_FALSE(hp.item_enabled(W_SVAL));
}

TEST_F(ListWindowsTest, ClosingTheEquationsWindowStoresItsScrollPosition) {
  define_model(zv, {"x. = -k*x", "y = 2*x", "z = x + y", "u = z", "v = u", "w = v"});
  WINDESCRTYPE& w = wintab(CHFUNC);
  w.H = 40;  // two lines high: there is something to scroll
  ASSERT_TRUE(hp.choose_menu(W_FUNC));
  const platform::WindowId id = window(CHFUNC);
  hp.paint(id);
  // The vertical range is YFILL - LINES + 1; with the 5 and 2 the check uses, that is 4, so
  // position 3 below lies inside it.
  EXPECT_EQ(hp.document(id)->range_y, 5 - 2 + 1);  // YFILL - LINES + 1
  hp.scroll_to(id, 0, 3);
  hp.close_window(id);
  // Closing the equations window stores its vertical scroll position, and reopening it restores
  // that position.
  EXPECT_EQ(w.YSCROLL, 3);
  ASSERT_TRUE(hp.choose_menu(W_FUNC));
  EXPECT_EQ(hp.scroll_position(window(CHFUNC)).y, 3);
}

TEST_F(ListWindowsTest, AStoredScrollPositionBeyondTheFirstRangeSurvivesReopening) {
  std::vector<std::string> texts;
  for (int i = 0; i < 30; ++i) texts.push_back("v" + std::to_string(i) + " = " + std::to_string(i));
  ASSERT_TRUE(begin_model_build(zv, false));
  for (std::size_t i = 0; i < texts.size(); ++i) zv.DPTR->DGLTAB[i] = texts[i];
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  // The fields are mode, X, Y, width, height, then horizontal and vertical scroll. Height 81 gives
  // a range of 29 - 5 + 1 = 25, and position 20 is set before the first paint computes any range;
  // the checks require that it is kept through opening and painting.
  wintab(CHFUNC) = {WASOPEN, 0, 0, 300, 81, 0, 20};
  frame.OPENCHILDREN();
  EXPECT_EQ(hp.scroll_position(window(CHFUNC)).y, 20);
  hp.paint(window(CHFUNC));
  EXPECT_EQ(hp.document(window(CHFUNC))->range_y, 29 - 5 + 1);
  EXPECT_EQ(hp.scroll_position(window(CHFUNC)).y, 20);
}

TEST_F(ListWindowsTest, SavedStatesOpenAsTheyWereAndSizeChangesFollow) {
  struct Case {
    WINMODETYPE saved;
    WINMODETYPE opened;
    ShowState shown;
  };
  // Saved forms open as their shown forms: WASOPEN as ISOPEN, WASICON as iconic, and WASFULL as
  // ISFULL but shown at its normal placement. The closed forms open as ISOPEN because the menu
  // asked for the window.
  const Case cases[] = {
      {WASOPEN, ISOPEN, ShowState::NORMAL},   {WASICON, ISICON, ShowState::ICONIC},
      {WASFULL, ISFULL, ShowState::NORMAL},  // at its normal placement
      {WASCLOSED, ISOPEN, ShowState::NORMAL}, {ISCLOSE, ISOPEN, ShowState::NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.saved));
    wintab(CHCOND) = {c.saved, 5, 6, 200, 100, 0, 0};
    ASSERT_TRUE(hp.choose_menu(W_COND));
    const platform::WindowId id = window(CHCOND);
    ASSERT_NE(id, platform::NO_WINDOW);
    EXPECT_EQ(wintab(CHCOND).WMODE, c.opened);
    EXPECT_EQ(hp.document(id)->desc.show, c.shown);
    EXPECT_EQ(hp.document(id)->place.w, 200);
    // Every later change of show state is written back to WMODE, and closing sets ISCLOSE.
    hp.show_document(id, ShowState::MAXIMISED);
    EXPECT_EQ(wintab(CHCOND).WMODE, ISFULL);
    hp.show_document(id, ShowState::ICONIC);
    EXPECT_EQ(wintab(CHCOND).WMODE, ISICON);
    hp.show_document(id, ShowState::NORMAL);
    EXPECT_EQ(wintab(CHCOND).WMODE, ISOPEN);
    hp.close_window(id);
    EXPECT_EQ(wintab(CHCOND).WMODE, ISCLOSE);
  }
}

TEST_F(ListWindowsTest, AShownStateWithoutAWindowStillOpensIt) {
  // A model file may carry the unsaved form of a state.
  wintab(CHVAL) = {ISFULL, 0, 0, 200, 100, 0, 0};
  // The menu opens the window anyway and keeps ISFULL.
  ASSERT_TRUE(hp.choose_menu(W_VAL));
  EXPECT_NE(window(CHVAL), platform::NO_WINDOW);
  EXPECT_EQ(wintab(CHVAL).WMODE, ISFULL);
}

TEST_F(ListWindowsTest, OpenChildrenOpensTheWindowsSavedAsShown) {
  const WINMODETYPE saved[NOFCHILDREN] = {WASOPEN, WASCLOSED, ISCLOSE, WASICON, ISOPEN, WASFULL};
  for (int c = 0; c < NOFCHILDREN; ++c) zv.ACTMOD.WINTAB[c + 1] = {saved[c], 0, 0, 200, 100, 0, 0};
  // OPENCHILDREN opens only the windows saved as WASOPEN, WASICON and WASFULL, which makes three
  // documents and gives them their shown modes. WASCLOSED, ISCLOSE and even ISOPEN stay closed.
  frame.OPENCHILDREN();
  const bool expect_open[NOFCHILDREN] = {true, false, false, true, false, true};
  for (int c = 0; c < NOFCHILDREN; ++c)
    EXPECT_EQ(window(static_cast<CHILDTYPE>(c)) != platform::NO_WINDOW, expect_open[c]) << c;
  EXPECT_EQ(wintab(CHVAL).WMODE, ISICON);
  EXPECT_EQ(wintab(CHRES).WMODE, ISFULL);
  EXPECT_EQ(hp.documents().size(), 3u);
}

TEST_F(ListWindowsTest, RectifyStoresPlacementOfShownWindowsButNotAMaximisedStartWindow) {
  ASSERT_TRUE(hp.choose_menu(W_FUNC));
  ASSERT_TRUE(hp.choose_menu(W_SVAL));
  ASSERT_TRUE(hp.choose_menu(W_COND));
  hp.move_document(window(CHFUNC), 11, 12);
  hp.scroll_to(window(CHFUNC), 2, 0);
  hp.move_document(window(CHSTART), 21, 22);
  hp.show_document(window(CHSTART), ShowState::MAXIMISED);
  hp.move_document(window(CHCOND), 31, 32);
  hp.show_document(window(CHCOND), ShowState::ICONIC);
  // RECTIFY writes back the placement, scroll and show mode of each shown window; the maximised
  // start window keeps its stored X.
  frame.RECTIFY();
  EXPECT_EQ(wintab(CHFUNC).X, 11);
  EXPECT_EQ(wintab(CHFUNC).XSCROLL, 2);
  EXPECT_NE(wintab(CHSTART).X, 21);
  EXPECT_EQ(wintab(CHCOND).X, 31);
  EXPECT_EQ(wintab(CHCOND).WMODE, ISICON);
  EXPECT_EQ(wintab(CHSTART).WMODE, ISFULL);
}

TEST_F(ListWindowsTest, DoubleClickHandsTheLineToTheFrame) {
  predator_prey();
  struct Case {
    CHILDTYPE kind;
    int y;
    const char* reached;  // nullptr: the frame ignores it
  };
  const Case cases[] = {
      {CHFUNC, 16 * 2 + 3, "MODELKERNEL 2"},
      {CHFUNC, 16 * 3 + 3, nullptr},
      {CHSTART, 16 * 1 + 1, "SVALCHANGE 1"},
      {CHSTART, 16 * 40, nullptr},
      {CHCOND, 16 * 1 + 8, "PSYSCOND 1"},
      {CHCOND, 16 * 2 + 8, nullptr},
      {CHVAL, 5, "PIFVAL 0"},
      {CHVAL, 16 + 5, nullptr},
      {CHDGL, 5, "PIFDGL 0"},
      {CHDGL, 16 * 9, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.y));
    if (window(c.kind) == platform::NO_WINDOW) {
      ASSERT_TRUE(hp.choose_menu(W_FUNC + c.kind));
    }
    frame.reached.clear();
    // Set before each click, and the CHFUNC cases must clear it.
    zv.NEWMODFLG = true;
    hp.double_click_document(window(c.kind), 20, c.y);
    if (c.reached) {
      ASSERT_FALSE(frame.reached.empty());
      EXPECT_EQ(frame.reached[0], c.reached);
    } else {
      EXPECT_TRUE(frame.reached.empty());
    }
    // Whether or not a handler ran, DISPATCHMODE becomes the window's kind, and MAGICIDX is back
    // at 0 afterwards.
    EXPECT_EQ(frame.ui().DISPATCHMODE, static_cast<DISPATCHTYPE>(c.kind));
    EXPECT_EQ(zv.MAGICIDX, 0);
    if (c.kind == CHFUNC) {
      EXPECT_FALSE(zv.NEWMODFLG);
    }
  }
  // Not during a run, and never in the result window.
  zv.SIMMODE = RUNNING;
  frame.reached.clear();
  hp.double_click_document(window(CHFUNC), 20, 3);
  zv.SIMMODE = INACTIVE;
  ASSERT_TRUE(hp.choose_menu(W_RES));
  frame.ui().DISPATCHMODE = ISCONDWIN;
  hp.double_click_document(window(CHRES), 20, 3);
  EXPECT_TRUE(frame.reached.empty());
  EXPECT_EQ(frame.ui().DISPATCHMODE, ISCONDWIN);
}

TEST_F(ListWindowsTest, TheHighlightFollowsTheMouse) {
  predator_prey();
  wintab(CHFUNC) = {ISCLOSE, 0, 0, 300, 33, 0, 0};  // two lines high
  ASSERT_TRUE(hp.choose_menu(W_FUNC));
  const platform::WindowId id = window(CHFUNC);
  TCHILD& w = child(CHFUNC);
  const std::vector<std::string> lines = lines_of(hp.paint(id));
  hp.mouse_down(id, 10, 16 + 4);
  EXPECT_EQ(w.OLDBLUE, 1);
  EXPECT_EQ(highlights_of(hp.paint(id)), std::vector<std::string>{"1:" + lines[1]});
  hp.mouse_move(id, 10, 40, false);  // no button held: stays
  EXPECT_EQ(w.OLDBLUE, 1);
  hp.mouse_move(id, 10, 40, true);
  EXPECT_EQ(w.OLDBLUE, 2);
  // Scrolled down by one line, the mouse dragged above the window changes nothing.
  hp.paint(id);
  hp.scroll_to(id, 0, 1);
  hp.mouse_move(id, 10, 10, true);
  EXPECT_EQ(w.OLDBLUE, 2);
  // Below the last entry nothing is highlighted.
  hp.scroll_to(id, 0, 0);
  hp.mouse_down(id, 10, 16 * 5);
  EXPECT_EQ(w.OLDBLUE, 5);
  EXPECT_TRUE(highlights_of(hp.paint(id)).empty());
  EXPECT_EQ(w.WHICHSTRING(5), "");
  EXPECT_EQ(w.WHICHSTRING(-1), "");
}

TEST_F(ListWindowsTest, MouseMoveShowsTheFramesCursor) {
  ASSERT_TRUE(hp.choose_menu(W_FUNC));
  // The list window shows whatever cursor the frame holds in GCURSOR.
  frame.ui().GCURSOR = platform::CursorShape::HOURGLASS;
  hp.mouse_move(window(CHFUNC), 3, 3, false);
  EXPECT_EQ(hp.cursor(), platform::CursorShape::HOURGLASS);
}

TEST_F(ListWindowsTest, ScrollRangesFollowTheContentAndTheWindowSize) {
  predator_prey();
  // At 80 by 33 pixels, the checks below show the window is two lines high and 11 columns wide.
  wintab(CHSTART) = {ISCLOSE, 0, 0, 80, 33, 0, 0};
  ASSERT_TRUE(hp.choose_menu(W_SVAL));
  const platform::WindowId id = window(CHSTART);
  TCHILD& w = child(CHSTART);
  hp.paint(id);
  EXPECT_EQ(w.LINES, 2);
  EXPECT_EQ(w.COL, 11);
  EXPECT_EQ(w.YFILL, zv.ACTMOD.NOFVAR);
  EXPECT_EQ(w.XFILL, LONGESTVAR(zv.ACTMOD, zv.LDESCR));
  EXPECT_EQ(hp.document(id)->unit_x, 8);
  // The vertical range is NOFVAR - 2 + 1 and the horizontal one XFILL - 11 + 2, with each
  // horizontal unit 8 pixels wide.
  EXPECT_EQ(hp.document(id)->range_y, zv.ACTMOD.NOFVAR - 2 + 1);
  EXPECT_EQ(hp.document(id)->range_x, w.XFILL - 11 + 2);
  // Made large enough, there is nothing to scroll.
  hp.size_document(id, 800, 600);
  hp.paint(id);
  // Once everything fits, both ranges drop to 0.
  EXPECT_EQ(hp.document(id)->range_x, 0);
  EXPECT_EQ(hp.document(id)->range_y, 0);
  // Optimize computes the content size and changes nothing.
  hp.send_message(id, frame.ui().WM_OPTIMIZE, 0, 0);
  EXPECT_EQ(w.OPTWIDTH, w.XFILL * 8 + 10);
  EXPECT_EQ(w.OPTHEIGHT, w.YFILL * 16 + 10);
  EXPECT_EQ(hp.document(id)->place.w, 800);
}

TEST_F(ListWindowsTest, UpdateChildrenRepaintsEveryShownWindowWithTheCurrentModel) {
  ASSERT_TRUE(hp.choose_menu(W_FUNC));
  ASSERT_TRUE(hp.choose_menu(W_SVAL));
  const int before = hp.document(window(CHSTART))->invalidations;
  define_model(zv, {"x. = -k*x"});
  frame.command(W_OPT);  // reaches no invalidation
  // A double-click on a start value edits it and then repaints the windows.
  hp.double_click_document(window(CHSTART), 5, 3);
  EXPECT_EQ(frame.reached, std::vector<std::string>{"SVALCHANGE 0"});
  EXPECT_GT(hp.document(window(CHSTART))->invalidations, before);
  EXPECT_GT(hp.document(window(CHFUNC))->invalidations, 0);
  EXPECT_EQ(lines_of(hp.paint(window(CHFUNC))),
            std::vector<std::string>{equation_layout("x. = -k*x")});
}

}  // namespace
}  // namespace zv::ui
