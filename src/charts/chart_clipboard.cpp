#include "charts/chart_clipboard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace zv {
namespace {

constexpr std::string_view kFileName = "Clipboard";

// The charts of a selection with the nil entries left out, and the last row index.
struct ClipSelection {
  std::array<TABPTRTYPE, MAXCHARTS + 1> t{};
  int n = 0;
  std::int32_t rows = 1;  // M + 1, at least one row

  ClipSelection(const TPARRAY& CTAB, std::int16_t HOWMUCH) {
    const int count = std::clamp<int>(HOWMUCH, 0, MAXCHARTS + 1);
    for (int j = 0; j < count; ++j)
      if (CTAB[j]) t[n++] = CTAB[j];
    for (int j = 0; j < n; ++j) rows = std::max(rows, chart_length(*t[j]));
  }
};

// Bytes of the names and description lines.
std::int64_t header_length(const ClipSelection& SEL) {
  std::int64_t len = 4;  // two line ends
  for (int j = 0; j < SEL.n; ++j) len += SEL.t[j]->NAME.size() + SEL.t[j]->INFO.TXT.size() + 2;
  return len;
}

// Bytes of every value text of T and of the blanks standing in for its missing
// values in ROWS rows.
std::int64_t values_length(const TABTYPE& T, std::int32_t ROWS, bool COMMA) {
  std::int64_t len = ROWS - chart_length(T);
  BlockCursor cur = BlockCursor::values(T);
  char buf[EXPORTNUMBERMAX + 1];
  double v = 0.0;
  while (cur.next(v)) len += static_cast<std::int64_t>(clipboard_number(buf, v, COMMA));
  return len;
}

}  // namespace

std::int64_t TELLMETHELENGTH(const ChartExportOptions& OPT, const TPARRAY& CTAB, std::int16_t NOF) {
  const ClipSelection sel(CTAB, NOF);
  std::int64_t len = OPT.GVAR ? header_length(sel) : 0;
  for (int j = 0; j < sel.n; ++j) len += values_length(*sel.t[j], sel.rows, OPT.GCOMMA);
  const std::int64_t separators = sel.n > 0 ? sel.n - 1 : 0;  // TABs between values
  len += std::int64_t{sel.rows} * (separators + 2);           // and CR LF per row
  return len + 1;                                             // NUL
}

bool CLPMOVE(ClipBlock& BLK, std::string_view TEXT) {
  const std::int64_t room = BLK.GCLPIDX - BLK.GLFILL;
  const std::size_t n = std::min<std::size_t>(TEXT.size(), room > 0 ? room : 0);
  if (n > 0) std::memcpy(BLK.GPSTRING, TEXT.data(), n);
  BLK.GPSTRING += n;
  BLK.GLFILL += static_cast<std::int64_t>(n);
  return n == TEXT.size();
}

void COPYTOMEM(ClipBlock& BLK, const ChartExportOptions& OPT, const TPARRAY& CTAB,
               std::int16_t HOWMUCH) {
  const ClipSelection sel(CTAB, HOWMUCH);
  for (int j = 0; j < sel.n; ++j) sel.t[j]->FNAME = kFileName;
  if (OPT.GVAR) {
    for (int j = 0; j < sel.n; ++j) CLPMOVE(BLK, sel.t[j]->NAME.view()), CLPMOVE(BLK, "\t");
    CLPMOVE(BLK, "\r\n");
    for (int j = 0; j < sel.n; ++j) CLPMOVE(BLK, sel.t[j]->INFO.TXT.view()), CLPMOVE(BLK, "\t");
    CLPMOVE(BLK, "\r\n");
  }
  std::array<BlockCursor, MAXCHARTS + 1> cur;
  for (int j = 0; j < sel.n; ++j) cur[j] = BlockCursor::values(*sel.t[j]);
  char buf[EXPORTNUMBERMAX + 1];
  for (std::int32_t i = 0; i < sel.rows; ++i) {
    for (int j = 0; j < sel.n; ++j) {
      double v = 0.0;
      const bool has = cur[j].next(v);
      CLPMOVE(BLK, has ? std::string_view(buf, clipboard_number(buf, v, OPT.GCOMMA)) : " ");
      if (j + 1 < sel.n) CLPMOVE(BLK, "\t");
    }
    CLPMOVE(BLK, "\r\n");
  }
  CLPMOVE(BLK, std::string_view("\0", 1));
}

void CHARTCLPCOPY(Heap& HEAP, const ChartExportOptions& OPT, MSGCODE& GERROR, const TPARRAY& CTAB,
                  std::int16_t HOWMUCH, std::string& TEXT) {
  TEXT.clear();
  ClipBlock blk;
  blk.GCLPIDX = TELLMETHELENGTH(OPT, CTAB, HOWMUCH);
  // The block comes from the heap like every other record, so running short
  // here is a code the caller shows, and the size is a 32-bit count.
  std::string* mem =
      blk.GCLPIDX <= std::numeric_limits<std::int32_t>::max() ? HEAP.make<std::string>() : nullptr;
  if (!mem) {
    GERROR = ERRNOMEM;
    return;
  }
  try {
    mem->resize(static_cast<std::size_t>(blk.GCLPIDX));
  } catch (const std::bad_alloc&) {
    HEAP.release(mem);
    GERROR = ERRNOMEM;
    return;
  }
  blk.GPMEM = blk.GPSTRING = mem->data();
  COPYTOMEM(blk, OPT, CTAB, HOWMUCH);
  mem->resize(static_cast<std::size_t>(blk.GLFILL));
  TEXT = std::move(*mem);
  HEAP.release(mem);
}

}  // namespace zv
