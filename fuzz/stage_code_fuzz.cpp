// The machine code of stage programs against the interpreter's loop on any
// program: the input gives the operations (operator, registers, whether the small
// kind is taken) and the registers' bits, NaN payloads and subnormals included.
// Both must leave the same bits, the same code and stop at the same operation.
// The same program as the derivatives of an integration attempt: the attempt code
// against the interpreter's loop run six times with the steppers' own trial
// formulas between the runs.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/operators.h"
#include "fuzz_support.h"
#include "simulation/england_formulas.h"
#include "simulation/fast_run.h"
#include "simulation/stage_code.h"

namespace zv::fuzzing {
namespace {

constexpr int kRegisters = 16;

constexpr std::int16_t kCodes[] = {
#define ZV_CODE(name, code, ...) name,
    ZV_OPERATORS(ZV_CODE)
#undef ZV_CODE
};

struct Program {
  std::vector<FastOp> ops;
  std::vector<double> regs = std::vector<double>(kRegisters, 0.0);
};

// Operations from four bytes each (after a count byte), then register values from
// eight bytes each; register 0 stays 0.0 as the loop expects.
Program decode(const std::uint8_t* data, std::size_t size) {
  Program p;
  if (size == 0) return p;
  const std::size_t n = std::min<std::size_t>(data[0] % 48, (size - 1) / 4);
  std::size_t at = 1;
  for (std::size_t j = 0; j < n; ++j, at += 4) {
    const std::int16_t code = kCodes[data[at] % std::size(kCodes)];
    const std::uint8_t kind = fast_kind(code);
    std::uint8_t small = kind;
    if ((data[at] & 0x80) && kind <= FastOp::SUB)
      small = static_cast<std::uint8_t>(FastOp::SMALL_MUL + kind);
    p.ops.push_back(FastOp{kind, small, static_cast<std::uint8_t>(code - CMAL),
                           static_cast<FastReg>(1 + data[at + 1] % (kRegisters - 1)),
                           static_cast<FastReg>(data[at + 2] % kRegisters),
                           static_cast<FastReg>(data[at + 3] % kRegisters)});
  }
  for (int k = 1; k < kRegisters && at + 8 <= size; ++k, at += 8) {
    std::uint64_t bits;
    std::memcpy(&bits, data + at, 8);
    p.regs[static_cast<std::size_t>(k)] = std::bit_cast<double>(bits);
  }
  return p;
}

void compare(const Program& p, bool small) {
  const int n = static_cast<int>(p.ops.size());
  const StageCodePtr code = compile_stage_code(p.ops.data(), n, FastFrame{});
  if (n == 0) return;
  ZV_FUZZ_CHECK(code, "machine code is made");
  std::vector<double> a = p.regs, b = p.regs;
  MSGCODE ea = ERROK, eb = ERROK;
  const double lnmax = std::log(1e300);
  const FastOp* end = p.ops.data() + n;
  const FastOp* stop = small ? run_operations<true>(ea, lnmax, p.ops.data(), end, a.data())
                             : run_operations<false>(ea, lnmax, p.ops.data(), end, a.data());
  const int stopped = run_stage_code(stage_code_entry(*code), eb, lnmax, p.ops.data(), b.data(),
                                     small ? kSmallCase : kFullCase);
  ZV_FUZZ_CHECK(ea == eb, "same code");
  ZV_FUZZ_CHECK(stop - p.ops.data() == stopped, "same operation stops");
  ZV_FUZZ_CHECK(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0, "same bits");
}

// The attempt over P's operations, the derivatives of equations 0..ND-1 in the
// registers RES, as the attempt code must do it (see AttemptEntry).
int reference_attempt(bool checked, const Program& p, const FastReg* res, int nd, const RKCOEFFS& C,
                      const double* y, std::vector<double>& r, double* k, MSGCODE& E) {
  using namespace england;
  const Unguarded u;
  for (int i = 0; checked && i < nd; ++i)
    if (!small(y[i])) return 6;
  const FastOp* end = p.ops.data() + p.ops.size();
  for (int s = 0; s < 6; ++s) {
    for (int i = 0; s > 0 && i < nd; ++i) {
      const double* K = k + i;  // K[j * kAttemptRow]: stage j+1's value of equation i
      double& t = r[static_cast<std::size_t>(kFastVector + i)];
      const double k1 = K[0], k2 = K[kAttemptRow], k3 = K[2 * kAttemptRow], k4 = K[3 * kAttemptRow],
                   k5 = K[4 * kAttemptRow];
      switch (s) {
        case 1:
          t = checked ? trial2(u, C, y[i], k1) : plain_trial2(C, y[i], k1);
          break;
        case 2:
          t = checked ? trial3(u, C, y[i], k1, k2) : plain_trial3(C, y[i], k1, k2);
          break;
        case 3:
          t = checked ? trial4(u, C, y[i], k2, k3) : plain_trial4(C, y[i], k2, k3);
          break;
        case 4:
          t = checked ? trial5(u, C, y[i], k1, k2, k4) : plain_trial5(C, y[i], k1, k2, k4);
          break;
        default:
          t = checked ? trial6(u, C, y[i], k1, k2, k3, k4, k5)
                      : plain_trial6(C, y[i], k1, k2, k3, k4, k5);
      }
    }
    if (run_operations<false>(E, std::log(1e300), p.ops.data(), end, r.data()) != end) return s;
    for (int i = 0; i < nd; ++i) {
      k[s * kAttemptRow + i] = r[res[i]];
      if (checked && s < 5 && !small(k[s * kAttemptRow + i])) return 6;
    }
  }
  return -1;
}

// True when A and B hold the same values, bit for bit but for the sign and payload
// of a NaN: these follow the order of the operands of a sum or product, which the
// steppers' formulas leave to the compiler. (In a run, a NaN there makes the step's
// new state NaN whatever its sign, and such a state ends the run unrecorded.)
bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  }
  return true;
}

void compare_attempt(const Program& p) {
  const int n = static_cast<int>(p.ops.size());
  if (n == 0) return;
  // The derivatives are the values of the last one or two operations; the step
  // comes from the last register when it is a usable one.
  const int nd = std::min(n, 1 + static_cast<int>(p.ops[0].dst % 2));
  FastReg res[2];
  for (int i = 0; i < nd; ++i) res[i] = p.ops[static_cast<std::size_t>(n - nd + i)].dst;
  const double last = p.regs[kRegisters - 1];
  const double h = std::isfinite(last) && last != 0.0 ? last : 0.01;
  const RKCOEFFS C = make_coeffs(h);
  const england::AttemptCoefficients coeffs(C);
  const StageCodePtr code = compile_stage_code(p.ops.data(), n, FastFrame{}, {res, nd});
  ZV_FUZZ_CHECK(code, "machine code is made");
  double y[2];
  for (int i = 0; i < nd; ++i) y[i] = p.regs[static_cast<std::size_t>(kFastVector + i)];
  for (bool checked : {false, true}) {
    std::vector<double> ra = p.regs, rb = p.regs;
    std::vector<double> ka(6 * kAttemptRow, 0.0), kb(6 * kAttemptRow, 0.0);
    MSGCODE ea = ERROK, eb = ERROK;
    const int a = reference_attempt(checked, p, res, nd, C, y, ra, ka.data(), ea);
    const StageCodeEnv env{&eb, std::log(1e300), p.ops.data()};
    const int b = attempt_code_entry(*code, checked)(rb.data(), &env, y, kb.data(), coeffs.values);
    ZV_FUZZ_CHECK(a == b, "the attempt ends at the same stage");
    ZV_FUZZ_CHECK(ea == eb, "the attempt leaves the same code");
    ZV_FUZZ_CHECK(same_values(ra, rb), "the attempt leaves the same registers");
    ZV_FUZZ_CHECK(same_values(ka, kb), "the attempt gives the same stage values");
  }
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zv::fuzzing::Program p = zv::fuzzing::decode(data, size);
  zv::fuzzing::compare(p, false);
  zv::fuzzing::compare(p, true);
  zv::fuzzing::compare_attempt(p);
  return 0;
}
