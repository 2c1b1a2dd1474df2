/*
 * Checks the session's text helpers: the padded lines that list variables, conditions and state
 * changes, the counts and widths derived from those lines, reading and writing loop and
 * window-placement texts, reshaping of number text, elapsed-time text, a delay and file opening.
 * The DisplayTest fixture builds a MODDESCR by hand, and expected lines are made with line(),
 * which pads names the way the display does. Loop and placement parsing run through tables that
 * include malformed input and check what each case leaves behind in the target.
 */
#include "session/display_strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/heap.h"
#include "model/model_builder.h"
#include "session/random_values.h"
#include "session/zvdata.h"

namespace zv {
namespace {

// "NAME" padded to 13 characters, then SEP and TEXT.
std::string line(const std::string& name, const char* sep, const std::string& text) {
  // Names of 13 or more characters get no padding; "abcdefghijkl" has 12, so it gets one space and
  // then " = ", giving "abcdefghijkl  = 2.0".
  return name + std::string(name.size() < 13 ? 13 - name.size() : 0, ' ') + sep + text;
}

class DisplayTest : public ::testing::Test {
 protected:
  // Each test starts from an initialised model, and TearDown hands m back through zv.HEAP, the
  // same heap the tests take records from with GETCOND and the like.
  void SetUp() override { INITMOD(m); }
  void TearDown() override { release_model(zv.HEAP, m); }

  // Variable I named NAME with start value V.
  void var(int i, const char* name, double v, VTYPETYPE type = VPAR) {
    m.VDESCR[i].NAME = name;
    m.VDESCR[i].VSTART.DIG = v;
    m.VDESCR[i].VTYPE = type;
    // NOFVAR grows to cover the highest index set, so setting index 1 on a fresh model makes the
    // count 2.
    if (i >= m.NOFVAR) m.NOFVAR = static_cast<std::int16_t>(i + 1);
  }

  ZVDATA zv;
  MODDESCR m;
  LOOPDESCR loop;
};

TEST_F(DisplayTest, VariableLinesShowTheStartValueInShortForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {2, "2.0"},       {1.5, "1.50"},    {0.05, "0.050"}, {123456789, "1.2345E+8"},
      {0, "0.0"},       {3.001, "3.001"},  // the last digit is no trailing zero
      {10.05, "10.05"}, {-2.5, "-2.50"},  {250, "250.0"},
  };
  for (const Case& c : cases) {
    var(0, "X", c.value);
    EXPECT_EQ(BUILDVARSTR(m, loop, 0), line("X", " = ", c.text)) << c.value;
  }
  var(1, "abcdefghijkl", 2);
  EXPECT_EQ(BUILDVARSTR(m, loop, 1), "abcdefghijkl  = 2.0");
}

TEST_F(DisplayTest, VariableLinesPreferLoopThenRandomText) {
  var(0, "K", 1);
  var(1, "R", 1);
  m.VDESCR[1].RANDPTR = GETRANDPTR(zv.HEAP);
  m.VDESCR[1].RANDPTR->RMODE = EQUAL;
  m.VDESCR[1].RANDPTR->P1 = {0.5, 2, 1, false};
  m.VDESCR[1].RANDPTR->P2 = {1.5, 2, 1, false};
  m.VDESCR[1].VATTR = ARAND;
  bool err = true;
  // Parsing the loop text switches loop.ON on; REF then picks which variable shows the loop text
  // instead of its value.
  ASSERT_TRUE(STRLOOPP("[1.0&10.0]0.5", loop, err));
  ASSERT_FALSE(err);
  loop.REF = 0;
  EXPECT_EQ(BUILDVARSTR(m, loop, 0), line("K", " = ", "[1.0&10.0]0.5"));
  // R has a random descriptor and ARAND, so while the loop points at K its line shows the text
  // RANDSTR makes.
  EXPECT_EQ(BUILDVARSTR(m, loop, 1), line("R", " = ", RANDSTR(m.VDESCR[1].RANDPTR).str()));
  loop.REF = 1;  // the loop wins over the random descriptor
  EXPECT_EQ(BUILDVARSTR(m, loop, 1), line("R", " = ", "[1.0&10.0]0.5"));
  // With the loop off, K falls back to its start value shown in short form.
  loop.ON = false;
  EXPECT_EQ(BUILDVARSTR(m, loop, 0), line("K", " = ", "1.0"));
}

TEST_F(DisplayTest, PolicyLinesCountsAndLongestLines) {
  m.CONDTAB[0] = GETCOND(zv.HEAP);
  m.CONDTAB[0]->NAME = "HOT";
  m.CONDTAB[0]->CSTR = "x > 2";
  // Slots are read by index, so empty slots between filled ones are skipped when counting, and
  // BUILDCONDSTR gives "" for slot 1.
  m.CONDTAB[5] = GETCOND(zv.HEAP);  // gaps are allowed and counted past
  m.CONDTAB[5]->NAME = "COLD";
  m.CONDTAB[5]->CSTR = "x < 2 * k - 1";
  m.VSTATETAB[1] = GETVSTATEREC(zv.HEAP);
  m.VSTATETAB[1]->CHAIN = "HOT + COLD";
  m.VSTATETAB[1]->STATES = "x = 0;";
  m.EQSTATETAB[15] = GETEQSTATEREC(zv.HEAP);
  m.EQSTATETAB[15]->CHAIN = "a_long_trigger_name";
  m.EQSTATETAB[15]->STATES = "x. = 1 {};";

  EXPECT_EQ(BUILDCONDSTR(m, 0), line("HOT", " = ", "x > 2"));
  EXPECT_EQ(BUILDCONDSTR(m, 1), "");
  EXPECT_EQ(BUILDVALSTR(m, 1), line("HOT + COLD", " : ", "x = 0;"));
  EXPECT_EQ(BUILDDGLSTR(m, 15), "a_long_trigger_name : x. = 1 {};");
  EXPECT_EQ(BUILDDGLSTR(m, 16), "");
  EXPECT_EQ(HOWMUCHCONDS(m), 2);
  EXPECT_EQ(HOWMUCHVAL(m), 1);
  EXPECT_EQ(HOWMUCHDGLCHANGE(m), 1);
  EXPECT_EQ(LONGESTCOND(m), static_cast<std::int16_t>(line("COLD", " = ", "x < 2 * k - 1").size()));
  // "HOT + COLD" is padded to 13, then " : " and "x = 0;" follow: 13 + 3 + 6 = 22.
  EXPECT_EQ(LONGESTVAL(m), 22);
  // "a_long_trigger_name" has 19 characters, so no padding: 19 + 3 + 10 = 32.
  EXPECT_EQ(LONGESTDGLCHANGE(m), 32);

  // An empty model gives zero counts and widths, and LASTDGL gives -1 when there is no equation at
  // all.
  MODDESCR empty;
  INITMOD(empty);
  EXPECT_EQ(LONGESTCOND(empty), 0);
  EXPECT_EQ(HOWMUCHVAL(empty), 0);
  EXPECT_EQ(LONGESTVAR(empty, loop), 0);
  EXPECT_EQ(LASTDGL(empty), -1);
  EXPECT_EQ(LONGESTDGL(empty), 0);
}

// The model goes through the real builder, so ACTMOD holds whatever variables it made; NOFTAPES
// counts the REC flags, 0 at first and then 2.
TEST_F(DisplayTest, EquationsAndRecordedVariablesOfABuiltModel) {
  ASSERT_TRUE(begin_model_build(zv, false));
  zv.DPTR->DGLTAB[0] = "x. = -k*x";
  zv.DPTR->DGLTAB[1] = "longname = 2*x + k";
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  const MODDESCR& a = zv.ACTMOD;
  EXPECT_EQ(LASTDGL(a), 1);
  EXPECT_EQ(LONGESTDGL(a), static_cast<std::int16_t>(std::string("longname     = 2*x + k").size()));
  EXPECT_EQ(NOFTAPES(a), 0);
  zv.ACTMOD.VDESCR[0].REC = true;
  zv.ACTMOD.VDESCR[2].REC = true;
  EXPECT_EQ(NOFTAPES(a), 2);
  EXPECT_EQ(LONGESTVAR(a, loop), 19);  // "longname      = 0.0"
}

// err starts opposite to the expected result so each case proves STRLOOPP wrote it, and REF 7 must
// survive. Only text starting with '[' is taken as a loop: without it, even after a leading space,
// the call returns false with no error, while a bracketed text that cannot be read returns true
// with err set and ON left false.
TEST(LoopText, Reading) {
  struct Case {
    const char* text;
    bool is_loop;
    bool err;
    double start, end, step;
  };
  const Case cases[] = {
      {"[1&10]0.5", true, false, 1, 10, 0.5},
      {"[ 1.5 & 2.25 ] 0.25", true, false, 1.5, 2.25, 0.25},
      {"[-3&3]1", true, false, -3, 3, 1},
      {"[1&10]", true, true, 0, 0, 0},
      {"[1;10]0.5", true, true, 0, 0, 0},
      {"[1&10 0.5", true, true, 0, 0, 0},
      {"[a&10]1", true, true, 0, 0, 0},
      {"[1&]1", true, true, 0, 0, 0},
      {"[1&10]x", true, true, 0, 0, 0},
      {"1&10", false, false, 0, 0, 0},
      {"", false, false, 0, 0, 0},
      {" [1&10]0.5", false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LOOPDESCR L;
    L.REF = 7;
    bool err = !c.err;
    EXPECT_EQ(STRLOOPP(c.text, L, err), c.is_loop) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
    EXPECT_EQ(L.REF, 7) << c.text;
    EXPECT_EQ(L.ON, c.is_loop && !c.err) << c.text;
    if (L.ON) {
      EXPECT_EQ(L.LSTART.DIG, c.start) << c.text;
      EXPECT_EQ(L.LEND.DIG, c.end) << c.text;
      EXPECT_EQ(L.LSTEP.DIG, c.step) << c.text;
      EXPECT_EQ(L.LACT.DIG, c.start) << c.text;
    }
  }
}

// PLOOPSTR gives back the digits as they were typed, e.g. "2.50" keeps its two decimals.
TEST(LoopText, WritingKeepsTheTypedStyleAndReadsBack) {
  const char* texts[] = {"[1.0&10.0]0.5", "[0.25&2.50]0.125", "[-1.0&1.0]0.1"};
  for (const char* t : texts) {
    LOOPDESCR L;
    bool err = true;
    ASSERT_TRUE(STRLOOPP(t, L, err));
    ASSERT_FALSE(err);
    EXPECT_EQ(PLOOPSTR(L).view(), t);
  }
  // Values typed in exponent form have no fixed style: they must not turn into 0.0.
  LOOPDESCR L;
  bool err = true;
  ASSERT_TRUE(STRLOOPP("[1E-3&2E-2]1E-3", L, err));
  ASSERT_FALSE(err);
  LOOPDESCR back;
  ASSERT_TRUE(STRLOOPP(PLOOPSTR(L).view(), back, err)) << PLOOPSTR(L).view();
  ASSERT_FALSE(err) << PLOOPSTR(L).view();
  EXPECT_EQ(back.LSTART.DIG, 1e-3);
  EXPECT_EQ(back.LEND.DIG, 2e-2);
  EXPECT_EQ(back.LSTEP.DIG, 1e-3);
}

// Seven fields each ended by '@': x, y, w, h, the two scrolls, then a mode number. Six fields, or
// a missing last '@', change nothing and raise no error. A letter, an empty field or 70000 sets
// kWinPosUnreadable and leaves the descriptor as it was. Mode 0 gives ISOPEN, 5 gives WASCLOSED,
// and 9 or -1 give ISCLOSE.
TEST(WindowPlacement, Reading) {
  struct Case {
    const char* text;
    MSGCODE gerror;
    bool changed;
    WINDESCRTYPE expected;
  };
  const WINDESCRTYPE before{ISOPEN, 1, 2, 3, 4, 5, 6};
  const Case cases[] = {
      {"10@20@300@200@0@0@0@", ERROK, true, {ISOPEN, 10, 20, 300, 200, 0, 0}},
      {" 10 @ -20 @ +300 @200@ 1@2 @ 5 @", ERROK, true, {WASCLOSED, 10, -20, 300, 200, 1, 2}},
      {"10@20@300@200@0@0@", ERROK, false, before},  // six fields only
      {"10@20@300@200@0@0@0", ERROK, false, before},
      {"10@x@300@200@0@0@0@", kWinPosUnreadable, false, before},
      {"10@@300@200@0@0@0@", kWinPosUnreadable, false, before},
      {"10@70000@300@200@0@0@0@", kWinPosUnreadable, false, before},
      {"10@20@300@200@0@0@9@", ERROK, true, {ISCLOSE, 10, 20, 300, 200, 0, 0}},
      {"10@20@300@200@0@0@-1@", ERROK, true, {ISCLOSE, 10, 20, 300, 200, 0, 0}},
  };
  for (const Case& c : cases) {
    WINDESCRTYPE wd = before;
    MSGCODE gerror = ERROK;
    BUILDWINPOS(gerror, c.text, wd);
    EXPECT_EQ(gerror, c.gerror) << c.text;
    EXPECT_EQ(wd.WMODE, c.expected.WMODE) << c.text;
    EXPECT_EQ(wd.X, c.expected.X) << c.text;
    EXPECT_EQ(wd.Y, c.expected.Y) << c.text;
    EXPECT_EQ(wd.W, c.expected.W) << c.text;
    EXPECT_EQ(wd.H, c.expected.H) << c.text;
    EXPECT_EQ(wd.XSCROLL, c.expected.XSCROLL) << c.text;
    EXPECT_EQ(wd.YSCROLL, c.expected.YSCROLL) << c.text;
  }
}

// FORMENDO changes only VFUNC variables: the large function value takes exponent form, while the
// VPAR with the same value keeps its style.
TEST_F(DisplayTest, FormendoRestylesFunctionsOnly) {
  var(0, "f", 123456789, VFUNC);
  var(1, "g", 2.5, VFUNC);
  var(2, "p", 123456789, VPAR);
  FORMENDO(m);
  EXPECT_TRUE(m.VDESCR[0].VSTART.EXPO);
  EXPECT_FALSE(m.VDESCR[1].VSTART.EXPO);
  EXPECT_EQ(m.VDESCR[1].VSTART.VK, 2);
  EXPECT_EQ(m.VDESCR[1].VSTART.NK, 3);
  EXPECT_FALSE(m.VDESCR[2].VSTART.EXPO);
  EXPECT_EQ(m.VDESCR[0].VSTART.DIG, 123456789);  // only the style changes
}

// Pads on the left so the part before the decimal point takes seven characters: "1.5" gets six
// spaces and "-123.25" three, while "1234567.0" already has seven and "12345678.0" has more, so
// both stay as they are.
TEST(TextHelpers, SevenUp) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"1.5", "      1.5"},         {"-123.25", "   -123.25"}, {"1234567.0", "1234567.0"},
      {"12345678.0", "12345678.0"}, {"42", "        42"},      {"", "        "},
  };
  for (const Case& c : cases) {
    STR32 s = c.in;
    SEVENUP(s);
    EXPECT_EQ(s.view(), c.out) << c.in;
  }
}

// A run of the given character at the end shrinks to one: "1.500" becomes "1.50", "2.000" becomes
// "2.0" and "00" becomes "0". The std::string and STR32 versions must agree.
TEST(TextHelpers, ThrowAway) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"2.000", "2.0"}, {"1.500", "1.50"}, {"12.25", "12.25"}, {"3.001", "3.001"},
      {"0", "0"},       {"00", "0"},       {"", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    THROWAWAY(s, '0');
    EXPECT_EQ(s, c.out) << c.in;
    STR32 t = c.in;
    THROWAWAY(t, '0');
    EXPECT_EQ(t.view(), c.out) << c.in;
  }
}

// The last field shows tenths of a millisecond count, so 345 gives "34 msec". 3725432 is 3600000 +
// 120000 + 5000 + 432, giving 1 h, 2 min, 5 s and "43 msec"; hours may go past two digits.
TEST(Utilities, ElapsedTimeText) {
  struct Case {
    std::int32_t ms;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 msec"},
      {7, "7 msec"},
      {345, "34 msec"},
      {1000, "01 sec 0 msec"},
      {59999, "59 sec 99 msec"},
      {60000, "01 min 00 sec 0 msec"},
      {3725432, "01 hrs 02 min 05 sec 43 msec"},
      {360000000, "100 hrs 00 min 00 sec 0 msec"},
  };
  for (const Case& c : cases) EXPECT_EQ(BUILDTIMESTR(c.ms).view(), c.text) << c.ms;
}

// steady_clock is used so a change of the wall clock cannot shorten the measured span.
TEST(Utilities, DelayWaitsAtLeastTheTime) {
  const auto start = std::chrono::steady_clock::now();
  DELAY(25);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

// The clock's tick count makes the file name unique; after the file is removed, the same stream
// reopened on that path must report failure.
TEST(Utilities, OpenFile) {
  const std::filesystem::path p =
      std::filesystem::temp_directory_path() /
      ("zv_openfile_" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  {
    std::ofstream out(p);
    out << "line\n";
  }
  std::ifstream f;
  EXPECT_TRUE(OPENFILE(f, p.string()));
  std::string s;
  std::getline(f, s);
  EXPECT_EQ(s, "line");
  std::filesystem::remove(p);
  EXPECT_FALSE(OPENFILE(f, p.string()));
}

}  // namespace
}  // namespace zv
