#include "simulation/policies.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/numbers.h"
#include "model/stack_reader.h"
#include "simulation/bool_conditions.h"
#include "simulation/conditions.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

// A special word and the statement it stands for.
struct SpecialWord {
  std::string_view word;  // in capitals
  SPECIALSTATEMENT special;
};

// The repeat word has always been spelled without its final T; saved models hold it so.
constexpr SpecialWord kSpecialWords[] = {
    {"$STOP", THATSIT},
    {"$BREAK", BREAK},
    {"$SKIPNOCHART", SKIPNOCHART},
    {"$SNC", SKIPNOCHART},
    {"$SKIPCHART", SKIPCHART},
    {"$SC", SKIPCHART},
    {"$REPEATNOCHART", REPEATNOCHART},
    {"$RNC", REPEATNOCHART},
    {"$REPEATCHAR", REPEATCHART},
    {"$RC", REPEATCHART},
    {"$BELL", BELL},
};

// PREFIX followed by NAME, as the RESNAME of a compiled statement.
STR32 statement_resname(std::string_view prefix, std::string_view name) {
  STR32 r = prefix;
  r += name;
  return r;
}

// The assigned name of "name = ...": stripped and cut to 32 characters.
STR32 assigned_name(std::string_view s, std::size_t eq) {
  return STR32(strip_blanks(s.substr(0, eq)));
}

// The variable kind an equation statement's name suffix asks for; NAME loses the suffix.
VTYPETYPE required_kind(STR32& name) {
  const std::string_view n = name.view();
  const char last = n.empty() ? '\0' : n.back();
  const VTYPETYPE kind = last == '.' ? VDGL : last == '&' ? VDIFF : last == ':' ? VSUBST : VFUNC;
  if (kind != VFUNC) name = strip_blanks(n.substr(0, n.size() - 1));
  return kind;
}

// Compiles "name = expression" of an equation statement into CS, EQIDX its equation.
MSGCODE compile_equation_part(ZVDATA& zv, std::string_view s, CSTABTYPE& CS, std::int16_t& EQIDX) {
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return IFNOSTATEMENT;
  STR32 name = assigned_name(s, eq);
  const VTYPETYPE kind = required_kind(name);
  const MODDESCR& m = *zv.GMOD;
  std::int16_t eqidx = 0, var = 0;
  MSGCODE r = ERROK;
  if (!LOOKEQUATION(m, name, eqidx))
    r = IFEQNOTFOUND;
  else if (!LOOKVAR(m, name, var))
    r = IFVARNOTFOUND;
  else if (m.VDESCR[var].VTYPE != kind)
    r = IFMODENOTFIT;
  if (r != ERROK) {
    name_the_item(zv, name);
    return r;
  }
  EQIDX = eqidx;
  r = BUILDCOMSTACK(zv, s.substr(eq + 1), CS);
  CS.RESNAME = statement_resname("EQ ", name);
  CS.FUNCTYPE = m.CSPTAB[eqidx]->FUNCTYPE;
  return r;
}

// Compiles the else part of an equation statement; it must change the same equation.
MSGCODE compile_else_part(ZVDATA& zv, std::string_view s, EQONESTATE& P) {
  const std::int16_t main_equation = P.EQIDX;
  const MSGCODE r = compile_equation_part(zv, s, P.CSELSE, P.EQIDX);
  if (r != ERROK || P.EQIDX == main_equation) return r;
  // Else the alternative meant for one equation would be installed for the other.
  name_the_item(zv, assigned_name(s, s.find('=')));
  return IFNOALTSTATEMENT;
}

// Splits the statement text into its main part and else part and sets ELSEDEF.
MSGCODE split_else(std::string_view s, std::string_view& main, std::string_view& other,
                   EQALTERNATETYPE& ELSEDEF) {
  main = s;
  other = {};
  ELSEDEF = NOELSE;
  const std::size_t open = s.find('{');
  if (open == std::string_view::npos) return ERROK;
  // The else part closes the statement: text after its "}" would be lost.
  if (s.back() != '}') return IFNOALTSTATEMENT;
  main = strip_blanks(s.substr(0, open));
  other = strip_blanks(s.substr(open + 1, s.size() - open - 2));
  ELSEDEF = other.empty() ? OLDEQ : ISDEFINED;
  return ERROK;
}

// STATES stripped, with a final ";" added when missing.
void normalise_statements(DGLSTYPE& STATES) {
  DGLSTYPE s = strip_blanks(STATES.view());
  if (s.empty() || s[s.size() - 1] != ';') s += ';';
  STATES = s;
}

// Calls EACH(statement) for every statement of the normalised text S until it
// returns an error. A text cut at its limit keeps its last statement without ";".
template <class Each>
MSGCODE for_each_statement(std::string_view s, Each each) {
  while (!s.empty()) {
    const std::size_t semi = std::min(s.find(';'), s.size());
    if (const MSGCODE r = each(s.substr(0, semi)); r != ERROK) return r;
    s.remove_prefix(std::min(semi + 1, s.size()));
  }
  return ERROK;
}

// Compiles the trigger CHAIN into STACK and LASTBOOL; 0 or the code.
MSGCODE compile_trigger(ZVDATA& zv, const DGLSTYPE& CHAIN, BOOLSTACKTYPE& STACK,
                        std::uint16_t& LASTBOOL) {
  DGLSTYPE rpn;
  if (MAKEBOOLRPN(zv.GERROR, CHAIN, rpn) != 0) return zv.GERROR;
  LASTBOOL = BOOLINTERPRET(zv, rpn, STACK);
  return zv.GERROR;
}

// Compiles trigger and statements of a policy record; NEWNODE allocates a node
// and COMPILE fills it. The record's chain is rebuilt from scratch.
template <class Rec, class NewNode, class Compile>
MSGCODE compile_policy(ZVDATA& zv, Rec& P, NewNode new_node, Compile compile) {
  zv.GERROR = ERROK;
  MSGCODE r = compile_trigger(zv, P.CHAIN, P.STACK, P.LASTBOOL);
  if (r == ERROK) {
    normalise_statements(P.STATES);
    auto* last = P.NODE;
    r = for_each_statement(P.STATES.view(), [&](std::string_view st) {
      auto* node = new_node();
      if (!node) return ERRNOMEM;  // a missing node would drop the statement silently
      (last ? last->NEXT : P.NODE) = node;
      last = node;
      return compile(st, *node);
    });
  }
  zv.GERROR = r;
  return r;
}

// Runs a check over TAB up to its first empty entry; -1 or the failing index.
template <class Tab, class Check>
std::int16_t check_table(Tab& TAB, Check check) {
  for (std::size_t i = 0; i < std::size(TAB) && TAB[i]; ++i)
    if (check(*TAB[i]) != ERROK) return static_cast<std::int16_t>(i);
  return -1;
}

// DST (emptied first) receives copies of SRC's records, without their chains.
template <class Tab, class Get, class Put>
void copy_records(ZVDATA& zv, const Tab& SRC, Tab& DST, Get get, Put put) {
  if (&SRC == &DST) return;
  for (auto& p : DST) put(p);
  for (std::size_t i = 0; i < std::size(SRC) && SRC[i]; ++i) {
    DST[i] = get();
    if (!DST[i]) {
      zv.GERROR = IFVALNIL;
      return;
    }
    *DST[i] = *SRC[i];
    DST[i]->NODE = nullptr;
  }
}

// Each copy in DST takes over the chain of its record in SRC.
template <class Tab>
void move_chains(Tab& SRC, Tab& DST) {
  if (&SRC == &DST) return;
  for (std::size_t i = 0; i < std::size(SRC) && SRC[i] && DST[i]; ++i) {
    DST[i]->NODE = SRC[i]->NODE;
    SRC[i]->NODE = nullptr;
  }
}

// Puts every equation that a statement of P switched back to the model's own,
// before the chain holding the alternatives is released.
void restore_switched_equations(MODDESCR& m, const EQSTATEREC& P) {
  for (const EQONESTATE* n = P.NODE; n; n = n->NEXT) {
    for (int i = 0; i <= MAXDGL; ++i)
      if (m.CSPTAB[i] == &n->CSIF || m.CSPTAB[i] == &n->CSELSE) m.CSPTAB[i] = m.CSPSHADOW[i];
  }
}

// The interrupt dialog, then the state it leaves in MYVEC replaces V.
void interrupt(ZVDATA& zv, SVECTORTYPE& V) {
  zv.HOST->interrupt_run(zv);
  copy_vector(V, zv.GMOD->MYVEC);
}

// Executes one assignment; a failed evaluation leaves the variable as it was
// (the run ends after this step, and its last state should stay truthful).
void assign(ZVDATA& zv, const VONESTATE& n, SVECTORTYPE& V) {
  if (n.VIDX < 0 || n.VIDX > MAXVAR) return;
  const double x = CALCRPN(zv, &n.CS, V);
  if (zv.MATHERR == ERROK) V[n.VIDX] = x;
}

// Installs for equation EQIDX the compiled equation CS (if any).
void switch_equation(MODDESCR& m, std::int16_t EQIDX, CSPTRTYPE CS) {
  if (EQIDX >= 0 && EQIDX <= MAXDGL && CS) m.CSPTAB[EQIDX] = CS;
}

// An equation statement while its trigger is false: the else form decides.
void apply_else(MODDESCR& m, EQONESTATE& n) {
  if (n.SPECIAL != NOTHING || n.EQIDX < 0 || n.EQIDX > MAXDGL) return;
  if (n.ELSEDEF == ISDEFINED) switch_equation(m, n.EQIDX, &n.CSELSE);
  if (n.ELSEDEF == OLDEQ) switch_equation(m, n.EQIDX, m.CSPSHADOW[n.EQIDX]);
}

// An equation statement while its trigger holds; false when the chain stops here.
bool apply_if(ZVDATA& zv, EQONESTATE& n, SVECTORTYPE& V) {
  switch (n.SPECIAL) {
    case NOTHING:
      switch_equation(*zv.GMOD, n.EQIDX, &n.CSIF);
      return true;
    case BELL:
      zv.HOST->beep();
      return true;
    case BREAK:
      interrupt(zv, V);
      return false;
    default:
      zv.SIMMODE = STOPPED;
      return false;
  }
}

}  // namespace

bool special_statement(std::string_view S, SPECIALSTATEMENT& SPECIAL) {
  const DGLSTYPE upper = UPSTRING(S);
  for (const SpecialWord& w : kSpecialWords) {
    if (upper.view() == w.word) {
      SPECIAL = w.special;
      return true;
    }
  }
  return false;
}

MSGCODE PROCESSSTATE(ZVDATA& zv, std::string_view S, VONESTATE& P) {
  const std::string_view s = strip_blanks(S);
  if (!s.empty() && s[0] == '$') {
    zv.GERROR = special_statement(s, P.SPECIAL) ? ERROK : IFINVSPECIAL;
    return zv.GERROR;
  }
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return zv.GERROR = IFNOSTATEMENT;
  const STR32 name = assigned_name(s, eq);
  const MODDESCR& m = *zv.GMOD;
  std::int16_t idx = 0;
  MSGCODE r = ERROK;
  if (!LOOKVAR(m, name, idx))
    r = IFVARNOTFOUND;
  else if (m.VDESCR[idx].VTYPE == VFUNC || m.VDESCR[idx].VTYPE == VSUBST)
    r = IFVARENDOGEN;
  if (r != ERROK) {
    name_the_item(zv, name);
    return zv.GERROR = r;
  }
  P.VIDX = idx;
  r = BUILDCOMSTACK(zv, s.substr(eq + 1), P.CS);
  P.CS.RESNAME = statement_resname("VAL ", name);
  return zv.GERROR = r;
}

MSGCODE PROCESSEQSTATE(ZVDATA& zv, std::string_view S, EQONESTATE& P) {
  const std::string_view s = strip_blanks(S);
  if (!s.empty() && s[0] == '$') {
    zv.GERROR = special_statement(s, P.SPECIAL) ? ERROK : IFINVSPECIAL;
    return zv.GERROR;
  }
  std::string_view main, other;
  MSGCODE r = split_else(s, main, other, P.ELSEDEF);
  if (r == ERROK) r = compile_equation_part(zv, main, P.CSIF, P.EQIDX);
  if (r == ERROK && P.ELSEDEF == ISDEFINED) r = compile_else_part(zv, other, P);
  return zv.GERROR = r;
}

MSGCODE VSTATEOK(ZVDATA& zv, VSTATEREC& P) {
  PUTSINGLEVSTATES(zv.HEAP, P);
  return compile_policy(
      zv, P, [&] { return GETVSTATE(zv.HEAP); },
      [&](std::string_view s, VONESTATE& n) { return PROCESSSTATE(zv, s, n); });
}

MSGCODE EQSTATEOK(ZVDATA& zv, EQSTATEREC& P) {
  restore_switched_equations(*zv.GMOD, P);
  PUTSINGLEEQSTATES(zv.HEAP, P);
  return compile_policy(
      zv, P, [&] { return GETEQSTATE(zv.HEAP); },
      [&](std::string_view s, EQONESTATE& n) { return PROCESSEQSTATE(zv, s, n); });
}

std::int16_t CHECKALLVSTATES(ZVDATA& zv, VSTATETABTYPE& TAB) {
  return check_table(TAB, [&](VSTATEREC& r) { return VSTATEOK(zv, r); });
}

std::int16_t CHECKALLEQSTATES(ZVDATA& zv, EQSTATETABTYPE& TAB) {
  return check_table(TAB, [&](EQSTATEREC& r) { return EQSTATEOK(zv, r); });
}

bool CHECKPOLITICS(ZVDATA& zv) {
  MODDESCR& m = *zv.GMOD;
  zv.GERROR = ERROK;
  zv.GRESNAME.clear();  // a fault that names nothing must not show an older name
  POLITICTYPE which = CONDITION;
  std::int16_t idx = CHECKALLCONDS(zv, m.CONDTAB);
  if (idx >= 0 && (zv.GERROR == IFINVCONDREDEF || zv.GERROR == IFINVCONDNAME)) which = SOMEHOW;
  if (idx < 0) {
    which = VALCHANGE;
    CLEARSINGLEVSTATES(zv.HEAP, m.VSTATETAB);
    idx = CHECKALLVSTATES(zv, m.VSTATETAB);
  }
  if (idx < 0) {
    which = DGLCHANGE;
    for (const EQSTATEREC* p : m.EQSTATETAB)
      if (p) restore_switched_equations(m, *p);
    CLEARSINGLEEQSTATES(zv.HEAP, m.EQSTATETAB);
    idx = CHECKALLEQSTATES(zv, m.EQSTATETAB);
  }
  POLREPORTTYPE& rep = zv.GPOLREPORT;
  if (idx < 0) {
    rep.ISOK = true;  // a report still saying "not consistent" would mislead its readers
    return true;
  }
  rep.ISOK = false;
  rep.WHICHONE = which;
  rep.THEIDX = static_cast<std::uint16_t>(idx);
  rep.THENAME = zv.GRESNAME;
  rep.ERRID = static_cast<std::uint16_t>(zv.GERROR);
  zv.GERROR = ERROK;
  return false;
}

void CLEARSINGLEVSTATES(Heap& heap, VSTATETABTYPE& TAB) {
  for (VSTATEREC* p : TAB)
    if (p) PUTSINGLEVSTATES(heap, *p);
}

void CLEARSINGLEEQSTATES(Heap& heap, EQSTATETABTYPE& TAB) {
  for (EQSTATEREC* p : TAB)
    if (p) PUTSINGLEEQSTATES(heap, *p);
}

void CLEARIFVAL(Heap& heap, VSTATETABTYPE& TAB) {
  for (VSTATERECPTRTYPE& p : TAB) PUTVSTATEREC(heap, p);
}

void CLEARIFDGL(Heap& heap, EQSTATETABTYPE& TAB) {
  for (EQSTATERECPTRTYPE& p : TAB) PUTEQSTATEREC(heap, p);
}

void IFVALCOPY(ZVDATA& zv, const VSTATETABTYPE& SRC, VSTATETABTYPE& DST) {
  copy_records(
      zv, SRC, DST, [&] { return GETVSTATEREC(zv.HEAP); },
      [&](VSTATERECPTRTYPE& p) { PUTVSTATEREC(zv.HEAP, p); });
}

void IFDGLCOPY(ZVDATA& zv, const EQSTATETABTYPE& SRC, EQSTATETABTYPE& DST) {
  copy_records(
      zv, SRC, DST, [&] { return GETEQSTATEREC(zv.HEAP); },
      [&](EQSTATERECPTRTYPE& p) { PUTEQSTATEREC(zv.HEAP, p); });
}

void IFVALCOPYALL(ZVDATA& zv, VSTATETABTYPE& SRC, VSTATETABTYPE& DST) {
  IFVALCOPY(zv, SRC, DST);
  move_chains(SRC, DST);
}

void IFDGLCOPYALL(ZVDATA& zv, EQSTATETABTYPE& SRC, EQSTATETABTYPE& DST) {
  IFDGLCOPY(zv, SRC, DST);
  move_chains(SRC, DST);
}

void RESETPOLITICS(ZVDATA& zv) {
  zv.GSPECIAL = NOTHING;
  for (VSTATEREC* p : zv.GMOD->VSTATETAB)
    if (p) p->XOLDCOND = false;
}

void CALCIFVSTATES(ZVDATA& zv, SVECTORTYPE& V) {
  MODDESCR& m = *zv.GMOD;
  for (VSTATEREC* p : m.VSTATETAB) {
    if (!p) continue;
    const bool t = ISTRUE(m, p->STACK, p->LASTBOOL);
    if (t && !p->XOLDCOND) EXECUTESTATES(zv, p->NODE, V);
    p->XOLDCOND = t;
  }
}

void CALCIFEQSTATES(ZVDATA& zv, SVECTORTYPE& V) {
  MODDESCR& m = *zv.GMOD;
  for (EQSTATEREC* p : m.EQSTATETAB)
    if (p) ALTERNATIVEEQUATION(zv, p->NODE, V, ISTRUE(m, p->STACK, p->LASTBOOL));
}

void EXECUTESTATES(ZVDATA& zv, const VONESTATE* P, SVECTORTYPE& V) {
  for (const VONESTATE* n = P; n; n = n->NEXT) {
    zv.GSPECIAL = n->SPECIAL;
    switch (n->SPECIAL) {
      case NOTHING:
        assign(zv, *n, V);
        continue;
      case BELL:
        zv.HOST->beep();
        continue;
      case BREAK:
        interrupt(zv, V);
        return;
      case REPEATCHART:
      case REPEATNOCHART:
        zv.SIMMODE = STOPPED;
        // A repeat firing at the start time repeats runs that take no step, so
        // the user's Halt must get its chance here.
        zv.HOST->pump_messages();
        return;
      default:
        zv.SIMMODE = STOPPED;
        return;
    }
  }
}

void ALTERNATIVEEQUATION(ZVDATA& zv, EQONESTATE* P, SVECTORTYPE& V, bool T) {
  for (EQONESTATE* n = P; n; n = n->NEXT) {
    if (!T) {
      apply_else(*zv.GMOD, *n);
    } else if (!apply_if(zv, *n, V)) {
      return;
    }
  }
}

}  // namespace zv
