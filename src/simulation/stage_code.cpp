#include "simulation/stage_code.h"

#ifdef ZV_MACHINE_CODE

#include <asmjit/x86.h>

#include <cstdint>
#include <new>
#include <vector>

#include "base/operators.h"
#include "simulation/fast_run.h"

namespace zv {

namespace {

using namespace asmjit;

// Operation I through the evaluator's operators: -1 when it gave a value, else I.
int other_operation(const StageCodeEnv* env, double* r, int i) {
  const FastOp& o = env->ops[i];
  const double v = apply_operator(*env->MATHERR, env->LNMAX, static_cast<std::int16_t>(CMAL + o.op),
                                  r[o.r], r[o.l]);
  if (*env->MATHERR != ERROK) return i;
  r[o.dst] = v;
  return -1;
}

// The registers the machine code keeps its pointers and bounds in.
const x86::Gp kRegs = x86::rbx, kEnv = x86::r12, kSafe = x86::r13;

// Writes the operations OPS[0..N-1] for the small or the full case into A,
// returning to EXIT with N or the failing operation in eax.
void emit_body(x86::Assembler& a, const FastOp* ops, int n, bool small, const Label& exit) {
  const x86::Gp regs = kRegs, env = kEnv, safe = kSafe;
  std::vector<Label> slow(static_cast<std::size_t>(n)), resume(static_cast<std::size_t>(n));
  std::vector<char> needs_slow(static_cast<std::size_t>(n), 0);
  auto at = [&](FastReg k) { return x86::qword_ptr(regs, static_cast<std::int32_t>(k) * 8); };
  // Jumps to the operation's way through the evaluator when the magnitude bits of
  // the value at M are at or above the bound in SAFE.
  auto above_safe = [&](const x86::Mem& m, int i) {
    a.mov(x86::rax, m);
    a.add(x86::rax, x86::rax);
    a.cmp(x86::rax, safe);
    a.jae(slow[i]);
  };
  for (int i = 0; i < n; ++i) {
    const FastOp& o = ops[i];
    slow[i] = a.newLabel();
    resume[i] = a.newLabel();
    const x86::Mem R = at(o.r), L = at(o.l), D = at(o.dst);
    switch ((small ? o.small_kind : o.kind) & 15) {
      case FastOp::SMALL_MUL: {
        // A right operand of either sign of zero gives +0.0.
        const Label zero = a.newLabel();
        a.mov(x86::rax, R);
        a.add(x86::rax, x86::rax);
        a.jz(zero);
        a.fld(R);
        a.fmul(L);
        a.fstp(D);
        a.jmp(resume[i]);
        a.bind(zero);
        a.mov(D, 0);
        break;
      }
      case FastOp::SMALL_ADD:
        a.fld(R);
        a.fadd(L);
        a.fstp(D);
        break;
      case FastOp::SMALL_SUB:
        a.fld(L);
        a.fsub(R);
        a.fstp(D);
        break;
      case FastOp::MUL:
        a.mov(x86::rax, R);
        a.add(x86::rax, x86::rax);
        a.jz(slow[i]);
        a.cmp(x86::rax, safe);
        a.jae(slow[i]);
        above_safe(L, i);
        a.fld(R);
        a.fmul(L);
        a.fstp(D);
        needs_slow[i] = true;
        break;
      case FastOp::ADD:
        above_safe(R, i);
        above_safe(L, i);
        a.fld(R);
        a.fadd(L);
        a.fstp(D);
        needs_slow[i] = true;
        break;
      case FastOp::SUB:
        above_safe(R, i);
        above_safe(L, i);
        a.fld(L);
        a.fsub(R);
        a.fstp(D);
        needs_slow[i] = true;
        break;
      case FastOp::DIV: {
        // As plain_quotient: a divisor of 1 or more (infinity included), or one of
        // at least kSafeDivisor under a dividend below the safe operand.
        const Label divide = a.newLabel();
        a.mov(x86::rax, R);
        a.add(x86::rax, x86::rax);
        a.mov(x86::rcx, kInfBits);
        a.cmp(x86::rax, x86::rcx);
        a.ja(slow[i]);
        a.mov(x86::rcx, kOneBits);
        a.cmp(x86::rax, x86::rcx);
        a.jae(divide);
        a.mov(x86::rcx, kSafeDivisorBits);
        a.cmp(x86::rax, x86::rcx);
        a.jb(slow[i]);
        above_safe(L, i);
        a.bind(divide);
        a.movsd(x86::xmm0, L);
        a.divsd(x86::xmm0, R);
        a.movsd(D, x86::xmm0);
        needs_slow[i] = true;
        break;
      }
      case FastOp::NEG:
        a.xorpd(x86::xmm0, x86::xmm0);
        a.subsd(x86::xmm0, R);
        a.movsd(D, x86::xmm0);
        break;
      default:
        a.jmp(slow[i]);
        needs_slow[i] = true;
    }
    a.bind(resume[i]);
  }
  a.mov(x86::eax, n);
  a.jmp(exit);
  // The ways through the evaluator, out of the straight line.
  for (int i = 0; i < n; ++i) {
    if (!needs_slow[i]) continue;
    a.bind(slow[i]);
    a.mov(x86::rdi, env);
    a.mov(x86::rsi, regs);
    a.mov(x86::edx, i);
    a.mov(x86::rax, reinterpret_cast<std::uint64_t>(&other_operation));
    a.call(x86::rax);
    a.cmp(x86::eax, -1);
    a.je(resume[i]);
    a.jmp(exit);
  }
}

// Writes int f(double* r, const StageCodeEnv* env, int mode) into A: the operations of
// OPS[0..N-1] for the full case (mode kFullCase), the small case (kSmallCase), or
// the case FRAME's bound picks from the values read (kChooseCase).
void emit(x86::Assembler& a, const FastOp* ops, int n, const FastFrame& frame) {
  a.push(kRegs);
  a.push(kEnv);
  a.push(kSafe);
  a.mov(kRegs, x86::rdi);
  a.mov(kEnv, x86::rsi);
  a.mov(kSafe, kSafeBits);
  const Label exit = a.newLabel(), small = a.newLabel(), full = a.newLabel();
  a.cmp(x86::edx, kSmallCase);
  a.je(small);
  a.cmp(x86::edx, kFullCase);
  a.je(full);
  // The values read, system constants included, all below the bound: small.
  if (frame.small == 0) {
    a.jmp(full);
  } else {
    a.mov(x86::rcx, frame.small);
    auto below = [&](int reg) {
      a.mov(x86::rax, x86::qword_ptr(kRegs, reg * 8));
      a.add(x86::rax, x86::rax);
      a.cmp(x86::rax, x86::rcx);
      a.jae(full);
    };
    for (int i = 0; i < frame.nsys; ++i) below(frame.sys[i].reg);
    for (int i = 0; i < frame.nreads; ++i) below(kFastVector + frame.reads[i]);
    a.jmp(small);
  }
  a.bind(small);
  emit_body(a, ops, n, true, exit);
  a.bind(full);
  emit_body(a, ops, n, false, exit);
  a.bind(exit);
  a.pop(kSafe);
  a.pop(kEnv);
  a.pop(kRegs);
  a.ret();
}

}  // namespace

struct StageCode {
  JitRuntime runtime;
  StageEntry entry = nullptr;
};

void StageCodeDeleter::operator()(StageCode* code) const { delete code; }

namespace {

// Adds the code of OPS[0..N-1] to CODE's runtime; null when that fails.
StageEntry make_entry(StageCode& code, const FastOp* ops, int n, const FastFrame& frame) {
  CodeHolder holder;
  if (holder.init(code.runtime.environment()) != kErrorOk) return nullptr;
  x86::Assembler a(&holder);
  emit(a, ops, n, frame);
  StageEntry f = nullptr;
  if (code.runtime.add(&f, &holder) != kErrorOk) return nullptr;
  return f;
}

}  // namespace

StageCodePtr compile_stage_code(const FastOp* ops, int n, const FastFrame& frame) {
  if (n <= 0) return {};
  try {
    StageCodePtr code(new StageCode);
    code->entry = make_entry(*code, ops, n, frame);
    if (!code->entry) return {};
    return code;
  } catch (const std::bad_alloc&) {
    return {};  // the interpreter does the work
  }
}

StageEntry stage_code_entry(const StageCode& code) { return code.entry; }

}  // namespace zv

#else  // built without an assembler (the Python module): the interpreter does the work

namespace zv {

struct StageCode {};

void StageCodeDeleter::operator()(StageCode* code) const { delete code; }

StageCodePtr compile_stage_code(const FastOp*, int, const FastFrame&) { return {}; }

StageEntry stage_code_entry(const StageCode&) { return nullptr; }

}  // namespace zv

#endif
