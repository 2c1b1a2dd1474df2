// The machine code of stage programs against the interpreter's loop on any
// program: the input gives the operations (operator, registers, whether the small
// kind is taken) and the registers' bits, NaN payloads and subnormals included.
// Both must leave the same bits, the same code and stop at the same operation.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/operators.h"
#include "fuzz_support.h"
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

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zv::fuzzing::Program p = zv::fuzzing::decode(data, size);
  zv::fuzzing::compare(p, false);
  zv::fuzzing::compare(p, true);
  return 0;
}
