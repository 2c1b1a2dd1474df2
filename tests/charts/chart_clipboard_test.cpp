/*
 * Tests clipboard copying of selected charts: CHARTCLPCOPY builds tab-separated text with CRLF row
 * ends and one closing NUL, and TELLMETHELENGTH must predict its size exactly because the block is
 * sized from it. GVAR adds the name and description rows and GCOMMA switches to a decimal comma,
 * so the cases vary both. A failed block allocation and the bounded CLPMOVE writer are checked as
 * well.
 */
#include "charts/chart_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_test_util.h"

namespace zv {
namespace {

using testing::add_chart;
using testing::counting;
using testing::selection;

using namespace std::string_literals;

class ChartClipboardTest : public ::testing::Test {
 protected:
  // The clipboard text of the selection, checked to be exactly as long as measured.
  std::string copy(const TPARRAY& sel, std::int16_t n) {
    std::string text;
    MSGCODE err = ERROK;
    CHARTCLPCOPY(heap, opt, err, sel, n, text);
    EXPECT_EQ(err, ERROK);
    EXPECT_EQ(static_cast<std::int64_t>(text.size()), TELLMETHELENGTH(opt, sel, n));
    EXPECT_EQ(text.back(), '\0');
    return text;
  }

  Heap heap;
  ChartStore cs{heap};
  ChartExportOptions opt;
};

TEST_F(ChartClipboardTest, OneChartWithoutNames) {
  opt.GVAR = false;
  opt.GCOMMA = false;
  TABPTRTYPE t = add_chart(cs, "X", {0.0, 1.5, 1e9});
  EXPECT_EQ(copy(selection({t}), 1), "0.0\r\n1.5\r\n 1.00000000000000E+0009\r\n\0"s);
  // A copy sets each chart's FNAME to "Clipboard".
  EXPECT_EQ(t->FNAME, "Clipboard");
}

TEST_F(ChartClipboardTest, NamesDescriptionsAndAMissingValue) {
  opt.GCOMMA = false;
  TABPTRTYPE a = add_chart(cs, "A", {1, 2});
  TABPTRTYPE b = add_chart(cs, "B", {0.25, -3, 1e-9});
  // With GVAR on, a names row and a description row, both empty here, come first, and each of
  // their cells ends in a tab. B's third value has no partner in A, so A's cell there is a single
  // space; 1e-9 is below 1e-8 and takes the exponent form.
  EXPECT_EQ(copy(selection({a, b}), 2),
            "A\tB\t\r\n"
            "\t\t\r\n"
            "1.0\t0.25\r\n"
            "2.0\t-3.0\r\n"
            " \t 1.00000000000000E-0009\r\n\0"s);
}

TEST_F(ChartClipboardTest, DecimalComma) {
  opt.GVAR = false;
  TABPTRTYPE t = add_chart(cs, "X", {0.25, -2.5e9});
  EXPECT_EQ(copy(selection({t}), 1), "0,25\r\n-2,50000000000000E+0009\r\n\0"s);
}

// The measured length must be exact for every shape, or the block overflows.
TEST_F(ChartClipboardTest, MeasuredLengthIsExact) {
  std::vector<double> mixed = counting(700);
  // Negative fractions and values of about 1e12 are mixed in so that both number forms and many
  // widths appear.
  for (std::size_t i = 0; i < mixed.size(); i += 7) mixed[i] = -1.0 / (i + 3);
  for (std::size_t i = 3; i < mixed.size(); i += 11) mixed[i] = 1e12 * i;
  TABPTRTYPE a = add_chart(cs, "a-very-long-name", mixed, "with a description");
  TABPTRTYPE b = add_chart(cs, "b", {1, 2, 3});
  TABPTRTYPE e = add_chart(cs, "empty", {});
  const struct {
    bool var, comma;
    TPARRAY sel;
    std::int16_t n;
  } cases[] = {
      {true, true, selection({a, b, e}), 3}, {false, false, selection({b, a}), 2},
      {true, false, selection({e}), 1},      {false, true, selection({}), 0},
      {true, true, selection({b}), 1},
  };
  for (const auto& k : cases) {
    opt.GVAR = k.var;
    opt.GCOMMA = k.comma;
    const std::string text = copy(k.sel, k.n);
    // A NUL before the last byte would mean that part of the measured block was never written.
    EXPECT_EQ(text.find('\0'), text.size() - 1);
  }
}

TEST_F(ChartClipboardTest, NoMemoryForTheBlock) {
  TABPTRTYPE t = add_chart(cs, "X", {1});
  std::string text = "old";
  MSGCODE err = ERROK;
  // The failing allocation is the block's; afterwards text is empty and only the chart's two
  // allocations are live.
  heap.fail_nth(1);
  CHARTCLPCOPY(heap, opt, err, selection({t}), 1, text);
  EXPECT_EQ(err, ERRNOMEM);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(heap.live(), 2);  // the chart's header and block: nothing left behind
}

// CLPMOVE copies until GCLPIDX bytes are filled: "abc" fits, "defgh" is cut after "de" and returns
// false, GLFILL is 5, GPSTRING points at the end, and bytes 5 and 6 are left as they were.
TEST(ClipMove, NeverWritesPastTheBlock) {
  char mem[8] = "#######";
  ClipBlock blk;
  blk.GPMEM = blk.GPSTRING = mem;
  blk.GCLPIDX = 5;
  EXPECT_TRUE(CLPMOVE(blk, "abc"));
  EXPECT_FALSE(CLPMOVE(blk, "defgh"));
  EXPECT_EQ(blk.GLFILL, 5);
  EXPECT_EQ(blk.GPSTRING, mem + 5);
  EXPECT_EQ(std::string(mem, 7), "abcde##");
}

}  // namespace
}  // namespace zv
