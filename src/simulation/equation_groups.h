// The groups of equations of the model in GMOD: one derivative, all functions, all
// substitutions, all difference equations, and the start values of functions and
// substitutions. Each has its own rule for the time it uses and the vector it reads.
#pragma once

#include <cstdint>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"
#include "simulation/evaluator.h"

namespace zv {

// What a run of the model in GMOD needs again and again, worked out once when the
// run starts: a fast program for every equation that allows one, the order in
// which the general evaluation would compute the functions (and substitutions) of
// a round, the variables the resets touch, and work vectors. Every use checks that
// the model still has the equations the programs were made from.
struct RunPlan {
  // One group of equations computed together in a round (functions, substitutions).
  struct Group {
    int first = 0, end = 0;  // equations [first, end)
    // Computed by programs in ORDER when every member is pending: the order in which
    // the full evaluator finishes them, nested ones first; false when a member has
    // no program or the members read each other in a cycle.
    bool fast = false;
    std::int16_t order[MAXDGL + 1] = {};
    // The member whose evaluation the full evaluator starts last (its GRESNAME).
    int last_started = 0;
    // The members' programs merged in ORDER, when they all have operations.
    bool merged = false;
    StageProgram program;
  };

  FastProgram program[kFastMaxDgl + 1];  // for models of no more equations
  bool has_program[MAXDGL + 1] = {};
  // The derivatives of all differential equations, when every one has a program.
  StageProgram stage;
  Group functions, substitutions;
  // The functions and substitutions the derivatives read, directly or through one
  // another (naux of them, in aux_order, each after those it reads), then the
  // derivatives: one stage of an attempt that computes its auxiliaries from its own
  // vector. Made when the derivatives read any.
  Group auxiliaries;
  bool has_aux_stage = false;
  int naux = 0;
  std::int16_t aux_order[MAXDGL + 1] = {};
  StageProgram aux_stage;
  // Variables RESETFUNCVALUES and RESETSUBST mark, and descriptors RESETRANDOM clears.
  std::int16_t function_vars[MAXVAR + 1] = {}, subst_vars[MAXVAR + 1] = {};
  int nfunction_vars = 0, nsubst_vars = 0;
  RANDDESCR* random[MAXVAR + 1] = {};
  int nrandom = 0;
  // Vector entries a step can read or write: [0, span), rounded up to whole blocks
  // (vector_blocks). Beyond them every work vector holds what MYVEC holds, so
  // copies can stop at span.
  int span = MAXVAR + 1;
  bool has_conditions = false, has_vstates = false, has_eqstates = false;
  SVECTORTYPE trial = {}, neu = {};
};

// Fills PLAN for the model in GMOD as it is now, with MYVEC as the work vectors' content.
// Without PROGRAMS the plan has no fast program, so every evaluation takes the full
// path: the same steps by the same code, only slower.
void make_run_plan(const ZVDATA& zv, RunPlan& PLAN, bool PROGRAMS = true);

// The program of equation I when it still stands for that equation and can run now.
inline FastProgram* ready_program(const MODDESCR& m, RunPlan& PLAN, int I) {
  if (!PLAN.has_program[I] || PLAN.program[I].source != m.CSPTAB[I]) return nullptr;
  FastProgram& p = PLAN.program[I];
  return fast_program_ready(m, p) ? &p : nullptr;
}

// Copies the first PLAN.span entries of FROM into TO.
inline void copy_span(const RunPlan& PLAN, const SVECTORTYPE& FROM, SVECTORTYPE& TO) {
  copy_entries(TO, FROM, PLAN.span);
}

// DIFFFUNC for equations 0..NDGL in turn at time T and state PV into K, with fast
// programs where they can run; the values, codes and registers DIFFFUNC leaves.
void DIFFSTAGE(ZVDATA& zv, RunPlan& PLAN, long double T, SVECTORTYPE& PV, int NDGL, double* K);

// True when a derivative of equations 0..NDGL reads a function or a substitution.
bool derivatives_read_auxiliaries(const MODDESCR& m, int NDGL);

// The six derivative stages of one integration attempt, each as DIFFSTAGE. When every differential
// equation's program can run at the start of the attempt, all stages run the merged program, since
// nothing they do changes that; GRESNAME is then set once, when the attempt ends.
//
// Unless classic integration is on, a derivative that reads a function or a
// substitution sees it computed from the stage's own time and trial vector: each
// stage works on a copy of its vector with those values reset, so they are
// computed again (lazily, or by the plan's programs when all of them can run), and
// the vectors of the step keep what the driver computed. Held random draws stay.
class AttemptStages {
 public:
  AttemptStages(ZVDATA& zv, RunPlan& plan, int ndgl);
  ~AttemptStages();
  AttemptStages(const AttemptStages&) = delete;
  AttemptStages& operator=(const AttemptStages&) = delete;

  // True when the stages run the merged program; they then read their state from
  // vector() alone, which the caller fills (with V's values) before each stage.
  bool merged() const { return merged_; }
  double* vector() { return program().regs + kFastVector; }

  // When every stage would go straight into the merged program's machine code, runs
  // the six stages of an attempt of the plain or the range-checked (CHECKED) stepper
  // from state Y by its attempt code (see AttemptEntry) into K, the last at time T6,
  // and returns true. False, with nothing changed that the stages read, when there
  // is no such code or it gave up: the stages are then to be run one by one.
  bool run_attempt(bool checked, const double* coeffs, const double* Y, double* K, long double T6) {
    if (!(with_stage_aux_ || (merged_ && !auxiliaries_))) return false;
    StageProgram& s = program();
    if (!s.attempt[checked]) return false;
    const StageCodeEnv env{&zv_.MATHERR, zv_.LNMAX, s.ops};
    if (s.attempt[checked](s.regs, &env, Y, K, coeffs) >= 0) {
      zv_.MATHERR = ERROK;
      return false;
    }
    zv_.SYSAT = T6;
    zv_.SYSDT = T6 - static_cast<long double>(zv_.SDESCR.TSTART.DIG);
    named_ = &plan_.program[ndgl_].resname;
    return true;
  }

  // Derivatives at time T and state V into K.
  void operator()(long double T, SVECTORTYPE& V, double* K) {
    if (zv_.MATHERR != ERROK && (with_stage_aux_ || (merged_ && !auxiliaries_))) {
      for (int i = 0; i <= ndgl_; ++i) K[i] = 0.0;
      return;
    }
    if (with_stage_aux_) {
      zv_.SYSAT = T;
      zv_.SYSDT = T - static_cast<long double>(zv_.SDESCR.TSTART.DIG);
      if (run_stage_tail(zv_, plan_.aux_stage, plan_.naux, K)) {
        named_ = &plan_.program[ndgl_].resname;
        return;
      }
      return aux_stage_failed(T, K);
    }
    if (auxiliaries_) return with_auxiliaries(T, V, K);
    if (!merged_) return one_by_one(T, V, K);
    zv_.SYSAT = T;
    zv_.SYSDT = T - static_cast<long double>(zv_.SDESCR.TSTART.DIG);
    if (run_stage_tail(zv_, plan_.stage, 0, K)) {
      named_ = &plan_.program[ndgl_].resname;
      return;
    }
    // Run again to learn which equation failed, and keep the values before it.
    zv_.MATHERR = ERROK;
    const int failed = run_stage_program(zv_, plan_.stage, K);
    named_ = &plan_.program[failed < 0 ? ndgl_ : failed].resname;
  }

 private:
  void one_by_one(long double T, SVECTORTYPE& V, double* K);
  void with_auxiliaries(long double T, SVECTORTYPE& V, double* K);
  void reset_auxiliaries();
  // The stage with auxiliaries failed: the lazy evaluation decides.
  void aux_stage_failed(long double T, double* K);
  StageProgram& program() { return with_stage_aux_ ? plan_.aux_stage : plan_.stage; }

  ZVDATA& zv_;
  RunPlan& plan_;
  int ndgl_;
  bool auxiliaries_;     // functions and substitutions are computed at every stage
  bool with_stage_aux_;  // ... by the plan's merged program of them and the derivatives
  bool merged_;
  const STR32* named_ = nullptr;  // GRESNAME still to be set
  // The done flags of functions and substitutions when the attempt began, given
  // back when it ends (when a stage reset them), and the vector a stage computes
  // its auxiliaries in.
  bool saved_ = false;
  bool done_[MAXVAR + 1];  // entries of the auxiliaries only
  SVECTORTYPE stage_vector_;
};

// SIMFUNC, CALCSUBST, RESETFUNCVALUES, RESETSUBST and RESETRANDOM with the plan.
void SIMFUNC(ZVDATA& zv, RunPlan& PLAN, SVECTORTYPE& V, long double T);
void CALCSUBST(ZVDATA& zv, RunPlan& PLAN, SVECTORTYPE& V, long double T);
inline void RESETFUNCVALUES(MODDESCR& m, const RunPlan& PLAN) {
  for (int i = 0; i < PLAN.nfunction_vars; ++i) m.VDESCR[PLAN.function_vars[i]].YETDONE = false;
}
inline void RESETSUBST(MODDESCR& m, const RunPlan& PLAN) {
  for (int i = 0; i < PLAN.nsubst_vars; ++i) m.VDESCR[PLAN.subst_vars[i]].YETDONE = false;
}
inline void RESETRANDOM(const RunPlan& PLAN) {
  for (int i = 0; i < PLAN.nrandom; ++i) PLAN.random[i]->RDONE = false;
}

// The value of equation PI at time T and state PV; 0.0 while MATHERR is set.
double DIFFFUNC(ZVDATA& zv, long double T, SVECTORTYPE& PV, int PI);

// RV becomes IV with every function not yet done in this round computed at time T.
void SIMFUNC(ZVDATA& zv, const SVECTORTYPE& IV, long double T, SVECTORTYPE& RV);

// Computes the substitutions of V not yet done in this round, at time T.
void CALCSUBST(ZVDATA& zv, SVECTORTYPE& V, long double T);

// RV becomes IV with every difference equation applied to IV, all at once.
void CALCDELTAFUNC(ZVDATA& zv, SVECTORTYPE& IV, SVECTORTYPE& RV);

// Start values of functions and substitutions into SVECTOR and VSTART at the start
// time; returns the error code (also left in GERROR), with GDGL at the failing variable.
MSGCODE CALCENDOGEN(ZVDATA& zv);

}  // namespace zv
