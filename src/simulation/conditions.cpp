#include "simulation/conditions.h"

#include <algorithm>
#include <cstring>

#include "base/numbers.h"
#include "model/parser.h"
#include "model/stack_reader.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

// Position p of CVTAB whose entry is variable IDX, so that the evaluator's
// CVTAB[IDNR] finds the variable again; 0 when no entry holds it.
std::int16_t old_position(const MODDESCR& m, std::int16_t idx) {
  for (int p = 0; p <= MAXVAR; ++p)
    if (m.CVTAB[p] == idx) return static_cast<std::int16_t>(p);
  return 0;
}

// Makes E the operand of the model variable named T; false with GERROR set when
// there is none. A derivative reference ("X.") is refused: its value would be
// meaningless here, and a user comparing slopes must get an error, not garbage.
bool resolve_name(ZVDATA& zv, const STR32& T, CSELETYPE& E) {
  const MODDESCR& m = *zv.GMOD;
  if (!T.empty() && T[T.size() - 1] == '.') {
    name_the_item(zv, T);
    zv.GERROR = PASNOIDENT;
    return false;
  }
  std::int16_t idx = 0;
  if (!LOOKVAR(m, T, idx)) {
    name_the_item(zv, T);
    zv.GERROR = IFVARNOTFOUND;
    return false;
  }
  E.OPTYPE = OPERAND;
  E.IDNR = old_position(m, idx);
  return true;
}

// Reads one postfix token into E; false with GERROR set when reading must stop.
bool read_token(ZVDATA& zv, const STR32& T, CSELETYPE& E) {
  MSGCODE res = ERROK;
  switch (read_postfix_token(T, E, res)) {
    case PostfixTokenKind::BadNumber:
      name_the_item(zv, T);
      zv.GERROR = res;
      return false;
    case PostfixTokenKind::Name:
      return resolve_name(zv, T, E);
    default:
      return true;
  }
}

// Position of the first SIGN of S outside parentheses, or npos: a comparison
// inside parentheses (the condition of an if()) belongs to its formula.
std::size_t find_outside_parentheses(std::string_view s, char sign) {
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && depth > 0) --depth;
    if (s[i] == sign && depth == 0) return i;
  }
  return std::string_view::npos;
}

// Position of the comparison sign of CSTR ("<" before ">" before "="), with OP set.
std::size_t find_comparison(std::string_view s, COMPOPTYPE& OP) {
  if (std::size_t p = find_outside_parentheses(s, '<'); p != std::string_view::npos) {
    OP = LT;
    return p;
  }
  if (std::size_t p = find_outside_parentheses(s, '>'); p != std::string_view::npos) {
    OP = GT;
    return p;
  }
  OP = EQ;
  return find_outside_parentheses(s, '=');
}

// Compiles one side of a condition and names it PREFIX + the condition's name.
MSGCODE compile_side(ZVDATA& zv, std::string_view text, CSTABTYPE& CS, std::string_view prefix,
                     const STR12& name) {
  const MSGCODE r = BUILDCOMSTACK(zv, text, CS);
  STR32 resname = prefix;
  resname += name.view();
  CS.RESNAME = resname;
  return r;
}

// CONDOK without storing the result in GERROR.
MSGCODE check_condition(ZVDATA& zv, CONDREC& c) {
  if (!LEGALCONDNAME(c.NAME)) {
    name_the_item(zv, c.NAME);
    return IFINVCONDNAME;
  }
  const std::string_view s = c.CSTR.view();
  COMPOPTYPE op = EQ;
  const std::size_t p = find_comparison(s, op);
  if (p == std::string_view::npos) return IFNOCOMPOP;
  c.COMPOP = op;
  const std::string_view left = strip_blanks(s.substr(0, p));
  const std::string_view right = strip_blanks(s.substr(p + 1));
  if (left.empty()) return IFNOFIRSTEXP;
  if (right.empty()) return IFNOSECONDEXP;
  const MSGCODE r = compile_side(zv, left, c.CS1, "1.", c.NAME);
  if (r != ERROK) return r;
  return compile_side(zv, right, c.CS2, "2.", c.NAME);
}

// Applies the comparison OP to L and R; equality is exact.
bool compare(COMPOPTYPE op, double L, double R) {
  switch (op) {
    case LT:
      return L < R;
    case GT:
      return L > R;
    default:
      return L == R;
  }
}

}  // namespace

bool LEGALCONDNAME(std::string_view NAME) {
  const std::string_view n = strip_blanks(NAME.substr(0, VARNAMELENGTH));
  return n.find_first_of(" &*-\\+$:") == std::string_view::npos;
}

MSGCODE CONDOK(ZVDATA& zv, CONDREC* P) {
  zv.GERROR = P ? check_condition(zv, *P) : IFCONDNIL;
  return zv.GERROR;
}

MSGCODE BUILDCOMSTACK(ZVDATA& zv, std::string_view S, CSTABTYPE& CS) {
  zv.GERROR = ERROK;
  DGLSTYPE postfix;
  if (MAKERPN(zv.GERROR, S, postfix) != 0 || zv.GERROR != ERROK) {
    return zv.GERROR != ERROK ? zv.GERROR : PASINV;
  }
  CSPTRTYPE scratch = GETCSPTR(zv.HEAP);
  if (!scratch) return ERRNOMEM;
  IFINTERPRET(zv, postfix, *scratch);
  const MSGCODE r = zv.GERROR;
  if (r == ERROK) CS = *scratch;
  PUTCSPTR(zv.HEAP, scratch);
  return r;
}

void IFINTERPRET(ZVDATA& zv, std::string_view T, CSTABTYPE& CS) {
  std::size_t I = 0;
  int count = 0;
  STR32 token;
  while (I < T.size()) {
    // A last token without its blank means the postfix text was cut.
    if (!NEXTELE(T, I, token)) {
      zv.GERROR = CSTCOMSTACKOFLOW;
      break;
    }
    CSELETYPE& E = CS.CSTCK[count];
    E.OPTYPE = OPERATOR;
    if (!read_token(zv, token, E)) break;
    E.ACTIV = true;
    if (++count >= CSSIZE) {
      zv.GERROR = CSTCOMSTACKOFLOW;
      break;
    }
  }
  CS.CSLAST = static_cast<std::int16_t>(count - 1);
}

std::int16_t CHECKALLCONDS(ZVDATA& zv, CONDTABTYPE& TAB) {
  for (int i = 0; i <= MAXCOND && TAB[i]; ++i)
    if (CONDOK(zv, TAB[i]) != ERROK) return static_cast<std::int16_t>(i);
  return DOUBLECONDITION(zv, TAB);
}

std::int16_t DOUBLECONDITION(ZVDATA& zv, const CONDTABTYPE& TAB) {
  for (int j = 0; j <= MAXCOND && TAB[j]; ++j) {
    for (int i = j + 1; i <= MAXCOND && TAB[i]; ++i) {
      if (TAB[i]->NAME == TAB[j]->NAME) {
        zv.GERROR = IFINVCONDREDEF;
        name_the_item(zv, TAB[i]->NAME);
        return static_cast<std::int16_t>(i);
      }
    }
  }
  return -1;
}

bool ISCONDITION(const MODDESCR& m, std::string_view NAME, std::int16_t& IDX) {
  const std::string_view key = NAME.substr(0, VARNAMELENGTH);
  for (int i = 0; i <= MAXCOND && m.CONDTAB[i]; ++i) {
    if (m.CONDTAB[i]->NAME.view() == key) {
      IDX = static_cast<std::int16_t>(i);
      return true;
    }
  }
  return false;
}

void CONDCOPY(ZVDATA& zv, const CONDTABTYPE& SRC, CONDTABTYPE& DST) {
  if (&SRC == &DST) return;
  // Records left in DST would be lost, or would trail the copy as stale conditions.
  CLEARCONDTAB(zv.HEAP, DST);
  for (int i = 0; i <= MAXCOND && SRC[i]; ++i) {
    DST[i] = GETCOND(zv.HEAP);
    if (!DST[i]) {
      zv.GERROR = IFCONDNIL;
      return;
    }
    *DST[i] = *SRC[i];
  }
}

void CLEARCONDTAB(Heap& heap, CONDTABTYPE& TAB) {
  // Every entry, not only up to the first gap, so no record can be left behind.
  for (CONDPTRTYPE& p : TAB) PUTCOND(heap, p);
}

void CALCSYSCOND(ZVDATA& zv, const SVECTORTYPE& V) {
  // Every step of a model with conditions comes here: only the entries a model can
  // read are copied, at least the whole vector a .MOD model has.
  const MODDESCR& m = *zv.GMOD;
  const int used =
      std::clamp(std::max<int>(m.NOFVAR, m.equation_count()), MODFILE_MAXVAR + 1, MAXVAR + 1);
  SVECTORTYPE copy;
  std::memcpy(copy, V, static_cast<std::size_t>(used) * sizeof(double));
  CONDTABTYPE& tab = zv.GMOD->CONDTAB;
  for (int i = 0; i <= MAXCOND && tab[i]; ++i) {
    CONDREC& c = *tab[i];
    const double L = CALCRPN(zv, &c.CS1, copy);
    const double R = CALCRPN(zv, &c.CS2, copy);
    c.ACTCOND = compare(c.COMPOP, L, R);
  }
}

}  // namespace zv
