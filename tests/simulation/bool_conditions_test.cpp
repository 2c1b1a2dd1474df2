/*
 * Tests trigger expressions over named conditions. MAKEBOOLRPN turns infix text with + as or, * as
 * and, and parentheses into blank-separated postfix text; on failure it sets an error code and
 * returns a nonzero position. BOOLINTERPRET resolves the postfix names to condition-table indices
 * in a fixed BOOLSTACKTYPE and returns the last index, and ISTRUE evaluates that stack against
 * each condition's ACTCOND. BoolTest creates conditions A to D, and the truth-table tests try all
 * 16 combinations.
 */
#include "simulation/bool_conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "simulation/conditions.h"

namespace zv {
namespace {

struct TranslateCase {
  const char* text;
  const char* rpn;  // expected postfix text when code is 0
  MSGCODE code;
};

TEST(MakeBoolRpn, TranslationAndErrors) {
  // * binds tighter than +, and every postfix token is followed by a blank. Names may have up to
  // 12 characters; a 13th gives PASTOKLEN.
  const TranslateCase cases[] = {
      {"a", "a ", ERROK},
      {"a + b * c", "a b c * + ", ERROK},
      {"(a + b) * c", "a b + c * ", ERROK},
      {"a*b+c", "a b * c + ", ERROK},
      {"a*(b+c)*d", "a b c + * d * ", ERROK},
      {"((HOT))", "HOT ", ERROK},
      {"  hot +  Cold  ", "hot Cold + ", ERROK},  // trailing blanks are no token
      {"abcdefghijkl", "abcdefghijkl ", ERROK},
      {"", "", PASINV},
      {"   ", "", PASINV},
      {"a +", "", PASINV},
      {"+ a", "", PASINV},
      {"a * * b", "", PASINV},
      {"a b", "", PASNOEND},
      {"(a", "", PASKZU},
      {"a )", "", PASNOEND},
      {")", "", PASKZU},
      {"(a + b) c", "", PASNOEND},
      {"abcdefghijklm", "", PASTOKLEN},
      {"a + abcdefghijklm", "", PASTOKLEN},
  };
  for (const TranslateCase& c : cases) {
    MSGCODE gerror = ERROK;
    DGLSTYPE rpn;
    // Returns 0 on success and a position above 0 on any error.
    const std::int16_t pos = MAKEBOOLRPN(gerror, c.text, rpn);
    EXPECT_EQ(gerror, c.code) << '"' << c.text << '"';
    if (c.code == ERROK) {
      EXPECT_EQ(pos, 0) << c.text;
      EXPECT_EQ(rpn.view(), c.rpn) << c.text;
    } else {
      EXPECT_GT(pos, 0) << c.text;
    }
  }
}

TEST(MakeBoolRpn, ErrorPositionIsBehindTheOffendingToken) {
  MSGCODE gerror = ERROK;
  DGLSTYPE rpn;
  // In "a b" the second token ends at character 3, so the reported position is 4; a missing
  // operand at the end of "a +" is also reported at 4.
  EXPECT_EQ(MAKEBOOLRPN(gerror, "a b", rpn), 4);
  EXPECT_EQ(MAKEBOOLRPN(gerror, "a +", rpn), 4);
}

// N names joined by "*": 2N - 1 elements.
std::string product_of(int n) {
  std::string s = "c0";
  for (int i = 1; i < n; ++i) s += "*c" + std::to_string(i);
  return s;
}

// 16 names give 31 elements, which are accepted; 17 names give 33, which are refused with
// CSTCOMSTACKOFLOW.
TEST(MakeBoolRpn, AtMostThirtyOneElements) {
  MSGCODE gerror = ERROK;
  DGLSTYPE rpn;
  EXPECT_EQ(MAKEBOOLRPN(gerror, product_of(16), rpn), 0);
  EXPECT_EQ(gerror, ERROK);
  EXPECT_GT(MAKEBOOLRPN(gerror, product_of(17), rpn), 0);
  EXPECT_EQ(gerror, CSTCOMSTACKOFLOW);
}

// A model with conditions A, B, C, D (truth values set directly by the tests).
class BoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
      zv.ACTMOD.CONDTAB[i] = GETCOND(zv.HEAP);
      zv.ACTMOD.CONDTAB[i]->NAME = names[i];
    }
  }

  // Compiles trigger TEXT into stack_; the code.
  MSGCODE compile(const std::string& text) {
    zv.GERROR = ERROK;
    DGLSTYPE rpn;
    // A translation error returns at once, before any reading into stack_.
    if (MAKEBOOLRPN(zv.GERROR, text, rpn) != 0) return zv.GERROR;
    last_ = BOOLINTERPRET(zv, rpn, stack_);
    return zv.GERROR;
  }

  // Sets the truth values of A, B, C, D from the low bits of BITS.
  void set(int bits) {
    // Bit 0 drives A and bit 3 drives D; 0b0110 sets B and C.
    for (int i = 0; i < 4; ++i) zv.ACTMOD.CONDTAB[i]->ACTCOND = (bits >> i) & 1;
  }

  bool value() { return ISTRUE(zv.ACTMOD, stack_, last_); }

  ZVDATA zv;
  BOOLSTACKTYPE stack_;
  std::uint16_t last_ = 0;
};

TEST_F(BoolTest, ReadingResolvesConditionIndices) {
  ASSERT_EQ(compile("A + B * D"), ERROK);
  // "A + B * D" becomes "A B D * +": five elements, so the last index is 4, and D resolves to
  // table index 3.
  ASSERT_EQ(last_, 4);
  EXPECT_EQ(stack_[0].BOPTYPE, CID);
  EXPECT_EQ(stack_[0].ID, 0);
  EXPECT_EQ(stack_[1].ID, 1);
  EXPECT_EQ(stack_[2].ID, 3);
  EXPECT_EQ(stack_[3].BOPTYPE, OPER);
  EXPECT_EQ(stack_[3].OP, MAL);
  EXPECT_EQ(stack_[4].OP, PLUS);
  for (int i = 0; i <= 4; ++i) EXPECT_TRUE(stack_[i].ACTIV);
}

TEST_F(BoolTest, UnknownAndWrongCaseNamesAreNoConditions) {
  EXPECT_EQ(compile("A + a"), IFNOCOND);
  EXPECT_EQ(zv.GRESNAME.view(), "[a]");
  EXPECT_EQ(compile("NONE"), IFNOCOND);
  // After a failed read, last_ is 0, so ISTRUE never indexes outside the stack.
  EXPECT_EQ(last_, 0);  // never an index outside the stack
}

TEST_F(BoolTest, ReaderRefusesMoreElementsThanTheStackHolds) {
  std::string rpn;
  // 32 elements, one more than the 31 the stack holds.
  for (int i = 0; i < 32; ++i) rpn += "A ";
  BOOLINTERPRET(zv, rpn, stack_);
  EXPECT_EQ(zv.GERROR, CSTCOMSTACKOFLOW);
}

TEST_F(BoolTest, TruthTables) {
  struct Case {
    const char* text;
    bool (*expected)(bool a, bool b, bool c, bool d);
  };
  const Case cases[] = {
      {"A", [](bool a, bool, bool, bool) { return a; }},
      {"A + B * C", [](bool a, bool b, bool c, bool) { return a || (b && c); }},
      {"(A + B) * C", [](bool a, bool b, bool c, bool) { return (a || b) && c; }},
      {"A * B + C * D", [](bool a, bool b, bool c, bool d) { return (a && b) || (c && d); }},
      {"A * (B + C * (D + A))",
       [](bool a, bool b, bool c, bool d) { return a && (b || (c && (d || a))); }},
      {"D + C + B + A", [](bool a, bool b, bool c, bool d) { return a || b || c || d; }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(compile(c.text), ERROK) << c.text;
    for (int bits = 0; bits < 16; ++bits) {
      set(bits);
      EXPECT_EQ(value(), c.expected(bits & 1, bits & 2, bits & 4, bits & 8))
          << c.text << " with bits " << bits;
    }
  }
}

TEST_F(BoolTest, FullStackEvaluates) {
  std::string text = "A";
  // Odd i appends "*B" and even i appends "+C": 16 names and 15 operators make 31 elements, the
  // last at index MAXBOOLSIZE.
  for (int i = 1; i < 16; ++i) text += i % 2 ? "*B" : "+C";  // A*B + C*B + ... + C*B
  ASSERT_EQ(compile(text), ERROK);
  ASSERT_EQ(last_, MAXBOOLSIZE);
  set(0b0110);  // B and C
  EXPECT_TRUE(value());
  set(0b0101);  // A and C, no B: every product is false
  EXPECT_FALSE(value());
  set(0b0011);  // A and B: the first product alone
  EXPECT_TRUE(value());
}

TEST_F(BoolTest, EvaluationLeavesTheCompiledStackAlone) {
  ASSERT_EQ(compile("A * B"), ERROK);
  set(0b11);
  EXPECT_TRUE(value());
  EXPECT_TRUE(value());
  // ISTRUE does not overwrite the compiled entries, so the same stack can be evaluated again.
  EXPECT_EQ(stack_[2].BOPTYPE, OPER);
}

TEST_F(BoolTest, MissingConditionReadsFalse) {
  ASSERT_EQ(compile("D + A"), ERROK);
  set(0b1001);
  // Once D is freed, its entry reads false, so "D + A" follows A alone.
  PUTCOND(zv.HEAP, zv.ACTMOD.CONDTAB[3]);  // the table changed without recompiling
  EXPECT_TRUE(value());
  zv.ACTMOD.CONDTAB[0]->ACTCOND = false;
  EXPECT_FALSE(value());
  // A last index beyond MAXBOOLSIZE yields false instead of reading past the stack.
  EXPECT_FALSE(ISTRUE(zv.ACTMOD, stack_, MAXBOOLSIZE + 1));
}

}  // namespace
}  // namespace zv
