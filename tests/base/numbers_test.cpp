/*
 * Tests how numbers are read and written as text, plus the fixed-width text helpers. MYVAL reads
 * typed text into a double, or refuses it with a code and leaves the value untouched. VKNK records
 * the typed width and decimals in a DIGDOUBLE. DIGSTR, fixed_form, long_exp_form, shortest_text,
 * PREPDIGSTR and BUILDEXPSTR turn doubles back into text. A fixed number read with MYVAL and
 * styled by VKNK must show again, through DIGSTR, exactly as it was typed. The text helpers are
 * checked for cutting, alignment and padding at their fixed widths.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace zv {
namespace {

struct ReadCase {
  const char* text;
  MSGCODE res;
  double value;  // expected when res is 0
};

// Exponents are judged as written and accepted within plus or minus 300, so 1E-300 reads while
// 1E301 and 1e-301 are refused. A lone point reads as zero and keeps its sign. Leading blanks are
// allowed, but trailing blanks, tabs, commas, hex text and the words INF and NAN are not.
const ReadCase kReadCases[] = {
    {"12.345", ERROK, 12.345},
    {"-4.5e+2", ERROK, -450.0},
    {"1e300", ERROK, 1e300},
    {"1E-300", ERROK, 1e-300},
    {"  2.5", ERROK, 2.5},
    {"+7", ERROK, 7.0},
    {"5.", ERROK, 5.0},
    {".5", ERROK, 0.5},
    {".", ERROK, 0.0},
    {"-.", ERROK, -0.0},
    {"3E0", ERROK, 3.0},
    {"2e-0", ERROK, 2.0},
    {"0.1", ERROK, 0.1},
    {"1E301", ERRVALTOOBIG, 0},
    {"1e-301", ERRVALTOOBIG, 0},
    {"1.2.3E5", ERRINVFORMAT, 0},
    {"x1E400", ERRVALTOOBIG, 0},  // the exponent is judged before the whole text
    {"1E", ERRINVFORMAT, 0},
    {"1E+", ERRINVFORMAT, 0},
    {"1E--5", ERRINVFORMAT, 0},
    {"1E5.0", ERRINVFORMAT, 0},
    {"1E99999999999", ERRINVFORMAT, 0},  // exponent is not a 32-bit integer
    {"1.2.3", ERRINVFORMAT, 0},
    {"  ", ERRINVFORMAT, 0},
    {"", ERRINVFORMAT, 0},
    {"2.5 ", ERRINVFORMAT, 0},
    {"- 2", ERRINVFORMAT, 0},
    {"E5", ERRINVFORMAT, 0},
    {"INF", ERRINVFORMAT, 0},
    {"NAN", ERRINVFORMAT, 0},
    {"0x10", ERRINVFORMAT, 0},
    {"1,5", ERRINVFORMAT, 0},
    {"\t1", ERRINVFORMAT, 0},
    // Beyond the double range although the exponent is allowed: refused.
    {"1000000000E300", ERRVALTOOBIG, 0},
    {"-1000000000E300", ERRVALTOOBIG, 0},
    // Below the smallest double: reads as zero rather than failing.
    {"0.0000000000000000000000001E-300", ERROK, 0.0},
};

TEST(MyvalTest, ReadsOrRefusesTypedNumbers) {
  for (const ReadCase& c : kReadCases) {
    // 42.0 is a sentinel: a refused read must leave v at 42.0, which makes any change on failure
    // visible.
    double v = 42.0;
    MSGCODE res = -1;
    MYVAL(c.text, v, res);
    EXPECT_EQ(res, c.res) << '"' << c.text << '"';
    if (c.res == ERROK) {
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(v, 42.0) << "value changed on failure for \"" << c.text << '"';
    }
  }
}

TEST(MyvalTest, NegativeZeroKeepsItsSign) {
  double v = 1.0;
  MSGCODE res = -1;
  MYVAL("-0.0", v, res);
  EXPECT_EQ(res, ERROK);
  EXPECT_TRUE(std::signbit(v));
}

TEST(MyvalTest, ReadsCorrectlyRoundedAndDoesNotReadPastTheText) {
  // The view ends before the "9": the digits after it must not be read.
  const std::string buffer = "0.1000000000000000055511151231257827021181583404541015625E09";
  double v = 0.0;
  MSGCODE res = -1;
  // Dropping the last three characters removes the "E09" exponent text, so only the mantissa
  // digits are read. They must round to the nearest double, 0.1; reading past the view would bring
  // in the exponent.
  MYVAL(std::string_view(buffer).substr(0, buffer.size() - 3), v, res);
  EXPECT_EQ(res, ERROK);
  EXPECT_EQ(v, 0.1);
  // The first five characters are "2.5e1", so 25 is read and the junk outside the view is never
  // looked at.
  MYVAL(std::string_view("2.5e1junk").substr(0, 5), v, res);
  EXPECT_EQ(res, ERROK);
  EXPECT_EQ(v, 25.0);
  MYVAL("4.9406564584124654E-300", v, res);  // many mantissa digits, small value
  EXPECT_EQ(res, ERROK);
  EXPECT_EQ(v, 4.9406564584124654E-300);
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(VknkTest, RecordsTheTypedStyle) {
  struct Case {
    const char* text;
    int vk, nk;
  };
  const Case cases[] = {{"12.345", 3, 3}, {"-5.25", 3, 2}, {"12", 3, 1},    {".5", 1, 1},
                        {"5.", 2, 1},     {"0.10", 2, 2},  {"  2.5", 4, 1}, {"", 1, 1}};
  for (const Case& c : cases) {
    // DIG 3.0 and EXPO true are sentinels: VKNK must clear EXPO for text without an exponent and
    // leave DIG alone. VK comes out as the one-based position of the point, or the length plus one
    // without a point. NK is the count of digits after the point, at least 1: "-5.25" gives 3 and
    // 2, and "12" gives 3 and 1.
    DIGDOUBLE d{3.0, 7, 9, true};
    VKNK(c.text, d);
    EXPECT_EQ(d.VK, c.vk) << c.text;
    EXPECT_EQ(d.NK, c.nk) << c.text;
    EXPECT_FALSE(d.EXPO) << c.text;
    EXPECT_EQ(d.DIG, 3.0) << c.text;
  }
}

TEST(VknkTest, ExponentTextKeepsWidthAndDecimals) {
  for (const char* text : {"-4.5e+2", "1E5"}) {
    // With an exponent in the text, VKNK sets EXPO and keeps the width and decimals already held,
    // here 7 and 9.
    DIGDOUBLE d{0.0, 7, 9, false};
    VKNK(text, d);
    EXPECT_TRUE(d.EXPO) << text;
    EXPECT_EQ(d.VK, 7) << text;
    EXPECT_EQ(d.NK, 9) << text;
  }
}

TEST(VknkTest, TypedFixedNumbersShowAgainAsTyped) {
  for (const char* text : {"12.345", "-5.25", "0.10", "100.0", "3.14159", "-0.0500"}) {
    DIGDOUBLE d = NORMALVKNK;
    MSGCODE res = -1;
    MYVAL(text, d.DIG, res);
    ASSERT_EQ(res, ERROK) << text;
    VKNK(text, d);
    EXPECT_EQ(DIGSTR(d), text);
  }
}

TEST(NumberFormTest, DefaultStyle) {
  EXPECT_EQ(NORMALVKNK.DIG, 0.0);
  EXPECT_EQ(NORMALVKNK.VK, 1);
  EXPECT_EQ(NORMALVKNK.NK, 1);
  EXPECT_FALSE(NORMALVKNK.EXPO);
  EXPECT_EQ(DIGSTR(NORMALVKNK), "0.0");
}

TEST(NumberFormTest, FixedForm) {
  struct Case {
    double v;
    int w, d;
    const char* text;
  };
  // fixed_form pads on the left to at least w characters and rounds to d decimals: 2.5 with w 5
  // gives "  2.5". A result longer than w is not cut, so 12.345 with w 3 stays "12.345".
  const Case cases[] = {
      {12.345, 3, 3, "12.345"},
      {2.5, 5, 1, "  2.5"},
      {-0.05, 1, 4, "-0.0500"},
      {0.0, 6, 2, "  0.00"},
      {99.96, 1, 1, "100.0"},  // carry into a new digit
      {0.125, 1, 2, "0.13"},   // the dropped 5 rounds up
      {12.5, 1, 0, "13"},      // no decimals: no point
      {12.5, 1, -3, "13"},     // negative decimals count as none
      {0.15, 1, 1, "0.1"},     // the double lies below 0.15
      {-0.001, 1, 1, "-0.0"},  // a negative value keeps its sign
      {-0.0, 1, 1, "0.0"},
      {1.0 / 3.0, 1, 25, "0.333333333333333315"},                  // at most 18 decimals
      {123456789012345678901.0, 1, 1, "123456789012345684000.0"},  // zeros past 18 digits
      {1e20, 1, 1, "100000000000000000000.0"},
      {7.0, -4, 1, "7.0"},
      {kNan, 8, 2, "NAN"},
      {kInf, 8, 2, "INF"},
      {-kInf, 8, 2, "-INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_form(c.v, c.w, c.d), c.text) << c.v << " " << c.w << " " << c.d;
  }
}

TEST(NumberFormTest, LongExponentForm) {
  struct Case {
    double v;
    const char* text;
  };
  // The long form is a sign or blank, one digit, a point, fourteen decimals, E, the exponent's
  // sign and four exponent digits. Minus zero prints as plus zero.
  const Case cases[] = {
      {1234.5, " 1.23450000000000E+0003"},
      {-0.001, "-1.00000000000000E-0003"},
      {0.0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {-2.5e9, "-2.50000000000000E+0009"},
      {2.0 / 3.0, " 6.66666666666667E-0001"},
      {9.999999999999999e5, " 1.00000000000000E+0006"},  // rounding carries into the exponent
      {1e-300, " 1.00000000000000E-0300"},
      {5e-324, " 4.94065645841247E-0324"},
      {1.7976931348623157e308, " 1.79769313486232E+0308"},
      {kNan, "NAN"},
      {-kInf, "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(long_exp_form(c.v), c.text) << c.v;
}

TEST(NumberFormTest, ShortestTextReadsBack) {
  // Each shortest text must read back through strtod to the same double with the same sign,
  // including minus zero, the smallest subnormal and the largest double.
  for (double v : {0.1, 1.0 / 3.0, 1e300, 5e-324, -2.5, 1e21, 123456.789,
                   std::numeric_limits<double>::max(), -0.0}) {
    const std::string t = shortest_text(v);
    const double back = std::strtod(t.c_str(), nullptr);
    EXPECT_EQ(back, v) << t;
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << t;
  }
  EXPECT_EQ(shortest_text(0.1), "0.1");
  EXPECT_EQ(shortest_text(kNan), "NAN");
  EXPECT_EQ(shortest_text(-kInf), "-INF");
}

TEST(NumberFormTest, PrepdigstrCompactForm) {
  struct Case {
    double v;
    int maxc;
    const char* text;
  };
  // Fixed results other than zero are right-aligned to MAXC + 1 characters, so 12.5 at 8 gives
  // four blanks and "12.50". Zero gives "0.0" in MAXC characters, and values far from 1 take the
  // unpadded exponent form.
  const Case cases[] = {
      {12.5, 8, "    12.50"},
      {0.05, 8, "   0.0500"},
      {-3.14159, 8, "   -3.142"},
      {0.00001234, 8, " 0.000012"},
      {0.0, 8, "     0.0"},
      {123456.789, 8, "1.23456E+5"},  // E = 5 passes 8 - 4
      {-123456.789, 8, "-1.23456E+5"},
      {12345.678, 8, "  12345.7"},
      {1.0, 8, "    1.000"},
      {-0.5, 8, "   -0.500"},
      {1000.0, 8, "   1000.0"},
      {1e-5, 8, " 0.000010"},  // the double lies just above 1e-5, so E = -4
      {1e300, 8, "1.000E+300"},
      {1e-300, 8, "1.000E-300"},
      {0.5, 6, "  0.500"},
      {2.0, 12, "        2.000"},
      {kNan, 8, "      NAN"},
      {-kInf, 8, "     -INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PREPDIGSTR(c.v, static_cast<std::int16_t>(c.maxc)), c.text) << c.v << " " << c.maxc;
  }
}

TEST(NumberFormTest, BuildexpstrShortExponentForm) {
  // The mantissa keeps MAXC minus 2 significant digits: 8 gives 1.23456, 12 gives 1.234567890 and
  // 5 gives 1.99. The flag puts a minus in front, and the exponent has no leading zeros.
  EXPECT_EQ(BUILDEXPSTR(123456.789, 8, false), "1.23456E+5");
  EXPECT_EQ(BUILDEXPSTR(0.000001234, 8, false), "1.23400E-6");
  EXPECT_EQ(BUILDEXPSTR(123456.789, 8, true), "-1.23456E+5");
  EXPECT_EQ(BUILDEXPSTR(123456.789, 12, false), "1.234567890E+5");
  EXPECT_EQ(BUILDEXPSTR(0.0, 8, false), "0.00000E+0");
  EXPECT_EQ(BUILDEXPSTR(123456.789, 20, false), "   1.23456789000000E+5");  // to MAXC + 2
  EXPECT_EQ(BUILDEXPSTR(-123456.789, 8, false), "-1.23456E+5");  // the sign is not doubled
  EXPECT_EQ(BUILDEXPSTR(199999.99, 5, false), "1.99E+5");        // digits are cut, not rounded
}

TEST(TextHelperTest, Stripzeros) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Trailing zeros after a point are removed but one decimal stays, so "2.0000000000" becomes
  // "2.0". Text with an exponent keeps its zeros.
  const Case cases[] = {{"3.5000000000", "3.5"},
                        {"2.0000000000", "2.0"},
                        {"-0.1250000000", "-0.125"},
                        {"0.0", "0.0"},
                        {"100", "100"},  // no point: an integer keeps its zeros
                        {"1.0E+10", "1.0E+10"},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(STRIPZEROS(c.in), c.out) << c.in;
}

TEST(TextHelperTest, IstrRightAlignsInFour) {
  struct Case {
    int i;
    const char* text;
  };
  // ISTR right-aligns in four characters and keeps only the first four of a longer text: 12345
  // gives "1234" and -32768 gives "-327".
  const Case cases[] = {{7, "   7"},     {-12, " -12"},   {0, "   0"},
                        {12345, "1234"}, {-1234, "-123"}, {-32768, "-327"}};
  for (const Case& c : cases) EXPECT_EQ(ISTR(static_cast<std::int16_t>(c.i)), c.text) << c.i;
}

TEST(TextHelperTest, BlankstrAndCase) {
  EXPECT_EQ(BLANKSTR(3), "   ");
  EXPECT_EQ(BLANKSTR(0), "");
  EXPECT_EQ(BLANKSTR(-5), "");
  // BLANKSTR gives no blanks for a zero or negative count, and at most 255 blanks.
  EXPECT_EQ(BLANKSTR(300).str(), std::string(255, ' '));
  EXPECT_EQ(UPSTRING("abz\xfc"
                     "AZ09_e"),
            "ABZ\xfc"
            "AZ09_E");
  EXPECT_EQ(LOWSTRING("ABZ\xdc"
                      "az09_E"),
            "abz\xdc"
            "az09_e");
}

TEST(TextHelperTest, StripAndNoblank) {
  EXPECT_EQ(STRIP("  a b  "), "a b");
  EXPECT_EQ(STRIP("   "), "");
  EXPECT_EQ(STRIP(""), "");
  EXPECT_EQ(STRIP("\ta\t "), "\ta\t");  // only blanks are removed
  DGLSTYPE d = " a b\tc ";
  NOBLANK(d);
  EXPECT_EQ(d, "ab\tc");
  std::string s = "  x = 1 ";
  NOBLANK(s);
  EXPECT_EQ(s, "x=1");
}

TEST(TextHelperTest, FstyleAlignsAtEqualsSign) {
  struct Case {
    const char* in;
    std::string out;
  };
  // FSTYLE pads before the first "=" so that it stands at index 13, and with no "=" it puts 13
  // blanks in front. A name already reaching past that column is left as it is. The DGLSTYPE and
  // std::string overloads must agree.
  const Case cases[] = {
      {"X=Y+1", "X" + std::string(12, ' ') + "=Y+1"},
      {"A=B=C", "A" + std::string(12, ' ') + "=B=C"},
      {"LONGERNAME123=1", "LONGERNAME123=1"},
      {"VERYLONGNAME12=1", "VERYLONGNAME12=1"},  // already past column 14: not cut
      {"no sign", std::string(13, ' ') + "no sign"},
      {"", std::string(13, ' ')},
  };
  for (const Case& c : cases) {
    DGLSTYPE d = c.in;
    FSTYLE(d);
    EXPECT_EQ(d.str(), c.out) << c.in;
    std::string s = c.in;
    FSTYLE(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
  // A 255-character text gets 13 blanks in front and is cut back to 255, so the "=" lands at index
  // 13 followed by x's.
  DGLSTYPE full = "=" + std::string(254, 'x');
  FSTYLE(full);
  EXPECT_EQ(full.size(), 255u);  // cut at the text's length
  EXPECT_EQ(full.view().substr(13, 2), "=x");
}

TEST(TextHelperTest, LeftofIsFloorWithinThirtyTwoBits) {
  struct Case {
    double d;
    std::int32_t floor;
  };
  // LEFTOF rounds toward minus infinity and clamps to the int32 range; NaN gives 0.
  const Case cases[] = {
      {2.5, 2},
      {-2.5, -3},
      {-2.0, -2},
      {0.0, 0},
      {-0.25, -1},
      {7.0, 7},
      {2147483647.5, 2147483647},
      {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
      // Beyond the range the value is held at the end instead of wrapping.
      {1e10, std::numeric_limits<std::int32_t>::max()},
      {-1e10, std::numeric_limits<std::int32_t>::min()},
      {kNan, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LEFTOF(c.d), c.floor) << c.d;
}

TEST(TextHelperTest, Inrange) {
  EXPECT_TRUE(INRANGE(5, 1, 10));
  EXPECT_TRUE(INRANGE(1, 1, 1));
  EXPECT_FALSE(INRANGE(0, 1, 10));
  EXPECT_FALSE(INRANGE(11, 1, 10));
}

TEST(NumberFormTest, DigstrUsesTheStyleAndIgnoresExponentFlag) {
  // DIGSTR uses VK as the width and NK as the decimals whatever EXPO says. A width of 40 is cut to
  // 32 characters.
  EXPECT_EQ(DIGSTR(DIGDOUBLE{1.5, 1, 1, true}), "1.5");
  EXPECT_EQ(DIGSTR(DIGDOUBLE{-2.25, 6, 3, false}), "-2.250");
  EXPECT_EQ(DIGSTR(DIGDOUBLE{1.0, 40, 1, false}).str(), std::string(32, ' '));  // cut at 32
}

}  // namespace
}  // namespace zv
