#include "simulation/equation_groups.h"

#include <algorithm>
#include <cstring>

#include "simulation/evaluator.h"
#include "simulation/hidden_start.h"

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

// ---- The plan of a run ------------------------------------------------------------

// The largest vector entry CS reads, or -1.
int last_entry_read(const MODDESCR& m, const CSTABTYPE& cs) {
  int last = -1;
  for (int i = 0; i <= cs.CSLAST && i <= CSSIZE; ++i) {
    const CSELETYPE& e = cs.CSTCK[i];
    if (e.OPTYPE != OPERAND || e.IDNR < 0 || e.IDNR > MAXVAR) continue;
    last = std::max<int>(last, m.CVTAB[e.IDNR]);
  }
  return last;
}

// The number of vector entries a run of m can read or write by index.
int entries_used(const MODDESCR& m) {
  int last = std::max<int>(m.NOFVAR, m.equation_count()) - 1;
  auto read = [&](const CSTABTYPE* cs) {
    if (cs) last = std::max(last, last_entry_read(m, *cs));
  };
  for (int i = 0; i <= MAXDGL; ++i) read(m.CSPTAB[i]), read(m.CSPSHADOW[i]);
  for (const CONDREC* c : m.CONDTAB) {
    if (c) read(&c->CS1), read(&c->CS2);
  }
  for (const VSTATEREC* r : m.VSTATETAB) {
    for (const VONESTATE* n = r ? r->NODE : nullptr; n; n = n->NEXT) {
      read(&n->CS);
      last = std::max<int>(last, n->VIDX);
    }
  }
  for (const EQSTATEREC* r : m.EQSTATETAB) {
    for (const EQONESTATE* n = r ? r->NODE : nullptr; n; n = n->NEXT)
      read(&n->CSIF), read(&n->CSELSE);
  }
  return std::clamp(last + 1, 1, MAXVAR + 1);
}

// Orders the members of G as the full evaluator finishes them in a round that
// starts with all of them pending: each one after those it reads (depth first, in
// the order it takes them). Leaves G.fast false when that cannot be done.
class GroupOrder {
 public:
  GroupOrder(const RunPlan& plan, RunPlan::Group& g) : plan_(plan), g_(g) {}

  void make() {
    g_.fast = false;
    for (int i = g_.first; i < g_.end; ++i)
      if (!plan_.has_program[i]) return;
    for (int i = g_.first; i < g_.end; ++i)
      if (state_[i] == kPending && !visit(i)) return;
    g_.fast = true;
    const FastProgram* programs[MAXDGL + 1];
    for (int j = 0; j < count_; ++j) programs[j] = &plan_.program[g_.order[j]];
    g_.merged = make_stage_program(programs, count_, g_.program, g_.order);
  }

 private:
  enum { kPending = 0, kStarted = 1, kFinished = 2 };
  bool member(int k) const { return k >= g_.first && k < g_.end; }
  bool visit(int i) {
    state_[i] = kStarted;
    g_.last_started = i;
    const FastProgram& p = plan_.program[i];
    for (int j = 0; j < p.nwatched; ++j) {
      const int k = p.watched[j];
      if (!member(k)) continue;
      if (state_[k] == kStarted) return false;  // a cycle: the evaluator reports it
      if (state_[k] == kPending && !visit(k)) return false;
    }
    state_[i] = kFinished;
    g_.order[count_++] = static_cast<std::int16_t>(i);
    return true;
  }

  const RunPlan& plan_;
  RunPlan::Group& g_;
  int state_[MAXDGL + 1] = {};
  int count_ = 0;
};

// True when the members of G can be computed by the plan's order now: all pending,
// with their own equations, and whatever else they read done.
bool group_ready(const MODDESCR& m, const RunPlan& plan, const RunPlan::Group& g) {
  if (!g.fast) return false;
  for (int i = g.first; i < g.end; ++i) {
    const FastProgram& p = plan.program[i];
    if (p.source != m.CSPTAB[i] || m.VDESCR[i].YETDONE) return false;
    for (int j = 0; j < p.nwatched; ++j) {
      const int k = p.watched[j];
      if ((k < g.first || k >= g.end) && !m.VDESCR[k].YETDONE) return false;
    }
  }
  return true;
}

// compute_pending for G by its programs; false (everything as it was) when an
// evaluation fails, so that the full evaluator can do the round with its codes.
bool compute_group_fast(ZVDATA& zv, RunPlan& plan, RunPlan::Group& g, SVECTORTYPE& V) {
  MODDESCR& m = *zv.GMOD;
  const int n = g.end - g.first;
  if (g.merged) {
    double values[MAXDGL + 1];
    copy_entries(g.program.regs + kFastVector, V, g.program.frame.nvector);
    if (!run_stage_tail(zv, g.program, 0, values)) {
      zv.MATHERR = ERROK;  // nothing is written yet
      return false;
    }
    for (int j = 0; j < n; ++j) {
      V[g.order[j]] = values[j];
      m.VDESCR[g.order[j]].YETDONE = true;
    }
    zv.GRESNAME = plan.program[g.last_started].resname;
    return true;
  }
  double saved[MAXDGL + 1];
  for (int j = 0; j < n; ++j) {
    const int i = g.order[j];
    saved[j] = V[i];
    V[i] = run_fast_program(zv, plan.program[i], V);
    if (zv.MATHERR != ERROK) {
      for (int u = 0; u <= j; ++u) {
        V[g.order[u]] = saved[u];
        m.VDESCR[g.order[u]].YETDONE = false;
      }
      zv.MATHERR = ERROK;
      return false;
    }
    m.VDESCR[i].YETDONE = true;
  }
  zv.GRESNAME = plan.program[g.last_started].resname;
  return true;
}

// compute_pending for G, by the plan's order when it can run.
void compute_group(ZVDATA& zv, RunPlan& plan, RunPlan::Group& g, SVECTORTYPE& V) {
  if (g.first >= g.end) return;
  const bool clear = zv.MATHERR == ERROK && zv.GERROR == ERROK && !zv.GISSTARTVAL;
  if (clear && group_ready(*zv.GMOD, plan, g) && compute_group_fast(zv, plan, g, V)) return;
  compute_pending(zv, g.first, g.end, V);
}

// Makes PLAN's program of one stage with its auxiliaries, when the derivatives
// read any and every one involved has a program.
void make_aux_stage(RunPlan& PLAN, int ndgl) {
  RunPlan::Group& g = PLAN.auxiliaries;
  g.first = PLAN.functions.first;
  g.end = PLAN.substitutions.end;
  PLAN.has_aux_stage = false;
  if (ndgl == 0 || PLAN.stage.n != ndgl || g.first >= g.end) return;
  bool reads = false;
  for (int i = 0; i < PLAN.stage.nwatched; ++i)
    reads = reads || (PLAN.stage.watched[i] >= g.first && PLAN.stage.watched[i] < g.end);
  if (!reads) return;
  GroupOrder(PLAN, g).make();
  if (!g.fast) return;
  // Only what the derivatives read, as the lazy evaluation would compute: an
  // auxiliary nobody reads costs time and could only fail where nothing needs it.
  bool needed[MAXVAR + 1] = {};
  for (int i = 0; i < PLAN.stage.nwatched; ++i) needed[PLAN.stage.watched[i]] = true;
  for (int j = g.end - g.first - 1; j >= 0; --j) {
    const FastProgram& p = PLAN.program[g.order[j]];
    if (needed[g.order[j]])
      for (int w = 0; w < p.nwatched; ++w) needed[p.watched[w]] = true;
  }
  int naux = 0;
  const FastProgram* programs[MAXDGL + 1];
  std::int16_t publish[MAXDGL + 1];
  for (int j = 0; j < g.end - g.first; ++j) {
    if (!needed[g.order[j]]) continue;
    PLAN.aux_order[naux] = g.order[j];
    programs[naux] = &PLAN.program[g.order[j]];
    publish[naux++] = g.order[j];
  }
  for (int i = 0; i < ndgl; ++i) {
    programs[naux + i] = &PLAN.program[i];
    publish[naux + i] = -1;
  }
  PLAN.naux = naux;
  PLAN.has_aux_stage = make_stage_program(programs, naux + ndgl, PLAN.aux_stage, publish);
  if (PLAN.has_aux_stage) PLAN.aux_stage.derivatives_from = naux;
}

// True when PLAN's stage program with auxiliaries stands for the equations of M now.
bool aux_stage_current(const MODDESCR& m, const RunPlan& PLAN, int ndgl) {
  if (!PLAN.has_aux_stage) return false;
  const StageProgram& s = PLAN.aux_stage;
  if (s.n != PLAN.naux + ndgl) return false;
  for (int j = 0; j < PLAN.naux; ++j)
    if (s.sources[j] != m.CSPTAB[PLAN.aux_order[j]]) return false;
  for (int i = 0; i < ndgl; ++i)
    if (s.sources[PLAN.naux + i] != m.CSPTAB[i]) return false;
  return true;
}

}  // namespace

void make_run_plan(const ZVDATA& zv, RunPlan& PLAN, bool PROGRAMS) {
  const MODDESCR& m = *zv.GMOD;
  const int count = std::min(m.equation_count(), MAXDGL + 1);
  // A larger model than fast programs are laid out for takes the full path throughout.
  PROGRAMS = PROGRAMS && count <= kFastMaxDgl + 1;
  for (int i = 0; i < count; ++i) {
    PLAN.has_program[i] =
        PROGRAMS && m.CSPTAB[i] && make_fast_program(m, *m.CSPTAB[i], PLAN.program[i]);
  }
  PLAN.functions.first = std::min<int>(m.NOFDGL, count);
  PLAN.functions.end = std::min(m.NOFDGL + m.NOFFUNC, count);
  PLAN.substitutions.first = PLAN.functions.end;
  PLAN.substitutions.end = std::min(m.NOFDGL + m.NOFFUNC + m.NOFSUBST, count);
  const int ndgl = std::min<int>(m.NOFDGL, count);
  const FastProgram* derivatives[MAXDGL + 1];
  int with_program = 0;
  while (with_program < ndgl && PLAN.has_program[with_program]) {
    derivatives[with_program] = &PLAN.program[with_program];
    ++with_program;
  }
  if (ndgl > 0 && with_program == ndgl && make_stage_program(derivatives, ndgl, PLAN.stage))
    PLAN.stage.derivatives_from = 0;
  GroupOrder(PLAN, PLAN.functions).make();
  GroupOrder(PLAN, PLAN.substitutions).make();
  make_aux_stage(PLAN, ndgl);
  for (int i = 0; i < m.NOFVAR; ++i) {
    const int k = m.CVTAB[i];
    if (k < 0 || k > MAXVAR) continue;
    if (m.VDESCR[k].VTYPE == VFUNC)
      PLAN.function_vars[PLAN.nfunction_vars++] = static_cast<std::int16_t>(k);
    if (m.VDESCR[k].VTYPE == VSUBST)
      PLAN.subst_vars[PLAN.nsubst_vars++] = static_cast<std::int16_t>(k);
  }
  for (const VARDESCRTYPE& v : m.VDESCR)
    if (v.RANDPTR) PLAN.random[PLAN.nrandom++] = v.RANDPTR;
  PLAN.span = vector_blocks(entries_used(m));
  PLAN.has_conditions = m.CONDTAB[0] != nullptr;
  for (const VSTATEREC* r : m.VSTATETAB) PLAN.has_vstates = PLAN.has_vstates || r;
  for (const EQSTATEREC* r : m.EQSTATETAB) PLAN.has_eqstates = PLAN.has_eqstates || r;
  std::memcpy(PLAN.trial, m.MYVEC, sizeof(SVECTORTYPE));
  std::memcpy(PLAN.neu, m.MYVEC, sizeof(SVECTORTYPE));
  if (PROGRAMS && zv.GMACHINECODE) {
    for (StageProgram* s :
         {&PLAN.stage, &PLAN.aux_stage, &PLAN.functions.program, &PLAN.substitutions.program})
      if (s->n > 0) s->runs_before_code = kRunsBeforeCode;
  }
}

void DIFFSTAGE(ZVDATA& zv, RunPlan& PLAN, long double T, SVECTORTYPE& PV, int NDGL, double* K) {
  MODDESCR& m = *zv.GMOD;
  if (zv.MATHERR == ERROK && stage_program_ready(m, PLAN.stage, NDGL + 1)) {
    set_time(zv, T);
    const int failed = run_stage_program(zv, PLAN.stage, PV, K);
    zv.GRESNAME = PLAN.program[failed < 0 ? NDGL : failed].resname;
    return;
  }
  const STR32* named = nullptr;  // GRESNAME of the last fast evaluation, still to be set
  bool timed = false;
  for (int i = 0; i <= NDGL; ++i) {
    if (zv.MATHERR != ERROK) {
      K[i] = 0.0;
      continue;
    }
    if (!timed) set_time(zv, T), timed = true;
    if (FastProgram* p = ready_program(m, PLAN, i)) {
      K[i] = run_fast_program(zv, *p, PV);
      named = &p->resname;
    } else {
      K[i] = CALCRPN(zv, equation_of(m, i), PV);
      named = nullptr;
    }
  }
  if (named) zv.GRESNAME = *named;
}

bool derivatives_read_auxiliaries(const MODDESCR& m, int NDGL) {
  const int first = m.NOFDGL, end = m.NOFDGL + m.NOFFUNC + m.NOFSUBST;
  if (first >= end) return false;
  for (int i = 0; i <= NDGL && i <= MAXDGL; ++i) {
    const CSTABTYPE* cs = m.CSPTAB[i];
    if (!cs) continue;
    for (int j = 0; j <= cs->CSLAST && j <= CSSIZE; ++j) {
      const CSELETYPE& e = cs->CSTCK[j];
      if (e.OPTYPE != OPERAND || e.IDNR < 0 || e.IDNR > MAXVAR) continue;
      const int k = m.CVTAB[e.IDNR];
      if (k >= first && k < end) return true;
    }
  }
  return false;
}

namespace {

// The range of function and substitution variables of M.
struct AuxRange {
  int first, end;
};
AuxRange auxiliaries_of(const MODDESCR& m) {
  const int first = std::min<int>(m.NOFDGL, MAXVAR + 1);
  return {first, std::min<int>(m.NOFDGL + m.NOFFUNC + m.NOFSUBST, MAXVAR + 1)};
}

// True when the merged derivatives stand for equations 0..NDGL of M (ready or not).
bool stage_program_current(const MODDESCR& m, const StageProgram& S, int n) {
  if (S.n != n) return false;
  for (int i = 0; i < n; ++i)
    if (S.sources[i] != m.CSPTAB[i]) return false;
  return true;
}

// True when the derivatives of the attempt read functions or substitutions; the
// merged program already knows what it reads.
bool attempt_reads_auxiliaries(const ZVDATA& zv, const RunPlan& plan, int ndgl) {
  const MODDESCR& m = *zv.GMOD;
  if (zv.GCLASSIC || m.NOFFUNC + m.NOFSUBST == 0) return false;
  if (stage_program_current(m, plan.stage, ndgl + 1)) {
    const AuxRange a = auxiliaries_of(m);
    for (int i = 0; i < plan.stage.nwatched; ++i) {
      const int k = plan.stage.watched[i];
      if (k >= a.first && k < a.end) return true;
    }
    return false;
  }
  return derivatives_read_auxiliaries(m, ndgl);
}

}  // namespace

AttemptStages::AttemptStages(ZVDATA& zv, RunPlan& plan, int ndgl)
    : zv_(zv),
      plan_(plan),
      ndgl_(ndgl),
      auxiliaries_(attempt_reads_auxiliaries(zv, plan, ndgl)),
      with_stage_aux_(auxiliaries_ && zv.MATHERR == ERROK && zv.GERROR == ERROK &&
                      !zv.GISSTARTVAL && aux_stage_current(*zv.GMOD, plan, ndgl + 1)),
      merged_(with_stage_aux_ || (!auxiliaries_ && zv.MATHERR == ERROK &&
                                  stage_program_ready(*zv.GMOD, plan.stage, ndgl + 1))) {}

AttemptStages::~AttemptStages() {
  if (named_) zv_.GRESNAME = *named_;
  if (!saved_) return;
  MODDESCR& m = *zv_.GMOD;
  const AuxRange a = auxiliaries_of(m);
  for (int i = a.first; i < a.end; ++i) m.VDESCR[i].YETDONE = done_[i];
}

void AttemptStages::one_by_one(long double T, SVECTORTYPE& V, double* K) {
  DIFFSTAGE(zv_, plan_, T, V, ndgl_, K);
}

void AttemptStages::reset_auxiliaries() {
  MODDESCR& m = *zv_.GMOD;
  const AuxRange a = auxiliaries_of(m);
  // The flags are saved before the first reset: nothing else of the attempt touches them.
  if (!saved_) {
    for (int i = a.first; i < a.end; ++i) done_[i] = m.VDESCR[i].YETDONE;
    saved_ = true;
  }
  for (int i = a.first; i < a.end; ++i) m.VDESCR[i].YETDONE = false;
}

void AttemptStages::aux_stage_failed(long double T, double* K) {
  const StageProgram& s = plan_.aux_stage;
  // Something failed, perhaps a value no derivative needs: the lazy evaluation
  // from the same vector decides, with the codes and names it gives.
  zv_.MATHERR = ERROK;
  named_ = nullptr;
  copy_entries(stage_vector_, s.regs + kFastVector, plan_.span);
  reset_auxiliaries();
  one_by_one(T, stage_vector_, K);
}

void AttemptStages::with_auxiliaries(long double T, SVECTORTYPE& V, double* K) {
  if (zv_.MATHERR != ERROK) {
    for (int i = 0; i <= ndgl_; ++i) K[i] = 0.0;
    return;
  }
  copy_span(plan_, V, stage_vector_);
  reset_auxiliaries();
  // With programs for every function and substitution, computing all of them first
  // gives the values the lazy evaluation would; a failure is left to the lazy
  // evaluation, which fails only where a derivative really needs the value.
  if (zv_.GERROR == ERROK) {
    set_time(zv_, T);
    RunPlan::Group* groups[2] = {&plan_.substitutions, &plan_.functions};
    for (int pass = 0; pass < 2; ++pass) {
      for (RunPlan::Group* g : groups) {
        if (g->first < g->end && group_ready(*zv_.GMOD, plan_, *g))
          compute_group_fast(zv_, plan_, *g, stage_vector_);
      }
    }
  }
  one_by_one(T, stage_vector_, K);
}

void SIMFUNC(ZVDATA& zv, RunPlan& PLAN, SVECTORTYPE& V, long double T) {
  set_time(zv, T);
  compute_group(zv, PLAN, PLAN.functions, V);
}

void CALCSUBST(ZVDATA& zv, RunPlan& PLAN, SVECTORTYPE& V, long double T) {
  set_time(zv, T);
  compute_group(zv, PLAN, PLAN.substitutions, V);
}

double DIFFFUNC(ZVDATA& zv, long double T, SVECTORTYPE& PV, int PI) {
  if (zv.MATHERR != ERROK) return 0.0;
  set_time(zv, T);
  return CALCRPN(zv, equation_of(*zv.GMOD, PI), PV);
}

void SIMFUNC(ZVDATA& zv, const SVECTORTYPE& IV, long double T, SVECTORTYPE& RV) {
  copy_vector(RV, IV);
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
  copy_vector(RV, IV);
  const MODDESCR& m = *zv.GMOD;
  const int first = m.NOFDGL + m.NOFFUNC + m.NOFSUBST;
  for (int i = first; i < first + m.NOFDIFF; ++i) {
    if (GOON(zv)) RV[i] = CALCRPN(zv, equation_of(m, i), IV);
  }
}

MSGCODE CALCENDOGEN(ZVDATA& zv) {
  zv.GISSTARTVAL = true;
  zv.MATHERR = ERROK;
  // A code left by an earlier run would stop every evaluation below.
  zv.GERROR = ERROK;
  zv.SYSAT = static_cast<long double>(zv.SDESCR.TSTART.DIG);
  zv.SYSDT = 0.0L;
  MODDESCR& m = *zv.GMOD;
  start_hidden_states(zv);  // before the functions that read them
  const int end = m.NOFDGL + m.NOFFUNC + m.NOFSUBST;
  for (int i = m.NOFDGL; i < end; ++i) {
    if (GOON(zv) && !m.VDESCR[i].YETDONE) start_value_of(zv, m, i);
  }
  // MATHERR carries an arithmetic error; a missing equation (93) sets only GERROR.
  const MSGCODE code = zv.MATHERR != ERROK ? zv.MATHERR : zv.GERROR;
  zv.GERROR = code;
  zv.GISSTARTVAL = false;
  return code;
}

}  // namespace zv
