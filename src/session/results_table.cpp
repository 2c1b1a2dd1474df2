/*
 * Keeps the results table: SETRESULTS writes the recorded values as a new row, scrolling the value
 * rows up once the visible ones are full, and CLEARRESULTBOX blanks rows. Both end in
 * UPDATERESULTBOX, which asks the host to redraw only while a result window exists. The ZVDATA
 * overloads pass on the session's own table, model, host and window.
 */
#include "session/results_table.h"

#include <algorithm>

#include "base/numbers.h"
#include "session/zvdata.h"

namespace zv {
namespace {

// A row of blank cells.
void blank_row(SVALTAB& ROW) {
  const SVALSTR blank(std::string_view("            ", SVALWIDTH));
  ROW.fill(blank);
}

}  // namespace

PDESCRTYPE::PDESCRTYPE() {
  for (auto& row : OS) blank_row(row);
  POS[0] = {3, 3, 100};
  // Row j sits at y = 18j + 6, so row 1 is at 24 and row 2 at 42.
  for (int j = 1; j <= MAXLINES; ++j) POS[j] = {3, static_cast<std::int16_t>(18 * j + 6), 100};
}

SVALSTR results_cell(std::string_view text) {
  text = text.substr(0, SVALWIDTH);
  // Padding before the text right-aligns it: "3.5" gets 9 blanks.
  SVALSTR cell(std::string_view("            ", SVALWIDTH - text.size()));
  cell.append(text);
  return cell;
}

void SETRESULTS(PDESCRTYPE& PD, const MODDESCR& ACTMOD, const SVECTORTYPE& V, Host& HOST,
                std::uintptr_t GRESWIN) {
  // A window that reported more rows than the table has must not push us past it.
  const int visible = std::clamp<int>(PD.LASTVISIBLE, 1, MAXLINES);
  // With LASTVISIBLE 3, the first three calls fill rows 1..3; a fourth moves rows 2 and 3 up to 1
  // and 2 and rewrites row 3.
  if (PD.FILLPOINTER < visible) {
    ++PD.FILLPOINTER;
  } else {
    PD.FILLPOINTER = std::min<std::int16_t>(PD.FILLPOINTER, MAXLINES);
    for (int j = 2; j <= PD.FILLPOINTER; ++j) PD.OS[j - 1] = PD.OS[j];
  }
  SVALTAB& row = PD.OS[PD.FILLPOINTER];
  int k = 0;
  // k counts only recorded variables, so their cells stand side by side from cell 0.
  for (int i = 0; i <= MAXDISPVAR; ++i) {
    if (!ACTMOD.VDESCR[i].REC) continue;
    row[k++] = results_cell(PREPDIGSTR(V[i], 8).view());
  }
  UPDATERESULTBOX(HOST, GRESWIN);
}

void CLEARRESULTBOX(PDESCRTYPE& PD, bool GCLEARALL, Host& HOST, std::uintptr_t GRESWIN) {
  // Row 0 is the header row.
  for (int j = GCLEARALL ? 0 : 1; j <= MAXLINES; ++j) blank_row(PD.OS[j]);
  PD.FILLPOINTER = 0;
  UPDATERESULTBOX(HOST, GRESWIN);
}

void UPDATERESULTBOX(Host& HOST, std::uintptr_t GRESWIN) {
  if (GRESWIN != 0) HOST.redraw_results();
}

void SETRESULTS(ZVDATA& ZV, const SVECTORTYPE& V) {
  SETRESULTS(ZV.PD, ZV.ACTMOD, V, *ZV.HOST, ZV.GRESWIN);
}

void CLEARRESULTBOX(ZVDATA& ZV) { CLEARRESULTBOX(ZV.PD, ZV.GCLEARALL, *ZV.HOST, ZV.GRESWIN); }

void UPDATERESULTBOX(ZVDATA& ZV) { UPDATERESULTBOX(*ZV.HOST, ZV.GRESWIN); }

}  // namespace zv
