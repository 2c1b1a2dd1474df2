// The clipboard text of a chart selection: a table ready to paste into a
// spreadsheet. The core builds the text; handing it to the clipboard is the
// caller's part (it reports ERRNOMEM when the clipboard is busy).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/heap.h"
#include "base/message_codes.h"
#include "charts/chart_export.h"
#include "charts/chart_store.h"

namespace zv {

// The block the text is written into, and the write position in it.
struct ClipBlock {
  char* GPMEM = nullptr;     // start of the block
  char* GPSTRING = nullptr;  // next byte to write
  std::int64_t GLFILL = 0;   // bytes written so far
  std::int64_t GCLPIDX = 0;  // size of the block
};

// Exact size in bytes, NUL included, of the text COPYTOMEM writes for CTAB[0..NOF-1]
// with the options OPT.
std::int64_t TELLMETHELENGTH(const ChartExportOptions& OPT, const TPARRAY& CTAB, std::int16_t NOF);
// Appends TEXT at the write position and advances it; never writes past the
// block (false when TEXT did not fit).
bool CLPMOVE(ClipBlock& BLK, std::string_view TEXT);
// Writes the text of the selection at the write position (names and description
// lines when GVAR, the value rows, one NUL) and sets each chart's FNAME to "Clipboard".
void COPYTOMEM(ClipBlock& BLK, const ChartExportOptions& OPT, const TPARRAY& CTAB,
               std::int16_t HOWMUCH);
// The clipboard text of the selection, built once at its exact size: TEXT gets
// exactly TELLMETHELENGTH bytes, the last one NUL. When no block can be had,
// GERROR = ERRNOMEM and TEXT is left empty.
void CHARTCLPCOPY(Heap& HEAP, const ChartExportOptions& OPT, MSGCODE& GERROR, const TPARRAY& CTAB,
                  std::int16_t HOWMUCH, std::string& TEXT);

}  // namespace zv
