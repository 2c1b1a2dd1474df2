#include "simulation/evaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "model/zvmath.h"
#include "support/messages.h"
#include "support/random_values.h"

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

// GRESNAME becomes "[" NAME "]" (as PREPRESNAME makes it, without its scratch copy,
// since every evaluation does this).
void set_resname(STR32& GRESNAME, std::string_view name) {
  GRESNAME = "[";
  GRESNAME += name;
  GRESNAME += "]";
}

// The operators, applied to the right operand R and the left operand L; shared by
// CALCRPN and the fast programs, so that both give the same values and codes.
[[gnu::always_inline]] inline double apply_inline(MSGCODE& MATHERR, double LNMAX, std::int16_t op,
                                                  double R, double L) {
  return apply_operator_inline(MATHERR, LNMAX, op, R, L);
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
  if (v.VATTR == ARAND && v.RANDPTR) return random_value(zv, *v.RANDPTR);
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

// Applies the operator OP to the operands on top of ST; false when it lacks them
// or is no operator at all (a compiler never hands out such an expression).
bool apply_on_stack(ZVDATA& zv, std::int16_t op, OperandStack& st, SVECTORTYPE& SV,
                    double& result) {
  const int arity = operator_arity(op);
  if (op == CDX && st.top == 0) {  // a derivative reference opening the expression
    result = kDerivativeValue;
    return true;
  }
  if (arity == 0 || st.top < arity) return false;
  double R = 0.0, L = 0.0;
  take(zv, st, SV, R);
  if (arity == 2) take(zv, st, SV, L);
  result = apply_operator(zv.MATHERR, zv.LNMAX, op, R, L);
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

// ---- Making fast programs ----------------------------------------------------------

// How the loop of the fast programs treats operator OP.
FastOp::Kind fast_kind(std::int16_t op) {
  switch (op) {
    case CMAL:
      return FastOp::MUL;
    case CPLUS:
      return FastOp::ADD;
    case CMINUS:
      return FastOp::SUB;
    case CDURCH:
      return FastOp::DIV;
    case CUMIN:
      return FastOp::NEG;
    default:
      return FastOp::OTHER;
  }
}

// The registers of a fast program as they are handed out while it is made.
class ProgramMaker {
 public:
  ProgramMaker(const MODDESCR& m, FastProgram& p) : m_(m), p_(p) {}

  // The register holding element E (an operand); false when E needs the full evaluator.
  bool operand(const CSELETYPE& e, FastReg& reg) {
    switch (e.OPTYPE) {
      case CONSTANT:
        return constant(e.CVAL, reg);
      case SYSCONST:
        return system_value(e.SYSVAL, reg);
      case OPERAND:
        return variable(e.IDNR, reg);
      default:
        return false;
    }
  }
  // A new register for the result of an operation.
  bool temporary(FastReg& reg) { return next(reg); }
  // Registers handed out so far.
  int registers() const { return used_; }
  // Notes that the operand in REG is taken by an operator (the evaluator fetches it now).
  void taken(FastReg reg) {
    if (reg < kFastVector || reg >= kFastFirstFree) return;
    const int k = reg - kFastVector;
    if (!watched_[k]) return;
    for (int i = 0; i < p_.nwatched; ++i)
      if (p_.watched[i] == k) return;
    p_.watched[p_.nwatched++] = static_cast<std::int16_t>(k);
  }

 private:
  bool next(FastReg& reg) {
    if (used_ >= kFastFirstFree + FastProgram::kMax) return false;
    reg = static_cast<FastReg>(used_++);
    return true;
  }
  bool constant(double v, FastReg& reg) {
    if (!next(reg)) return false;
    p_.regs[reg] = v;
    return true;
  }
  bool system_value(SYSVALTYPE which, FastReg& reg) {
    switch (which) {
      case SYSTEME:
        return constant(std::exp(1.0), reg);
      case SYSTEMPI:
        return constant(static_cast<double>(SYSPI), reg);
      case DELTATIME:
      case ACTUALTIME:
      case SYSTEMSTEP:
        for (int i = 0; i < p_.frame.nsys; ++i) {
          if (p_.frame.sys[i].which == which) return reg = p_.frame.sys[i].reg, true;
        }
        if (!next(reg)) return false;
        p_.frame.sys[p_.frame.nsys++] = {which, reg};
        return true;
    }
    return constant(0.0, reg);
  }
  // A variable is read from the vector: a plain one always, a function or
  // substitution once it is done; random variables need their draws.
  bool variable(std::int16_t idnr, FastReg& reg) {
    if (idnr < 0 || idnr > MAXVAR) return false;
    const int k = m_.CVTAB[idnr];
    if (k < 0 || k > MAXVAR) return false;
    const VARDESCRTYPE& v = m_.VDESCR[k];
    if (v.VATTR == ARAND && v.RANDPTR) return false;
    const bool computed = v.VTYPE == VFUNC || v.VTYPE == VSUBST;
    if (!computed && !v.YETDONE) return false;
    reg = static_cast<FastReg>(kFastVector + k);
    FastFrame& f = p_.frame;
    f.nvector = std::max(f.nvector, k + 1);
    if (std::find(f.reads, f.reads + f.nreads, k) == f.reads + f.nreads)
      f.reads[f.nreads++] = static_cast<std::int16_t>(k);
    watched_[k] = computed;
    return true;
  }

  const MODDESCR& m_;
  FastProgram& p_;
  int used_ = kFastFirstFree;
  bool watched_[MAXVAR + 1] = {};  // variables that are functions or substitutions
};

// Simulates the evaluator's operand stack over CS, emitting the operations of P.
bool make_operations(ProgramMaker& mk, const CSTABTYPE& cs, FastProgram& p) {
  FastReg stack[FastProgram::kMax];
  int top = 0;
  for (int i = 0; i <= cs.CSLAST; ++i) {
    const CSELETYPE& e = cs.CSTCK[i];
    if (!e.ACTIV) return false;
    if (e.OPTYPE != OPERATOR) {
      if (!mk.operand(e, stack[top++])) return false;
      continue;
    }
    const int arity = operator_arity(e.OP);
    if (arity == 0 || e.OP == CDX || top < arity) return false;
    FastOp& o = p.ops[p.nops++];
    o.kind = o.small_kind = fast_kind(e.OP);
    o.op = static_cast<std::uint8_t>(e.OP - CMAL);
    o.r = stack[--top];
    mk.taken(o.r);
    o.l = 0;
    if (arity == 2) {
      o.l = stack[--top];
      mk.taken(o.l);
    }
    if (!mk.temporary(o.dst)) return false;
    stack[top++] = o.dst;
  }
  // The value is the last operator's; an expression ending in an operand is malformed.
  if (cs.CSTCK[cs.CSLAST].OPTYPE != OPERATOR) return false;
  p.result = p.ops[p.nops - 1].dst;
  return true;
}

// Bit pattern of |X| shifted left by one: ordered like |X| for numbers, above every
// number for NaN, and 0 for both zeros. The tests below look at the operands in
// memory this way, so that the arithmetic can take them from memory as well.
inline std::uint64_t magnitude_bits(const double& x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b << 1;
}

constexpr std::uint64_t kSafeBits = std::bit_cast<std::uint64_t>(kSafeOperand) << 1;
constexpr std::uint64_t kOneBits = std::bit_cast<std::uint64_t>(1.0) << 1;
constexpr std::uint64_t kInfBits = std::bit_cast<std::uint64_t>(HUGE_VAL) << 1;

// Puts the system constants of F into the registers R, whose vector registers hold
// the entries F reads; true when all these values are below F's bound.
inline bool load_system_values(const ZVDATA& zv, const FastFrame& f, double* r) {
  for (int i = 0; i < f.nsys; ++i) r[f.sys[i].reg] = system_constant(zv, f.sys[i].which);
  if (f.small == 0) return false;
  bool small = true;
  for (int i = 0; i < f.nsys; ++i) small = small & (magnitude_bits(r[f.sys[i].reg]) < f.small);
  const double* v = r + kFastVector;
  for (int i = 0; i < f.nreads; ++i) small = small & (magnitude_bits(v[f.reads[i]]) < f.small);
  return small;
}

// Puts the vector entries and system constants of F into the registers R; true
// when all of them are below F's bound.
inline bool load_operands(const ZVDATA& zv, const FastFrame& f, const SVECTORTYPE& SV, double* r) {
  copy_entries(r + kFastVector, SV, f.nvector);
  return load_system_values(zv, f, r);
}

// Applies operations [O, END) to the registers R; returns END, or the first that fails.
// The four basic operators are done here when their operands are far from every
// bound, where the guards cannot fire and the value is the same; everything else
// goes through apply_operator.
template <bool Small>
[[gnu::always_inline]] inline const FastOp* run_operations(MSGCODE& E, double lnmax,
                                                           const FastOp* o, const FastOp* end,
                                                           double* r) {
  using LD = long double;
  for (; o != end; ++o) {
    const double& R = r[o->r];
    const double& L = r[o->l];
    switch ((Small ? o->small_kind : o->kind) & 15) {
      case FastOp::SMALL_MUL:
        // MUL gives +0.0 for a right operand of either sign of zero.
        r[o->dst] = magnitude_bits(R) == 0 ? 0.0 : static_cast<double>(static_cast<LD>(R) * L);
        continue;
      case FastOp::SMALL_ADD:
        r[o->dst] = static_cast<double>(static_cast<LD>(R) + L);
        continue;
      case FastOp::SMALL_SUB:
        r[o->dst] = static_cast<double>(static_cast<LD>(L) - R);
        continue;
      case FastOp::MUL: {
        const std::uint64_t rb = magnitude_bits(R);
        if (rb == 0 || rb >= kSafeBits || magnitude_bits(L) >= kSafeBits) goto full;
        r[o->dst] = static_cast<double>(static_cast<LD>(R) * L);
        continue;
      }
      case FastOp::ADD:
        if (magnitude_bits(R) >= kSafeBits || magnitude_bits(L) >= kSafeBits) goto full;
        r[o->dst] = static_cast<double>(static_cast<LD>(R) + L);
        continue;
      case FastOp::SUB:
        if (magnitude_bits(R) >= kSafeBits || magnitude_bits(L) >= kSafeBits) goto full;
        r[o->dst] = static_cast<double>(static_cast<LD>(L) - R);
        continue;
      case FastOp::DIV: {
        // A divisor of 1 or more (infinity included) cannot lift the dividend.
        const std::uint64_t rb = magnitude_bits(R);
        if (rb < kOneBits || rb > kInfBits) goto full;
        r[o->dst] = L / R;
        continue;
      }
      case FastOp::NEG:
        r[o->dst] = 0.0 - R;
        continue;
      case FastOp::OTHER:
      case 9:
      case 10:
      case 11:
      case 12:
      case 13:
      case 14:
      case 15:
      full : {
        const double v = apply_operator(E, lnmax, static_cast<std::int16_t>(CMAL + o->op), R, L);
        if (E != ERROK) return o;
        r[o->dst] = v;
      }
    }
  }
  return end;
}

// Loads the operands of F and applies OPS[0..N-1] to R, without the guards that
// cannot fire when the values read are small; returns OPS + N or the failing one.
[[gnu::always_inline]] inline const FastOp* run_code(ZVDATA& zv, const FastFrame& f,
                                                     const FastOp* ops, int n, double* r,
                                                     const SVECTORTYPE& SV) {
  if (load_operands(zv, f, SV, r))
    return run_operations<true>(zv.MATHERR, zv.LNMAX, ops, ops + n, r);
  return run_operations<false>(zv.MATHERR, zv.LNMAX, ops, ops + n, r);
}

// ---- Bounds of intermediate values ---------------------------------------------------

// Largest magnitude the value of operation O can have, given bounds B of its operands'
// registers; infinity when nothing is known.
double result_bound(const FastOp& o, const double* b, const double* regs, bool constant_divisor) {
  const double R = b[o.r], L = b[o.l];
  constexpr double kRounding = 1.000001;  // a rounded result may exceed the exact one
  switch (CMAL + o.op) {
    case CMAL:
      return R * L * kRounding;
    case CPLUS:
    case CMINUS:
    case CRANGE:
      return (R + L) * kRounding;
    case CDURCH:  // a constant divisor of 1 or more keeps the dividend's bound
      return constant_divisor && std::fabs(regs[o.r]) >= 1.0 ? L : HUGE_VAL;
    case CUMIN:
    case CABS:
      return R;
    case CSIN:
    case CCOS:
    case CSGN:
      return 1.0;
    case CSQRT:
      return std::max(1.0, std::sqrt(R));
    case CRND:
    case CTRNC:
      return R + 1.0;
    case CMAX:
    case CMIN:
      return std::max(R, L);
    case CLN:
    case CLG:
      return 800.0;  // |ln x| of a double x stays below 745
    default:
      return HUGE_VAL;
  }
}

// Registers of the largest program, a stage of 32 equations.
constexpr int kMaxRegisters = kFastFirstFree + StageProgram::kMaxOps;

// Marks the operations of OPS that run without guards when every value read is
// below BOUND; returns how many. IS_INPUT tells the registers loaded at run time.
int mark_small(FastOp* ops, int n, const double* regs, int nregs, const std::uint8_t* is_input,
               const std::uint8_t* is_result, double bound) {
  std::array<double, kMaxRegisters> b;
  for (int i = 0; i < nregs; ++i) b[i] = is_input[i] ? bound : std::fabs(regs[i]);
  int marked = 0;
  for (int i = 0; i < n; ++i) {
    FastOp& o = ops[i];
    o.small_kind = o.kind;
    const bool operands_small = b[o.r] < kSafeOperand && b[o.l] < kSafeOperand;
    if (operands_small && o.kind <= FastOp::SUB) {
      o.small_kind = static_cast<std::uint8_t>(FastOp::SMALL_MUL + o.kind);
      ++marked;
    }
    const bool constant_divisor = !is_input[o.r] && !is_result[o.r];
    b[o.dst] = result_bound(o, b.data(), regs, constant_divisor);
  }
  return marked;
}

// Chooses the bound of F under which the most operations of OPS run without guards
// (the larger bound when several mark as many), and marks them.
void choose_small_bound(FastFrame& f, FastOp* ops, int n, const double* regs, int nregs) {
  std::array<std::uint8_t, kMaxRegisters> input{}, result{};
  for (int k = 0; k < f.nvector && kFastVector + k < nregs; ++k) input[kFastVector + k] = 1;
  for (int i = 0; i < f.nsys; ++i) input[f.sys[i].reg] = 1;
  for (int i = 0; i < n; ++i) result[ops[i].dst] = 1;
  const std::uint8_t* is_input = input.data();
  const std::uint8_t* is_result = result.data();
  static constexpr double kCandidates[] = {1e140, 1e100, 1e70, 1e49, 1e37, 1e29, 1e24,
                                           1e20,  1e16,  1e12, 1e9,  1e6,  1e4};
  double best = 0.0;
  int most = 0;
  for (double bound : kCandidates) {
    const int marked = mark_small(ops, n, regs, nregs, is_input, is_result, bound);
    if (marked > most) most = marked, best = bound;
  }
  // Each value read costs a test on every run; each marked operation saves about
  // as much as one such test and a little more.
  const bool worth = 6 * most > 5 * (f.nreads + f.nsys) + 5;
  f.small = worth ? magnitude_bits(best) : 0;
  if (worth) {
    mark_small(ops, n, regs, nregs, is_input, is_result, best);
  } else {
    for (int i = 0; i < n; ++i) ops[i].small_kind = ops[i].kind;
  }
}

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

double apply_operator(MSGCODE& MATHERR, double LNMAX, std::int16_t op, double R, double L) {
  return apply_inline(MATHERR, LNMAX, op, R, L);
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

bool make_fast_program(const MODDESCR& M, const CSTABTYPE& CS, FastProgram& P) {
  P = FastProgram{};
  P.source = &CS;
  set_resname(P.resname, CS.RESNAME.view());
  if (CS.CSLAST < 0 || CS.CSLAST > CSSIZE) return false;
  ProgramMaker mk(M, P);
  bool made = false;
  if (CS.CSLAST > 0) {
    made = make_operations(mk, CS, P);
  } else {  // a lone operand is its own value
    const CSELETYPE& e = CS.CSTCK[0];
    made = e.ACTIV && mk.operand(e, P.result);
    if (made) mk.taken(P.result);
  }
  P.nregs = mk.registers();
  P.frame.nvector = vector_blocks(P.frame.nvector);  // vector registers beyond are unused
  if (made) choose_small_bound(P.frame, P.ops, P.nops, P.regs, P.nregs);
  return made;
}

double run_fast_program(ZVDATA& zv, FastProgram& P, const SVECTORTYPE& SV) {
  if (run_code(zv, P.frame, P.ops, P.nops, P.regs, SV) != P.ops + P.nops) return 0.0;
  return P.regs[P.result];
}

bool make_stage_program(const FastProgram* const* PROGRAMS, int N, StageProgram& S,
                        const std::int16_t* PUBLISH) {
  S.n = S.nops = S.nwatched = 0;
  S.frame = FastFrame{};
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

int run_stage_program(ZVDATA& zv, StageProgram& S, double* K) {
  double* r = S.regs;
  const FastOp* end = S.ops + S.nops;
  const FastOp* stop = end;
  if (!load_system_values(zv, S.frame, r)) {
    stop = run_operations<false>(zv.MATHERR, zv.LNMAX, S.ops, end, r);
  } else if (S.nbatches == 0) {
    stop = run_operations<true>(zv.MATHERR, zv.LNMAX, S.ops, end, r);
  } else if (!run_batches(zv, S, r)) {
    zv.MATHERR = ERROK;  // an operation failed: find the first failure in the equations' order
    stop = run_operations<true>(zv.MATHERR, zv.LNMAX, S.ops, end, r);
  }
  if (stop == end) {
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

int run_stage_program(ZVDATA& zv, StageProgram& S, const SVECTORTYPE& SV, double* K) {
  copy_entries(S.regs + kFastVector, SV, S.frame.nvector);
  return run_stage_program(zv, S, K);
}

}  // namespace zv
