// Hand-built models for the evaluator tests. Formulas are written in postfix
// ("a b + 2 *", "_" for the unary minus, "dx" for a derivative reference, "op:N" for
// a raw operator code), so the element order the evaluator works on is explicit.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/heap.h"
#include "base/model_types.h"
#include "model/stack_reader.h"
#include "session/zvdata.h"

namespace zv::test {

// One variable of a hand-built model; POSTFIX is its equation (empty for parameters).
struct VarDef {
  std::string name;
  VTYPETYPE type = VPAR;
  std::string postfix;
  double value = 0.0;
};

// The element for postfix token TOK; variable names are looked up in M.
inline CSELETYPE element_of(const MODDESCR& m, std::string_view tok) {
  CSELETYPE e;
  e.ACTIV = true;
  SYSVALTYPE sys;
  if (tok == "dx") {
    e.OPTYPE = OPERATOR;
    e.OP = CDX;
  } else if (tok.substr(0, 3) == "op:") {
    e.OPTYPE = OPERATOR;
    e.OP = static_cast<std::int16_t>(std::atoi(std::string(tok.substr(3)).c_str()));
  } else if (std::int16_t op = postfix_operator_code(tok); op != 0) {
    e.OPTYPE = OPERATOR;
    e.OP = op;
  } else if (postfix_system_constant(tok, sys)) {
    e.OPTYPE = SYSCONST;
    e.SYSVAL = sys;
  } else if (std::int16_t idx = 0; LOOKVAR(m, tok, idx)) {
    e.OPTYPE = OPERAND;
    e.IDNR = idx;
  } else {
    const std::string t(tok);
    char* end = nullptr;
    e.OPTYPE = CONSTANT;
    e.CVAL = std::strtod(t.c_str(), &end);
    EXPECT_TRUE(end && *end == '\0') << "unknown postfix token '" << t << "'";
  }
  return e;
}

// The compiled expression of postfix TEXT, with RESNAME as the name it defines.
inline CSTABTYPE postfix(const MODDESCR& m, std::string_view text, std::string_view resname = "") {
  CSTABTYPE cs;
  cs.RESNAME = resname;
  cs.CSLAST = -1;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) cs.CSTCK[++cs.CSLAST] = element_of(m, text.substr(i, j - i));
    i = j;
  }
  return cs;
}

// A model in zv.ACTMOD (which GMOD refers to), variables in the sorted order of
// model construction: equations first by kind, then parameters. Owns its heap records.
class HandModel {
 public:
  HandModel(ZVDATA& zv, const std::vector<VarDef>& vars) : zv_(zv) {
    MODDESCR& m = zv.ACTMOD;
    zv.GMOD = &m;
    m.NOFVAR = static_cast<std::int16_t>(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) declare(static_cast<int>(i), vars[i]);
    for (std::size_t i = 0; i < vars.size(); ++i) {
      if (vars[i].type == VPAR) continue;
      CSPTRTYPE cs = GETCSPTR(zv.HEAP);
      *cs = postfix(m, vars[i].postfix, vars[i].name);
      m.CSPTAB[i] = cs;
    }
  }
  ~HandModel() {
    MODDESCR& m = zv_.ACTMOD;
    for (CSPTRTYPE& cs : m.CSPTAB) PUTCSPTR(zv_.HEAP, cs);
    for (VARDESCRTYPE& v : m.VDESCR) PUTRANDPTR(zv_.HEAP, v.RANDPTR);
  }
  HandModel(const HandModel&) = delete;
  HandModel& operator=(const HandModel&) = delete;

  MODDESCR& model() { return zv_.ACTMOD; }
  // Index of the variable named NAME.
  int at(std::string_view name) const {
    std::int16_t idx = -1;
    EXPECT_TRUE(LOOKVAR(zv_.ACTMOD, name, idx)) << name;
    return idx;
  }
  VARDESCRTYPE& var(std::string_view name) { return zv_.ACTMOD.VDESCR[at(name)]; }
  // Makes parameter NAME random with distribution MODE(P1, P2).
  RANDDESCR& make_random(std::string_view name, RANDMODETYPE mode, double p1, double p2) {
    VARDESCRTYPE& v = var(name);
    v.RANDPTR = GETRANDPTR(zv_.HEAP);
    v.RANDPTR->RMODE = mode;
    v.RANDPTR->P1.DIG = p1;
    v.RANDPTR->P2.DIG = p2;
    v.VATTR = ARAND;
    return *v.RANDPTR;
  }
  // Clears YETDONE of every function and substitution: a new round begins.
  void new_round() {
    MODDESCR& m = zv_.ACTMOD;
    for (int i = 0; i < m.NOFVAR; ++i)
      if (m.VDESCR[i].VTYPE == VFUNC || m.VDESCR[i].VTYPE == VSUBST) m.VDESCR[i].YETDONE = false;
  }

 private:
  // Fills variable slot I and counts it in its kind.
  void declare(int i, const VarDef& s) {
    MODDESCR& m = zv_.ACTMOD;
    VARDESCRTYPE& v = m.VDESCR[i];
    v.NAME = s.name;
    v.VTYPE = s.type;
    v.YETDONE = !(s.type == VFUNC || s.type == VSUBST);
    v.VSTART.DIG = s.value;
    m.SVECTOR[i] = s.value;
    switch (s.type) {
      case VDGL:
        ++m.NOFDGL;
        break;
      case VFUNC:
        ++m.NOFFUNC;
        break;
      case VSUBST:
        ++m.NOFSUBST;
        break;
      case VDIFF:
        ++m.NOFDIFF;
        break;
      case VPAR:
        break;
    }
  }

  ZVDATA& zv_;
};

}  // namespace zv::test
