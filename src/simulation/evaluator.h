// The evaluator: the value of one compiled expression against one state vector.
// Every formula of a run is computed here, so its operators, its error codes and
// its lazy computation of function variables are those of the whole engine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"
#include "simulation/stage_code.h"

namespace zv {

// The value of "sysPI": the 15-digit constant the system has always used, not full pi.
inline constexpr long double SYSPI = 3.14159265358979L;

// The value of CP against SV, or 0.0 when MATHERR is set on return. Function
// variables not yet computed in this round are computed on the way and stored in SV.
// A null CP sets GERROR to 93 and shows it as a severe message.
double CALCRPN(ZVDATA& zv, const CSTABTYPE* CP, SVECTORTYPE& SV);

// The element that ends the branch opened by the marker at I of CS: for "if(" its
// ",", for "," its ")"; -1 when CS has none (a malformed expression).
int branch_end(const CSTABTYPE& CS, int I);

// Copies a pending MATHERR into GERROR; true exactly when GERROR is then 0.
inline bool GOON(ZVDATA& zv) {
  if (zv.MATHERR != ERROK) zv.GERROR = zv.MATHERR;
  return zv.GERROR == ERROK;
}

// ---- The pieces CALCRPN is made of (also used by its measurements) ----

// Applies operator op to its right operand R and left operand L (ignored by unary
// operators); on failure leaves the code in MATHERR and returns 0.0.
double apply_operator(MSGCODE& MATHERR, double LNMAX, std::int16_t op, double R, double L);

// The value of the operand element E (the fetch of PREVVAL): constants, system
// constants, variables with lazy computation and held random draws. USED is false
// when the element must stay in place (a cyclic definition was met).
double fetch_operand(ZVDATA& zv, const CSELETYPE& E, SVECTORTYPE& SV, bool& USED);

// ---- Fast programs: compiled expressions resolved once for a run ----
// A run evaluates the same few expressions millions of times. A fast program is
// one of them with its operands resolved once (variable numbers through CVTAB to
// state-vector indices, constants and fixed system constants to values) and its
// operators turned into operations on registers. It gives CALCRPN's value and
// code whenever no operand needs computing first: it is made only for expressions
// without random variables, derivative references or malformed elements, and used
// only while the functions and substitutions it reads are done.

// A register of a fast program. Register 0 holds 0.0 (the left operand of unary
// operators); registers 1..129 hold the vector entries 0..128 of the evaluation
// (copied in as far as the program reads them); constants and results follow.
// Fast programs are made for models of up to kFastMaxDgl + 1 equations reading
// vector entries 0..kFastMaxVar (what a .MOD file can hold); larger models take
// the full evaluator, whose work grows with the model alone.
using FastReg = std::uint16_t;
inline constexpr int kFastMaxVar = MODFILE_MAXVAR;
inline constexpr int kFastMaxDgl = MODFILE_MAXDGL;
inline constexpr int kFastVector = 1;                                 // register of entry 0
inline constexpr int kFastFirstFree = kFastVector + kFastMaxVar + 1;  // after the vector

// N rounded up to whole blocks of 4 entries, at most the 129 entries of a fast
// program's vector when N fits in them, else the whole vector: the length copies
// of vector entries use, so that they need no call of memcpy.
inline int vector_blocks(int n) {
  return std::min(n <= kFastMaxVar + 1 ? kFastMaxVar + 1 : MAXVAR + 1, (n + 3) / 4 * 4);
}

// Copies entries [0, N) of FROM into TO, N from vector_blocks.
inline void copy_entries(double* to, const double* from, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) std::memcpy(to + i, from + i, 4 * sizeof(double));
  for (; i < n; ++i) to[i] = from[i];
}

// One operation: operator OP on registers R (right operand) and L (left operand)
// into register DST. KIND sorts out the operators the loop does itself; SMALL_KIND
// is the kind to use while the values read are small (see FastFrame).
struct FastOp {
  enum Kind : std::uint8_t {
    MUL = 0,
    ADD = 1,
    SUB = 2,
    DIV = 3,
    NEG = 4,
    OTHER = 5,
    // Products, sums and differences whose operands stay below 1e149 while the
    // values read are small: no guard can fire, so none is looked at.
    SMALL_MUL = 6,
    SMALL_ADD = 7,
    SMALL_SUB = 8,
  };
  std::uint8_t kind;
  std::uint8_t small_kind;
  std::uint8_t op;  // operator code - 128
  FastReg dst, r, l;
};

// A system constant read by a fast program.
struct FastSysLoad {
  SYSVALTYPE which;  // DELTATIME, ACTUALTIME or SYSTEMSTEP
  FastReg reg;
};

// What a fast program reads: the vector entries and system constants. When all
// the values read are below the program's own bound, every intermediate value of
// the operations marked SMALL_* is known to stay below 1e149 (from the constants
// and the operators between), and the loop skips their guards.
struct FastFrame {
  int nvector = 0;  // vector entries copied into the registers: 0..nvector-1
  int nsys = 0;
  FastSysLoad sys[3];
  int nreads = 0;  // vector entries the operations read
  std::int16_t reads[kFastMaxVar + 1];
  std::uint64_t small = 0;  // the bound as magnitude bits (|x| bits shifted left); 0: none
};

struct FastProgram {
  static constexpr int kMax = CSSIZE + 1;  // elements of an expression

  const CSTABTYPE* source = nullptr;  // the compiled expression it was made from
  STR32 resname;                      // "[" RESNAME "]", as CALCRPN leaves it in GRESNAME
  FastFrame frame;
  int nops = 0, nwatched = 0;
  FastOp ops[kMax];
  // Functions and substitutions read, in the order the evaluator first takes them.
  std::int16_t watched[kMax];
  FastReg result = 0;                       // register of the value
  int nregs = kFastFirstFree;               // registers in use
  double regs[kFastFirstFree + kMax] = {};  // constants filled in once
};

// Makes P from CS for the sorted model M; false when CS needs the full evaluator.
bool make_fast_program(const MODDESCR& M, const CSTABTYPE& CS, FastProgram& P);

// True when every function and substitution P reads is done in this round.
inline bool fast_program_ready(const MODDESCR& M, const FastProgram& P) {
  for (int i = 0; i < P.nwatched; ++i)
    if (!M.VDESCR[P.watched[i]].YETDONE) return false;
  return true;
}

// The value of P against SV, or 0.0 with MATHERR set, as CALCRPN gives it for the
// same expression when P is ready; GRESNAME is left to the caller. MATHERR must be
// 0 on entry.
double run_fast_program(ZVDATA& zv, FastProgram& P, const SVECTORTYPE& SV);

// The programs of equations 0..N-1 merged into one, for the stages of an
// integration step (or a group of functions): every variable read once, the
// equations' operations in turn, each equation's value stored in its slot.
struct StageProgram {
  static constexpr int kMaxOps = (kFastMaxDgl + 1) * FastProgram::kMax;

  int n = 0;  // equations; 0 when there is no merged program
  const CSTABTYPE* sources[kFastMaxDgl + 1] = {};
  FastFrame frame;
  int nops = 0, nwatched = 0;
  std::int16_t watched[kFastMaxVar + 1];
  int ends[kFastMaxDgl + 1] = {};         // equation i's operations end at ends[i]
  FastReg results[kFastMaxDgl + 1] = {};  // register of equation i's value
  FastOp ops[kMaxOps];
  double regs[kFastFirstFree + kMaxOps] = {};
  // While the values read are small: the same operations ordered by depth (an
  // operation after those whose values it takes) and, within a depth, by kind, so
  // that runs of one kind go through one loop each. Any such order gives the same
  // values; on a failure the equations are run again in turn, to find the first
  // that fails.
  struct Batch {
    std::uint8_t kind;  // the small kind of all its operations
    std::uint16_t end;  // its operations end here in `scheduled`
  };
  int nbatches = 0;  // 0 when the runs would be too short to pay
  Batch batches[kMaxOps];
  FastOp scheduled[kMaxOps];
  // The operations as machine code, when the run made it (see compile_stage_code),
  // and its entry; runs still interpreted before it is made (-1: never).
  StageCodePtr code;
  StageEntry entry = nullptr;
  long runs_before_code = -1;
  // The derivatives are the equations from here on (-1: the program has none); the
  // machine code then also holds the stages of a plain attempt, when the program
  // reads no system constant.
  int derivatives_from = -1;
  AttemptEntry attempt[2] = {};  // plain, range-checked
};

// Making machine code costs about what a few thousand interpreted runs of a stage
// cost: a run makes it once a stage has been run this often, so that short runs
// (the many of a sweep) do not pay for it.
inline constexpr long kRunsBeforeCode = 4096;

// Gives S machine code for its operations, when it can be made.
void attach_stage_code(StageProgram& S);

// Merges PROGRAMS[0..N-1] into S. With PUBLISH, program i computes variable
// PUBLISH[i] (unless that is -1), and the programs after it read its new value: S
// then computes a group of functions in an order where each comes after those it
// reads (false when a program has no operation to give its value).
bool make_stage_program(const FastProgram* const* PROGRAMS, int N, StageProgram& S,
                        const std::int16_t* PUBLISH = nullptr);

// True when S still stands for equations 0..N-1 of M and can run now.
inline bool stage_program_ready(const MODDESCR& M, const StageProgram& S, int N) {
  if (S.n != N) return false;
  for (int i = 0; i < N; ++i)
    if (S.sources[i] != M.CSPTAB[i]) return false;
  for (int i = 0; i < S.nwatched; ++i)
    if (!M.VDESCR[S.watched[i]].YETDONE) return false;
  return true;
}

// The values of S's equations into K[0..S.n-1], as run_fast_program gives them one
// by one against a vector holding what S's vector registers hold (registers
// 1..129, filled in by the caller): after a failure, the failing equation and all
// after it give 0.0. Returns the index of the failing equation, or -1.
int run_stage_program(ZVDATA& zv, StageProgram& S, double* K);
// The same against SV, copied into S's vector registers first.
int run_stage_program(ZVDATA& zv, StageProgram& S, const SVECTORTYPE& SV, double* K);
// The values of S's equations from FIRST on into K[0..S.n-FIRST-1], when every
// equation gives one (true); false, with K untouched, when any fails.
bool run_stage_operations_tail(ZVDATA& zv, StageProgram& S, int FIRST, double* K);
inline bool run_stage_tail(ZVDATA& zv, StageProgram& S, int FIRST, double* K) {
  // Every step runs this a few times: machine code without system constants goes
  // straight in.
  if (!S.entry || S.frame.nsys != 0) return run_stage_operations_tail(zv, S, FIRST, K);
  if (run_stage_code(S.entry, zv.MATHERR, zv.LNMAX, S.ops, S.regs, kChooseCase) != S.nops)
    return false;
  for (int i = FIRST; i < S.n; ++i) K[i - FIRST] = S.regs[S.results[i]];
  return true;
}

}  // namespace zv
