/*
 * Tests of ChartStore, which keeps charts as a doubly linked chain from TABANKER and each chart's
 * values in linked blocks of 301 slots, drawn from a Heap that can be told to refuse an allocation
 * and limited by a byte budget. GETTABPTR only counts a new chart and INSERTTPTR links it.
 * Deleting charts must relink the chain, free blocks and clear every reference the store holds.
 * Between begin_run_times and end_run_times, the charts added share one series of times, and
 * append_chart_row adds a value to each chart plus one time, all or none.
 */
#include "charts/chart_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_test_util.h"
#include "session/zvdata.h"

namespace zv {
namespace {

using testing::add_chart;
using testing::chain_names;
using testing::counting;
using testing::selection;

// Each test gets a fresh heap and store; heap is declared before cs because members are built in
// declaration order and cs is built from it.
class ChartStoreTest : public ::testing::Test {
 protected:
  // Three charts "a", "b", "c" of 1, 2 and 3 values.
  void make_abc() {
    // ASSERT_TRUE in a void helper leaves only the helper, so a test that calls it goes on with
    // whatever pointers were set.
    a = add_chart(cs, "a", {1});
    b = add_chart(cs, "b", {1, 2});
    c = add_chart(cs, "c", {1, 2, 3});
    ASSERT_TRUE(a && b && c);
  }

  Heap heap;
  ChartStore cs{heap};
  TABPTRTYPE a = nullptr, b = nullptr, c = nullptr;
};

// GCHARTS is already 1 while TABANKER is still null, so a chart from GETTABPTR must be passed to
// INSERTTPTR before the chain holds it.
TEST_F(ChartStoreTest, NewChartHasItsStartFields) {
  TABPTRTYPE t = GETTABPTR(cs);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cs.GCHARTS, 1);
  EXPECT_EQ(cs.TABANKER, nullptr);  // counted, not yet linked
  EXPECT_EQ(t->NAME, "Chart");
  EXPECT_EQ(t->FNAME, " - ");
  EXPECT_EQ(t->STARTIND, 0);
  EXPECT_EQ(t->ENDIND, 0);
  EXPECT_EQ(t->PDATA, nullptr);
  EXPECT_TRUE(t->INFO.TXT.empty());
  INSERTTPTR(cs, t);
  EXPECT_EQ(cs.TABANKER, t);
  EXPECT_EQ(TLAST(cs), t);
}

// ENDIND is the last index, not a count: 301 values end at 300, filling slots 0 to 300 of block 0
// with none spare.
TEST_F(ChartStoreTest, ValueOfIndexKLivesInBlockKDiv301SlotKMod301) {
  TABPTRTYPE t = add_chart(cs, "x", counting(301));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ENDIND, 300);
  EXPECT_EQ(t->PDATA->NEXT, nullptr);  // exactly full, no second block yet
  EXPECT_EQ(t->PDATA->TAB[300], 300.0);

  // Index 301 is 301 / 301 = block 1, slot 301 % 301 = 0, so this value needs a second block,
  // numbered 1 and pointing HOME to its chart.
  ASSERT_TRUE(append_chart_value(cs, *t, 301.0));
  BLOCKPTRTYPE second = t->PDATA->NEXT;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->TAB[0], 301.0);
  EXPECT_EQ(second->BNUM, 1);
  EXPECT_EQ(second->HOME, t);
  EXPECT_EQ(t->PDATA->BNUM, 0);
  EXPECT_EQ(t->ENDIND, 301);
  EXPECT_EQ(chart_length(*t), 302);
}

// A chart made from no values has no block yet, so the first APPENDBLOCK becomes PDATA and each
// later one is numbered by its place in the chain.
TEST_F(ChartStoreTest, AppendBlockLinksAtTheEndOfTheChain) {
  TABPTRTYPE t = add_chart(cs, "x", {});
  BLOCKPTRTYPE b0 = APPENDBLOCK(cs, t);
  BLOCKPTRTYPE b1 = APPENDBLOCK(cs, t);
  BLOCKPTRTYPE b2 = APPENDBLOCK(cs, t);
  ASSERT_TRUE(b0 && b1 && b2);
  EXPECT_EQ(t->PDATA, b0);
  EXPECT_EQ(b0->NEXT, b1);
  EXPECT_EQ(b1->NEXT, b2);
  EXPECT_EQ(b2->NEXT, nullptr);
  EXPECT_EQ(b2->BNUM, 2);
}

TEST_F(ChartStoreTest, SeekFindsChartsByPosition) {
  // p starts as a non-null pointer to itself, so the check below shows that a failed TSEEK writes
  // nullptr instead of leaving p as it was.
  TABPTRTYPE p = reinterpret_cast<TABPTRTYPE>(&p);
  EXPECT_FALSE(TSEEK(cs, 0, p));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(TLAST(cs), nullptr);

  a = add_chart(cs, "a", {1});
  EXPECT_TRUE(TSEEK(cs, 0, p));
  EXPECT_EQ(p, a);
  EXPECT_FALSE(TSEEK(cs, 1, p));
  EXPECT_EQ(p, nullptr);

  b = add_chart(cs, "b", {1});
  c = add_chart(cs, "c", {1});
  const struct {
    std::int16_t pos;
    TABPTRTYPE want;
  } cases[] = {{0, a}, {1, b}, {2, c}, {3, nullptr}, {-1, nullptr}};
  for (const auto& k : cases) {
    EXPECT_EQ(TSEEK(cs, k.pos, p), k.want != nullptr) << k.pos;
    EXPECT_EQ(p, k.want) << k.pos;
  }
  EXPECT_EQ(TLAST(cs), c);
}

// Each victim is deleted from its own store; c holds 400 values so it spans two blocks, and the
// checks cover the new head's PREV and the new tail's NEXT.
TEST_F(ChartStoreTest, DeletingOneChartRelinksItsNeighbours) {
  const struct {
    int victim;  // 0 = a, 1 = b, 2 = c
    std::vector<std::string> left;
  } cases[] = {{0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}};
  for (const auto& k : cases) {
    Heap h;
    ChartStore s{h};
    TABPTRTYPE t[3] = {add_chart(s, "a", {1}), add_chart(s, "b", {1, 2}),
                       add_chart(s, "c", counting(400))};
    DELCHARTS(s, selection({t[k.victim]}), 1);
    EXPECT_EQ(chain_names(s), k.left) << k.victim;
    EXPECT_EQ(s.GCHARTS, 2);
    EXPECT_EQ(s.TABANKER->PREV, nullptr);
    EXPECT_EQ(TLAST(s)->NEXT, nullptr);
  }
}

// heap.live() counts allocations still held: three headers and their blocks make more than 3, and
// deletion must bring both it and used back to 0.
TEST_F(ChartStoreTest, DeletingEveryChartEmptiesTheStoreLikeDeleteAll) {
  make_abc();
  const std::int64_t before = heap.live();
  DELCHARTS(cs, selection({c, a, b}), 3);  // order of the selection does not matter
  EXPECT_EQ(cs.TABANKER, nullptr);
  EXPECT_EQ(cs.GCHARTS, 0);
  EXPECT_EQ(cs.used, 0u);
  EXPECT_EQ(heap.live(), 0);
  EXPECT_GT(before, 3);

  make_abc();
  DELALLCHARTS(cs);
  EXPECT_EQ(cs.TABANKER, nullptr);
  EXPECT_EQ(cs.GCHARTS, 0);
  EXPECT_EQ(heap.live(), 0);
}

// The repeated b and the null entry are skipped, so only one chart goes and GCHARTS drops by one.
TEST_F(ChartStoreTest, ChartListedTwiceIsDeletedOnce) {
  make_abc();
  DELCHARTS(cs, selection({b, b, nullptr}), 3);
  EXPECT_EQ(chain_names(cs), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(cs.GCHARTS, 2);
}

// A count of 30000 is cut to the size of the selection table, whose unused entries are null and
// skipped.
TEST_F(ChartStoreTest, CountBeyondTheSelectionTableIsHeldToIt) {
  make_abc();
  DELCHARTS(cs, selection({a}), 30000);
  EXPECT_EQ(chain_names(cs), (std::vector<std::string>{"b", "c"}));
}

// GLASTSIM is the number of charts at the end of the chain that DELLASTCHARTS removes: with four
// charts and 2, c and d go.
TEST_F(ChartStoreTest, DeleteLastChartsTakesTheLastRunFromTheEnd) {
  make_abc();
  add_chart(cs, "d", {1});
  cs.GLASTSIM = 2;
  DELLASTCHARTS(cs);
  EXPECT_EQ(chain_names(cs), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(cs.GLASTSIM, 2);  // left for the caller
  EXPECT_EQ(cs.GCHARTS, 2);

  cs.GLASTSIM = 7;  // more than there are: all go, each once
  DELLASTCHARTS(cs);
  EXPECT_EQ(cs.TABANKER, nullptr);
  EXPECT_EQ(cs.GCHARTS, 0);
  EXPECT_EQ(heap.live(), 0);
}

// The store's own table is passed as the selection, so DELCHARTS compacts GTPARRAY while reading
// it: deleting a and b leaves c first and GHOWMUCH at 1.
TEST_F(ChartStoreTest, DeletedChartsLeaveNoDanglingReferencesInTheStore) {
  make_abc();
  cs.GTPARRAY = selection({a, b, c});
  cs.GHOWMUCH = 3;
  cs.GCHARTPTR = b;
  prime_read_cursor(cs, *b);
  DELCHARTS(cs, cs.GTPARRAY, 2);  // a and b
  EXPECT_EQ(cs.GHOWMUCH, 1);
  EXPECT_EQ(cs.GTPARRAY[0], c);
  EXPECT_EQ(cs.GTPARRAY[1], nullptr);
  EXPECT_EQ(cs.GCHARTPTR, nullptr);
  MSGCODE err = ERROK;
  // -999.0 together with ERRIDX is what the read cursor gives when it has nothing to read.
  EXPECT_EQ(NEXTCHARTVAL(cs, err), -999.0);  // cursor lifted, not reading freed memory
  EXPECT_EQ(err, ERRIDX);
}

// Reading 302 values passes slot 300 of block 0 and reads index 301 from slot 0 of block 1, after
// which GFINDEX is 1.
TEST_F(ChartStoreTest, ReaderCrossesIntoTheNextBlockAfterSlot300) {
  TABPTRTYPE t = add_chart(cs, "x", counting(400));
  prime_read_cursor(cs, *t);
  MSGCODE err = ERROK;
  std::vector<double> got;
  for (int i = 0; i < 302; ++i) got.push_back(NEXTCHARTVAL(cs, err));
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(got, counting(302));
  EXPECT_EQ(cs.GPBLOCK, t->PDATA->NEXT);
  EXPECT_EQ(cs.GFINDEX, 1);
}

// 301 values fill block 0 exactly, so the 302nd read finds no next block.
TEST_F(ChartStoreTest, ReadingPastTheLastBlockGivesIndexError) {
  TABPTRTYPE t = add_chart(cs, "x", counting(301));
  prime_read_cursor(cs, *t);
  MSGCODE err = ERROK;
  for (int i = 0; i < 301; ++i) NEXTCHARTVAL(cs, err);
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(NEXTCHARTVAL(cs, err), -999.0);
  EXPECT_EQ(err, ERRIDX);

  err = ERROK;
  // A chart with no values has no block at all, so the first read already fails and its length is
  // 0.
  TABPTRTYPE empty = add_chart(cs, "e", {});  // its first block never came
  prime_read_cursor(cs, *empty);
  EXPECT_EQ(NEXTCHARTVAL(cs, err), -999.0);
  EXPECT_EQ(err, ERRIDX);
  EXPECT_EQ(chart_length(*empty), 0);
}

// The extremes sit in different blocks: index 5 in block 0 and index 650 in block 2, slot 48; a
// one-value chart gives the same low and high.
TEST_F(ChartStoreTest, MinMaxAcrossBlocks) {
  std::vector<double> v = counting(700);
  v[5] = -3.0;
  v[650] = 1e6;
  TABPTRTYPE t = add_chart(cs, "x", v);
  TABPTRTYPE one = add_chart(cs, "y", {2.5});
  MSGCODE err = ERROK;
  double lo = 0, hi = 0;
  MINMAXCHARTVAL(cs, err, *t, lo, hi);
  EXPECT_EQ(lo, -3.0);
  EXPECT_EQ(hi, 1e6);
  MINMAXCHARTVAL(cs, err, *one, lo, hi);
  EXPECT_EQ(lo, 2.5);
  EXPECT_EQ(hi, 2.5);
  EXPECT_EQ(err, ERROK);
}

// fail_nth(1) refuses only the next allocation; a refused GETTABPTR leaves GCHARTS as it was, and
// later calls succeed.
TEST_F(ChartStoreTest, FailedAllocationsAreEmptyReferences) {
  TABPTRTYPE t = add_chart(cs, "x", counting(301));
  heap.fail_nth(1);
  EXPECT_EQ(GETTABPTR(cs), nullptr);
  EXPECT_EQ(cs.GCHARTS, 1);
  heap.fail_nth(1);
  EXPECT_FALSE(append_chart_value(cs, *t, 1.0));  // needs a second block
  EXPECT_EQ(t->ENDIND, 300);
  EXPECT_EQ(t->PDATA->NEXT, nullptr);
  heap.fail_nth(1);
  EXPECT_EQ(APPENDBLOCK(cs, t), nullptr);
  EXPECT_TRUE(append_chart_value(cs, *t, 301.0));  // and it recovers
  EXPECT_EQ(t->ENDIND, 301);
}

// A block needs CHARTBLOCKRESERVE bytes of headroom under the budget and a header needs
// CHARTHEADERRESERVE; at exactly the reserve the block is granted.
TEST_F(ChartStoreTest, BudgetKeepsTheHeaderAndBlockReserves) {
  TABPTRTYPE t = add_chart(cs, "x", {});
  cs.budget = cs.used + CHARTBLOCKRESERVE - 1;  // a header still fits, a block not
  EXPECT_EQ(APPENDBLOCK(cs, t), nullptr);
  EXPECT_FALSE(append_chart_value(cs, *t, 1.0));
  TABPTRTYPE u = GETTABPTR(cs);
  ASSERT_NE(u, nullptr);
  INSERTTPTR(cs, u);
  cs.budget = cs.used + CHARTBLOCKRESERVE;
  EXPECT_NE(APPENDBLOCK(cs, t), nullptr);
  cs.budget = cs.used + CHARTHEADERRESERVE - 1;
  EXPECT_EQ(GETTABPTR(cs), nullptr);
  EXPECT_EQ(cs.GCHARTS, 2);
}

// chart_room(cs, n) tells whether n more charts fit; at MAXCHARTS only 0 does, and GETTABPTR
// refuses without counting.
TEST_F(ChartStoreTest, StoreHoldsAtMost400Charts) {
  for (int i = 0; i < MAXCHARTS; ++i) ASSERT_NE(add_chart(cs, "c", {1.0}), nullptr) << i;
  EXPECT_EQ(cs.GCHARTS, MAXCHARTS);
  EXPECT_FALSE(chart_room(cs, 1));
  EXPECT_TRUE(chart_room(cs, 0));
  EXPECT_EQ(GETTABPTR(cs), nullptr);
  EXPECT_EQ(cs.GCHARTS, MAXCHARTS);
  cs.GLASTSIM = MAXCHARTS;
  DELLASTCHARTS(cs);
  EXPECT_EQ(cs.GCHARTS, 0);
  EXPECT_TRUE(chart_room(cs, MAXCHARTS));
}

// ---- Simulation times of a run --------------------------------------------

TEST_F(ChartStoreTest, ChartsOfARunShareItsTimes) {
  // The charts added before end_run_times share the run's times; "later" comes after it and has
  // none.
  ASSERT_TRUE(begin_run_times(cs));
  TABPTRTYPE x = add_chart(cs, "x", {});
  TABPTRTYPE y = add_chart(cs, "y", {});
  // 320 rows pass the 301 slots of a block, so the times take two blocks; index 310 gives 0.25 *
  // 310 = 77.5.
  for (int i = 0; i < 320; ++i) {  // a second block of times too
    ASSERT_TRUE(append_chart_value(cs, *x, i));
    ASSERT_TRUE(append_chart_value(cs, *y, -i));
    ASSERT_TRUE(append_run_time(cs, 0.25 * i));
  }
  end_run_times(cs);
  TABPTRTYPE later = add_chart(cs, "z", {1, 2});

  double t = -1;
  EXPECT_TRUE(chart_time(*x, 0, t));
  EXPECT_EQ(t, 0.0);
  EXPECT_TRUE(chart_time(*y, 310, t));
  EXPECT_EQ(t, 77.5);
  EXPECT_FALSE(chart_time(*x, 320, t));
  EXPECT_FALSE(chart_time(*later, 0, t));
  EXPECT_EQ(cs.GCHARTS, 3);  // the times are no chart

  // BlockCursor::times walks a chart's times in order; left() is how many remain, here all 320.
  BlockCursor cur = BlockCursor::times(*y);
  EXPECT_EQ(cur.left(), 320);
  for (int i = 0; i < 320; ++i) {
    ASSERT_TRUE(cur.next(t));
    ASSERT_EQ(t, 0.25 * i);
  }
  EXPECT_FALSE(cur.next(t));

  // Deleting x keeps the shared times for y, and DELALLCHARTS frees them too, leaving live and
  // used at 0.
  DELCHARTS(cs, selection({x}), 1);  // y still needs them
  EXPECT_TRUE(chart_time(*y, 319, t));
  EXPECT_EQ(t, 79.75);
  DELALLCHARTS(cs);
  EXPECT_EQ(heap.live(), 0);
  EXPECT_EQ(cs.used, 0u);
}

TEST_F(ChartStoreTest, TimesWithoutARunAreNotKept) {
  // With no run open, append_run_time succeeds and records nothing.
  EXPECT_TRUE(append_run_time(cs, 1.0));  // nothing to record into
  ASSERT_TRUE(begin_run_times(cs));
  ASSERT_TRUE(begin_run_times(cs));  // a run without charts leaves nothing behind
  end_run_times(cs);
  EXPECT_EQ(heap.live(), 0);
}

TEST_F(ChartStoreTest, TimeBlockThatCannotBeHadIsReported) {
  heap.fail_nth(1);
  EXPECT_FALSE(begin_run_times(cs));
  ASSERT_TRUE(begin_run_times(cs));
  TABPTRTYPE x = add_chart(cs, "x", {1});
  heap.fail_nth(1);
  EXPECT_FALSE(append_run_time(cs, 0.0));
  EXPECT_TRUE(append_run_time(cs, 0.5));
  double t = 0;
  EXPECT_TRUE(chart_time(*x, 0, t));
  EXPECT_EQ(t, 0.5);
}

// A run's rows go in whole or not at all: two charts and the run's times, each at
// the end of a full block, so that the next row needs three new blocks.
TEST_F(ChartStoreTest, ARowGoesInWholeOrNotAtAll) {
  // Each chart and the times hold 301 entries, a full block each, so the row at index 301 needs
  // three new blocks at once.
  struct Case {
    const char* name;
    std::size_t room_in_blocks;  // beyond the reserve the first block must leave
    std::int64_t failing_allocation;
    MSGCODE code;
  };
  const Case cases[] = {
      {"room for all three", 2, 0, ERROK},        {"room for two of three", 1, 0, CHASTOREFULL},
      {"room for none", 0, 0, CHASTOREFULL},      {"heap refuses the second", 2, 2, ERRNOMEM},
      {"heap refuses the third", 2, 3, ERRNOMEM},
  };
  for (const Case& c : cases) {
    Heap h;
    ChartStore s{h};
    ASSERT_TRUE(begin_run_times(s));
    TABPTRTYPE row[2] = {add_chart(s, "x", counting(301)), add_chart(s, "y", counting(301))};
    for (int i = 0; i < 301; ++i) ASSERT_TRUE(append_run_time(s, i));
    // room_in_blocks whole blocks beyond the reserve: two are enough for all three blocks, one is
    // not; a byte less than the reserve leaves room for none.
    s.budget = s.used + CHARTBLOCKRESERVE + c.room_in_blocks * sizeof(BLOCKTYPE);
    if (c.room_in_blocks == 0) s.budget -= 1;
    const std::int64_t live = h.live();
    const std::size_t used = s.used;
    // fail_nth(0) refuses nothing; 2 or 3 refuse an allocation after some blocks of the row were
    // already taken.
    h.fail_nth(c.failing_allocation);
    const double values[2] = {1.5, 2.5};
    // On a refusal the charts and the times keep 301 entries, and the blocks already taken for the
    // row are given back, so live and used match their values before.
    EXPECT_EQ(append_chart_row(s, row, values, 2, 301.0), c.code) << c.name;
    const std::int32_t want = c.code == ERROK ? 302 : 301;
    EXPECT_EQ(chart_length(*row[0]), want) << c.name;
    EXPECT_EQ(chart_length(*row[1]), want) << c.name;
    EXPECT_EQ(BlockCursor::times(*row[0]).left(), want) << c.name;
    if (c.code == ERROK) {
      double t = 0;
      EXPECT_TRUE(chart_time(*row[1], 301, t));
      EXPECT_EQ(t, 301.0);
      EXPECT_EQ(row[1]->last_block->TAB[0], 2.5);
      EXPECT_EQ(h.live(), live + 3) << c.name;
    } else {
      EXPECT_EQ(h.live(), live) << c.name << ": blocks taken for the refused row were kept";
      EXPECT_EQ(s.used, used) << c.name;
    }
    // Only a refusal by the budget marks the store full; a heap refusal does not.
    if (c.code == CHASTOREFULL) {
      EXPECT_TRUE(chart_store_full(s)) << c.name;
    }
    end_run_times(s);
  }
}

// A row within the blocks the charts already have needs no room, and a run
// without charts records nothing.
TEST_F(ChartStoreTest, ARowInsideItsBlocksNeedsNoRoom) {
  // x's first block and the times block both still have free slots, so filling the budget makes
  // the store full while the next row still fits.
  ASSERT_TRUE(begin_run_times(cs));
  TABPTRTYPE row[1] = {add_chart(cs, "x", {1.0})};
  ASSERT_TRUE(append_run_time(cs, 0.0));
  EXPECT_FALSE(chart_store_full(cs));
  cs.budget = cs.used;  // nothing more may be taken
  EXPECT_TRUE(chart_store_full(cs));
  const double v[1] = {7.0};
  EXPECT_EQ(append_chart_row(cs, row, v, 1, 0.5), ERROK);
  EXPECT_EQ(chart_length(*row[0]), 2);
  // A row of zero charts adds no time either: left() stays at the 2 recorded before.
  EXPECT_EQ(append_chart_row(cs, row, v, 0, 1.0), ERROK);
  EXPECT_EQ(BlockCursor::times(*row[0]).left(), 2);
  end_run_times(cs);
}

// ZVDATA owns the heap and the chart store; 1000 values take four blocks, plus a header and the
// times, before the session ends.
TEST(ChartStoreSession, SessionReleasesItsChartsAtTheEnd) {
  // LeakSanitizer reports anything the session forgets to release.
  ZVDATA zv;
  ASSERT_TRUE(begin_run_times(zv.CHARTS));
  ASSERT_NE(add_chart(zv.CHARTS, "x", counting(1000)), nullptr);
  ASSERT_TRUE(append_run_time(zv.CHARTS, 0.0));
  EXPECT_EQ(zv.CHARTS.GCHARTS, 1);
  EXPECT_GT(zv.HEAP.live(), 4);
}

}  // namespace
}  // namespace zv
