// What the fuzz targets share: the input as text, a check that stops the run with
// a message (libFuzzer then keeps the input), a small model to compile conditions
// and policies against, and the well-formedness test of a compiled expression.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "session/zvdata.h"
#include "simulation/conditions.h"

namespace zv::fuzzing {

// Stops the run when COND is false; the check holds whatever NDEBUG says.
#define ZV_FUZZ_CHECK(COND, WHAT)                                      \
  do {                                                                 \
    if (!(COND)) ::zv::fuzzing::fail(__FILE__, __LINE__, #COND, WHAT); \
  } while (false)

// Prints what did not hold and aborts, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* file, int line, const char* cond, std::string_view what) {
  std::fprintf(stderr, "%s:%d: check failed: %s (%.*s)\n", file, line, cond,
               static_cast<int>(what.size()), what.data());
  std::abort();
}

// The fuzzer's bytes as a text of single-byte characters.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// TEXT cut into lines at line feeds (a carriage return before one is dropped).
inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Values the fuzzed formulas meet: zero, signs, tiny and huge magnitudes.
inline double probe_value(int i) {
  static constexpr double kValues[] = {0.0, 1.0, -1.0, 2.5, -1e-300, 1e300, 1e-5, -7.0, 3.0};
  return kValues[static_cast<std::size_t>(i) % std::size(kValues)];
}

// Fills V with probe values.
inline void probe_vector(SVECTORTYPE& V) {
  for (int i = 0; i <= MAXVAR; ++i) V[i] = probe_value(i);
}

// The equations of the model that conditions and policies are compiled against:
// every kind of variable, so that assignments and equation changes can meet each.
inline constexpr const char* kPolicyModel[] = {"x. = -k*x",  "v. = x - c*v", "f = x*2 + g",
                                               "g = sin(v)", "s: = f + 1",   "d& = d + s"};

// Makes kPolicyModel the active model of ZV; false when it cannot be built.
inline bool define_policy_model(ZVDATA& zv) {
  if (!begin_model_build(zv, false)) return false;
  int i = 0;
  for (const char* e : kPolicyModel) zv.DPTR->DGLTAB[i++] = e;
  if (build_model(zv, *zv.DPTR).code != ERROK) {
    discard_built_model(zv);
    return false;
  }
  accept_built_model(zv);
  for (int v = 0; v < zv.ACTMOD.NOFVAR; ++v) zv.ACTMOD.VDESCR[v].VDEFINED = true;
  probe_vector(zv.ACTMOD.SVECTOR);
  probe_vector(zv.ACTMOD.MYVEC);
  return true;
}

// Names of the conditions define_policy_conditions gives the policy model.
inline constexpr const char* kConditionNames[] = {"hot", "HOT", "low", "a", "b1"};

// Gives the active model one condition per name of kConditionNames.
inline void define_policy_conditions(ZVDATA& zv) {
  static constexpr const char* kTexts[] = {"x > 2", "v < x", "f = 0", "s > d", "g < 0.5"};
  for (std::size_t i = 0; i < std::size(kConditionNames); ++i) {
    CONDPTRTYPE c = GETCOND(zv.HEAP);
    if (!c) return;
    c->NAME = kConditionNames[i];
    c->CSTR = kTexts[i];
    zv.ACTMOD.CONDTAB[i] = c;
  }
  CHECKALLCONDS(zv, zv.ACTMOD.CONDTAB);
}

// Operands operator code OP takes, 0 for a code that is no operator.
inline int arity_of(std::int16_t op) { return operator_arity(op); }

// Checks that CS is a complete postfix expression over the NOFVAR variables of
// m: every element in use, known operators and system values, operands in
// range, and exactly one value left. A derivative reference (CDX, then its
// variable) counts as one operand, as the compilers write it.
inline void check_compiled(const CSTABTYPE& CS, int nofvar, std::string_view what) {
  ZV_FUZZ_CHECK(CS.CSLAST >= 0 && CS.CSLAST < CSSIZE - 1, what);
  int depth = 0;
  for (int j = 0; j <= CS.CSLAST; ++j) {
    const CSELETYPE& e = CS.CSTCK[j];
    ZV_FUZZ_CHECK(e.ACTIV, what);
    switch (e.OPTYPE) {
      case OPERATOR:
        if (e.OP == CDX) {
          ZV_FUZZ_CHECK(j < CS.CSLAST && CS.CSTCK[j + 1].OPTYPE == OPERAND, what);
          break;
        }
        {
          // lookup takes its points and their number, the constant before it.
          int takes = arity_of(e.OP);
          if (takes == kCounted) {
            ZV_FUZZ_CHECK(j > 0 && CS.CSTCK[j - 1].OPTYPE == CONSTANT, what);
            takes = 2 * static_cast<int>(CS.CSTCK[j - 1].CVAL) + 2;
          }
          ZV_FUZZ_CHECK(takes > 0, what);
          ZV_FUZZ_CHECK(depth >= takes, what);
          depth -= takes - operator_results(e.OP);
        }
        break;
      case OPERAND:
        ZV_FUZZ_CHECK(e.IDNR >= 0 && e.IDNR < nofvar, what);
        ++depth;
        break;
      case CONSTANT:
        ZV_FUZZ_CHECK(std::isfinite(e.CVAL), what);
        ++depth;
        break;
      case SYSCONST:
        ZV_FUZZ_CHECK(e.SYSVAL <= SYSTEMSTEP, what);
        ++depth;
        break;
      default:
        ZV_FUZZ_CHECK(false, what);
    }
  }
  ZV_FUZZ_CHECK(depth == 1, what);
}

// After an evaluation: either an arithmetic code is pending, or VALUE is a number.
// MALFORMED allows code 102, the evaluator's answer to an expression no compiler writes.
inline void check_evaluation(const ZVDATA& zv, double value, bool malformed,
                             std::string_view what) {
  const MSGCODE c = zv.MATHERR;
  ZV_FUZZ_CHECK(c != ERROK || std::isfinite(value), what);
  ZV_FUZZ_CHECK(c == ERROK || (c >= MATDIVBYZERO && c <= MATSTEPHANGUP) || c == ERRINVREDEF ||
                    c == PASLOOKUPX ||
                    (malformed && c == ERRINVRPN),
                what);
}

// Checks the invariants of an accepted model: variables ordered by kind, one
// compiled equation per equation-defined variable in variable order and none
// behind, CVTAB a permutation, and every compiled equation well formed.
inline void check_model(const MODDESCR& m, std::string_view what) {
  ZV_FUZZ_CHECK(m.NOFVAR >= 0 && m.NOFVAR <= MAXVAR, what);
  const int count = m.equation_count();
  ZV_FUZZ_CHECK(count <= MAXDGL + 1 && count <= m.NOFVAR, what);
  const int ends[] = {m.NOFDGL, m.NOFDGL + m.NOFFUNC, m.NOFDGL + m.NOFFUNC + m.NOFSUBST, count,
                      m.NOFVAR};
  int kind = 0;
  for (int i = 0; i < m.NOFVAR; ++i) {
    while (kind < 4 && i >= ends[kind]) ++kind;
    ZV_FUZZ_CHECK(m.VDESCR[i].VTYPE == kind, what);
  }
  bool seen[MAXVAR + 1] = {};
  for (int i = 0; i < m.NOFVAR; ++i) {
    const int k = m.CVTAB[i];
    ZV_FUZZ_CHECK(k >= 0 && k < m.NOFVAR && !seen[k], what);
    seen[k] = true;
  }
  for (int i = 0; i <= MAXDGL; ++i) {
    if (i >= count) {
      ZV_FUZZ_CHECK(!m.CSPTAB[i], what);
      continue;
    }
    ZV_FUZZ_CHECK(m.CSPTAB[i] && m.CSPTAB[i]->RESNAME == m.VDESCR[i].NAME.view(), what);
    check_compiled(*m.CSPTAB[i], m.NOFVAR, what);
  }
}

}  // namespace zv::fuzzing
