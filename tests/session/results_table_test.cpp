#include "session/results_table.h"

#include <gtest/gtest.h>

#include <string>

#include "session/zvdata.h"

namespace zv {
namespace {

// A host that counts the redraw requests.
class CountingHost : public Host {
 public:
  void redraw_results() override { ++redraws; }
  int redraws = 0;
};

class ResultsTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zv.HOST = &host;
    zv.GRESWIN = 1;
    for (int i : {0, 2, 60}) zv.ACTMOD.VDESCR[i].REC = true;
  }
  // Shows a vector whose recorded variables hold V, V+1 and V+2.
  void show(double v) {
    SVECTORTYPE vec = {};
    vec[0] = v;
    vec[2] = v + 1;
    vec[60] = v + 2;
    SETRESULTS(zv, vec);
  }
  std::string cell(int row, int col) const { return zv.PD.OS[row][col].str(); }

  CountingHost host;
  ZVDATA zv;
};

TEST_F(ResultsTableTest, StartState) {
  const PDESCRTYPE& pd = zv.PD;
  EXPECT_EQ(pd.FILLPOINTER, 0);
  EXPECT_EQ(pd.LASTVISIBLE, 3);
  EXPECT_EQ(pd.NOFVAL, 0);
  EXPECT_EQ(pd.POS[0].YPOS, 3);
  EXPECT_EQ(pd.POS[5].YPOS, 96);
  EXPECT_EQ(pd.POS[23].YPOS, 420);
  for (const POSREC& p : pd.POS) {
    EXPECT_EQ(p.XPOS, 3);
    EXPECT_EQ(p.INCR, 100);
  }
  for (const SVALTAB& row : pd.OS)
    for (const SVALSTR& c : row) ASSERT_EQ(c, "            ");
}

TEST_F(ResultsTableTest, RowOfRecordedVariablesUpTo48) {
  show(12.5);
  EXPECT_EQ(zv.PD.FILLPOINTER, 1);
  EXPECT_EQ(cell(1, 0), "       12.50");  // PREPDIGSTR(12.5, 8), right-aligned to 12
  EXPECT_EQ(cell(1, 1), "       13.50");
  EXPECT_EQ(cell(1, 2), "            ");  // variable 60 gets no column
  EXPECT_EQ(host.redraws, 1);
}

TEST_F(ResultsTableTest, NewestRowsStayVisibleAndTheHeaderNeverMoves) {
  zv.PD.OS[0][0] = results_cell("x");
  zv.PD.LASTVISIBLE = 4;
  for (int k = 1; k <= 5; ++k) show(k);
  EXPECT_EQ(zv.PD.FILLPOINTER, 4);
  EXPECT_EQ(cell(0, 0), "           x");
  for (int row = 1; row <= 4; ++row)
    EXPECT_EQ(cell(row, 0), "       " + std::to_string(row + 1) + ".000") << row;
  EXPECT_EQ(cell(5, 0), "            ");
}

TEST_F(ResultsTableTest, ClearKeepsOrBlanksTheHeader) {
  zv.PD.OS[0][0] = results_cell("x");
  show(1);
  zv.GCLEARALL = false;
  CLEARRESULTBOX(zv);
  EXPECT_EQ(zv.PD.FILLPOINTER, 0);
  EXPECT_EQ(cell(0, 0), "           x");
  EXPECT_EQ(cell(1, 0), "            ");
  zv.GCLEARALL = true;
  CLEARRESULTBOX(zv);
  EXPECT_EQ(cell(0, 0), "            ");
  EXPECT_EQ(host.redraws, 3);
}

TEST_F(ResultsTableTest, NoRedrawWithoutAResultWindow) {
  zv.GRESWIN = 0;
  show(1);
  CLEARRESULTBOX(zv);
  UPDATERESULTBOX(zv);
  EXPECT_EQ(host.redraws, 0);
}

// A window that reports more rows than the table holds must not make it write
// past its last row.
TEST_F(ResultsTableTest, OversizedVisibleCountStaysInsideTheTable) {
  zv.PD.LASTVISIBLE = 40;
  for (int k = 1; k <= 32; ++k) show(k);
  EXPECT_EQ(zv.PD.FILLPOINTER, MAXLINES);
  EXPECT_EQ(cell(MAXLINES, 0), "       32.00");  // newest at the bottom
  EXPECT_EQ(cell(MAXLINES - 1, 0), "       31.00");
  EXPECT_EQ(zv.PD.POS[0].YPOS, 3);  // the row positions after the table are untouched
  EXPECT_EQ(zv.PD.POS[1].XPOS, 3);
}

TEST(ResultsCell, CutsAndRightAligns) {
  EXPECT_EQ(results_cell("ab").str(), "          ab");
  EXPECT_EQ(results_cell("abcdefghijklmnop").str(), "abcdefghijkl");
}

}  // namespace
}  // namespace zv
