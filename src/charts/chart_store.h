// The chart store: every recorded series of every run, kept in memory as a chain
// of charts in creation order, each chart a chain of fixed blocks of values.
// Charts come and go only through these operations; lists address them by their
// position in the chain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/counted_text.h"
#include "base/heap.h"
#include "base/message_codes.h"
#include "base/model_types.h"

namespace zv {

struct TABTYPE;
struct BLOCKTYPE;
struct RunTimes;
using TABPTRTYPE = TABTYPE*;
using BLOCKPTRTYPE = BLOCKTYPE*;

// A selection of charts (positions 0..400) handed to delete and export with a count.
using TPARRAY = std::array<TABPTRTYPE, MAXCHARTS + 1>;

struct INFOTYPE {
  CountedText<40> TXT;  // free description line, e.g. the loop variable and its value
};

// One block of values: slots 0..MAXCHSIZE of one chart.
struct BLOCKTYPE {
  double TAB[MAXCHSIZE + 1];
  std::int16_t BNUM = 0;
  TABPTRTYPE HOME = nullptr;
  BLOCKPTRTYPE PREV = nullptr;  // not maintained
  BLOCKPTRTYPE NEXT = nullptr;
};

// One chart: the successive values of one variable during one run.
struct TABTYPE {
  TABNAMETYPE NAME = "Chart";
  std::int32_t STARTIND = 0;
  std::int32_t ENDIND = 0;
  FILENAMETYPE FNAME = " - ";
  BLOCKPTRTYPE PDATA = nullptr;
  TABPTRTYPE PREV = nullptr;
  TABPTRTYPE NEXT = nullptr;
  INFOTYPE INFO;
  // Our own links: the last block, so appending never walks the chain, and the
  // simulation times of the run that recorded this chart (shared by its charts).
  BLOCKPTRTYPE last_block = nullptr;
  RunTimes* times = nullptr;
};

// The simulation time of every recorded row of one run. The charts of the run
// share it; it goes when the last of them is deleted.
struct RunTimes {
  BLOCKPTRTYPE first = nullptr;
  BLOCKPTRTYPE last = nullptr;
  std::int32_t count = 0;  // times recorded
  std::int32_t users = 0;  // charts holding it, plus one while it is being recorded
};

// Free heap a new header and a new block must leave, as the recording expects.
inline constexpr std::size_t CHARTHEADERRESERVE = 104;
inline constexpr std::size_t CHARTBLOCKRESERVE = 716804;
// Memory the chart data may take unless the program sets another budget.
inline constexpr std::size_t DEFAULTCHARTBUDGET = std::size_t{1} << 30;

// The chart store and its globals. Bound to the heap all its records come from.
class ChartStore {
 public:
  explicit ChartStore(Heap& heap) : heap_(&heap) {}
  ~ChartStore();
  ChartStore(const ChartStore&) = delete;
  ChartStore& operator=(const ChartStore&) = delete;

  TABPTRTYPE TABANKER = nullptr;   // first chart; nil when empty
  std::int16_t GCHARTS = 0;        // charts in the store
  TPARRAY GTPARRAY = {};           // current selection of the chart dialogs
  std::int16_t GHOWMUCH = 0;       // its length
  std::int16_t GLASTSIM = 0;       // charts recorded by the most recent run
  TABPTRTYPE GCHARTPTR = nullptr;  // chart shown by the information dialogs
  BLOCKPTRTYPE GPBLOCK = nullptr;  // read cursor: current block
  std::int32_t GFINDEX = 0;        // read cursor: next slot in GPBLOCK
  std::int32_t GCHARTIDX = 0;      // read cursor: index of the next value

  // Bytes chart data may take; a header or block is refused when its reserve
  // would no longer be free.
  std::size_t budget = DEFAULTCHARTBUDGET;
  std::size_t used = 0;                 // bytes of headers and blocks held
  RunTimes* recording_times = nullptr;  // time series of the run being recorded

  Heap& heap() { return *heap_; }

 private:
  Heap* heap_;
};

// ---- Creating -------------------------------------------------------------

// A new unlinked chart header counted in GCHARTS, or nil when memory is short
// or the store already holds MAXCHARTS charts.
TABPTRTYPE GETTABPTR(ChartStore& CS);
// Links T at the end of the chain.
void INSERTTPTR(ChartStore& CS, TABPTRTYPE T);
// Appends an empty block to T and returns it, or nil when memory is short.
BLOCKPTRTYPE APPENDBLOCK(ChartStore& CS, TABPTRTYPE T);
// Appends one value to T, opening a block when the last one is full; false when
// no block can be had (the caller reports ERRNOMEM).
bool append_chart_value(ChartStore& CS, TABTYPE& T, double V);
// True when N more charts fit into the store.
bool chart_room(const ChartStore& CS, int N);
// Appends one row of a run: VALUES[k] to chart *CHARTS[k] for k < N, and the time
// T to the run's time series (with N = 0 nothing). All or nothing, so that every
// chart of a run and its times keep the same length: CHASTOREFULL when the budget
// has no room for the blocks the row opens, ERRNOMEM when the heap refuses one;
// nothing is appended then.
MSGCODE append_chart_row(ChartStore& CS, TABTYPE* const* CHARTS, const double* VALUES, int N,
                         double T);
// True when the budget has no room left for a row of the largest run (a block for
// each of MODFILE_MAXDGL + 1 charts and one for its times): a run may stop recording here.
bool chart_store_full(const ChartStore& CS);

// ---- Simulation times ------------------------------------------------------

// Starts the time series of a new run; charts made by GETTABPTR from now on until
// end_run_times share it. False when memory is short (no times for this run).
bool begin_run_times(ChartStore& CS);
// Appends the simulation time of one recorded row to the current run's series;
// false when no block can be had. Without a current run it records nothing.
bool append_run_time(ChartStore& CS, double T);
// Closes the current run's series; later charts get no times.
void end_run_times(ChartStore& CS);
// The simulation time of value I of T, if its run recorded one.
bool chart_time(const TABTYPE& T, std::int32_t I, double& TIME);

// ---- Looking up --------------------------------------------------------------

// Finds the chart at chain position TNR (from 0); false and nil when there is none.
bool TSEEK(const ChartStore& CS, std::int16_t TNR, TABPTRTYPE& TPTR);
// The last chart of the chain; nil when the store is empty.
TABPTRTYPE TLAST(const ChartStore& CS);
// Number of values T holds (0 for a chart whose first block never came).
std::int32_t chart_length(const TABTYPE& T);

// ---- Deleting ----------------------------------------------------------------

// Deletes the charts in CTAB[0..HOWMUCH-1]; entries that are nil, repeated or
// not in the store are passed over.
void DELCHARTS(ChartStore& CS, TPARRAY CTAB, std::int16_t HOWMUCH);
// Deletes the GLASTSIM last charts of the chain (the most recent run).
void DELLASTCHARTS(ChartStore& CS);
// Empties the store.
void DELALLCHARTS(ChartStore& CS);

// ---- Reading -------------------------------------------------------------------

// Sets the read cursor to the first value of T.
void prime_read_cursor(ChartStore& CS, const TABTYPE& T);
// The value under the read cursor, then advances it; -999.0 and GERROR = ERRIDX
// when the cursor is outside the chart's blocks.
double NEXTCHARTVAL(ChartStore& CS, MSGCODE& GERROR);
// Smallest and largest value of T (strict comparisons); uses the read cursor.
void MINMAXCHARTVAL(ChartStore& CS, MSGCODE& GERROR, const TABTYPE& T, double& MINVAL,
                    double& MAXVAL);

// A sequential reader of one chart's values (or its run's times) that keeps its
// own block, so several charts can be read side by side.
class BlockCursor {
 public:
  BlockCursor() = default;
  BlockCursor(const BLOCKTYPE* first, std::int32_t count) : block_(first), left_(count) {}
  // Values of T, in order.
  static BlockCursor values(const TABTYPE& T) { return {T.PDATA, chart_length(T)}; }
  // Times of the rows of T's run, in order (none when the run kept no times).
  static BlockCursor times(const TABTYPE& T);

  // Reads the next value into V; false when there is none left.
  bool next(double& V) {
    if (left_ <= 0 || !block_) return false;
    if (slot_ > MAXCHSIZE) {
      block_ = block_->NEXT;
      slot_ = 0;
      if (!block_) return false;
    }
    V = block_->TAB[slot_++];
    --left_;
    return true;
  }
  std::int32_t left() const { return left_; }

 private:
  const BLOCKTYPE* block_ = nullptr;
  std::int32_t left_ = 0;
  int slot_ = 0;
};

}  // namespace zv
