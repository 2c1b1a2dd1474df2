/*
 * Tests how the results window sizes, trims, draws and refreshes its table of recorded rows.
 * result_size_rule turns a window height into the visible row count LASTVISIBLE and raises the
 * changed flag. settle_result_rows consumes that flag, keeping only the newest rows that fit, and
 * draw_result_table paints every cell at its row's position. The fixture tests then drive the real
 * window through the headless host: opening and closing from the menu, the iconic state, and
 * redraws while a run adds rows.
 */
#include "ui/result_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/numbers.h"
#include "list_window_fixture.h"
#include "model/model_builder.h"
#include "session/results_table.h"
#include "simulation/driver.h"
#include "simulation/integrator.h"

namespace zv::ui {
namespace {

using platform::ShowState;
using testing::DrawKind;
using testing::ListWindowTest;
using testing::RecordingCanvas;
using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

// Rows sit below a 24 pixel header at 18 pixels each, and only whole rows count: 24 + 3*18 = 78
// and 95 both give 3. A height that fits no row (24 or 30) still gives 1, 1000 is capped at 22,
// and a height below the header (23 or 0) also gives 22.
TEST(ResultSizeRule, RowsThatFitTheHeight) {
  struct Case {
    int h;
    int visible;
  };
  const Case cases[] = {
      {24 + 3 * 18, 3}, {24 + 3 * 18 + 17, 3}, {24 + 18, 1}, {30, 1}, {24, 1}, {1000, 22}, {23, 22},
      {0, 22}};
  for (const Case& c : cases) {
    PDESCRTYPE PD;
    bool changed = false;
    // Every case raises the changed flag, even where the count may match the table's current
    // value.
    result_size_rule(PD, changed, c.h);
    EXPECT_EQ(PD.LASTVISIBLE, c.visible) << c.h;
    EXPECT_TRUE(changed);
  }
}

// A table with `rows` value rows, row j holding "r<j>" in cell 1.
PDESCRTYPE table_with(int rows, int visible) {
  // NOFVAL = 2 gives each row the cells 0..2; row 0, the header row, is left empty here.
  PDESCRTYPE PD;
  PD.NOFVAL = 2;
  PD.LASTVISIBLE = static_cast<std::int16_t>(visible);
  PD.FILLPOINTER = static_cast<std::int16_t>(rows);
  // Value rows are numbered from 1 because row 0 holds the header.
  for (int j = 1; j <= rows; ++j) PD.OS[j][1] = results_cell("r" + std::to_string(j));
  return PD;
}

std::vector<std::string> cells(const PDESCRTYPE& PD, int rows) {
  std::vector<std::string> out;
  // Cells are stored padded to a fixed width (the drawing test shows "           x"), so STRIP is
  // needed to compare their text.
  for (int j = 1; j <= rows; ++j) out.push_back(std::string(STRIP(PD.OS[j][1].view()).view()));
  return out;
}

// Ten rows in a four row height: r7..r10 move up to rows 1..4, the rows below turn blank,
// FILLPOINTER and yfill become 4, and settling clears the changed flag.
TEST(ResultRows, ShrinkingKeepsTheNewestRowsAndBlanksBelow) {
  PDESCRTYPE PD = table_with(10, 10);
  bool changed = false;
  std::int16_t xfill = 0, yfill = 0;
  result_size_rule(PD, changed, 24 + 4 * 18);
  settle_result_rows(PD, changed, xfill, yfill);
  EXPECT_FALSE(changed);
  EXPECT_EQ(PD.FILLPOINTER, 4);
  EXPECT_EQ(yfill, 4);
  EXPECT_EQ(xfill, 24);
  EXPECT_EQ(cells(PD, 6), (std::vector<std::string>{"r7", "r8", "r9", "r10", "", ""}));
  // Enlarged again: the same four rows, blank rows below them.
  result_size_rule(PD, changed, 24 + 10 * 18);
  settle_result_rows(PD, changed, xfill, yfill);
  EXPECT_EQ(PD.FILLPOINTER, 4);
  EXPECT_EQ(cells(PD, 6), (std::vector<std::string>{"r7", "r8", "r9", "r10", "", ""}));
}

TEST(ResultRows, AFullTableThatStillFitsIsLeftAlone) {
  // A width-only size change must neither lose the oldest row nor show the
  // newest twice, also once the next row has arrived.
  PDESCRTYPE PD = table_with(3, 3);
  bool changed = false;
  std::int16_t xfill = 0, yfill = 0;
  // The same three row height as the full table, so settling finds nothing to drop.
  result_size_rule(PD, changed, 24 + 3 * 18);
  settle_result_rows(PD, changed, xfill, yfill);
  EXPECT_EQ(cells(PD, 3), (std::vector<std::string>{"r1", "r2", "r3"}));
  MODDESCR m;
  INITMOD(m);
  m.NOFVAR = 2;
  m.VDESCR[1].REC = true;
  SVECTORTYPE v{};
  v[1] = 4;
  // With the table full, a new result row pushes r1 out: r2 and r3 move to rows 1 and 2, and the
  // new row lands in row 3 with 4 in cell 0.
  SETRESULTS(PD, m, v, silent_host(), 0);
  EXPECT_EQ(cells(PD, 2), (std::vector<std::string>{"r2", "r3"}));
  EXPECT_EQ(std::stod(PD.OS[3][0].str()), 4.0);
}

// The changed flag is false, so settling leaves FILLPOINTER and the fill values untouched.
TEST(ResultRows, NothingMovesWithoutASizeChange) {
  PDESCRTYPE PD = table_with(10, 4);
  bool changed = false;
  std::int16_t xfill = 7, yfill = 7;
  settle_result_rows(PD, changed, xfill, yfill);
  EXPECT_EQ(PD.FILLPOINTER, 10);
  EXPECT_EQ(xfill, 7);
}

// All 24 rows are drawn whatever LASTVISIBLE and FILLPOINTER say, each with cells 0..NOFVAL,
// padded to 12 characters. Cell k sits at x = 3 + 100*k, the header at y = 3 and row j at y = 18*j
// + 6, so row 2, cell 1 is drawn at (103, 42).
TEST(ResultDrawing, EveryCellAtItsRowsPosition) {
  PDESCRTYPE PD = table_with(2, 3);
  PD.OS[0][0] = results_cell("x");
  RecordingCanvas canvas;
  draw_result_table(canvas, PD);
  ASSERT_EQ(canvas.count(DrawKind::TEXT), 24 * 3);  // rows 0..23, cells 0..NOFVAL
  const auto& ops = canvas.ops();
  auto at = [&](int x, int y) {
    for (const auto& op : ops)
      if (op.kind == DrawKind::TEXT && op.x1 == x && op.y1 == y) return op.text;
    return std::string("<none>");
  };
  EXPECT_EQ(at(3, 3), "           x");
  EXPECT_EQ(at(103, 18 * 2 + 6), "          r2");
  EXPECT_EQ(at(203, 18 * 23 + 6), "            ");
}

class ResultWindowTest : public ListWindowTest {
 protected:
  // A cell as a whole number when it holds one, else its text without blanks.
  static std::string value(std::string_view cell) {
    const std::string text(STRIP(cell).view());
    try {
      const double v = std::stod(text);
      if (v == static_cast<int>(v)) return std::to_string(static_cast<int>(v));
    } catch (const std::exception&) {
    }
    return text;
  }
  // The window that the host opened for the results entry CHRES.
  platform::WindowId results() { return window(CHRES); }
  // The model x. = 1 from 0, x recorded every time unit up to END, steps of STEP.
  void recorded_ramp(double end, double step) {
    define_model(zv, {"x. = 1"});
    set_start(zv, "x", 0);
    zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.TSTART.DIG = 0;
    zv.SDESCR.TEND.DIG = end;
    zv.SDESCR.TSTEP.DIG = 1;
    // STEP and MAXSTEP are the integrator step, while TSTEP = 1 records one row per time unit.
    zv.SDESCR.MAXSTEP.DIG = step;
    zv.SDESCR.STEP.DIG = step;
  }
  // Matches text ops by the y position stored for row j in PD.POS; the result is empty when
  // nothing was drawn there.
  std::vector<std::string> row(const RecordingCanvas& canvas, int j) {
    std::vector<std::string> out;
    for (const auto& op : canvas.ops())
      if (op.kind == DrawKind::TEXT && op.y1 == zv.PD.POS[j].YPOS)
        out.push_back(std::string(STRIP(op.text).view()));
    return out;
  }
};

// Opening from the menu stores the window id in GRESWIN, sizes the table and clears the value
// rows. A second open command only beeps and clears the rows again, and closing resets GRESWIN and
// enables the menu item again.
TEST_F(ResultWindowTest, OpeningSetsTheTargetClearsTheRowsAndASecondOpenBeeps) {
  zv.PD.OS[0][0] = results_cell("x");
  zv.PD.OS[1][0] = results_cell("1.5");
  zv.PD.FILLPOINTER = 1;
  // The stored placement gives a height of 24 + 5*18 = 114, so five rows fit.
  wintab(CHRES) = {ISCLOSE, 0, 0, 300, 24 + 5 * 18, 0, 0};
  ASSERT_TRUE(hp.choose_menu(W_RES));
  ASSERT_NE(results(), platform::NO_WINDOW);
  EXPECT_EQ(zv.GRESWIN, static_cast<std::uintptr_t>(results()));
  EXPECT_EQ(zv.PD.LASTVISIBLE, 5);
  EXPECT_EQ(std::string(STRIP(zv.PD.OS[0][0].view()).view()), "x");  // the header stays
  EXPECT_EQ(std::string(STRIP(zv.PD.OS[1][0].view()).view()), "");
  EXPECT_EQ(hp.beeps(), 0);
  // Horizontal scroll unit reported by the host for the results document.
  EXPECT_EQ(hp.document(results())->unit_x, 32);

  zv.PD.OS[1][0] = results_cell("2.5");
  zv.PD.FILLPOINTER = 1;
  frame.command(W_RES);  // the menu item is grayed; the command still arrives this way
  EXPECT_EQ(hp.beeps(), 1);
  EXPECT_EQ(std::string(STRIP(zv.PD.OS[1][0].view()).view()), "");
  EXPECT_EQ(hp.documents().size(), 1u);

  hp.paint(results());
  // The paint sets the scroll ranges: 187 across and none down.
  EXPECT_EQ(hp.document(results())->range_x, 187);
  EXPECT_EQ(hp.document(results())->range_y, 0);
  hp.close_window(results());
  EXPECT_EQ(zv.GRESWIN, 0u);
  EXPECT_TRUE(hp.item_enabled(W_RES));
}

// An iconic window uses the 22 row maximum, and UPDATERESULTBOX does not invalidate it; once it is
// restored, each update invalidates it once.
TEST_F(ResultWindowTest, IconisingShowsTwentyTwoRowsAndStopsRedrawing) {
  ASSERT_TRUE(hp.choose_menu(W_RES));
  const platform::WindowId id = results();
  hp.show_document(id, ShowState::ICONIC);
  EXPECT_EQ(zv.PD.LASTVISIBLE, 22);
  const int before = hp.document(id)->invalidations;
  UPDATERESULTBOX(zv);
  EXPECT_EQ(hp.document(id)->invalidations, before);
  hp.show_document(id, ShowState::NORMAL);
  const int restored = hp.document(id)->invalidations;
  UPDATERESULTBOX(zv);
  EXPECT_EQ(hp.document(id)->invalidations, restored + 1);
}

// Records times 0..6 (seven rows) in a three row window, checks the picture midway through the
// run, and checks it again at the end.
TEST_F(ResultWindowTest, ARunShowsTheNewestRowsWhileItGoesOn) {
  recorded_ramp(6, 0.5);
  wintab(CHRES) = {ISCLOSE, 0, 0, 400, 24 + 3 * 18, 0, 0};
  ASSERT_TRUE(hp.choose_menu(W_RES));
  const platform::WindowId id = results();
  ASSERT_EQ(zv.PD.LASTVISIBLE, 3);

  // Looked at in the middle of the run, after the row of time 4 arrived.
  std::vector<std::string> seen;
  // The callback posts itself again until row 3 holds time 4, so it runs at each pump of the host
  // queue during the run and paints only once.
  std::function<void()> look = [&] {
    if (!seen.empty()) return;
    // Row 3 holding 4 means times 0 and 1 have already scrolled out, leaving 2, 3 and 4 on view
    // under the header.
    if (zv.PD.FILLPOINTER == 3 && value(zv.PD.OS[3][0].view()) == "4") {
      const RecordingCanvas canvas = hp.paint(id);
      for (int j = 0; j <= 3; ++j)
        seen.push_back(row(canvas, j).empty() ? "?" : value(row(canvas, j)[0]));
    } else {
      hp.post(look);
    }
  };
  hp.post(look);
  const int before = hp.document(id)->invalidations;
  zv.SIMMODE = RUNNING;
  RESETFUNCVALUES(zv.ACTMOD);
  ASSERT_EQ(MODSIMUL(zv), ERROK);
  EXPECT_EQ(seen, (std::vector<std::string>{"x", "2", "3", "4"}));
  // Seven recorded rows should give at least seven invalidations.
  EXPECT_GE(hp.document(id)->invalidations - before, 7);  // one redraw a recorded row
  const RecordingCanvas last = hp.paint(id);
  EXPECT_EQ(value(row(last, 3)[0]), "6");
  // Row 4 lies past the three visible rows, yet it is still drawn, as blank text.
  EXPECT_EQ(row(last, 4)[0], "");
}

TEST_F(ResultWindowTest, TheStartCommandRedrawsAtMostFourTimesASecondAndAtTheEnd) {
  recorded_ramp(300, 1);
  ASSERT_TRUE(hp.choose_menu(W_RES));
  const platform::WindowId id = results();
  // The clock moves 30 ms a step: 300 rows in 9 s of run, about 36 redraws.
  std::function<void()> tick = [&] {
    hp.advance_clock(30);
    // The tick posts itself again only while the run lasts, so the queue empties once it stops.
    if (zv.SIMMODE == RUNNING) hp.post(tick);
  };
  hp.post(tick);
  const int before = hp.document(id)->invalidations;
  frame.TMAIN::SSIMGO();  // the fixture's frame only notes the command
  ASSERT_EQ(zv.GSTATS.steps, 300u);
  const int redraws = hp.document(id)->invalidations - before;
  // The bounds allow for timing around the expected 36: four redraws a second over 9 s.
  EXPECT_GE(redraws, 25);
  EXPECT_LE(redraws, 50);
  // The last rows are shown once the run has ended.
  const RecordingCanvas last = hp.paint(id);
  bool shows_end = false;
  // The final row may sit in any visible row, so each one is searched for time 300.
  for (int j = 1; j <= zv.PD.LASTVISIBLE; ++j)
    if (!row(last, j).empty() && value(row(last, j)[0]) == "300") shows_end = true;
  EXPECT_TRUE(shows_end);
}

}  // namespace
}  // namespace zv::ui
