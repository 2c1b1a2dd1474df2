#include "simulation/equation_groups.h"

#include <cstring>

#include "simulation/evaluator.h"

namespace zv {
namespace {

// The compiled equation of index I, or empty outside the equation table.
const CSTABTYPE* equation_of(const MODDESCR& m, int i) {
  return (i >= 0 && i <= MAXDGL) ? m.CSPTAB[i] : nullptr;
}

// Sets "acttime" to T and "dtime" to the time elapsed since the start time.
void set_time(ZVDATA& zv, long double T) {
  zv.SYSAT = T;
  zv.SYSDT = T - static_cast<long double>(zv.SDESCR.TSTART.DIG);
}

// Copies one state vector into another (the two may be the same).
void copy_vector(const SVECTORTYPE& from, SVECTORTYPE& to) {
  if (&from != &to) std::memcpy(to, from, sizeof(SVECTORTYPE));
}

// Computes into V every equation of [first, end) not yet done in this round.
void compute_pending(ZVDATA& zv, int first, int end, SVECTORTYPE& V) {
  MODDESCR& m = *zv.GMOD;
  for (int i = first; i < end; ++i) {
    if (!GOON(zv) || m.VDESCR[i].YETDONE) continue;
    V[i] = CALCRPN(zv, equation_of(m, i), V);
    m.VDESCR[i].YETDONE = true;
  }
}

// Computes the start value of equation I into SVECTOR and VSTART.
void start_value_of(ZVDATA& zv, MODDESCR& m, int i) {
  VARDESCRTYPE& v = m.VDESCR[i];
  v.RECURSIV = true;
  const double x = CALCRPN(zv, equation_of(m, i), m.SVECTOR);
  v.YETDONE = true;
  v.RECURSIV = false;
  if (zv.MATHERR == ERROK) {
    m.SVECTOR[i] = x;
    v.VSTART.DIG = x;
  } else if (zv.MATHERR != ERRINVREDEF) {  // a cycle has already named its variable
    zv.GDGL = static_cast<std::int16_t>(i);
  }
}

}  // namespace

double DIFFFUNC(ZVDATA& zv, long double T, SVECTORTYPE& PV, int PI) {
  if (zv.MATHERR != ERROK) return 0.0;
  set_time(zv, T);
  return CALCRPN(zv, equation_of(*zv.GMOD, PI), PV);
}

void SIMFUNC(ZVDATA& zv, const SVECTORTYPE& IV, long double T, SVECTORTYPE& RV) {
  copy_vector(IV, RV);
  set_time(zv, T);
  const MODDESCR& m = *zv.GMOD;
  compute_pending(zv, m.NOFDGL, m.NOFDGL + m.NOFFUNC, RV);
}

void CALCSUBST(ZVDATA& zv, SVECTORTYPE& V, long double T) {
  set_time(zv, T);
  const MODDESCR& m = *zv.GMOD;
  const int first = m.NOFDGL + m.NOFFUNC;
  compute_pending(zv, first, first + m.NOFSUBST, V);
}

void CALCDELTAFUNC(ZVDATA& zv, SVECTORTYPE& IV, SVECTORTYPE& RV) {
  copy_vector(IV, RV);
  const MODDESCR& m = *zv.GMOD;
  const int first = m.NOFDGL + m.NOFFUNC + m.NOFSUBST;
  for (int i = first; i < first + m.NOFDIFF; ++i) {
    if (GOON(zv)) RV[i] = CALCRPN(zv, equation_of(m, i), IV);
  }
}

MSGCODE CALCENDOGEN(ZVDATA& zv) {
  zv.GISSTARTVAL = true;
  zv.MATHERR = ERROK;
  zv.SYSAT = static_cast<long double>(zv.SDESCR.TSTART.DIG);
  zv.SYSDT = 0.0L;
  MODDESCR& m = *zv.GMOD;
  const int end = m.NOFDGL + m.NOFFUNC + m.NOFSUBST;
  for (int i = m.NOFDGL; i < end; ++i) {
    if (GOON(zv) && !m.VDESCR[i].YETDONE) start_value_of(zv, m, i);
  }
  // A missing equation stops the loop through GERROR alone; keep that code.
  if (zv.MATHERR != ERROK) zv.GERROR = zv.MATHERR;
  zv.GISSTARTVAL = false;
  return zv.GERROR;
}

}  // namespace zv
