// The evaluator against the copy-and-rescan form of the same algorithm (a working
// copy of the whole expression, rescanned from element 0 for every operator) and
// against the same formula written in C++, on the same compiled expressions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/heap.h"
#include "model/parser.h"
#include "model/stack_reader.h"
#include "session/zvdata.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

// ---- The copy-and-rescan evaluation, as first written ---------------------------

// Fetches the operand of the operator at OPI: the nearest active element to its left.
double rescan_prevval(ZVDATA& zv, CSTABTYPE& w, int opi, SVECTORTYPE& sv) {
  int j = opi - 1;
  while (j > 0 && !w.CSTCK[j].ACTIV) --j;
  bool used = true;
  const double v = fetch_operand(zv, w.CSTCK[j], sv, used);
  if (used) w.CSTCK[j].ACTIV = false;
  return v;
}

double rescan_calcrpn(ZVDATA& zv, const CSTABTYPE* cp, SVECTORTYPE& sv) {
  CSTABTYPE w = *cp;
  zv.GRESNAME = w.RESNAME;
  PREPRESNAME(zv.GRESNAME);
  if (w.CSLAST == 0) return rescan_prevval(zv, w, 1, sv);
  int last = 0;
  while (last < w.CSLAST && zv.MATHERR == 0) {
    int i = 0;
    while (w.CSTCK[i].OPTYPE != OPERATOR) ++i;
    const std::int16_t op = w.CSTCK[i].OP;
    const double r = rescan_prevval(zv, w, i, sv);
    const double l = operator_arity(op) == 2 ? rescan_prevval(zv, w, i, sv) : 0.0;
    w.CSTCK[i].CVAL = apply_operator(zv.MATHERR, zv.LNMAX, op, r, l);
    w.CSTCK[i].OPTYPE = CONSTANT;
    last = i;
  }
  return zv.MATHERR != 0 ? 0.0 : w.CSTCK[w.CSLAST].CVAL;
}

// ---- The formulas ---------------------------------------------------------------

// Horner form of a polynomial of degree 19 in x: 77 elements, near the limit of 81.
std::string horner_text() {
  std::string s(19, '(');
  s += "c0";
  for (int i = 1; i < 20; ++i) {
    s += ")*x+c";
    s += std::to_string(i);
  }
  return s;
}

const std::string kFormulas[] = {
    "a*x-b*x*y",                               // 9 elements
    "a*x*(1-x/k)-b*x*y/(1+h*x)+sin(w*t)*amp",  // 29 elements
    horner_text(),                             // 77 elements
};

// One compiled formula in a model whose variables all have values.
struct Compiled {
  std::unique_ptr<ZVDATA> zv = std::make_unique<ZVDATA>();
  CSTABTYPE cs;
  SVECTORTYPE* sv = nullptr;

  explicit Compiled(const std::string& text) {
    zv->DPTR = GETMODDESCR(zv->HEAP);
    DGLSTYPE post;
    if (MAKERPN(zv->GERROR, text, post) != 0) std::abort();
    INTERP(*zv, post, &cs);
    if (zv->GERROR != 0) std::abort();
    MODDESCR& m = *zv->DPTR;
    for (int i = 0; i < m.NOFVAR; ++i) {
      m.VDESCR[i].YETDONE = true;
      m.SVECTOR[i] = 0.25 + 0.01 * i;
    }
    sv = &m.SVECTOR;
  }
  ~Compiled() {
    zv->GMOD = &zv->ACTMOD;
    PUTMODDESCR(zv->HEAP, zv->DPTR);
  }
  double value(std::string_view name) const {
    std::int16_t idx = 0;
    LOOKVAR(*zv->DPTR, name, idx);
    return (*sv)[idx];
  }
};

// ---- Benchmarks -----------------------------------------------------------------

void BM_Evaluator(benchmark::State& state) {
  Compiled c(kFormulas[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(CALCRPN(*c.zv, &c.cs, *c.sv));
  state.SetLabel(std::to_string(c.cs.CSLAST + 1) + " elements");
  if (c.zv->MATHERR != 0) state.SkipWithError("evaluation failed");
}

void BM_CopyAndRescan(benchmark::State& state) {
  Compiled c(kFormulas[state.range(0)]);
  const double expected = CALCRPN(*c.zv, &c.cs, *c.sv);
  double got = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(got = rescan_calcrpn(*c.zv, &c.cs, *c.sv));
  state.SetLabel(std::to_string(c.cs.CSLAST + 1) + " elements");
  if (got != expected) state.SkipWithError("the two evaluations differ");
}

// The values of the formula's variables, which the compiler must reload on every
// pass of a benchmark loop (so the native formulas are not hoisted out of it).
struct Inputs {
  double v[24] = {};
  explicit Inputs(const Compiled& c) {
    const char* names[] = {"a", "b", "x", "y", "k", "h", "w", "t", "amp"};
    for (int i = 0; i < 9; ++i) v[i] = c.value(names[i]);
    for (int i = 0; i < 15; ++i) v[9 + i] = 0.1 * i;
  }
};

// The same formulas in plain C++ (no guards), for scale.
void BM_NativeCpp(benchmark::State& state) {
  Compiled c(kFormulas[state.range(0)]);
  Inputs in(c);
  double coef[20];
  for (int i = 0; i < 20; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "c%d", i);
    coef[i] = c.value(name);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(in.v);
    benchmark::DoNotOptimize(coef);
    const double a = in.v[0], b = in.v[1], x = in.v[2], y = in.v[3], k = in.v[4], h = in.v[5],
                 w = in.v[6], t = in.v[7], amp = in.v[8];
    double r = 0.0;
    switch (state.range(0)) {
      case 0:
        r = a * x - b * x * y;
        break;
      case 1:
        r = a * x * (1 - x / k) - b * x * y / (1 + h * x) + std::sin(w * t) * amp;
        break;
      default:
        r = coef[0];
        for (int i = 1; i < 20; ++i) r = r * x + coef[i];
    }
    benchmark::DoNotOptimize(r);
  }
}

BENCHMARK(BM_Evaluator)->DenseRange(0, 2);
BENCHMARK(BM_CopyAndRescan)->DenseRange(0, 2);
BENCHMARK(BM_NativeCpp)->DenseRange(0, 2);

}  // namespace
}  // namespace zv
