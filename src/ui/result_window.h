// The result window's part of the results table: how many value rows fit the
// window, what happens to the rows when its size changed, and the drawing.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "session/results_table.h"

namespace zv::ui {

// Most value rows the window shows.
inline constexpr int MAXVISIBLE = 22;

// The size rule: LASTVISIBLE from the client height h (18 pixels a row below a
// 24-pixel header, 1..22; a window too low for a row, as an icon, gives 22), and
// SIZECHANGED set.
void result_size_rule(PDESCRTYPE& PD, bool& SIZECHANGED, int h);

// After a size change: keeps the newest rows that still fit, blanks the rows
// below the used ones and clears SIZECHANGED. XFILL and YFILL get the table's
// extent in characters and rows. Nothing when SIZECHANGED is false.
void settle_result_rows(PDESCRTYPE& PD, bool& SIZECHANGED, std::int16_t& XFILL,
                        std::int16_t& YFILL);

// Draws every cell of rows 0..23 at its row's position, in document pixels.
void draw_result_table(platform::Canvas& canvas, const PDESCRTYPE& PD);

}  // namespace zv::ui
