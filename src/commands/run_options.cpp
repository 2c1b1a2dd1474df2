#include "commands/run_options.h"

#include "base/heap.h"
#include "base/numbers.h"
#include "session/display_strings.h"
#include "session/random_values.h"

namespace zv {
namespace {

bool endogenous(const VARDESCRTYPE& v) { return v.VTYPE == VFUNC || v.VTYPE == VSUBST; }

StartValueOutcome refused(MSGCODE code, std::string addinfo = {}) {
  return StartValueOutcome{code, std::move(addinfo)};
}

// The loop's message 109 with its reason in the session's language.
StartValueOutcome loop_fault(const ZVDATA& zv, const char* german, const char* english) {
  return refused(ERRLOPINVVALUES, zv.LANGUAGE == GERMAN ? german : english);
}

// Stores D as the start value of variable I, in every vector a run starts from.
void store(MODDESCR& m, std::int16_t i, const DIGDOUBLE& d) {
  m.VDESCR[i].VSTART = d;
  m.SVECTOR[i] = d.DIG;
  m.MYVEC[i] = d.DIG;
}

// Drops the random descriptor of variable I, if it has one.
void release_random(ZVDATA& zv, VARDESCRTYPE& v) {
  if (v.RANDPTR) PUTRANDPTR(zv.HEAP, v.RANDPTR);
  v.RANDPTR = nullptr;
}

// A loop text: checked in the dialog's order, then the loop of variable I.
StartValueOutcome set_loop(ZVDATA& zv, MODDESCR& m, std::int16_t i, const LOOPDESCR& loop,
                           bool damaged) {
  const LOOPDESCR& L = zv.LDESCR;
  if (damaged) return loop_fault(zv, " falsche Syntax", " invalid syntax");
  if (L.ON && L.REF != i) return refused(ERRTWOPARLOOP);
  if (loop.LSTART.DIG > loop.LEND.DIG) return refused(ERRLOPSTARTEND);
  if (loop.LEND.DIG - loop.LSTART.DIG < loop.LSTEP.DIG)
    return loop_fault(zv, " unzul\xe4ssiges Inkrement", " invalid increment");
  if (loop.LSTEP.DIG < 0.0)
    return loop_fault(zv, " Inkrement kleiner Null", " increment must be positiv");
  zv.LDESCR = loop;
  zv.LDESCR.REF = i;
  release_random(zv, m.VDESCR[i]);
  m.VDESCR[i].VATTR = ALOOP;
  store(m, i, loop.LSTART);
  return {};
}

// A random text already read into P (owned here until it is stored).
StartValueOutcome set_random(ZVDATA& zv, MODDESCR& m, std::int16_t i, RANDDESCRPTR p, MSGCODE err) {
  VARDESCRTYPE& v = m.VDESCR[i];
  if (err == ERROK && v.VTYPE == VDGL) err = ERRRANDDGL;
  if (err != ERROK) {
    PUTRANDPTR(zv.HEAP, p);
    return refused(err, err == ERRRANDDGL ? "" : " ");
  }
  if (zv.LDESCR.ON && zv.LDESCR.REF == i) zv.LDESCR.ON = false;
  release_random(zv, v);
  v.RANDPTR = p;
  v.VATTR = ARAND;
  DIGDOUBLE d = NORMALVKNK;
  d.DIG = DISPATCHRANDOM(zv, p);
  store(m, i, d);
  return {};
}

// A plain number; the number is read before anything is dropped.
StartValueOutcome set_number(ZVDATA& zv, MODDESCR& m, std::int16_t i, const std::string& t) {
  DIGDOUBLE d = m.VDESCR[i].VSTART;
  if (const MSGCODE res = read_typed_value(t, d); res != ERROK) return refused(res, t);
  if (zv.LDESCR.ON && zv.LDESCR.REF == i) zv.LDESCR.ON = false;
  release_random(zv, m.VDESCR[i]);
  m.VDESCR[i].VATTR = ANORMAL;
  store(m, i, d);
  return {};
}

}  // namespace

MSGCODE check_sim_options(const SIMDESCRTYPE& S) {
  if (S.TSTEP.DIG < 0 || S.MINSTEP.DIG < 0 || S.MAXSTEP.DIG < 0 || S.STEP.DIG < 0)
    return SIMNEGVALUES;
  if (S.TEND.DIG <= S.TSTART.DIG) return SIMSTARTEND;
  if (S.MAXSTEP.DIG < S.MINSTEP.DIG) return SIMMAXMIN;
  if (S.STEP.DIG > S.MAXSTEP.DIG) return SIMSTARTMAX;
  if (S.STEP.DIG < S.MINSTEP.DIG) return SIMSTARTMIN;
  if (S.TSTEP.DIG < S.MAXSTEP.DIG) return SIMTAPEMAX;
  if (S.ERRRANGE.DIG <= 0) return SIMERANGE;
  return ERROK;
}

MSGCODE read_typed_value(std::string_view TEXT, DIGDOUBLE& D) {
  double v = 0.0;
  MSGCODE res = ERROK;
  MYVAL(TEXT, v, res);
  if (res != ERROK) return res;
  VKNK(TEXT, D);
  D.DIG = v;
  return ERROK;
}

StartValueOutcome set_start_value(ZVDATA& zv, MODDESCR& M, std::int16_t I, std::string_view TEXT) {
  if (endogenous(M.VDESCR[I])) return refused(ERRENDOGENVAR);
  const std::string t = without_blanks(TEXT);
  LOOPDESCR loop;
  bool damaged = false;
  if (STRLOOPP(t, loop, damaged)) return set_loop(zv, M, I, loop, damaged);
  RANDDESCRPTR p = nullptr;
  MSGCODE err = ERROK;
  if (STRRAND(zv.HEAP, t, p, err)) return set_random(zv, M, I, p, err);
  return set_number(zv, M, I, t);
}

}  // namespace zv
