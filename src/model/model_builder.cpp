#include "model/model_builder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "model/hidden_states.h"
#include "model/parser.h"
#include "model/stack_reader.h"

namespace zv {
namespace {

constexpr DIGDOUBLE kNeutral{0.0, 1, 1, false};

constexpr WINDESCRTYPE kWindowDefaults[8] = {
    {},
    {ISCLOSE, 5, 5, 330, 200, 0, 0},      // equations and functions
    {ISCLOSE, 340, 5, 220, 200, 0, 0},    // start values
    {ISCLOSE, 150, 120, 300, 130, 0, 0},  // conditions
    {ISCLOSE, 172, 143, 300, 130, 0, 0},  // value changes
    {ISCLOSE, 194, 166, 300, 130, 0, 0},  // equation changes
    {ISCLOSE, 5, 253, 583, 145, 0, 0},    // results
    {ISCLOSE, 120, 120, 99, 99, 0, 0},    // no window
};

// Counts, name and variables of INITMOD and CLEARMOD.
void empty_counts_and_variables(MODDESCR& m) {
  m.DEFINED = false;
  m.MNAME = "nomod";
  m.NOFVAR = m.NOFDGL = m.NOFFUNC = m.NOFDIFF = m.NOFSUBST = 0;
  for (int i = 0; i <= MAXVAR; ++i) {
    m.CVTAB[i] = static_cast<std::int16_t>(i);
    VARDESCRTYPE& v = m.VDESCR[i];
    v.NAME.clear();
    v.VSTART = kNeutral;
    v.REC = false;
    v.VDEFINED = false;
    v.VATTR = ANORMAL;
    v.RANDPTR = nullptr;
    v.YETDONE = true;
    v.RECURSIV = false;
  }
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool refused_in_result_name(char c) {
  static constexpr std::string_view kRefused = " #&()*+,-./:;<=>@[]^{}";
  return kRefused.find(c) != std::string_view::npos;
}

// The equation kind a trailing suffix character stands for, or NORMFUNC.
FUNCTYPETYPE kind_of_suffix(char c) {
  switch (c) {
    case '.':
      return DGLFUNC;
    case '&':
      return DELTAFUNC;
    case ':':
      return SUBSTFUNC;
    default:
      return NORMFUNC;
  }
}

VTYPETYPE variable_kind(FUNCTYPETYPE f) {
  switch (f) {
    case DGLFUNC:
      return VDGL;
    case DELTAFUNC:
      return VDIFF;
    case SUBSTFUNC:
      return VSUBST;
    default:
      return VFUNC;
  }
}

// Maps GERROR after a compile attempt to PROCUFUNC's result.
std::int16_t result_from_gerror(MSGCODE gerror, std::int16_t position) {
  switch (gerror) {
    case ERROK:
      return position;
    case CSTCOMSTACKOFLOW:
      return PROCU_TOOLONG;
    case PASINVRESNAME:
      return PROCU_BADNAME;
    case ERRVALTOOBIG:
      return PROCU_BADNUMBER;
    case PASNOIDENT:
      return PROCU_BADIDENT;
    default:
      return position > 0 ? position : PROCU_GERROR;
  }
}

template <class Table, class T>
bool holds(const Table& table, const T* p) {
  return std::find(std::begin(table), std::end(table), p) != std::end(table);
}

bool holds_randptr(const MODDESCR& m, const RANDDESCR* p) {
  for (const auto& v : m.VDESCR)
    if (v.RANDPTR == p) return true;
  return false;
}

// Releases the records `owner` holds that `keep` does not refer to. The compiled
// equations owned by `owner` are those of `owned` (CSPSHADOW once accepted,
// CSPTAB while being built).
void release_unshared(Heap& heap, MODDESCR& owner, CSPTRTYPE (&owned)[MAXDGL + 1],
                      const MODDESCR& keep) {
  for (auto& p : owned) {
    if (p && !holds(keep.CSPSHADOW, p) && !holds(keep.CSPTAB, p)) {
      // The same record may sit in both tables of the owner: clear every copy.
      CSPTRTYPE doomed = p;
      for (auto& q : owner.CSPTAB)
        if (q == doomed) q = nullptr;
      for (auto& q : owner.CSPSHADOW)
        if (q == doomed) q = nullptr;
      PUTCSPTR(heap, doomed);
    }
  }
  for (auto& v : owner.VDESCR) {
    if (v.RANDPTR && !holds_randptr(keep, v.RANDPTR)) {
      RANDDESCRPTR doomed = v.RANDPTR;
      for (auto& w : owner.VDESCR)
        if (w.RANDPTR == doomed) w.RANDPTR = nullptr;
      PUTRANDPTR(heap, doomed);
    }
  }
  for (auto& c : owner.CONDTAB)
    if (c && !holds(keep.CONDTAB, c)) PUTCOND(heap, c);
  for (auto& r : owner.VSTATETAB)
    if (r && !holds(keep.VSTATETAB, r)) PUTVSTATEREC(heap, r);
  for (auto& r : owner.EQSTATETAB)
    if (r && !holds(keep.EQSTATETAB, r)) PUTEQSTATEREC(heap, r);
}

// Compiled equations of an unfinished build (slots not owned by ACTMOD) are dropped.
void drop_build_equations(ZVDATA& zv, MODDESCR& m, int last) {
  for (int i = 0; i <= last; ++i) {
    if (m.CSPTAB[i] && !holds(zv.ACTMOD.CSPSHADOW, m.CSPTAB[i])) {
      PUTCSPTR(zv.HEAP, m.CSPTAB[i]);
    }
    m.CSPTAB[i] = nullptr;
  }
}

// Index of the first compiled equation of m whose result an earlier one already
// defines, or -1.
int repeated_result(const MODDESCR& m) {
  for (int i = 1; i <= MAXDGL && m.CSPTAB[i]; ++i)
    for (int j = 0; j < i; ++j)
      if (m.CSPTAB[j]->RESNAME == m.CSPTAB[i]->RESNAME) return i;
  return -1;
}

// Makes NAME a variable of m when it is not one yet (a parameter until its
// equation is compiled); false with GERROR 128 when m is full.
bool known_or_added(ZVDATA& zv, MODDESCR& m, std::string_view name, std::int16_t& idx) {
  if (LOOKVAR(m, name, idx)) return true;
  if (m.NOFVAR >= MAXVAR) {
    zv.GERROR = ERRTOOMUCHVAR;
    return false;
  }
  idx = m.NOFVAR++;
  m.VDESCR[idx].NAME = name;
  m.VDESCR[idx].VTYPE = VPAR;
  return true;
}

// The postfix text of formula RHS (which compiled to a call of smooth, delay1 or
// delay3) with each such call replaced by its hidden output, whose names m then
// holds; 0 or, with GERROR set, a position for PROCUFUNC's result.
std::int16_t postfix_with_hidden_outputs(ZVDATA& zv, MODDESCR& m, std::string_view rhs,
                                         DGLSTYPE& postfix) {
  int counter = hidden_calls_in(m);
  std::vector<HiddenEquation> added;
  const std::string text = expand_hidden_calls(rhs, counter, &added);
  // Outputs of inner calls are named only by the hidden equations: held now, so
  // that the next call's number follows them.
  for (const HiddenEquation& e : added) {
    std::int16_t idx = 0;
    const bool output = e.kind == DGLFUNC && e.name.back() >= '0' && e.name.back() <= '9';
    if (output && !known_or_added(zv, m, e.name, idx)) return 1;
  }
  if (text.size() > DGLSTYPE::kCapacity) {
    zv.GERROR = CSTCOMSTACKOFLOW;
    return 1;
  }
  return compile_hidden_formula(zv.GERROR, text, postfix);
}

// Compiles hidden equation E into CSPTR (a new record); false with GERROR set.
bool compile_hidden_equation(ZVDATA& zv, MODDESCR& m, const HiddenEquation& e, CSPTRTYPE& CSPTR) {
  CSPTR = GETCSPTR(zv.HEAP);
  if (!CSPTR) {
    zv.GERROR = ERRNOMEM;
    return false;
  }
  CSPTR->FUNCTYPE = e.kind;
  CSPTR->RESNAME = e.name;
  std::int16_t idx = 0;
  if (!known_or_added(zv, m, e.name, idx)) return false;
  m.VDESCR[idx].VTYPE = variable_kind(e.kind);
  DGLSTYPE postfix;
  if (e.text.size() > DGLSTYPE::kCapacity) {
    zv.GERROR = CSTCOMSTACKOFLOW;
    return false;
  }
  if (compile_hidden_formula(zv.GERROR, e.text, postfix) != 0) {
    if (zv.GERROR == ERROK) zv.GERROR = PASINV;
    return false;
  }
  INTERP(zv, postfix, CSPTR);
  return zv.GERROR == ERROK;
}

}  // namespace

void INITMOD(MODDESCR& m) {
  empty_counts_and_variables(m);
  for (int i = 0; i <= MAXDGL; ++i) {
    m.CSPTAB[i] = m.CSPSHADOW[i] = nullptr;
    m.DGLTAB[i].clear();
  }
  for (auto& e : m.CONDTAB) e = nullptr;
  for (auto& e : m.VSTATETAB) e = nullptr;
  for (auto& e : m.EQSTATETAB) e = nullptr;
  std::copy(std::begin(kWindowDefaults), std::end(kWindowDefaults), std::begin(m.WINTAB));
}

void CLEARMOD(Heap& heap, MODDESCR& m) {
  empty_counts_and_variables(m);
  for (int i = 0; i <= MAXDGL; ++i) {
    PUTCSPTR(heap, m.CSPSHADOW[i]);
    m.DGLTAB[i].clear();
  }
}

void XPUTMOD(Heap& heap, MODDESCRPTR& m) { PUTMODDESCR(heap, m); }

void INITSIMDESCR(SIMDESCRTYPE& sd) {
  sd.TSTART = {0.0, 1, 1, false};
  sd.TEND = {10.0, 2, 1, false};
  sd.TSTEP = {1.0, 1, 1, false};
  sd.MINSTEP = {0.001, 1, 3, false};
  sd.MAXSTEP = {0.1, 1, 1, false};
  sd.STEP = {0.05, 1, 2, false};
  sd.ERRRANGE = {0.001, 1, 3, false};
  sd.SCOUNT = 0;
}

MSGCODE ISLEGALNAME(std::string_view NAME) {
  if (NAME.empty() || NAME.size() > VARNAMELENGTH || !is_ascii_letter(NAME[0])) {
    return PASINVRESNAME;
  }
  for (std::size_t i = 1; i < NAME.size(); ++i)
    if (refused_in_result_name(NAME[i])) return PASINVRESNAME;
  return ERROK;
}

std::int16_t PROCUFUNC(ZVDATA& zv, const DGLSTYPE& S, CSPTRTYPE& CSPTR) {
  CSPTR = GETCSPTR(zv.HEAP);
  if (!CSPTR) {
    zv.GERROR = ERRNOMEM;
    return PROCU_GERROR;
  }
  const std::string_view text = S.view();
  if (strip_blanks(text).empty()) return PROCU_EMPTY;
  const std::size_t p = text.find('=');
  if (p == std::string_view::npos || p + 1 == text.size()) return PROCU_NOEQUALS;

  std::string_view name = strip_blanks(text.substr(0, std::min<std::size_t>(p, 32)));
  FUNCTYPETYPE kind = NORMFUNC;
  if (!name.empty() && kind_of_suffix(name.back()) != NORMFUNC) {
    kind = kind_of_suffix(name.back());
    name = strip_blanks(name.substr(0, name.size() - 1));
  }
  CSPTR->FUNCTYPE = kind;
  if (name.size() > VARNAMELENGTH) return PROCU_NAMETOOLONG;

  CSPTR->RESNAME = name;
  zv.GERROR = ISLEGALNAME(name);
  std::int16_t position = 0;
  if (zv.GERROR == ERROK) {
    MODDESCR& m = *zv.DPTR;
    zv.GMOD = zv.DPTR;
    std::int16_t idx = 0;
    bool known = LOOKVAR(m, name, idx);
    if (!known && m.NOFVAR >= zv.BUILDMAXVAR) {
      zv.GERROR = ERRTOOMUCHVAR;
    } else {
      if (!known) {
        idx = m.NOFVAR++;
        m.VDESCR[idx].NAME = name;
      }
      m.VDESCR[idx].VTYPE = variable_kind(kind);
      DGLSTYPE postfix;
      position = MAKERPN(zv.GERROR, text.substr(p + 1), postfix);
      // A formula that adds hidden states reads their outputs instead of the calls;
      // its errors have been found above, at their places in the text as typed.
      if (position == 0 && calls_hidden_states(postfix.view()))
        position = postfix_with_hidden_outputs(zv, m, text.substr(p + 1), postfix);
      if (position == 0) INTERP(zv, postfix, CSPTR);
    }
  }
  return result_from_gerror(zv.GERROR, position);
}

void VSORT(MODDESCR& m) {
  static constexpr VTYPETYPE kOrder[] = {VDGL, VFUNC, VSUBST, VDIFF, VPAR};
  // On the heap: the table of a large model is too big for a thread's stack.
  std::vector<VARDESCRTYPE> shadow(static_cast<std::size_t>(m.NOFVAR));
  int counts[5] = {};
  std::int16_t position = 0;
  for (int i = 0; i < m.NOFVAR; ++i) m.CVTAB[i] = static_cast<std::int16_t>(i);
  for (VTYPETYPE kind : kOrder) {
    for (int i = 0; i < m.NOFVAR; ++i) {
      if (m.VDESCR[i].VTYPE != kind) continue;
      shadow[position] = m.VDESCR[i];
      m.CVTAB[i] = position++;
      ++counts[kind];
    }
  }
  m.NOFDGL = static_cast<std::int16_t>(counts[VDGL]);
  m.NOFFUNC = static_cast<std::int16_t>(counts[VFUNC]);
  m.NOFDIFF = static_cast<std::int16_t>(counts[VDIFF]);
  m.NOFSUBST = static_cast<std::int16_t>(counts[VSUBST]);
  // Only names and kinds move; start values are filled in after sorting.
  for (int i = 0; i < m.NOFVAR; ++i) {
    VARDESCRTYPE& v = m.VDESCR[i];
    v.NAME = shadow[i].NAME;
    v.VTYPE = shadow[i].VTYPE;
    if (!v.VDEFINED) {
      v.RANDPTR = nullptr;
      v.VATTR = ANORMAL;
      v.VSTART = kNeutral;
    }
    if (v.VTYPE == VFUNC) v.YETDONE = false;
  }
}

void CSSORT(MODDESCR& m) {
  CSPTRTYPE sorted[MAXDGL + 1] = {};
  const int count = std::min(m.equation_count(), MAXDGL + 1);
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j <= MAXDGL; ++j) {
      if (m.CSPTAB[j] && m.CSPTAB[j]->RESNAME == m.VDESCR[i].NAME.view()) {
        sorted[i] = m.CSPTAB[j];
        break;
      }
    }
  }
  std::copy(std::begin(sorted), std::end(sorted), std::begin(m.CSPTAB));
}

MSGCODE COMSTACKCHECK(ZVDATA& zv, const MODDESCR& m) {
  const int count = std::min(m.equation_count(), MAXDGL + 1);
  for (int i = 0; i < count && zv.GERROR == ERROK; ++i) {
    const CSTABTYPE* cs = m.CSPTAB[i];
    if (!cs) continue;
    for (int j = 0; j < cs->CSLAST && zv.GERROR == ERROK; ++j) {
      const CSELETYPE& e = cs->CSTCK[j];
      if (e.OPTYPE != OPERATOR || e.OP != CDX) continue;
      const CSELETYPE& ref = cs->CSTCK[j + 1];
      const bool is_parameter = ref.OPTYPE != OPERAND || m.VDESCR[m.CVTAB[ref.IDNR]].VTYPE == VPAR;
      if (is_parameter) {
        zv.GERROR = CSTINVDXREF;
        zv.GDGL = static_cast<std::int16_t>(i);
      }
    }
  }
  return zv.GERROR;
}

void UPDATESTARTVAL(ZVDATA& zv) {
  MODDESCR& a = zv.ACTMOD;
  MODDESCR& b = *zv.DPTR;
  for (int i = 0; i < a.NOFVAR; ++i) {
    for (int j = 0; j < b.NOFVAR; ++j) {
      if (a.VDESCR[i].NAME != b.VDESCR[j].NAME) continue;
      VARDESCRTYPE& to = b.VDESCR[j];
      const VARDESCRTYPE& from = a.VDESCR[i];
      to.VSTART = from.VSTART;
      to.REC = from.REC;
      to.VATTR = from.VATTR;
      if (from.VATTR == ARAND) {
        to.RANDPTR = from.RANDPTR;
      } else {
        // A descriptor the active model still uses is not ours to release.
        if (to.RANDPTR && !holds_randptr(a, to.RANDPTR)) PUTRANDPTR(zv.HEAP, to.RANDPTR);
        to.RANDPTR = nullptr;
      }
      if (from.VATTR == ALOOP) zv.LDESCR.REF = static_cast<std::int16_t>(j);
    }
  }
}

void RESETFUNCVALUES(MODDESCR& m) {
  for (int i = 0; i < m.NOFVAR; ++i) {
    VARDESCRTYPE& v = m.VDESCR[m.CVTAB[i]];
    if (v.VTYPE == VFUNC) v.YETDONE = false;
  }
}

void RESETSUBST(MODDESCR& m) {
  for (int i = 0; i < m.NOFVAR; ++i) {
    VARDESCRTYPE& v = m.VDESCR[m.CVTAB[i]];
    if (v.VTYPE == VSUBST) v.YETDONE = false;
  }
}

MSGCODE procufunc_message(std::int16_t result, MSGCODE gerror) {
  switch (result) {
    case 0:
      return ERROK;
    case PROCU_NAMETOOLONG:
      return PASINVRESNAMELEN;
    case PROCU_NOEQUALS:
      return PASSTRANGEEQ;
    case PROCU_TOOLONG:
      return CSTCOMSTACKOFLOW;
    case PROCU_BADNAME:
      return PASINVRESNAME;
    case PROCU_EMPTY:
      return PASEMPTYLINE;
    case PROCU_BADNUMBER:
      return ERRVALTOOBIG;
    case PROCU_BADIDENT:
      return PASNOIDENT;
    default:
      return gerror;
  }
}

BuildOutcome compile_hidden_equations(ZVDATA& zv, MODDESCR& m, int USERS) {
  BuildOutcome out;
  int counter = 0, slot = USERS;
  for (int i = 0; i < USERS && i <= MAXDGL; ++i) {
    const std::string_view text = m.DGLTAB[i].view();
    const std::size_t p = text.find('=');
    if (p == std::string_view::npos) continue;
    std::vector<HiddenEquation> added;
    expand_hidden_calls(text.substr(p + 1), counter, &added);
    for (const HiddenEquation& e : added) {
      const bool compiled = slot <= MAXDGL && compile_hidden_equation(zv, m, e, m.CSPTAB[slot]);
      if (slot <= MAXDGL) ++slot;
      if (compiled) continue;
      if (slot > MAXDGL && zv.GERROR == ERROK) zv.GERROR = PASHIDDENFULL;
      out.equation = static_cast<std::int16_t>(i);
      out.result = result_from_gerror(zv.GERROR, 0);
      out.code = zv.GERROR;
      return out;
    }
  }
  return out;
}

BuildOutcome build_model(ZVDATA& zv, MODDESCR& m) {
  BuildOutcome out;
  drop_build_equations(zv, m, MAXDGL);
  m.NOFVAR = 0;
  zv.GERROR = ERROK;
  int users = 0;
  for (int i = 0; i <= MAXDGL && !m.DGLTAB[i].empty(); ++i, ++users) {
    const std::int16_t r = PROCUFUNC(zv, m.DGLTAB[i], m.CSPTAB[i]);
    if (r != 0) {
      drop_build_equations(zv, m, i);
      out.result = r;
      out.equation = static_cast<std::int16_t>(i);
      out.code = procufunc_message(r, zv.GERROR);
      return out;
    }
  }
  if (const BuildOutcome h = compile_hidden_equations(zv, m, users); h.code != ERROK) {
    drop_build_equations(zv, m, MAXDGL);
    return h;
  }
  // A result defined twice would leave one compiled equation out of the sorted
  // table (lost and never released): refused as the model dialog does, naming it.
  if (const int j = repeated_result(m); j >= 0) {
    zv.GRESNAME = m.CSPTAB[j]->RESNAME;
    PREPRESNAME(zv.GRESNAME);
    drop_build_equations(zv, m, MAXDGL);
    out.equation = static_cast<std::int16_t>(j);
    out.code = zv.GERROR = ERRINVREDEF;
    return out;
  }
  VSORT(m);
  CSSORT(m);
  if (COMSTACKCHECK(zv, m) != ERROK) {
    drop_build_equations(zv, m, MAXDGL);
    out.code = zv.GERROR;
  }
  return out;
}

bool begin_model_build(ZVDATA& zv, bool copy_active) {
  MODDESCRPTR d = GETMODDESCR(zv.HEAP);
  if (!d) {
    zv.GERROR = ERRNOMEM;
    return false;
  }
  INITMOD(*d);
  if (copy_active) *d = zv.ACTMOD;
  zv.DPTR = d;
  zv.GMOD = d;
  return true;
}

void accept_built_model(ZVDATA& zv) {
  MODDESCR& d = *zv.DPTR;
  const int count = d.equation_count();
  for (int i = 0; i <= MAXDGL; ++i) d.CSPSHADOW[i] = i < count ? d.CSPTAB[i] : nullptr;
  release_unshared(zv.HEAP, zv.ACTMOD, zv.ACTMOD.CSPSHADOW, d);
  zv.ACTMOD = d;
  zv.ACTMOD.DEFINED = true;
  XPUTMOD(zv.HEAP, zv.DPTR);
  zv.GMOD = &zv.ACTMOD;
}

void discard_built_model(ZVDATA& zv) {
  if (!zv.DPTR) return;
  release_unshared(zv.HEAP, *zv.DPTR, zv.DPTR->CSPTAB, zv.ACTMOD);
  XPUTMOD(zv.HEAP, zv.DPTR);
  zv.GMOD = &zv.ACTMOD;
}

// Runs in the session's destructor, so it must not allocate: a sweep short of
// memory would otherwise end the process from a destructor.
void release_dialog_tables(ZVDATA& zv) {
  for (auto& c : zv.GCONDS)
    if (c && !holds(zv.ACTMOD.CONDTAB, c)) PUTCOND(zv.HEAP, c);
  for (auto& r : zv.GVSTATES)
    if (r && !holds(zv.ACTMOD.VSTATETAB, r)) PUTVSTATEREC(zv.HEAP, r);
  for (auto& r : zv.GEQSTATES)
    if (r && !holds(zv.ACTMOD.EQSTATETAB, r)) PUTEQSTATEREC(zv.HEAP, r);
  std::fill(std::begin(zv.GCONDS), std::end(zv.GCONDS), nullptr);
  std::fill(std::begin(zv.GVSTATES), std::end(zv.GVSTATES), nullptr);
  std::fill(std::begin(zv.GEQSTATES), std::end(zv.GEQSTATES), nullptr);
}

void release_model(Heap& heap, MODDESCR& m) {
  static const MODDESCR kNothing;
  release_unshared(heap, m, m.CSPSHADOW, kNothing);
  for (auto& p : m.CSPTAB) p = nullptr;
  INITMOD(m);
}

// The session releases every record it still holds; defined here, where the
// records' release lives, so that the session state needs nothing above it.
ZVDATA::~ZVDATA() {
  discard_built_model(*this);
  release_dialog_tables(*this);
  release_model(HEAP, ACTMOD);
}

}  // namespace zv
