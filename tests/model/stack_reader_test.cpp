/*
 * Tests the stack reader, which turns the postfix text from MAKERPN into the numbered elements of
 * a compiled-expression record and registers each new name as a parameter of the model being
 * built. Each fixture test allocates a model and one record from the session heap, compiles a
 * formula through both stages and reads back the elements and the variable table. The tests also
 * cover the helpers the reader relies on: token splitting, number and operator recognition, name
 * lookup in variables and equations, and the bracketing of result names for messages.
 */
#include "model/stack_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/heap.h"
#include "model/parser.h"

namespace zv {
namespace {

// A model being built with one compiled-expression record to read into.
class StackReader : public testing::Test {
 protected:
  void SetUp() override {
    zv.DPTR = GETMODDESCR(zv.HEAP);
    csp = GETCSPTR(zv.HEAP);
    ASSERT_NE(zv.DPTR, nullptr);
    ASSERT_NE(csp, nullptr);
  }
  // Freeing the record and the model must bring the heap's live count back to zero, so a test that
  // swaps zv.DPTR has to put the built model back first.
  void TearDown() override {
    PUTCSPTR(zv.HEAP, csp);
    PUTMODDESCR(zv.HEAP, zv.DPTR);
    EXPECT_EQ(zv.HEAP.live(), 0);
  }

  // Compiles formula with both stages; returns GERROR.
  MSGCODE compile(std::string_view formula) {
    DGLSTYPE postfix;
    // GERROR is not cleared here, and MAKERPN leaves an earlier error untouched on success, so a
    // second compile in one test relies on the first having left ERROK.
    EXPECT_EQ(MAKERPN(zv.GERROR, formula, postfix), 0) << formula;
    INTERP(zv, postfix, csp);
    return zv.GERROR;
  }

  // Adds a variable named name to the model being built.
  void add_variable(std::string_view name, VTYPETYPE kind) {
    MODDESCR& m = *zv.DPTR;
    // The new variable goes in at index NOFVAR, the same number the reader would give a name it
    // registers itself.
    m.VDESCR[m.NOFVAR].NAME = name;
    m.VDESCR[m.NOFVAR].VTYPE = kind;
    ++m.NOFVAR;
  }

  const CSELETYPE& element(int i) const { return csp->CSTCK[i]; }

  ZVDATA zv;
  CSPTRTYPE csp = nullptr;
};

TEST_F(StackReader, ReadsEachKindOfElementInOrder) {
  ASSERT_EQ(compile("a+2.5*dtime-sin(b)"), ERROK);
  // The reader records the model it compiled against in GMOD.
  EXPECT_EQ(zv.GMOD, zv.DPTR);
  // Eight elements, so the last index is 7.
  ASSERT_EQ(csp->CSLAST, 7);  // a 2.5 dtime * + b sin -
  for (int i = 0; i <= 7; ++i) EXPECT_TRUE(element(i).ACTIV) << i;
  EXPECT_EQ(element(0).OPTYPE, OPERAND);
  // IDNR is the variable's index in VDESCR: a, the first new name, gets 0 and b gets 1.
  EXPECT_EQ(element(0).IDNR, 0);
  EXPECT_EQ(element(1).OPTYPE, CONSTANT);
  EXPECT_EQ(element(1).CVAL, 2.5);
  EXPECT_EQ(element(2).OPTYPE, SYSCONST);
  EXPECT_EQ(element(2).SYSVAL, DELTATIME);
  EXPECT_EQ(element(3).OPTYPE, OPERATOR);
  EXPECT_EQ(element(3).OP, CMAL);
  EXPECT_EQ(element(4).OP, CPLUS);
  EXPECT_EQ(element(5).OPTYPE, OPERAND);
  EXPECT_EQ(element(5).IDNR, 1);
  EXPECT_EQ(element(6).OP, CSIN);
  EXPECT_EQ(element(7).OP, CMINUS);
  // Elements past CSLAST stay inactive.
  EXPECT_EQ(element(8).ACTIV, false);

  const MODDESCR& m = *zv.DPTR;
  ASSERT_EQ(m.NOFVAR, 2);
  EXPECT_EQ(m.VDESCR[0].NAME, "a");
  EXPECT_EQ(m.VDESCR[0].VTYPE, VPAR);
  EXPECT_EQ(m.VDESCR[1].NAME, "b");
  EXPECT_EQ(m.VDESCR[1].VTYPE, VPAR);
}

struct OperatorCase {
  const char* formula;
  std::int16_t last_op;
};

class StackReaderOperators : public StackReader,
                             public testing::WithParamInterface<OperatorCase> {};

TEST_P(StackReaderOperators, LastElementCarriesTheOperatorCode) {
  const OperatorCase& c = GetParam();
  ASSERT_EQ(compile(c.formula), ERROK) << c.formula;
  const CSELETYPE& last = element(csp->CSLAST);
  EXPECT_EQ(last.OPTYPE, OPERATOR) << c.formula;
  EXPECT_EQ(last.OP, c.last_op) << c.formula;
}

INSTANTIATE_TEST_SUITE_P(
    AllOperators, StackReaderOperators,
    testing::Values(
        OperatorCase{"a*b", CMAL}, OperatorCase{"a+b", CPLUS}, OperatorCase{"a/b", CDURCH},
        OperatorCase{"a-b", CMINUS}, OperatorCase{"hoch(a,b)", CHOCH}, OperatorCase{"sin(a)", CSIN},
        OperatorCase{"cos(a)", CCOS}, OperatorCase{"abs(a)", CABS}, OperatorCase{"sqrt(a)", CSQRT},
        OperatorCase{"rnd(a)", CRND}, OperatorCase{"-a", CUMIN}, OperatorCase{"ln(a)", CLN},
        OperatorCase{"lg(a)", CLG}, OperatorCase{"trnc(a)", CTRNC}, OperatorCase{"max(a,b)", CMAX},
        OperatorCase{"min(a,b)", CMIN}, OperatorCase{"sgn(a)", CSGN},
        OperatorCase{"iexp(a,2)", CIEXP}, OperatorCase{"in(a,b)", CRANGE}));

TEST_F(StackReader, SystemConstantsAreExactNames) {
  ASSERT_EQ(compile("dtime+acttime+sysE+sysPI+sysSTEP+DTIME+syspi"), ERROK);
  const SYSVALTYPE expected[] = {DELTATIME, ACTUALTIME, SYSTEME, SYSTEMPI, SYSTEMSTEP};
  const int positions[] = {0, 1, 3, 5, 7};  // dtime acttime + sysE + sysPI + sysSTEP + ...
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(element(positions[i]).OPTYPE, SYSCONST) << i;
    EXPECT_EQ(element(positions[i]).SYSVAL, expected[i]) << i;
  }
  // Other spellings are ordinary parameters.
  const MODDESCR& m = *zv.DPTR;
  // Only the spellings that differ in case take variable slots; the five exact names become system
  // constants and need none.
  ASSERT_EQ(m.NOFVAR, 2);
  EXPECT_EQ(m.VDESCR[0].NAME, "DTIME");
  EXPECT_EQ(m.VDESCR[1].NAME, "syspi");
}

TEST_F(StackReader, KnownNamesAreReusedAndCaseCounts) {
  add_variable("X", VDGL);
  // The postfix is "X x X * +": X is found at 0, while x differs in case and becomes new variable
  // 1.
  ASSERT_EQ(compile("X+x*X"), ERROK);
  EXPECT_EQ(element(0).IDNR, 0);
  EXPECT_EQ(element(1).IDNR, 1);
  EXPECT_EQ(element(2).IDNR, 0);
  const MODDESCR& m = *zv.DPTR;
  ASSERT_EQ(m.NOFVAR, 2);
  EXPECT_EQ(m.VDESCR[0].VTYPE, VDGL);  // an existing variable keeps its kind
  EXPECT_EQ(m.VDESCR[1].NAME, "x");
  EXPECT_EQ(m.VDESCR[1].VTYPE, VPAR);
}

TEST_F(StackReader, NumbersAndNamesStartingWithAPoint) {
  ASSERT_EQ(compile("1E5+.5"), ERROK);
  EXPECT_EQ(element(0).OPTYPE, CONSTANT);
  // ".5" is read as a name rather than a number, so it becomes the first variable.
  EXPECT_EQ(element(0).CVAL, 100000.0);
  EXPECT_EQ(element(1).OPTYPE, OPERAND);
  EXPECT_EQ(zv.DPTR->VDESCR[0].NAME, ".5");
}

TEST_F(StackReader, SignedExponentIsCutApartAndRefused) {
  // MAKERPN splits this into "1E 5 -", and the reader refuses the first token "1E" as a bad
  // number.
  EXPECT_EQ(compile("1E-5"), ERRVALTOOBIG);
  EXPECT_EQ(zv.GRESNAME, "[1E]");
  EXPECT_EQ(csp->CSLAST, 0);  // the bad element is still completed, then reading stops
  EXPECT_TRUE(element(0).ACTIV);
  EXPECT_FALSE(element(1).ACTIV);
}

TEST_F(StackReader, ExponentBeyond300IsRefused) {
  // An exponent above 300 is refused even though the text is otherwise well formed.
  EXPECT_EQ(compile("a+1E301"), ERRVALTOOBIG);
  EXPECT_EQ(zv.GRESNAME, "[1E301]");
}

TEST_F(StackReader, DerivativeReferenceIsRefusedAtOnce) {
  EXPECT_EQ(compile("a+X."), PASNOIDENT);
  // Nothing is stored for the derivative name, but a, read before it, was already registered.
  EXPECT_EQ(csp->CSLAST, -1);  // not set
  EXPECT_EQ(zv.DPTR->NOFVAR, 1);
}

TEST_F(StackReader, The128thVariableIsTheLast) {
  // After MAXVAR - 1 variables, p fills the last slot at index MAXVAR - 1.
  for (int i = 0; i < MAXVAR - 1; ++i) add_variable("v" + std::to_string(i), VPAR);
  ASSERT_EQ(compile("v0+p"), ERROK);
  EXPECT_EQ(zv.DPTR->NOFVAR, MAXVAR);
  EXPECT_EQ(element(1).IDNR, MAXVAR - 1);

  csp->CSLAST = -1;
  // p is already known, so only q asks for a slot, and there is none left; the count stays at
  // MAXVAR.
  EXPECT_EQ(compile("p+q"), ERRTOOMUCHVAR);
  EXPECT_EQ(zv.DPTR->NOFVAR, MAXVAR);
  EXPECT_EQ(csp->CSLAST, -1);
}

// "a+a+..." with n names: 2n - 1 elements.
std::string sum_of_a(int n) {
  std::string f = "a";
  for (int i = 1; i < n; ++i) f += "+a";
  return f;
}

TEST_F(StackReader, SeventyNineElementsFitEightyDoNot) {
  ASSERT_EQ(compile(sum_of_a(40)), ERROK);
  // 40 names and 39 plus signs give 79 elements, the last at index 78.
  EXPECT_EQ(csp->CSLAST, 78);

  // The unary minus adds an 80th element, which no longer fits; CSLAST is left at 79.
  EXPECT_EQ(compile("-" + sum_of_a(40)), CSTCOMSTACKOFLOW);
  EXPECT_EQ(csp->CSLAST, 79);
}

TEST_F(StackReader, CutTextIsRefusedWithoutReadingPastIt) {
  // Not from MAKERPN, which refuses texts that do not fit; the reader still stops at the end.
  INTERP(zv, DGLSTYPE("a b"), csp);
  EXPECT_EQ(zv.GERROR, CSTCOMSTACKOFLOW);
  EXPECT_EQ(csp->CSLAST, 0);
  EXPECT_EQ(zv.DPTR->NOFVAR, 1);
}

TEST_F(StackReader, EmptyNameIsRefused) {
  // The two blanks in a row yield an empty token between them, which is refused after a has been
  // registered.
  INTERP(zv, DGLSTYPE("a  + "), csp);
  EXPECT_EQ(zv.GERROR, PASNOIDENT);
  EXPECT_EQ(zv.DPTR->NOFVAR, 1);
}

TEST_F(StackReader, MissingRecordOrModelIsReported) {
  INTERP(zv, DGLSTYPE("a "), nullptr);
  EXPECT_EQ(zv.GERROR, CSTCOMSTACKNIL);
  zv.GERROR = ERROK;
  MODDESCRPTR building = zv.DPTR;
  zv.DPTR = nullptr;
  // A missing model gives the same code as a missing record; DPTR is put back so TearDown can free
  // the model.
  INTERP(zv, DGLSTYPE("a "), csp);
  EXPECT_EQ(zv.GERROR, CSTCOMSTACKNIL);
  zv.DPTR = building;
}

TEST(PostfixTokens, NexteleStopsAtTheLastBlank) {
  std::size_t i = 0;
  STR32 t;
  const std::string_view s = "ab cd ef";
  ASSERT_TRUE(NEXTELE(s, i, t));
  EXPECT_EQ(t, "ab");
  ASSERT_TRUE(NEXTELE(s, i, t));
  EXPECT_EQ(t, "cd");
  EXPECT_EQ(i, 6u);
  // "ef" has no blank after it, so the third call fails and leaves both i and t as they were.
  EXPECT_FALSE(NEXTELE(s, i, t));
  EXPECT_EQ(i, 6u);
  EXPECT_EQ(t, "cd");
}

TEST(PostfixTokens, NexteleCutsTokensAt32) {
  const std::string s = std::string(40, 'x') + " ";
  std::size_t i = 0;
  STR32 t;
  ASSERT_TRUE(NEXTELE(s, i, t));
  // The token is cut to 32 characters, but i still moves past the whole token and its blank.
  EXPECT_EQ(t.size(), 32u);
  EXPECT_EQ(i, s.size());
}

TEST(PostfixTokens, BadNumberKeepsTheReadersCode) {
  // The condition reader reports MYVAL's own code, the model reader always 129.
  CSELETYPE e;
  MSGCODE res = ERROK;
  EXPECT_EQ(read_postfix_token("1E", e, res), PostfixTokenKind::BadNumber);
  EXPECT_EQ(res, ERRINVFORMAT);
  EXPECT_EQ(read_postfix_token("1E301", e, res), PostfixTokenKind::BadNumber);
  EXPECT_EQ(res, ERRVALTOOBIG);
  EXPECT_EQ(read_postfix_token("x.", e, res), PostfixTokenKind::Name);
  EXPECT_EQ(res, ERROK);
}

TEST(PostfixTokens, OperatorTextsAndCodesMatchBothWays) {
  // Every code from CMAL to CRANGE except CDX maps to a text that maps back to the same code.
  for (std::int16_t code = CMAL; code <= CRANGE; ++code) {
    const std::string_view text = postfix_operator_text(code);
    if (code == CDX) {
      EXPECT_TRUE(text.empty());
      continue;
    }
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_EQ(postfix_operator_code(text), code) << text;
  }
  // Operator texts are matched exactly, so other spellings give 0.
  EXPECT_EQ(postfix_operator_code("Range"), 0);
  EXPECT_EQ(postfix_operator_code("SIN"), 0);
}

TEST(Lookvar, ComparesExactly) {
  MODDESCR m;
  std::int16_t idx = -1;
  EXPECT_FALSE(LOOKVAR(m, "X", idx));
  m.VDESCR[0].NAME = "a";
  m.VDESCR[1].NAME = "X";
  m.VDESCR[2].NAME = "hidden";  // beyond NOFVAR
  m.NOFVAR = 2;
  EXPECT_TRUE(LOOKVAR(m, "X", idx));
  EXPECT_EQ(idx, 1);
  EXPECT_FALSE(LOOKVAR(m, "x", idx));
  EXPECT_FALSE(LOOKVAR(m, "hidden", idx));
  // A failed lookup leaves idx at its last found value, and names beyond NOFVAR are never seen.
  EXPECT_EQ(idx, 1);
}

TEST(Lookequation, SearchesTheEquationsInForce) {
  MODDESCR m;
  std::int16_t idx = -1;
  EXPECT_FALSE(LOOKEQUATION(m, "y", idx));  // no equations at all

  CSTABTYPE y, z, w;
  y.RESNAME = "y";
  z.RESNAME = "z";
  w.RESNAME = "w";
  m.CSPTAB[0] = &y;
  m.CSPTAB[1] = &z;
  m.CSPTAB[2] = &w;  // beyond the equation count
  // With NOFDGL and NOFFUNC at one each, only the first two records are searched, so w at index 2
  // is missed.
  m.NOFDGL = 1;
  m.NOFFUNC = 1;
  EXPECT_TRUE(LOOKEQUATION(m, "z", idx));
  EXPECT_EQ(idx, 1);
  EXPECT_FALSE(LOOKEQUATION(m, "Z", idx));
  EXPECT_FALSE(LOOKEQUATION(m, "w", idx));
  EXPECT_FALSE(LOOKEQUATION(m, "nowhere", idx));
}

TEST(Prepresname, BracketsAndCutsAt32) {
  STR32 s = "x1";
  PREPRESNAME(s);
  // The result stays within 32 characters: 30 characters plus two brackets fit exactly.
  EXPECT_EQ(s, "[x1]");

  const std::string thirty(30, 'n');
  s = thirty;
  PREPRESNAME(s);
  EXPECT_EQ(s.view(), "[" + thirty + "]");

  const std::string name32 = "abcdefghijklmnopqrstuvwxyz012345";
  s = name32;
  PREPRESNAME(s);
  // A 32-character name keeps only "[" and its first 31 characters, so the closing bracket is
  // lost.
  EXPECT_EQ(s.view(), "[" + name32.substr(0, 31));
}

}  // namespace
}  // namespace zv
