#include "model/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

struct Case {
  const char* formula;
  const char* postfix;  // without the final blank; "" for a failure
  MSGCODE code;
  std::int16_t pos;
};

// Compiles one formula; the postfix text is returned without its final blank.
struct Compiled {
  std::int16_t pos;
  MSGCODE code;
  std::string postfix;
};

Compiled compile(std::string_view formula) {
  MSGCODE gerror = ERROK;
  DGLSTYPE out;
  const std::int16_t pos = MAKERPN(gerror, formula, out);
  std::string text = out.str();
  if (pos == 0) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), ' ') << "postfix text must end with a blank: " << formula;
    text.pop_back();
  }
  return {pos, gerror, text};
}

const Case kAccepted[] = {
    {"a+b*c", "a b c * +", 0, 0},
    {"(a+b)*c", "a b + c *", 0, 0},
    {"a-b-c", "a b - c -", 0, 0},
    {"a/b/c", "a b / c /", 0, 0},
    {"a*b/c+d-e", "a b * c / d + e -", 0, 0},
    {"max(x,2)-y", "x 2 max y -", 0, 0},
    {"-a*b", "a _ b *", 0, 0},
    {"HOCH(x,2)", "x 2 ^", 0, 0},
    {"HOCH(2,x)", "2 x ^", 0, 0},
    {"^(2,x)", "2 x ^", 0, 0},
    {"hoch(2,x)", "2 x ^", 0, 0},
    {"-sin(x)*y", "x sin y * _", 0, 0},
    {"-(x)*y", "x y * _", 0, 0},
    {"-max(a,b)/c", "a b max c / _", 0, 0},
    {"sin(x)", "x sin", 0, 0},
    {"SIN(x)", "x sin", 0, 0},
    {"Sin(x)", "x sin", 0, 0},
    {"-x", "x _", 0, 0},
    {"-2", "2 _", 0, 0},
    {"-(x)", "x _", 0, 0},
    {"- x", "x _", 0, 0},
    {"a*-b", "a b _ *", 0, 0},
    {"a--b", "a b _ -", 0, 0},
    {"max(-a,b)", "a _ b max", 0, 0},
    {"in(a,b)", "a b range", 0, 0},
    {"IEXP(a,2)", "a 2 iexp", 0, 0},
    {"min(a,b)", "a b min", 0, 0},
    {"cos(a)+abs(b)+sqrt(c)+rnd(d)", "a cos b abs + c sqrt + d rnd +", 0, 0},
    {"ln(e)*lg(f)*trnc(g)*sgn(h)", "e ln f lg * g trnc * h sgn *", 0, 0},
    {"max(a+b,c*d)", "a b + c d * max", 0, 0},
    {"((a))", "a", 0, 0},
    {" a + b", "a b +", 0, 0},
    {"a;", "a", 0, 0},
    {"a#", "a", 0, 0},
    {"1E5", "1E5", 0, 0},
    {"1.5", "1.5", 0, 0},
    {".5", ".5", 0, 0},
    {"X.", "X.", 0, 0},  // refused later, by the stack reader
    {"1E-5", "1E 5 -", 0, 0},
    {"abcdefghijkl", "abcdefghijkl", 0, 0},
    {"Range*In(a,b)", "Range a b range *", 0, 0},
    {"dtime*DTIME", "dtime DTIME *", 0, 0},
    {"a_b+x.y", "a_b x.y +", 0, 0},
};

const Case kRefused[] = {
    {"2^x", "", PASNOEND, 3},
    {" a + b ", "", PASNOEND, 8},  // a trailing blank counts as text after the expression
    {"a^b", "", PASNOEND, 3},
    {"a b", "", PASNOEND, 4},
    {"a)", "", PASNOEND, 3},
    {"a;b", "", PASNOEND, 2},
    {";a", "", PASNOEND, 1},
    {"1 2", "", PASNOEND, 4},
    {"(a", "", PASKZU, 3},
    {")", "", PASKZU, 2},
    {"sin(a", "", PASKZU, 6},
    {"sin(a,b)", "", PASKZU, 7},
    {"max(a,b", "", PASKZU, 8},
    {"max(a b)", "", PASCOMMA, 8},
    {"max(a)", "", PASCOMMA, 7},
    {"sin x", "", PASKAUF, 6},
    {"max", "", PASKAUF, 4},
    {"^x", "", PASKAUF, 3},
    {"--x", "", PASUMIN, 3},
    {"-+x", "", PASUMIN, 3},
    {"-", "", PASUMIN, 2},
    {"-iexp(2,3)", "", PASUMIN, 6},
    {"a*-)", "", PASUMIN, 5},
    {"", "", PASINV, 1},
    {"   ", "", PASINV, 4},
    {"*a", "", PASINV, 2},
    {"a+", "", PASINV, 3},
    {"a+,b", "", PASINV, 4},
    // The missing first argument is reported, then replaced by the missing comma.
    {"max(,b)", "", PASCOMMA, 7},
    {",", "", PASINV, 2},
    {"abcdefghijklm", "", PASTOKLEN, 14},
    {"a+abcdefghijklmnop", "", PASTOKLEN, 16},
    // The tokenizer reports the long name, then ")" is missing at the name's start.
    {"(abcdefghijklmn", "", PASKZU, 2},
    {"x$1", "", PASNOIDENT, 4},
    {"a+b!", "", PASNOIDENT, 5},
    {"(a$)", "", PASNOIDENT, 4},
    {"a%", "", PASNOIDENT, 3},
    {"a&", "", PASNOIDENT, 3},
    {"it's", "", PASNOIDENT, 5},
    {"a~", "", PASNOIDENT, 3},
    // Names spelled like postfix operators would reach the stack reader as operators.
    {"range", "", PASNOIDENT, 6},
    {"_", "", PASNOIDENT, 2},
    {"a*_", "", PASNOIDENT, 4},
    {"max(range,1)", "", PASNOIDENT, 10},
    {"a range", "", PASNOIDENT, 8},
    // A lone non-operator terminator would become a nameless parameter.
    {";", "", PASNOIDENT, 1},
    {"a+;", "", PASNOIDENT, 3},
    {"-;", "", PASNOIDENT, 2},
};

class MakerpnAccepts : public testing::TestWithParam<Case> {};

TEST_P(MakerpnAccepts, WritesPostfixOrRefusesAtPosition) {
  const Case& c = GetParam();
  const Compiled r = compile(c.formula);
  EXPECT_EQ(r.pos, c.pos) << c.formula;
  if (c.pos == 0) {
    EXPECT_EQ(r.postfix, c.postfix) << c.formula;
    EXPECT_EQ(r.code, ERROK) << c.formula;
  } else {
    EXPECT_EQ(r.code, c.code) << c.formula;
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, MakerpnAccepts, testing::ValuesIn(kAccepted));

class MakerpnRefuses : public testing::TestWithParam<Case> {};

TEST_P(MakerpnRefuses, LeavesCodeAndReturnsPosition) {
  const Case& c = GetParam();
  const Compiled r = compile(c.formula);
  EXPECT_EQ(r.pos, c.pos) << c.formula;
  EXPECT_EQ(r.code, c.code) << c.formula;
}

INSTANTIATE_TEST_SUITE_P(Formulas, MakerpnRefuses, testing::ValuesIn(kRefused));

TEST(Makerpn, LeavesEarlierErrorAloneOnSuccess) {
  MSGCODE gerror = ERRNOMEM;
  DGLSTYPE out;
  EXPECT_EQ(MAKERPN(gerror, "a+b", out), 0);
  EXPECT_EQ(gerror, ERRNOMEM);
  EXPECT_EQ(out, "a b + ");
}

TEST(Makerpn, StartsAfreshOnEachCall) {
  MSGCODE gerror = ERROK;
  DGLSTYPE out;
  EXPECT_EQ(MAKERPN(gerror, "a b", out), 4);
  gerror = ERROK;
  EXPECT_EQ(MAKERPN(gerror, "x", out), 0);
  EXPECT_EQ(out, "x ");
  EXPECT_EQ(gerror, ERROK);
}

TEST(Makerpn, FormulaMayBeTheOutputText) {
  MSGCODE gerror = ERROK;
  DGLSTYPE text = "max(a,b)*c";
  EXPECT_EQ(MAKERPN(gerror, text.view(), text), 0);
  EXPECT_EQ(text, "a b max c * ");
}

// A formula "n1+n2+..." of names with the given lengths; names differ by their first letter.
std::string sum_of_names(const std::vector<int>& lengths) {
  std::string f;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (i > 0) f += '+';
    f += static_cast<char>('a' + i);
    f += std::string(static_cast<std::size_t>(lengths[i] - 1), 'x');
  }
  return f;
}

TEST(Makerpn, PostfixTextOfExactly255CharactersIsAccepted) {
  // 18 names of 203 characters in all: 203 + 18 blanks + 17 * "+ " = 255.
  std::vector<int> lengths(11, 12);
  lengths.push_back(11);
  lengths.insert(lengths.end(), 6, 10);
  MSGCODE gerror = ERROK;
  DGLSTYPE out;
  EXPECT_EQ(MAKERPN(gerror, sum_of_names(lengths), out), 0);
  EXPECT_EQ(out.size(), 255u);
  EXPECT_EQ(out.view().substr(out.size() - 4), "x + ");
}

TEST(Makerpn, PostfixTextLongerThan255IsRefusedWith91) {
  // One character more than above: only the final "+" no longer fits.
  std::vector<int> lengths(12, 12);
  lengths.insert(lengths.end(), 6, 10);
  const std::string f = sum_of_names(lengths);
  MSGCODE gerror = ERROK;
  DGLSTYPE out;
  EXPECT_EQ(MAKERPN(gerror, f, out), static_cast<std::int16_t>(f.size() + 1));
  EXPECT_EQ(gerror, CSTCOMSTACKOFLOW);
}

TEST(Makerpn, OverflowIsReportedWhereTheTextRanOut) {
  // 19 names of 12: the 18th name no longer fits; it ends at position 18 * 13 - 1.
  const std::string f = sum_of_names(std::vector<int>(19, 12));
  MSGCODE gerror = ERROK;
  DGLSTYPE out;
  EXPECT_EQ(MAKERPN(gerror, f, out), 18 * 13);
  EXPECT_EQ(gerror, CSTCOMSTACKOFLOW);
}

TEST(Makerpn, SyntaxErrorWinsOverOverflow) {
  const std::string f = sum_of_names(std::vector<int>(19, 12)) + ")";
  MSGCODE gerror = ERROK;
  DGLSTYPE out;
  EXPECT_EQ(MAKERPN(gerror, f, out), static_cast<std::int16_t>(f.size() + 1));
  EXPECT_EQ(gerror, PASNOEND);
}

TEST(Makerpn, ReadsOnlyTheFirst255Characters) {
  // The 256th character would be a syntax error if it were read.
  const std::string f = std::string(127, '(') + "a" + std::string(127, ')') + ")";
  ASSERT_EQ(f.size(), 256u);
  MSGCODE gerror = ERROK;
  DGLSTYPE out;
  EXPECT_EQ(MAKERPN(gerror, f, out), 0);
  EXPECT_EQ(out, "a ");
}

// The later functions, the conditional, lookup tables and the time functions. Their
// words stay names wherever no "(" follows, as in models written before them.
const Case kLaterFunctions[] = {
    {"exp(x)", "x exp()", 0, 0},
    {"EXP (x)", "x exp()", 0, 0},
    {"exp*2", "exp 2 *", 0, 0},
    {"-exp", "exp _", 0, 0},
    {"-exp(x)*y", "x exp() y * _", 0, 0},
    {"mod(a,b)-mod", "a b mod() mod -", 0, 0},
    {"atan2(y,x)+tan(a)", "y x atan2() a tan() +", 0, 0},
    {"sinh(a)*cosh(b)/tanh(c)", "a sinh() b cosh() * c tanh() /", 0, 0},
    {"floor(a)+ceil(b)+atan(c)", "a floor() b ceil() + c atan() +", 0, 0},
    {"step(h,t0)", "h t0 acttime step()", 0, 0},
    {"step+1", "step 1 +", 0, 0},
    {"pulse(1,2)", "1 2 acttime pulse()", 0, 0},
    {"pulse(0,1,12)*100", "0 1 12 acttime pulse_every() 100 *", 0, 0},
    {"ramp(s,1)", "s 1 acttime ramp()", 0, 0},
    {"ramp(s,1,5)", "s 1 5 acttime ramp_until()", 0, 0},
    {"lookup(x,0,1,10,2)", "x 0 1 10 2 2 lookup()", 0, 0},
    {"lookup(x,-1,0,a,1,2,5)", "x 1 _ 0 a 1 2 5 3 lookup()", 0, 0},
    {"LOOKUP(x,3,4)", "x 3 4 1 lookup()", 0, 0},
    {"if(x>0,ln(x),0)", "x 0 > if( x ln , 0 )", 0, 0},
    {"if(a<=b and not(c<>d) or e>=1,a,b)", "a b <= c d <> not() and() e 1 >= or() if( a , b )", 0,
     0},
    {"if((a+b)*2=c,1,2)", "a b + 2 * c = if( 1 , 2 )", 0, 0},
    {"if((a<b) and (c<d),1,2)", "a b < c d < and() if( 1 , 2 )", 0, 0},
    {"if(x,if(y,1,2),3)", "x if( y if( 1 , 2 ) , 3 )", 0, 0},
    {"-if(x,1,2)*y", "x if( 1 , 2 ) y * _", 0, 0},
    {"if(x < 1, a, b) + 1", "x 1 < if( a , b ) 1 +", 0, 0},
    {"and+or+not+if", "and or + not + if +", 0, 0},
    {"if(and>or,1,2)", "and or > if( 1 , 2 )", 0, 0},
    {"not(x)", "x not()", 0, 0},
    // Refused: x of a lookup not increasing, at the end of the offending x
    {"lookup(x,1,0,1,1)", "", PASLOOKUPX, 16},
    {"lookup(x,0,0,2,1,1,2)", "", PASLOOKUPX, 20},
    {"lookup(x,1,0,-2,1)", "", PASLOOKUPX, 17},
    {"lookup(x,0,1,1)", "", PASCOMMA, 16},  // a point without its y
    {"lookup(x)", "", PASCOMMA, 10},
    {"step(1)", "", PASCOMMA, 8},
    {"pulse(1,2,3,4)", "", PASKZU, 13},
    {"if(x,1)", "", PASCOMMA, 8},
    // As with max(,b): the missing operand, then the missing comma is reported.
    {"if(x<,1,2)", "", PASCOMMA, 8},
    {"exp(x", "", PASKZU, 6},
    // Comparisons belong to conditions; elsewhere they stay refused as before.
    {"x<1", "", PASNOEND, 2},
    {"max(a<b,1)", "", PASCOMMA, 6},
    {"(a=b)", "", PASKZU, 3},
};

class LaterFunctions : public testing::TestWithParam<Case> {};

TEST_P(LaterFunctions, WritePostfixOrRefuseAtPosition) {
  const Case& c = GetParam();
  const Compiled r = compile(c.formula);
  EXPECT_EQ(r.pos, c.pos) << c.formula;
  EXPECT_EQ(r.code, c.code) << c.formula;
  if (c.pos == 0) {
    EXPECT_EQ(r.postfix, c.postfix) << c.formula;
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, LaterFunctions, testing::ValuesIn(kLaterFunctions));

TEST(Checkident, RefusesEachForbiddenCharacter) {
  EXPECT_TRUE(CHECKIDENT("ABC_1.5"));
  EXPECT_TRUE(CHECKIDENT("X."));
  EXPECT_TRUE(CHECKIDENT(""));
  for (const char c : std::string_view("!$%&'~")) {
    EXPECT_FALSE(CHECKIDENT(std::string("A") + c + "B")) << c;
    EXPECT_FALSE(CHECKIDENT(std::string(1, c) + ".")) << c;
  }
}

}  // namespace
}  // namespace zv
