// What the fast programs and the stage programs share: how their operands are
// loaded, the loop that applies their operations, and the bounds analysis that
// lets the loop skip guards that cannot fire. Private to the evaluator's files.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/operators.h"
#include "simulation/evaluator.h"

namespace zv {

// The value of one of the named system constants now.
double system_constant(const ZVDATA& zv, SYSVALTYPE which);

// GRESNAME becomes "[" NAME "]".
void set_resname(STR32& GRESNAME, std::string_view name);

// How the loop of the fast programs treats operator OP (both kinds of its operation).
FastOp::Kind fast_kind(std::int16_t op);

// Registers of the largest program, a stage of 32 equations.
inline constexpr int kMaxRegisters = kFastFirstFree + StageProgram::kMaxOps;

// Chooses the bound of F below which the operations OPS[0..N-1] run without
// guards, and marks them (see FastFrame).
void choose_small_bound(FastFrame& f, FastOp* ops, int n, const double* regs, int nregs);

// Bit pattern of |X| shifted left by one: ordered like |X| for numbers, above every
// number for NaN, and 0 for both zeros. The tests below look at the operands in
// memory this way, so that the arithmetic can take them from memory as well.
inline std::uint64_t magnitude_bits(const double& x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b << 1;
}

inline constexpr std::uint64_t kSafeBits = std::bit_cast<std::uint64_t>(kSafeOperand) << 1;
inline constexpr std::uint64_t kOneBits = std::bit_cast<std::uint64_t>(1.0) << 1;
inline constexpr std::uint64_t kInfBits = std::bit_cast<std::uint64_t>(HUGE_VAL) << 1;
// A divisor of at least this magnitude cannot lift a dividend below kSafeOperand
// past the quotient bound: the test |R| * bound < |L| cannot hold.
inline constexpr double kSafeDivisor = 1e-149;
inline constexpr std::uint64_t kSafeDivisorBits = std::bit_cast<std::uint64_t>(kSafeDivisor) << 1;
static_assert(kSafeDivisor * kQuotientBound > 10.0 * kSafeOperand);

// True when L / R gives what the guarded division gives (R not zero, no quotient
// past the bound), from the magnitude bits of R and L.
inline bool plain_quotient(std::uint64_t rb, std::uint64_t lb) {
  return rb <= kInfBits && (rb >= kOneBits || (rb >= kSafeDivisorBits && lb < kSafeBits));
}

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
      case FastOp::DIV:
        if (!plain_quotient(magnitude_bits(R), magnitude_bits(L))) goto full;
        r[o->dst] = L / R;
        continue;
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

}  // namespace zv
