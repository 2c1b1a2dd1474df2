#include "charts/chart_store.h"

namespace zv {
namespace {

constexpr std::int32_t kSlots = MAXCHSIZE + 1;

// Bytes of the budget still free.
std::size_t free_bytes(const ChartStore& CS) {
  return CS.used < CS.budget ? CS.budget - CS.used : 0;
}

// True when N more blocks can be taken one after another, each leaving the block
// reserve free before it is taken.
bool blocks_fit(const ChartStore& CS, int N) {
  return N <= 0 ||
         free_bytes(CS) >= CHARTBLOCKRESERVE + static_cast<std::size_t>(N - 1) * sizeof(BLOCKTYPE);
}

// A new block from the heap, counted in the budget; nil when the heap refuses it.
BLOCKPTRTYPE take_block(ChartStore& CS) {
  BLOCKPTRTYPE b = CS.heap().make<BLOCKTYPE>();
  if (b) CS.used += sizeof(BLOCKTYPE);
  return b;
}

// A new block from the heap when the block reserve is still free, else nil.
BLOCKPTRTYPE make_block(ChartStore& CS) { return blocks_fit(CS, 1) ? take_block(CS) : nullptr; }

// Releases a chain of blocks; a read cursor standing in it is lifted.
void release_blocks(ChartStore& CS, BLOCKPTRTYPE first) {
  while (first) {
    BLOCKPTRTYPE next = first->NEXT;
    if (CS.GPBLOCK == first) CS.GPBLOCK = nullptr;
    CS.heap().release(first);
    CS.used -= sizeof(BLOCKTYPE);
    first = next;
  }
}

// Gives up one hold on a time series; the last hold releases it.
void drop_times(ChartStore& CS, RunTimes*& R) {
  if (!R) return;
  if (--R->users <= 0) {
    release_blocks(CS, R->first);
    CS.heap().release(R);
    CS.used -= sizeof(RunTimes);
  }
  R = nullptr;
}

// Releases a chart's blocks, its hold on its times, and its header.
void release_chart(ChartStore& CS, TABPTRTYPE C) {
  release_blocks(CS, C->PDATA);
  drop_times(CS, C->times);
  if (CS.GCHARTPTR == C) CS.GCHARTPTR = nullptr;
  CS.heap().release(C);
  CS.used -= sizeof(TABTYPE);
}

// True when C is one of the charts of the chain.
bool in_chain(const ChartStore& CS, const TABTYPE* C) {
  for (const TABTYPE* t = CS.TABANKER; t; t = t->NEXT)
    if (t == C) return true;
  return false;
}

// Takes C out of the chain, mending the links of its neighbours.
void unlink_chart(ChartStore& CS, TABPTRTYPE C) {
  if (C == CS.TABANKER) {
    CS.TABANKER = C->NEXT;
    if (CS.TABANKER) CS.TABANKER->PREV = nullptr;
  } else if (C->NEXT) {
    C->PREV->NEXT = C->NEXT;
    C->NEXT->PREV = C->PREV;
  } else {
    C->PREV->NEXT = nullptr;
  }
}

// Drops C from the dialogs' selection so that it never holds a deleted chart.
void unselect(ChartStore& CS, const TABTYPE* C) {
  int k = 0;
  for (int j = 0; j < CS.GHOWMUCH && j <= MAXCHARTS; ++j)
    if (CS.GTPARRAY[j] != C) CS.GTPARRAY[k++] = CS.GTPARRAY[j];
  for (int j = k; j <= MAXCHARTS && j < CS.GHOWMUCH; ++j) CS.GTPARRAY[j] = nullptr;
  CS.GHOWMUCH = static_cast<std::int16_t>(k);
}

// Links the fresh block B at the end of a time series.
void link_times_block(RunTimes& R, BLOCKPTRTYPE b) {
  if (R.last) {
    b->BNUM = static_cast<std::int16_t>(R.last->BNUM + 1);
    R.last->NEXT = b;
  } else {
    R.first = b;
  }
  R.last = b;
}

// Appends a fresh block to a time series; false when none can be had.
bool extend_times(ChartStore& CS, RunTimes& R) {
  BLOCKPTRTYPE b = make_block(CS);
  if (!b) return false;
  link_times_block(R, b);
  return true;
}

// Links the fresh block B at the end of T's chain.
void link_chart_block(TABTYPE& T, BLOCKPTRTYPE b) {
  if (T.last_block) {
    b->BNUM = static_cast<std::int16_t>(T.last_block->BNUM + 1);
    T.last_block->NEXT = b;
  } else {
    T.PDATA = b;
  }
  T.last_block = b;
  b->HOME = &T;
}

// True when the next value of T opens a block.
bool opens_block(const TABTYPE& T) { return !T.PDATA || chart_length(T) % kSlots == 0; }

// Stores V as the next value of T, whose block for it is there; FIRST when T held
// no value before.
void store_value(TABTYPE& T, double V, bool FIRST) {
  if (FIRST) {
    T.ENDIND = T.STARTIND;
    T.PDATA->TAB[0] = V;
    return;
  }
  T.last_block->TAB[(T.ENDIND - T.STARTIND + 1) % kSlots] = V;
  ++T.ENDIND;
}

// The block holding value I of a chain, or nil.
const BLOCKTYPE* block_of(const BLOCKTYPE* first, std::int32_t I) {
  for (std::int32_t n = I / kSlots; first && n > 0; --n) first = first->NEXT;
  return first;
}

}  // namespace

ChartStore::~ChartStore() {
  DELALLCHARTS(*this);
  end_run_times(*this);
}

TABPTRTYPE GETTABPTR(ChartStore& CS) {
  if (CS.GCHARTS >= MAXCHARTS) return nullptr;
  if (free_bytes(CS) < CHARTHEADERRESERVE) return nullptr;
  TABPTRTYPE T = CS.heap().make<TABTYPE>();
  if (!T) return nullptr;
  CS.used += sizeof(TABTYPE);
  ++CS.GCHARTS;
  if (CS.recording_times) {
    T->times = CS.recording_times;
    ++T->times->users;
  }
  return T;
}

void INSERTTPTR(ChartStore& CS, TABPTRTYPE T) {
  T->NEXT = nullptr;
  T->PREV = TLAST(CS);
  if (T->PREV)
    T->PREV->NEXT = T;
  else
    CS.TABANKER = T;
}

BLOCKPTRTYPE APPENDBLOCK(ChartStore& CS, TABPTRTYPE T) {
  BLOCKPTRTYPE b = make_block(CS);
  if (b) link_chart_block(*T, b);
  return b;
}

bool append_chart_value(ChartStore& CS, TABTYPE& T, double V) {
  const bool first = !T.PDATA;
  if (opens_block(T) && !APPENDBLOCK(CS, &T)) return false;
  store_value(T, V, first);
  return true;
}

bool chart_room(const ChartStore& CS, int N) { return CS.GCHARTS + N <= MAXCHARTS; }

MSGCODE append_chart_row(ChartStore& CS, TABTYPE* const* CHARTS, const double* VALUES, int N,
                         double T) {
  if (N <= 0) return ERROK;
  if (N > MAXCHARTS + 1) return ERRIDX;
  RunTimes* R = CS.recording_times;
  const bool times_open = R && R->count % kSlots == 0;
  int need = times_open ? 1 : 0;
  for (int k = 0; k < N; ++k) need += opens_block(*CHARTS[k]) ? 1 : 0;
  if (!blocks_fit(CS, need)) return CHASTOREFULL;
  // Every block first, so that a refusal leaves the row out entirely.
  std::array<BLOCKPTRTYPE, MAXCHARTS + 2> fresh{};
  for (int i = 0; i < need; ++i) {
    fresh[i] = take_block(CS);
    if (fresh[i]) continue;
    for (int j = 0; j < i; ++j) {
      CS.heap().release(fresh[j]);
      CS.used -= sizeof(BLOCKTYPE);
    }
    return ERRNOMEM;
  }
  int next = 0;
  for (int k = 0; k < N; ++k) {
    TABTYPE& t = *CHARTS[k];
    const bool first = !t.PDATA;
    if (opens_block(t)) link_chart_block(t, fresh[next++]);
    store_value(t, VALUES[k], first);
  }
  if (R) {
    if (times_open) link_times_block(*R, fresh[next++]);
    R->last->TAB[R->count % kSlots] = T;
    ++R->count;
  }
  return ERROK;
}

// The row of a model a .MOD file holds, as before models could be larger.
bool chart_store_full(const ChartStore& CS) { return !blocks_fit(CS, MODFILE_MAXDGL + 2); }

bool begin_run_times(ChartStore& CS) {
  end_run_times(CS);
  if (free_bytes(CS) < CHARTHEADERRESERVE) return false;
  RunTimes* R = CS.heap().make<RunTimes>();
  if (!R) return false;
  CS.used += sizeof(RunTimes);
  R->users = 1;
  CS.recording_times = R;
  return true;
}

bool append_run_time(ChartStore& CS, double T) {
  RunTimes* R = CS.recording_times;
  if (!R) return true;
  const std::int32_t slot = R->count % kSlots;
  if (slot == 0 && !extend_times(CS, *R)) return false;
  R->last->TAB[slot] = T;
  ++R->count;
  return true;
}

void end_run_times(ChartStore& CS) { drop_times(CS, CS.recording_times); }

bool chart_time(const TABTYPE& T, std::int32_t I, double& TIME) {
  if (!T.times || I < 0 || I >= T.times->count) return false;
  const BLOCKTYPE* b = block_of(T.times->first, I);
  if (!b) return false;
  TIME = b->TAB[I % kSlots];
  return true;
}

BlockCursor BlockCursor::times(const TABTYPE& T) {
  if (!T.times) return {};
  return {T.times->first, T.times->count};
}

bool TSEEK(const ChartStore& CS, std::int16_t TNR, TABPTRTYPE& TPTR) {
  TPTR = nullptr;
  if (TNR < 0 || !CS.TABANKER) return false;
  TABPTRTYPE t = CS.TABANKER;
  int n = 0;
  while (t->NEXT && n < TNR) {
    t = t->NEXT;
    ++n;
  }
  if (n < TNR) return false;
  TPTR = t;
  return true;
}

TABPTRTYPE TLAST(const ChartStore& CS) {
  TABPTRTYPE t = CS.TABANKER;
  while (t && t->NEXT) t = t->NEXT;
  return t;
}

std::int32_t chart_length(const TABTYPE& T) { return T.PDATA ? T.ENDIND - T.STARTIND + 1 : 0; }

void DELCHARTS(ChartStore& CS, TPARRAY CTAB, std::int16_t HOWMUCH) {
  const int n = HOWMUCH < 0 ? 0 : (HOWMUCH > MAXCHARTS + 1 ? MAXCHARTS + 1 : HOWMUCH);
  for (int j = 0; j < n; ++j) {
    TABPTRTYPE C = CTAB[j];
    // A chart already deleted (listed twice) is no longer in the chain.
    if (!C || !in_chain(CS, C)) continue;
    unlink_chart(CS, C);
    unselect(CS, C);
    release_chart(CS, C);
    --CS.GCHARTS;
  }
}

void DELLASTCHARTS(ChartStore& CS) {
  TPARRAY last = {};
  int n = 0;
  for (TABPTRTYPE t = TLAST(CS); t && n < CS.GLASTSIM && n <= MAXCHARTS; t = t->PREV) last[n++] = t;
  DELCHARTS(CS, last, static_cast<std::int16_t>(n));
}

void DELALLCHARTS(ChartStore& CS) {
  TABPTRTYPE t = CS.TABANKER;
  while (t) {
    TABPTRTYPE next = t->NEXT;
    release_chart(CS, t);
    t = next;
  }
  CS.TABANKER = nullptr;
  CS.GCHARTS = 0;
  CS.GTPARRAY.fill(nullptr);
  CS.GHOWMUCH = 0;
}

void prime_read_cursor(ChartStore& CS, const TABTYPE& T) {
  CS.GPBLOCK = T.PDATA;
  CS.GCHARTIDX = T.STARTIND;
  CS.GFINDEX = 0;
}

double NEXTCHARTVAL(ChartStore& CS, MSGCODE& GERROR) {
  if (CS.GFINDEX > MAXCHSIZE) {
    CS.GPBLOCK = CS.GPBLOCK ? CS.GPBLOCK->NEXT : nullptr;
    CS.GFINDEX = 0;
  }
  double v = -999.0;
  if (CS.GFINDEX < 0 || CS.GFINDEX > MAXCHSIZE || !CS.GPBLOCK)
    GERROR = ERRIDX;
  else
    v = CS.GPBLOCK->TAB[CS.GFINDEX];
  ++CS.GFINDEX;
  return v;
}

void MINMAXCHARTVAL(ChartStore& CS, MSGCODE& GERROR, const TABTYPE& T, double& MINVAL,
                    double& MAXVAL) {
  prime_read_cursor(CS, T);
  MINVAL = MAXVAL = NEXTCHARTVAL(CS, GERROR);
  ++CS.GCHARTIDX;
  while (CS.GCHARTIDX <= T.ENDIND) {
    const double v = NEXTCHARTVAL(CS, GERROR);
    ++CS.GCHARTIDX;
    if (v < MINVAL) MINVAL = v;
    if (v > MAXVAL) MAXVAL = v;
  }
}

}  // namespace zv
