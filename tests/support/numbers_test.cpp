#include "support/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zv {
namespace {

struct ReadCase {
  const char* text;
  MSGCODE res;
  double value;  // expected when res is 0
};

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
  MYVAL(std::string_view(buffer).substr(0, buffer.size() - 3), v, res);
  EXPECT_EQ(res, ERROK);
  EXPECT_EQ(v, 0.1);
  MYVAL(std::string_view("2.5e1junk").substr(0, 5), v, res);
  EXPECT_EQ(res, ERROK);
  EXPECT_EQ(v, 25.0);
  MYVAL("4.9406564584124654E-300", v, res);  // many mantissa digits, small value
  EXPECT_EQ(res, ERROK);
  EXPECT_EQ(v, 4.9406564584124654E-300);
}

}  // namespace
}  // namespace zv
