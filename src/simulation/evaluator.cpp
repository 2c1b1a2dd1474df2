#include "simulation/evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/zvmath.h"
#include "session/messages.h"
#include "session/random_values.h"
#include "simulation/fast_run.h"

// One pass from left to right over the postfix elements, with the operands not yet
// used on a small stack. An operand is pushed as its element and fetched only when
// an operator takes it, the right one before the left one, so lazy function values
// and random draws happen in the same order as when the leftmost pending operator
// is looked for again and again; the work is linear and nothing is copied.

namespace zv {
namespace {

// Operand stack bound: an expression has at most CSSIZE + 1 elements.
constexpr int kStackSize = CSSIZE + 1;

// An operand not yet used: an element of the expression still to be fetched, or
// (ELEM empty) the value of an operator already applied.
struct Pending {
  const CSELETYPE* ELEM;
  double VALUE;
};

struct OperandStack {
  Pending slot[kStackSize];  // left uninitialised: only slots below top are read
  int top = 0;
};

}  // namespace

// GRESNAME becomes "[" NAME "]" (as PREPRESNAME makes it, without its scratch copy,
// since every evaluation does this).
void set_resname(STR32& GRESNAME, std::string_view name) {
  GRESNAME = "[";
  GRESNAME += name;
  GRESNAME += "]";
}

// The value of one of the named system constants.
double system_constant(const ZVDATA& zv, SYSVALTYPE which) {
  switch (which) {
    case DELTATIME:
      return static_cast<double>(zv.SYSDT);
    case ACTUALTIME:
      return static_cast<double>(zv.SYSAT);
    case SYSTEME:
      return std::exp(1.0);
    case SYSTEMPI:
      return static_cast<double>(SYSPI);
    case SYSTEMSTEP:
      return static_cast<double>(zv.SYSSTEP);
  }
  return 0.0;
}

namespace {

// The held draw of a random variable, drawn now if this step has none yet.
double random_value(ZVDATA& zv, RANDDESCR& r) {
  if (!r.RDONE) {
    r.RVAL = DISPATCHRANDOM(zv, &r);
    r.RDONE = true;
  }
  return r.RVAL;
}

// The compiled equation of variable K, or empty for an index without equation slot.
const CSTABTYPE* equation_of(const MODDESCR& m, int k) {
  return k <= MAXDGL ? m.CSPTAB[k] : nullptr;
}

// Computes function variable K now (nested evaluation), marks it done and stores it.
void compute_lazily(ZVDATA& zv, MODDESCR& m, int k, SVECTORTYPE& SV) {
  VARDESCRTYPE& v = m.VDESCR[k];
  v.RECURSIV = true;
  const double x = CALCRPN(zv, equation_of(m, k), SV);
  v.RECURSIV = false;
  v.YETDONE = true;
  if (zv.GISSTARTVAL) v.VSTART.DIG = x;
  SV[k] = x;
}

// The value of variable number IDNR, computed first when it is a function not yet done.
double variable_value(ZVDATA& zv, std::int16_t IDNR, SVECTORTYPE& SV, bool& USED) {
  MODDESCR& m = *zv.GMOD;
  const int k = (IDNR >= 0 && IDNR <= MAXVAR) ? m.CVTAB[IDNR] : -1;
  if (k < 0 || k > MAXVAR) {
    zv.MATHERR = ERRINVRPN;  // a number no compiler hands out
    return 0.0;
  }
  VARDESCRTYPE& v = m.VDESCR[k];
  if (!v.YETDONE) {
    if (v.RECURSIV) {  // met again while being computed: the definitions form a cycle
      set_resname(zv.GRESNAME, v.NAME.view());
      zv.MATHERR = ERRINVREDEF;
      zv.GDGL = static_cast<std::int16_t>(k);
      USED = false;
      return 0.0;
    }
    compute_lazily(zv, m, k, SV);
  }
  if (draws_per_step(v, zv.GCLASSICRANDOM)) return random_value(zv, *v.RANDPTR);
  return SV[k];
}

// The value of a variable that needs no computation and no draw, the common case;
// false when the full fetch must be made.
inline bool plain_variable(const ZVDATA& zv, const CSELETYPE& e, const SVECTORTYPE& SV,
                           double& out) {
  if (e.OPTYPE != OPERAND || e.IDNR < 0 || e.IDNR > MAXVAR) return false;
  const MODDESCR& m = *zv.GMOD;
  const int k = m.CVTAB[e.IDNR];
  if (k < 0 || k > MAXVAR) return false;
  const VARDESCRTYPE& v = m.VDESCR[k];
  if (!v.YETDONE || v.VATTR == ARAND) return false;
  out = SV[k];
  return true;
}

// Takes the operand on top of ST and fetches its value into OUT; an element that
// met a cycle stays on the stack, so a second fetch finds it again.
inline void take(ZVDATA& zv, OperandStack& st, SVECTORTYPE& SV, double& out) {
  Pending& p = st.slot[st.top - 1];
  if (!p.ELEM) {
    out = p.VALUE;
    --st.top;
    return;
  }
  if (plain_variable(zv, *p.ELEM, SV, out)) {
    --st.top;
    return;
  }
  bool used = true;
  out = fetch_operand(zv, *p.ELEM, SV, used);
  if (used) --st.top;
}

// Puts element E on ST: a constant as its value (fetching it later could not give
// anything else), any other operand as the element, to be fetched when it is used.
inline void push_operand(OperandStack& st, const CSELETYPE& e) {
  if (e.OPTYPE == CONSTANT)
    st.slot[st.top++] = Pending{nullptr, e.CVAL};
  else
    st.slot[st.top++] = Pending{&e, 0.0};
}

// Takes the N operands of an operator of more than two from ST into P, first to
// last (fetched from the last on, as for two operands).
void take_many(ZVDATA& zv, OperandStack& st, SVECTORTYPE& SV, double* P, int N) {
  for (int k = N - 1; k >= 0; --k) take(zv, st, SV, P[k]);
}

// Applies the operator OP to the operands on top of ST; false when it lacks them
// or is no operator at all (a compiler never hands out such an expression).
bool apply_on_stack(ZVDATA& zv, std::int16_t op, OperandStack& st, SVECTORTYPE& SV,
                    double& result) {
  const int arity = operator_arity(op);
  if (op == CDX && st.top == 0) {  // a derivative reference opening the expression
    result = kDerivativeValue;
    return true;
  }
  if (arity == kCounted) {  // lookup: the number of points on top, then the points
    double P[kStackSize];
    if (st.top < 1) return false;
    double points = 0.0;
    take(zv, st, SV, points);
    if (!(points >= 1.0 && points <= CSSIZE) || points != std::floor(points)) return false;
    const int n = 2 * static_cast<int>(points) + 2;
    if (st.top < n - 1) return false;
    take_many(zv, st, SV, P, n - 1);
    P[n - 1] = points;
    result = apply_operator_args(zv.MATHERR, zv.LNMAX, op, P, n);
    return true;
  }
  if (arity <= 0 || st.top < arity) return false;
  if (arity > 2) {
    double P[4];
    take_many(zv, st, SV, P, arity);
    result = apply_operator_args(zv.MATHERR, zv.LNMAX, op, P, arity);
    return true;
  }
  double R = 0.0, L = 0.0;
  take(zv, st, SV, R);
  if (arity == 2) take(zv, st, SV, L);
  result = apply_operator(zv.MATHERR, zv.LNMAX, op, R, L);
  return true;
}

}  // namespace

int branch_end(const CSTABTYPE& CS, int I) {
  const std::int16_t wanted = CS.CSTCK[I].OP == CIF ? CELSE : CENDIF;
  int depth = 0;
  for (int j = I + 1; j <= CS.CSLAST && j <= CSSIZE; ++j) {
    const CSELETYPE& e = CS.CSTCK[j];
    if (e.OPTYPE != OPERATOR) continue;
    if (depth == 0 && e.OP == wanted) return j;
    if (e.OP == CIF) ++depth;
    if (e.OP == CENDIF && --depth < 0) return -1;
  }
  return -1;
}

namespace {

// Goes on from the marker "if(" or "," at I of CS: past the condition when it holds
// (I unchanged), else to the second branch; from "," to its ")". False when the
// expression is malformed.
bool take_branch(ZVDATA& zv, const CSTABTYPE& cs, int& i, OperandStack& st, SVECTORTYPE& SV) {
  if (cs.CSTCK[i].OP == CIF) {
    if (st.top < 1) return false;
    double condition = 0.0;
    take(zv, st, SV, condition);
    if (zv.MATHERR != ERROK || condition != 0.0) return true;
  }
  const int end = branch_end(cs, i);
  if (end < 0) return false;
  // From ",": its ")" comes next and takes the first branch's value.
  i = cs.CSTCK[i].OP == CIF ? end : end - 1;
  return true;
}

// Evaluates an expression of more than one element; MATHERR is 0 on entry.
double run_operators(ZVDATA& zv, const CSTABTYPE& cs, SVECTORTYPE& SV) {
  OperandStack st;
  const int last = cs.CSLAST;
  for (int i = 0; i <= last; ++i) {
    const CSELETYPE& e = cs.CSTCK[i];
    if (e.OPTYPE != OPERATOR) {
      if (e.ACTIV) push_operand(st, e);
      continue;
    }
    if (e.OP == CIF || e.OP == CELSE) {
      if (!take_branch(zv, cs, i, st, SV)) break;
      if (zv.MATHERR != ERROK) return 0.0;
      continue;
    }
    double v = 0.0;
    if (!apply_on_stack(zv, e.OP, st, SV, v)) break;
    if (e.ACTIV) st.slot[st.top++] = Pending{nullptr, v};
    if (zv.MATHERR != ERROK || i == last) return v;
  }
  zv.MATHERR = ERRINVRPN;  // no operator at CSLAST, or one without its operands
  return 0.0;
}

// Evaluates a one-element expression: the operand itself, fetched even after an error.
double single_operand(ZVDATA& zv, const CSELETYPE& e, SVECTORTYPE& SV) {
  if (!e.ACTIV || e.OPTYPE == OPERATOR) {
    zv.MATHERR = ERRINVRPN;
    return 0.0;
  }
  bool used = true;
  return fetch_operand(zv, e, SV, used);
}

}  // namespace

double apply_operator(MSGCODE& MATHERR, double LNMAX, std::int16_t op, double R, double L) {
  return apply_operator_inline(MATHERR, LNMAX, op, R, L);
}

double fetch_operand(ZVDATA& zv, const CSELETYPE& E, SVECTORTYPE& SV, bool& USED) {
  USED = true;
  switch (E.OPTYPE) {
    case CONSTANT:
      return E.CVAL;
    case SYSCONST:
      return system_constant(zv, E.SYSVAL);
    case OPERAND:
      return variable_value(zv, E.IDNR, SV, USED);
    default:
      return 0.0;
  }
}

double CALCRPN(ZVDATA& zv, const CSTABTYPE* CP, SVECTORTYPE& SV) {
  if (!CP) {
    zv.GERROR = CSTCOMSTACKNIL;
    DOMESSAGE(zv, CSTCOMSTACKNIL, "", SEVERE);
    return 0.0;
  }
  set_resname(zv.GRESNAME, CP->RESNAME.view());
  const int last = CP->CSLAST;
  double result = 0.0;
  if (last < 0 || last > CSSIZE) {
    zv.MATHERR = ERRINVRPN;
  } else if (last == 0) {
    result = single_operand(zv, CP->CSTCK[0], SV);
  } else if (zv.MATHERR == ERROK) {
    result = run_operators(zv, *CP, SV);
  }
  return zv.MATHERR != ERROK ? 0.0 : result;
}

}  // namespace zv
