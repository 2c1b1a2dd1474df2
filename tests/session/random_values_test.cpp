/*
 * Tests the random-value layer. STRRAND reads "N(mean,sigma)", "R(lo,hi)" or "E(rate,second)" into
 * a descriptor taken from a Heap and validates the parameters; RANDSTR writes a descriptor back as
 * text. The generators draw uniform, normal and exponential values, DISPATCHRANDOM chooses among
 * them by the descriptor's mode using the engine seed_random sets, and RESETRANDOM clears held
 * draws. Every descriptor is returned with PUTRANDPTR, so heap.live() returning to 0 shows that
 * none was leaked.
 */
#include "session/random_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "session/zvdata.h"

namespace zv {
namespace {

// ---- Text form --------------------------------------------------------------

struct ReadCase {
  const char* text;
  bool is_random;
  // Validation code, checked only when is_random is true.
  MSGCODE err;
  RANDMODETYPE mode;
  double p1, p2;
};

// Parameter errors still count as random text: STRRAND returns true with a descriptor and sets
// err. The rejected cases are a negative sigma, lo above hi, a rate of 0 and a negative second
// value for E. The letter may be lower case and blanks may come before the '('. Any other shape,
// including a trailing blank after ')', returns false.
const ReadCase kReadCases[] = {
    {"N(10,2)", true, 0, NORM, 10.0, 2.0},
    {"R(0.5,1.5)", true, 0, EQUAL, 0.5, 1.5},
    {"E(2,0)", true, 0, EXPONENTIAL, 2.0, 0.0},
    {"N(0,0)", true, 0, NORM, 0.0, 0.0},
    {"N(0,-1)", true, ERRNEGSIGMA, NORM, 0.0, -1.0},
    {"R(2,2)", true, 0, EQUAL, 2.0, 2.0},
    {"R(3,2)", true, ERRINVRANDRANGE, EQUAL, 3.0, 2.0},
    {"E(0,0)", true, ERRINVRANDRANGE, EXPONENTIAL, 0.0, 0.0},
    {"E(1,-1)", true, ERRINVRANDRANGE, EXPONENTIAL, 1.0, -1.0},
    {"E(1,0)", true, 0, EXPONENTIAL, 1.0, 0.0},
    {"n (1,2)", true, 0, NORM, 1.0, 2.0},
    {"  r(-1.5, 2e1)", true, 0, EQUAL, -1.5, 20.0},
    {"NORM(1,2)", false, 0, NORM, 0, 0},
    {"N(1;2)", false, 0, NORM, 0, 0},
    {"N(1,2,3)", false, 0, NORM, 0, 0},
    {"N(1,2", false, 0, NORM, 0, 0},
    {"N(1,2) ", false, 0, NORM, 0, 0},
    {"N1,2)", false, 0, NORM, 0, 0},
    {"X(1,2)", false, 0, NORM, 0, 0},
    {"N(a,2)", false, 0, NORM, 0, 0},
    {"N(1,)", false, 0, NORM, 0, 0},
    {"(1,2)", false, 0, NORM, 0, 0},
    {"12.5", false, 0, NORM, 0, 0},
};

class StrrandTest : public testing::TestWithParam<ReadCase> {};

TEST_P(StrrandTest, ReadsFormAndValidates) {
  const ReadCase& c = GetParam();
  Heap heap;
  RANDDESCRPTR p = nullptr;
  // Starts at -1 so the test can see STRRAND overwrite it, including with 0 for valid parameters.
  MSGCODE err = -1;
  EXPECT_EQ(STRRAND(heap, c.text, p, err), c.is_random);
  if (!c.is_random) {
    EXPECT_EQ(heap.live(), 0);  // nothing allocated for a text of another form
    return;
  }
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(err, c.err);
  EXPECT_EQ(p->RMODE, c.mode);
  EXPECT_EQ(p->P1.DIG, c.p1);
  EXPECT_EQ(p->P2.DIG, c.p2);
  // A freshly read descriptor holds no draw yet.
  EXPECT_FALSE(p->RDONE);
  PUTRANDPTR(heap, p);
  EXPECT_EQ(heap.live(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StrrandTest, testing::ValuesIn(kReadCases));

TEST(Strrand, ParameterTextIsCutAtSixteenCharacters) {
  Heap heap;
  RANDDESCRPTR p = nullptr;
  MSGCODE err = 0;
  // The 17th character (the final 9) is not read.
  ASSERT_TRUE(STRRAND(heap, "R(1.00000000000009,123456789012345679)", p, err));
  EXPECT_EQ(p->RLO().DIG, 1.00000000000009);
  EXPECT_EQ(p->RHI().DIG, 1234567890123456.0);
  PUTRANDPTR(heap, p);
}

TEST(Strrand, NoMemoryGivesEmptyDescriptorAndCode104) {
  Heap heap;
  heap.fail_all(true);
  RANDDESCRPTR p = nullptr;
  MSGCODE err = 0;
  // Allocation failure still counts the text as random, but it gives a null descriptor and
  // ERRNOMEM.
  EXPECT_TRUE(STRRAND(heap, "N(1,2)", p, err));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(err, ERRNOMEM);
}

struct WriteCase {
  const char* typed;
  const char* written;
};

// Written form: upper-case letter, no blanks, and the digits typed after the point are kept; a
// whole number gets ".0". Exponents get an upper-case E and lose a '+', so "-4.5e+2" becomes
// "-4.5E2". Reading the text back must reproduce the mode, both values and the same text.
const WriteCase kWriteCases[] = {
    {"N(10.0,2.5)", "N(10.0,2.5)"},
    {"R(0.5,1.5)", "R(0.5,1.5)"},
    {"E(2,0)", "E(2.0,0.0)"},
    {"N(-3.125,0.50)", "N(-3.125,0.50)"},
    {"r( 7,  12.00)", "R(7.0,12.00)"},
    // Values typed with an exponent keep their value.
    {"N(1E-5,2.5e3)", "N(1E-5,2.5E3)"},
    {"R(-4.5e+2,1.25E300)", "R(-4.5E2,1.25E300)"},
};

TEST(Randstr, WritesInTheTypedStyleAndReadsBack) {
  for (const WriteCase& c : kWriteCases) {
    Heap heap;
    RANDDESCRPTR p = nullptr, q = nullptr;
    MSGCODE err = 0;
    ASSERT_TRUE(STRRAND(heap, c.typed, p, err)) << c.typed;
    const STR100 text = RANDSTR(p);
    EXPECT_EQ(text, c.written) << c.typed;
    ASSERT_TRUE(STRRAND(heap, text.view(), q, err)) << text.view();
    EXPECT_EQ(q->RMODE, p->RMODE);
    EXPECT_EQ(q->P1.DIG, p->P1.DIG) << c.typed;
    EXPECT_EQ(q->P2.DIG, p->P2.DIG) << c.typed;
    EXPECT_EQ(RANDSTR(q), text);
    PUTRANDPTR(heap, p);
    PUTRANDPTR(heap, q);
  }
}

TEST(Randstr, LongExponentValueStaysReadable) {
  // The shortest exact text would be longer than the reader takes: fewer digits.
  RANDDESCR d;
  d.RMODE = EQUAL;
  d.P1 = {-1.2345678901234567e-300, 1, 1, true};
  d.P2 = {2.0, 2, 1, false};
  const STR100 text = RANDSTR(&d);
  Heap heap;
  RANDDESCRPTR p = nullptr;
  MSGCODE err = 0;
  ASSERT_TRUE(STRRAND(heap, text.view(), p, err)) << text.view();
  // Fewer digits are written, so only the ratio is held to within 1e-9.
  EXPECT_NEAR(p->RLO().DIG / d.P1.DIG, 1.0, 1e-9) << text.view();
  EXPECT_EQ(p->RHI().DIG, 2.0);
  PUTRANDPTR(heap, p);
}

TEST(Randstr, EmptyDescriptor) { EXPECT_EQ(RANDSTR(nullptr), " Random Ptr NIL"); }

// ---- Generators ---------------------------------------------------------------

TEST(Generators, UniformDrawsStayInRange) {
  RandomEngine gen(1);
  for (int i = 0; i < 10000; ++i) {
    const double u = uniform_random(gen);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    // Bounds are inclusive at the low end and exclusive at the high end; equal bounds return that
    // bound exactly.
    const double e = ERANDOM(gen, -3.0, 5.0);
    ASSERT_GE(e, -3.0);
    ASSERT_LT(e, 5.0);
  }
  EXPECT_EQ(ERANDOM(gen, 2.0, 2.0), 2.0);
}

TEST(Generators, NormalWithZeroSigmaIsTheMean) {
  RandomEngine gen(2);
  ZVDATA zv;
  // With sigma 0 the mean comes back exactly, not approximately.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(NRANDOM(gen, zv.GOPT, 0.0, 0.0), 0.0);
}

// Mean and variance of N draws of GEN_ONE; a fixed seed keeps the figures fixed.
template <class Draw>
void moments(Draw draw, int n, double& mean, double& var) {
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = draw();
    sum += x;
    sum2 += x * x;
  }
  mean = sum / n;
  // Population variance, computed as the mean of squares minus the square of the mean.
  var = sum2 / n - mean * mean;
}

TEST(Generators, NormalHasItsMeanAndSpreadWithinBounds) {
  RandomEngine gen(3);
  ZVDATA zv;
  // sqrt(720)/2 is about 13.42; scaled by sigma 2 this gives about 26.8, so every draw must stay
  // within 10 ± 26.8.
  const double half_width = std::sqrt(720.0) / 2.0 * 2.0;  // sigma 2
  double lo = 1e9, hi = -1e9;
  double mean = 0, var = 0;
  moments(
      [&] {
        const double x = NRANDOM(gen, zv.GOPT, 10.0, 2.0);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        return x;
      },
      100000, mean, var);
  EXPECT_NEAR(mean, 10.0, 0.05);
  EXPECT_NEAR(var, 4.0, 0.2);
  EXPECT_GE(lo, 10.0 - half_width);
  EXPECT_LE(hi, 10.0 + half_width);
}

TEST(Generators, ExponentialIsNeverNegativeAndHasMeanOneOverLambda) {
  // Rates below 1 are where a logarithm of R / lambda turns negative.
  for (double lambda : {0.5, 1.0, 4.0}) {
    RandomEngine gen(4);
    double mean = 0, var = 0;
    bool negative = false;
    moments(
        [&] {
          const double x = EXPRANDOM(gen, lambda, 0.0);
          // signbit also catches -0.0, which compares equal to 0.0.
          negative = negative || x < 0.0 || std::signbit(x);
          return x;
        },
        200000, mean, var);
    EXPECT_FALSE(negative) << lambda;
    // Standard error of the mean is (1/lambda)/447; allow 3 % of the mean.
    EXPECT_NEAR(mean * lambda, 1.0, 0.03) << lambda;
    // An exponential variance is 1/lambda², so var·lambda² should come to about 1.
    EXPECT_NEAR(var * lambda * lambda, 1.0, 0.06) << lambda;
  }
}

TEST(Generators, ExponentialWithoutPositiveRateIsZero) {
  RandomEngine gen(5);
  // A rate of 0 or below draws nothing and returns 0.
  EXPECT_EQ(EXPRANDOM(gen, 0.0, 0.0), 0.0);
  EXPECT_EQ(EXPRANDOM(gen, -1.0, 0.0), 0.0);
}

TEST(Generators, DispatchUsesTheDistributionOfTheMode) {
  ZVDATA zv;
  RANDDESCR d;
  d.P1.DIG = 2.0;
  d.P2.DIG = 3.0;
  // Each mode is paired with a direct call of its generator on a separate engine seeded the same
  // way. DISPATCHRANDOM must return the same sequence, using P1, P2 and, for the normal mode,
  // zv.GOPT.
  const struct {
    RANDMODETYPE mode;
    double (*direct)(RandomEngine&, double, double, double);
  } cases[] = {
      {NORM,
       [](RandomEngine& g, double gopt, double a, double b) { return NRANDOM(g, gopt, a, b); }},
      {EQUAL, [](RandomEngine& g, double, double a, double b) { return ERANDOM(g, a, b); }},
      {EXPONENTIAL, [](RandomEngine& g, double, double a, double b) { return EXPRANDOM(g, a, b); }},
  };
  for (const auto& c : cases) {
    d.RMODE = c.mode;
    seed_random(zv, 77);
    RandomEngine expected(77);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(DISPATCHRANDOM(zv, &d), c.direct(expected, zv.GOPT, 2.0, 3.0)) << int(c.mode);
  }
  // A null descriptor gives 0.
  EXPECT_EQ(DISPATCHRANDOM(zv, nullptr), 0.0);
}

TEST(Generators, SeedMakesDrawsRepeatable) {
  ZVDATA a, b;
  seed_random(a, 2026);
  seed_random(b, 2026);
  RANDDESCR d;
  d.RMODE = NORM;
  d.P2.DIG = 1.0;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(DISPATCHRANDOM(a, &d), DISPATCHRANDOM(b, &d));
}

// ---- Held draws -----------------------------------------------------------------

TEST(Resetrandom, ClearsEveryHeldDraw) {
  ZVDATA zv;
  MODDESCR& m = zv.ACTMOD;
  // Uses the first index, a middle one and MAXVAR itself, so VDESCR has room for at least MAXVAR +
  // 1 entries.
  for (int i : {0, 64, MAXVAR}) {
    m.VDESCR[i].RANDPTR = GETRANDPTR(zv.HEAP);
    m.VDESCR[i].RANDPTR->RDONE = true;
    m.VDESCR[i].RANDPTR->RVAL = 5.0;
  }
  RESETRANDOM(m);
  for (int i : {0, 64, MAXVAR}) {
    EXPECT_FALSE(m.VDESCR[i].RANDPTR->RDONE) << i;
    PUTRANDPTR(zv.HEAP, m.VDESCR[i].RANDPTR);
  }
}

}  // namespace
}  // namespace zv
