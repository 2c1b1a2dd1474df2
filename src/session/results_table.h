// The results table: the newest values of the recorded variables as text, a
// header row of names and a few value rows that scroll up as a run goes on.
// It outlives every window; the result window only draws it.
#pragma once

#include <array>
#include <cstdint>

#include "base/host.h"
#include "base/model_types.h"

namespace zv {

struct ZVDATA;

inline constexpr int SVALWIDTH = 12;  // every cell is right-aligned to this width

using SVALTAB = std::array<SVALSTR, MAXDISPVAR + 1>;  // cells 0..48 of one row

// Where a row is drawn: x of cell 0, y of the row, x distance between cells.
struct POSREC {
  std::int16_t XPOS = 3;
  std::int16_t YPOS = 3;
  std::int16_t INCR = 100;
};

// The table, in its start state: all cells blank, rows placed 18 pixels apart.
struct PDESCRTYPE {
  SVALTAB OS[MAXLINES + 1];      // row 0: header; rows 1..23: values
  POSREC POS[MAXLINES + 1];      // drawing position of each row
  std::int16_t NOFVAL = 0;       // highest cell index drawn
  std::int16_t FILLPOINTER = 0;  // last value row filled; 0 when none
  std::int16_t LASTVISIBLE = 3;  // value rows that fit into the window, 1..22

  PDESCRTYPE();
};

// Adds one row of the values V of the variables of ACTMOD that have REC set (only
// variables 0..48), scrolling the value rows up when all visible rows are in
// use, then asks for a redraw.
void SETRESULTS(PDESCRTYPE& PD, const MODDESCR& ACTMOD, const SVECTORTYPE& V, Host& HOST,
                std::uintptr_t GRESWIN);
// Blanks the value rows (and the header when GCLEARALL), empties the table and
// asks for a redraw.
void CLEARRESULTBOX(PDESCRTYPE& PD, bool GCLEARALL, Host& HOST, std::uintptr_t GRESWIN);
// Asks the result window to redraw the table; nothing when there is no window.
void UPDATERESULTBOX(Host& HOST, std::uintptr_t GRESWIN);

// The same operations on the session's table, ACTMOD, host and result window.
void SETRESULTS(ZVDATA& ZV, const SVECTORTYPE& V);
void CLEARRESULTBOX(ZVDATA& ZV);
void UPDATERESULTBOX(ZVDATA& ZV);

// A text cut to 12 characters and right-aligned with blanks to 12.
SVALSTR results_cell(std::string_view text);

}  // namespace zv
