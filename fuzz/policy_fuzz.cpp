// Policies as the dialogs and the model file hand them in: the first line of the
// input is the trigger, the rest the statements. They are compiled as a value
// change (VSTATEOK, PROCESSSTATE) and as an equation change (EQSTATEOK,
// PROCESSEQSTATE), executed once, checked as the whole policy, and run briefly.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "commands/run_commands.h"
#include "fuzz_support.h"
#include "simulation/evaluator.h"
#include "simulation/policies.h"

namespace zv::fuzzing {
namespace {

// The codes a policy record may fail with: trigger, statement and expression errors.
bool policy_code(MSGCODE c) {
  return (c >= PASKAUF && c <= PASEMPTYLINE) || c == CSTCOMSTACKOFLOW || c == ERRINVFORMAT ||
         c == ERRVALTOOBIG ||
         (c >= IFNOCOND && c <= IFMODENOTFIT && c != IFCONDNIL && c != IFVALNIL && c != IFSTRANGE);
}

// The compiled statements of a value change refer to variables that may be assigned.
void check_value_chain(const MODDESCR& m, const VONESTATE* p) {
  for (; p; p = p->NEXT) {
    if (p->SPECIAL != NOTHING) continue;
    ZV_FUZZ_CHECK(p->VIDX >= 0 && p->VIDX < m.NOFVAR, "assigned variable");
    const VTYPETYPE k = m.VDESCR[p->VIDX].VTYPE;
    ZV_FUZZ_CHECK(k != VFUNC && k != VSUBST, "no assignment to a computed variable");
    check_compiled(p->CS, m.NOFVAR, "assigned value");
  }
}

// The compiled statements of an equation change name equations of the model.
void check_equation_chain(const MODDESCR& m, const EQONESTATE* p) {
  for (; p; p = p->NEXT) {
    if (p->SPECIAL != NOTHING) continue;
    ZV_FUZZ_CHECK(p->EQIDX >= 0 && p->EQIDX < m.equation_count(), "changed equation");
    check_compiled(p->CSIF, m.NOFVAR, "alternative equation");
    if (p->ELSEDEF == ISDEFINED) check_compiled(p->CSELSE, m.NOFVAR, "else equation");
  }
}

// Executes both chains once on a copy of the state, then every equation in force.
void execute(ZVDATA& zv, VSTATEREC& v, EQSTATEREC& e) {
  MODDESCR& m = zv.ACTMOD;
  SVECTORTYPE state;
  probe_vector(state);
  zv.MATHERR = ERROK;
  EXECUTESTATES(zv, v.NODE, state);
  check_evaluation(zv, 0.0, false, "value statements");
  for (bool trigger : {true, false}) {
    ALTERNATIVEEQUATION(zv, e.NODE, state, trigger);
    for (int i = 0; i < m.equation_count(); ++i) {
      zv.MATHERR = ERROK;
      RESETFUNCVALUES(m);
      RESETSUBST(m);
      const double value = CALCRPN(zv, m.CSPTAB[i], state);
      check_evaluation(zv, value, false, "equation in force");
    }
  }
  std::copy(std::begin(m.CSPSHADOW), std::end(m.CSPSHADOW), std::begin(m.CSPTAB));
  zv.SIMMODE = INACTIVE;
}

// Runs the model with the policy for a short time; repeats are cut after three runs.
void run(ZVDATA& zv) {
  INITSIMDESCR(zv.SDESCR);
  zv.SDESCR.TEND.DIG = 1.0;
  zv.SDESCR.TSTEP.DIG = 0.5;
  zv.SDESCR.MINSTEP.DIG = 0.05;
  zv.SDESCR.MAXSTEP.DIG = 0.25;
  zv.SDESCR.STEP.DIG = 0.25;
  const RunReport r = run_start_command(zv, RunLimits{3});
  ZV_FUZZ_CHECK(
      r.err == ERROK || (r.err >= MATDIVBYZERO && r.err <= MATSTEPHANGUP) || r.err == ERRINVREDEF,
      "run code");
  ZV_FUZZ_CHECK(zv.SIMMODE == INACTIVE, "run over");
  for (int i = 0; i <= MAXDGL; ++i)
    ZV_FUZZ_CHECK(zv.ACTMOD.CSPTAB[i] == zv.ACTMOD.CSPSHADOW[i], "own equations after a run");
  DELALLCHARTS(zv.CHARTS);
}

void check_policy(std::string_view text) {
  auto zv = std::make_unique<ZVDATA>();
  ZV_FUZZ_CHECK(define_policy_model(*zv), "policy model");
  define_policy_conditions(*zv);
  MODDESCR& m = zv->ACTMOD;
  const std::size_t nl = text.find('\n');
  const std::string_view chain = text.substr(0, nl);
  const std::string_view states = nl == std::string_view::npos ? "" : text.substr(nl + 1);

  VSTATERECPTRTYPE v = GETVSTATEREC(zv->HEAP);
  EQSTATERECPTRTYPE e = GETEQSTATEREC(zv->HEAP);
  ZV_FUZZ_CHECK(v && e, "allocation");
  v->CHAIN = e->CHAIN = chain;
  v->STATES = e->STATES = states;
  m.VSTATETAB[0] = v;
  m.EQSTATETAB[0] = e;
  const MSGCODE vcode = VSTATEOK(*zv, *v);
  const MSGCODE ecode = EQSTATEOK(*zv, *e);
  ZV_FUZZ_CHECK(vcode == ERROK || policy_code(vcode), "value change code");
  ZV_FUZZ_CHECK(ecode == ERROK || policy_code(ecode), "equation change code");
  if (vcode == ERROK) check_value_chain(m, v->NODE);
  if (ecode == ERROK) check_equation_chain(m, e->NODE);
  if (vcode == ERROK && ecode == ERROK) execute(*zv, *v, *e);

  zv->GERROR = ERROK;
  const bool consistent = CHECKPOLITICS(*zv);
  ZV_FUZZ_CHECK(consistent == (vcode == ERROK && ecode == ERROK), "whole policy check agrees");
  if (consistent) run(*zv);
  IFVALCOPY(*zv, m.VSTATETAB, zv->GVSTATES);
  IFDGLCOPY(*zv, m.EQSTATETAB, zv->GEQSTATES);
  CLEARIFVAL(zv->HEAP, zv->GVSTATES);
  CLEARIFDGL(zv->HEAP, zv->GEQSTATES);
  release_model(zv->HEAP, m);
  ZV_FUZZ_CHECK(zv->HEAP.live() == 0, "records left behind");
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzzing::check_policy(zv::fuzzing::as_text(data, size));
  return 0;
}
