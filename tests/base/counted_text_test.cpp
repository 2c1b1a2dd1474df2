/*
 * Checks that the fixed-capacity text types cut text at their capacity on assignment, on append
 * and on copy to a smaller size. Also checks that a fresh ZVDATA holds an undefined model named
 * nomod, with identity tables and GMOD pointing at ACTMOD.
 */
#include "base/counted_text.h"

#include <gtest/gtest.h>

#include "session/zvdata.h"

namespace zv {
namespace {

TEST(CountedText, AssignmentCutsAtCapacity) {
  STR4 t = "abcdefg";
  EXPECT_EQ(t.view(), "abcd");
  t = "xy";
  EXPECT_EQ(t.view(), "xy");
  EXPECT_EQ(t.size(), 2u);
}

TEST(CountedText, AppendCutsAtCapacity) {
  STR4 t = "ab";
  t += "cdef";
  EXPECT_EQ(t.view(), "abcd");
  t += 'z';
  EXPECT_EQ(t.view(), "abcd");
}

TEST(CountedText, CopyBetweenSizesCuts) {
  STR32 long_name = "abcdefghijklmnopqrstuvwxyz";
  STR12 short_name = long_name;
  EXPECT_EQ(short_name.view(), "abcdefghijkl");
}

TEST(ZvData, EmptyModelAtStart) {
  ZVDATA zv;
  EXPECT_FALSE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.ACTMOD.MNAME, "nomod");
  EXPECT_EQ(zv.ACTMOD.NOFVAR, 0);
  // Each CVTAB entry starts equal to its own index, over 0..MAXVAR inclusive.
  for (int i = 0; i <= MAXVAR; ++i) EXPECT_EQ(zv.ACTMOD.CVTAB[i], i);
  for (int i = 0; i <= MAXDGL; ++i) {
    EXPECT_EQ(zv.ACTMOD.CSPTAB[i], nullptr);
    EXPECT_EQ(zv.ACTMOD.CSPSHADOW[i], nullptr);
  }
  EXPECT_EQ(zv.GMOD, &zv.ACTMOD);
  EXPECT_EQ(zv.LANGUAGE, ENGLISH);
}

}  // namespace
}  // namespace zv
