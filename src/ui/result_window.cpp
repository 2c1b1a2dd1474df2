#include "ui/result_window.h"

#include <algorithm>

#include "ui/list_windows.h"

namespace zv::ui {

void result_size_rule(PDESCRTYPE& PD, bool& SIZECHANGED, int h) {
  SIZECHANGED = true;
  // Unsigned on purpose: an icon's height of 0 wraps round and ends at the maximum.
  const unsigned rows = static_cast<std::uint16_t>(h - 24) / 18u;
  PD.LASTVISIBLE = static_cast<std::int16_t>(std::clamp(rows, 1u, unsigned{MAXVISIBLE}));
}

void settle_result_rows(PDESCRTYPE& PD, bool& SIZECHANGED, std::int16_t& XFILL,
                        std::int16_t& YFILL) {
  if (!SIZECHANGED) return;
  // Only a window that became too small for the rows in use moves them: the
  // newest that fit stay. A table that still fits is left as it is, so no row is
  // lost or shown twice.
  if (PD.FILLPOINTER > PD.LASTVISIBLE) {
    const int first = PD.FILLPOINTER - PD.LASTVISIBLE + 1;
    for (int j = 1; j <= PD.LASTVISIBLE; ++j) PD.OS[j] = PD.OS[first + j - 1];
    PD.FILLPOINTER = PD.LASTVISIBLE;
  }
  YFILL = PD.FILLPOINTER;
  XFILL = static_cast<std::int16_t>(PD.NOFVAL * SVALWIDTH);
  const int last_cell = std::min<int>(PD.NOFVAL, MAXDISPVAR);
  const SVALSTR blank = results_cell("");
  for (int j = PD.FILLPOINTER + 1; j <= MAXLINES; ++j)
    for (int i = 0; i <= last_cell; ++i) PD.OS[j][i] = blank;
  SIZECHANGED = false;
}

void draw_result_table(platform::Canvas& canvas, const PDESCRTYPE& PD) {
  canvas.set_font({});
  canvas.set_background_colour(kWindowColour);
  canvas.set_text_colour(kWindowTextColour);
  const int last_cell = std::min<int>(PD.NOFVAL, MAXDISPVAR);
  for (int j = 0; j <= MAXLINES; ++j)
    for (int i = 0; i <= last_cell; ++i)
      canvas.text_out(PD.POS[j].XPOS + i * PD.POS[j].INCR, PD.POS[j].YPOS, PD.OS[j][i].view());
}

}  // namespace zv::ui
