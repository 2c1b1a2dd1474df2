// The bounds analysis of fast and stage programs: how large the value of each
// operation can get when the values read stay below a bound, and which bound lets
// the most operations skip their guards.
#include <algorithm>
#include <array>

#include "simulation/fast_run.h"

namespace zv {
namespace {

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
    case CTANH:
    case CLT:
    case CLE:
    case CGT:
    case CGE:
    case CEQ:
    case CNE:
    case CAND:
    case COR:
    case CNOT:
      return 1.0;
    case CATAN:
    case CATAN2:
      return 4.0;  // within pi
    case CFLOOR:
    case CCEIL:
      return R + 1.0;
    case CMOD:  // below the divisor in magnitude
      return R;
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

}  // namespace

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

}  // namespace zv
