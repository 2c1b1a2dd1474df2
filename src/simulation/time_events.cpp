#include "simulation/time_events.h"

#include <cmath>
#include <limits>
#include <new>

#include "base/operators.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// The operands of time function OP that decide its switching times, by position
// among its operands (the run's time, added by the compiler, is the last).
struct SwitchOperands {
  std::int16_t op;
  int count;
  int position[3];
};
constexpr SwitchOperands kSwitchOperands[] = {
    {CSTEP, 1, {1}}, {CPULSE, 2, {0, 1}},     {CPULSEEVERY, 3, {0, 1, 2}},
    {CRAMP, 1, {1}}, {CRAMPUNTIL, 2, {1, 2}},
};

const SwitchOperands* switch_operands(std::int16_t op) {
  for (const SwitchOperands& s : kSwitchOperands)
    if (s.op == op) return &s;
  return nullptr;
}

// The "if(" that opens the conditional whose ")" is at END, or -1.
int matching_if(const CSTABTYPE& cs, int end) {
  int depth = 0;
  for (int j = end - 1; j >= 0; --j) {
    const CSELETYPE& e = cs.CSTCK[j];
    if (e.OPTYPE != OPERATOR) continue;
    if (e.OP == CENDIF) ++depth;
    if (e.OP == CIF && depth-- == 0) return j;
  }
  return -1;
}

// The value of the step or pulse OP with switching operands P at time T (a pulse's
// height is 1, a step's too: only where it changes matters).
double switch_value(std::int16_t op, const double* p, double t) {
  if (op == CSTEP) {
    const double a[3] = {1.0, p[0], t};
    return time_step(a);
  }
  const double a[4] = {p[0], p[1], op == CPULSEEVERY ? p[2] : t, t};
  return time_pulse(a, op == CPULSEEVERY);
}

// The smallest candidate of C's switching times after T, given the operands P.
double first_after(std::int16_t op, const double* p, long double t) {
  double c[6] = {kNever, kNever, kNever, kNever, kNever, kNever};
  int n = 0;
  switch (op) {
    case CSTEP:
    case CRAMP:
      c[n++] = p[0];
      break;
    case CRAMPUNTIL:
      c[n++] = p[0];
      if (p[1] > p[0]) c[n++] = p[1];
      break;
    case CPULSE:
      c[n++] = p[0];
      c[n++] = p[0] + p[1];
      break;
    case CPULSEEVERY: {
      c[n++] = p[0];
      c[n++] = p[0] + p[1];
      if (!(p[2] > 0.0)) break;
      // The period T lies in, and the next one.
      const long double k = std::floor((t - p[0]) / p[2]);
      if (!(k >= 0.0L) || !std::isfinite(static_cast<double>(k))) break;
      for (long double j = k; j <= k + 1; ++j) {
        const double start = static_cast<double>(p[0] + j * p[2]);
        c[n++] = start;
        c[n++] = static_cast<double>(start + static_cast<long double>(p[1]));
      }
      break;
    }
  }
  double best = kNever;
  for (int i = 0; i < n; ++i) {
    double s = c[i];
    if (!std::isfinite(s)) continue;
    if (op == CSTEP || op == CPULSE || op == CPULSEEVERY) s = settle_switch(op, p, s);
    if (s > t && s < best) best = s;
  }
  return best;
}

}  // namespace

int operand_start(const CSTABTYPE& CS, int END) {
  int need = 1;  // values still to be found, reading backwards
  for (int i = END; i >= 0 && i <= CSSIZE; --i) {
    const CSELETYPE& e = CS.CSTCK[i];
    const int gives = e.ACTIV ? 1 : 0;
    if (e.OPTYPE != OPERATOR) {
      need -= gives;
    } else if (e.OP == CENDIF) {
      // The whole conditional takes its condition and gives one value.
      i = matching_if(CS, i);
      if (i < 0) return -1;
      need += 1 - gives;
    } else if (e.OP == CIF || e.OP == CELSE) {
      return -1;
    } else {
      int arity = operator_arity(e.OP);
      if (arity == kCounted) {
        if (i == 0 || CS.CSTCK[i - 1].OPTYPE != CONSTANT) return -1;
        arity = 2 * static_cast<int>(CS.CSTCK[i - 1].CVAL) + 2;
      }
      if (arity <= 0) return -1;
      need += arity - gives;
    }
    if (need == 0) return i;
  }
  return -1;
}

double settle_switch(std::int16_t OP, const double* P, double C) {
  constexpr int kUlps = 4;
  double d = C;
  for (int k = 0; k < kUlps; ++k) d = std::nextafter(d, -kNever);
  for (int k = 0; k <= 2 * kUlps; ++k, d = std::nextafter(d, kNever)) {
    const double before = std::nextafter(d, -kNever);
    if (switch_value(OP, P, d) != switch_value(OP, P, before)) return d;
  }
  return C;
}

bool TimeSwitches::gather(const MODDESCR& M) {
  items_.clear();
  exprs_.clear();
  try {
    const CSTABTYPE* seen[2 * (MAXDGL + 1)] = {};
    int nseen = 0;
    auto once = [&](const CSTABTYPE* cs) {
      if (!cs) return;
      for (int i = 0; i < nseen; ++i)
        if (seen[i] == cs) return;
      if (nseen < static_cast<int>(std::size(seen))) seen[nseen++] = cs;
      gather_formula(*cs);
    };
    for (int i = 0; i <= MAXDGL; ++i) once(M.CSPTAB[i]);
    for (int i = 0; i <= MAXDGL; ++i) once(M.CSPSHADOW[i]);
    for (int i = 0; i <= MAXCOND && M.CONDTAB[i]; ++i) {
      gather_formula(M.CONDTAB[i]->CS1);
      gather_formula(M.CONDTAB[i]->CS2);
    }
    for (int i = 0; i <= MAXEQSTATE && M.EQSTATETAB[i]; ++i) {
      for (const EQONESTATE* s = M.EQSTATETAB[i]->NODE; s; s = s->NEXT) {
        gather_formula(s->CSIF);
        gather_formula(s->CSELSE);
      }
    }
  } catch (const std::bad_alloc&) {
    items_.clear();
    exprs_.clear();
    return false;
  }
  return true;
}

// Keeps each time function of CS with its switching operands; a function whose
// operands cannot be told apart (a malformed expression) is left out.
void TimeSwitches::gather_formula(const CSTABTYPE& CS) {
  for (int i = 0; i <= CS.CSLAST && i <= CSSIZE; ++i) {
    const CSELETYPE& e = CS.CSTCK[i];
    if (e.OPTYPE != OPERATOR || !reads_run_time(e.OP)) continue;
    const SwitchOperands* so = switch_operands(e.OP);
    if (!so) continue;
    // The spans of the operands, from the last back to the first.
    const int arity = operator_arity(e.OP);
    int first[4], last[4];
    int end = i - 1;
    bool ok = true;
    for (int k = arity - 1; k >= 0 && ok; --k) {
      last[k] = end;
      first[k] = end >= 0 ? operand_start(CS, end) : -1;
      ok = first[k] >= 0;
      end = first[k] - 1;
    }
    if (!ok) continue;
    TimeSwitch s;
    s.op = e.OP;
    s.count = so->count;
    for (int k = 0; k < so->count; ++k) {
      const int f = first[so->position[k]], l = last[so->position[k]];
      if (f == l && CS.CSTCK[f].OPTYPE == CONSTANT) {
        s.value[k] = CS.CSTCK[f].CVAL;
        continue;
      }
      CSTABTYPE x;
      x.RESNAME = CS.RESNAME;
      x.CSLAST = static_cast<std::int16_t>(l - f);
      for (int j = f; j <= l; ++j) x.CSTCK[j - f] = CS.CSTCK[j];
      s.constant[k] = false;
      s.expr[k] = static_cast<int>(exprs_.size());
      exprs_.push_back(x);
    }
    items_.push_back(s);
  }
}

// Operand K of S: its constant, or its expression computed against PROBE; NaN when
// that failed (the time function then gives no switching time).
double TimeSwitches::operand(ZVDATA& zv, const TimeSwitch& S, int K, SVECTORTYPE& probe) const {
  if (S.constant[K]) return S.value[K];
  const MSGCODE pending = zv.MATHERR;
  const STR32 name = zv.GRESNAME;
  zv.MATHERR = ERROK;
  double v = CALCRPN(zv, &exprs_[S.expr[K]], probe);
  if (zv.MATHERR != ERROK) v = std::numeric_limits<double>::quiet_NaN();
  zv.MATHERR = pending;
  zv.GRESNAME = name;
  return v;
}

double TimeSwitches::next_after_items(ZVDATA& zv, long double T, const SVECTORTYPE& SV) {
  double best = kNever;
  SVECTORTYPE probe;
  bool copied = false;
  const long double at = zv.SYSAT, dt = zv.SYSDT;
  for (const TimeSwitch& s : items_) {
    double p[3] = {};
    for (int k = 0; k < s.count; ++k) {
      if (!s.constant[k] && !copied) {
        copy_vector(probe, SV);
        zv.SYSAT = T;
        zv.SYSDT = T - static_cast<long double>(zv.SDESCR.TSTART.DIG);
        copied = true;
      }
      p[k] = operand(zv, s, k, probe);
    }
    const double c = first_after(s.op, p, T);
    if (c < best) best = c;
  }
  zv.SYSAT = at;
  zv.SYSDT = dt;
  return best;
}

}  // namespace zv
