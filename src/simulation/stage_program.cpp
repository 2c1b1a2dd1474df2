// Stage programs: the fast programs of several equations merged into one, with
// every variable read once, scheduled by depth so that runs of one kind of
// operation go through one loop.
#include <algorithm>
#include <array>

#include "simulation/evaluator.h"
#include "simulation/fast_run.h"

namespace zv {
namespace {

// The register of system constant L in S, shared by all its equations.
FastReg stage_sys(StageProgram& s, const FastSysLoad& l, const FastReg* map) {
  FastFrame& f = s.frame;
  for (int i = 0; i < f.nsys; ++i)
    if (f.sys[i].which == l.which) return f.sys[i].reg;
  f.sys[f.nsys++] = {l.which, map[l.reg]};
  return map[l.reg];
}

// Fills S's schedule from its operations (see StageProgram).
void schedule_by_depth(StageProgram& S) {
  std::array<int, kMaxRegisters> depth_of_reg{};
  std::array<int, StageProgram::kMaxOps> depth, order;
  for (int i = 0; i < S.nops; ++i) {
    const FastOp& o = S.ops[i];
    depth[i] = 1 + std::max(depth_of_reg[o.r], depth_of_reg[o.l]);
    depth_of_reg[o.dst] = depth[i];
  }
  for (int i = 0; i < S.nops; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.begin() + S.nops, [&](int a, int b) {
    if (depth[a] != depth[b]) return depth[a] < depth[b];
    return S.ops[a].small_kind < S.ops[b].small_kind;
  });
  S.nbatches = 0;
  for (int j = 0; j < S.nops; ++j) {
    S.scheduled[j] = S.ops[order[j]];
    const std::uint8_t kind = S.scheduled[j].small_kind;
    if (S.nbatches == 0 || S.batches[S.nbatches - 1].kind != kind)
      S.batches[S.nbatches++].kind = kind;
    S.batches[S.nbatches - 1].end = static_cast<std::uint16_t>(j + 1);
  }
  if (S.nops < 2 * S.nbatches) S.nbatches = 0;
}

// Runs S's schedule on the registers R (the values read are small); false when an
// operation failed.
bool run_batches(ZVDATA& zv, const StageProgram& S, double* r) {
  using LD = long double;
  const FastOp* o = S.scheduled;
  for (int b = 0; b < S.nbatches; ++b) {
    const FastOp* end = S.scheduled + S.batches[b].end;
    switch (S.batches[b].kind) {
      case FastOp::SMALL_MUL:
        for (; o != end; ++o) {
          const double& R = r[o->r];
          r[o->dst] =
              magnitude_bits(R) == 0 ? 0.0 : static_cast<double>(static_cast<LD>(R) * r[o->l]);
        }
        break;
      case FastOp::SMALL_ADD:
        for (; o != end; ++o) r[o->dst] = static_cast<double>(static_cast<LD>(r[o->r]) + r[o->l]);
        break;
      case FastOp::SMALL_SUB:
        for (; o != end; ++o) r[o->dst] = static_cast<double>(static_cast<LD>(r[o->l]) - r[o->r]);
        break;
      default:
        if (run_operations<true>(zv.MATHERR, zv.LNMAX, o, end, r) != end) return false;
        o = end;
    }
  }
  return true;
}

}  // namespace

bool make_stage_program(const FastProgram* const* PROGRAMS, int N, StageProgram& S,
                        const std::int16_t* PUBLISH) {
  S.n = S.nops = S.nwatched = 0;
  S.frame = FastFrame{};
  S.code.reset();
  S.entry = nullptr;
  S.attempt[0] = S.attempt[1] = nullptr;
  S.derivatives_from = -1;
  S.runs_before_code = -1;
  if (N > kFastMaxDgl + 1) return false;  // more equations than its tables hold
  FastFrame& f = S.frame;
  int used = kFastFirstFree;
  for (int i = 0; i < N; ++i) {
    const FastProgram& p = *PROGRAMS[i];
    // Registers 0 and the vector's are shared; the others get their own.
    FastReg map[kFastFirstFree + FastProgram::kMax];
    for (int j = 0; j < kFastFirstFree; ++j) map[j] = static_cast<FastReg>(j);
    for (int j = kFastFirstFree; j < p.nregs; ++j) {
      map[j] = static_cast<FastReg>(used);
      S.regs[used++] = p.regs[j];
    }
    for (int j = 0; j < p.frame.nsys; ++j)
      map[p.frame.sys[j].reg] = stage_sys(S, p.frame.sys[j], map);
    if (PUBLISH && PUBLISH[i] >= 0) {
      // The value goes to its variable's register, where the equations after it read it.
      if (p.nops == 0) return false;
      map[p.result] = static_cast<FastReg>(kFastVector + PUBLISH[i]);
    }
    for (int j = 0; j < p.nops; ++j) {
      const FastOp& o = p.ops[j];
      S.ops[S.nops++] = FastOp{o.kind, o.kind, o.op, map[o.dst], map[o.r], map[o.l]};
    }
    for (int j = 0; j < p.frame.nreads; ++j) {
      const std::int16_t k = p.frame.reads[j];
      if (std::find(f.reads, f.reads + f.nreads, k) == f.reads + f.nreads) f.reads[f.nreads++] = k;
    }
    S.ends[i] = S.nops;
    S.results[i] = map[p.result];
    for (int j = 0; j < p.nwatched; ++j) {
      if (std::find(S.watched, S.watched + S.nwatched, p.watched[j]) == S.watched + S.nwatched)
        S.watched[S.nwatched++] = p.watched[j];
    }
    f.nvector = std::max(f.nvector, p.frame.nvector);
    S.sources[i] = p.source;
  }
  S.n = N;
  choose_small_bound(f, S.ops, S.nops, S.regs, used);
  schedule_by_depth(S);
  return true;
}

namespace {

// Runs S's operations on its registers (the vector registers filled in); the
// first operation that failed, or the end of S's operations.
const FastOp* run_stage_operations(ZVDATA& zv, StageProgram& S) {
  double* r = S.regs;
  const FastOp* end = S.ops + S.nops;
  const FastOp* stop = end;
  if (S.runs_before_code > 0 && --S.runs_before_code == 0) attach_stage_code(S);
  if (S.entry) {
    for (int i = 0; i < S.frame.nsys; ++i)
      r[S.frame.sys[i].reg] = system_constant(zv, S.frame.sys[i].which);
    stop = S.ops + run_stage_code(S.entry, zv.MATHERR, zv.LNMAX, S.ops, r, kChooseCase);
  } else if (!load_system_values(zv, S.frame, r)) {
    stop = run_operations<false>(zv.MATHERR, zv.LNMAX, S.ops, end, r);
  } else if (S.nbatches == 0) {
    stop = run_operations<true>(zv.MATHERR, zv.LNMAX, S.ops, end, r);
  } else if (!run_batches(zv, S, r)) {
    zv.MATHERR = ERROK;  // an operation failed: find the first failure in the equations' order
    stop = run_operations<true>(zv.MATHERR, zv.LNMAX, S.ops, end, r);
  }
  return stop;
}

}  // namespace

int run_stage_program(ZVDATA& zv, StageProgram& S, double* K) {
  const FastOp* stop = run_stage_operations(zv, S);
  const double* r = S.regs;
  if (stop == S.ops + S.nops) {
    for (int i = 0; i < S.n; ++i) K[i] = r[S.results[i]];
    return -1;
  }
  // The equations before the failing one keep their values.
  const int done = static_cast<int>(stop - S.ops);
  int i = 0;
  for (; S.ends[i] <= done; ++i) K[i] = r[S.results[i]];
  for (int j = i; j < S.n; ++j) K[j] = 0.0;
  return i;
}

bool run_stage_operations_tail(ZVDATA& zv, StageProgram& S, int FIRST, double* K) {
  if (run_stage_operations(zv, S) != S.ops + S.nops) return false;
  for (int i = FIRST; i < S.n; ++i) K[i - FIRST] = S.regs[S.results[i]];
  return true;
}

void attach_stage_code(StageProgram& S) {
  StageResults derivatives;
  if (S.derivatives_from >= 0 && S.derivatives_from < S.n && S.frame.nsys == 0)
    derivatives = {S.results + S.derivatives_from, S.n - S.derivatives_from};
  S.code = compile_stage_code(S.ops, S.nops, S.frame, derivatives);
  S.entry = S.code ? stage_code_entry(*S.code) : nullptr;
  for (bool checked : {false, true})
    S.attempt[checked] = S.code ? attempt_code_entry(*S.code, checked) : nullptr;
}

int run_stage_program(ZVDATA& zv, StageProgram& S, const SVECTORTYPE& SV, double* K) {
  copy_entries(S.regs + kFastVector, SV, S.frame.nvector);
  return run_stage_program(zv, S, K);
}

}  // namespace zv
