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

// The trial values of stage S + 1 (1..5) as the plain stepper forms them: each
// formula in extended precision in the stepper's order of operations, rounded to
// a double once, into T(i).
template <class Y, class K, class C, class T>
void emit_plain_trial(x86::Assembler& a, int s, int i, const Y& y, const K& k, const C& c,
                      const T& t) {
  switch (s) {
    case 1:  // y + h/2 * k1
      a.fld(c(kCoeffHalf));
      a.fmul(k(0, i));
      a.fadd(y(i));
      break;
    case 2:  // y + h/4 * (k1 + k2)
      a.fld(k(0, i));
      a.fadd(k(1, i));
      a.fmul(c(kCoeffQuarter));
      a.fadd(y(i));
      break;
    case 3:  // y - h * k2 + 2 * h * k3
      a.fld(c(kCoeffH));
      a.fmul(k(1, i));
      a.fsubr(y(i));
      a.fld(c(kCoeffA4_3));
      a.fmul(c(kCoeffH));
      a.fmul(k(2, i));
      a.faddp();
      break;
    case 4:  // y + h/27 * (7 * k1 + 10 * k2 + k4)
      a.fld(c(kCoeffA5_1));
      a.fmul(k(0, i));
      a.fld(c(kCoeffA5_2));
      a.fmul(k(1, i));
      a.faddp();
      a.fadd(k(3, i));
      a.fmul(c(kCoeffDiv27));
      a.fadd(y(i));
      break;
    default:  // y + h/625 * (28 * k1 - 125 * k2 + 546 * k3 + 54 * k4 - 378 * k5)
      a.fld(c(kCoeffA6_1));
      a.fmul(k(0, i));
      a.fld(c(kCoeffA6_2));
      a.fmul(k(1, i));
      a.fsubp(x86::st1);
      a.fld(c(kCoeffA6_3));
      a.fmul(k(2, i));
      a.faddp();
      a.fld(c(kCoeffA6_4));
      a.fmul(k(3, i));
      a.faddp();
      a.fld(c(kCoeffA6_5));
      a.fmul(k(4, i));
      a.fsubp(x86::st1);
      a.fmul(c(kCoeffDiv625));
      a.fadd(y(i));
  }
  a.fstp(t(i));
}

// The same for the range-checked stepper while every value is small: each product,
// sum and difference rounded to a double on its own, paired as the guarded
// operations nest, with the scratch slots W(0..2) between them.
template <class Y, class K, class C, class T, class W>
void emit_checked_trial(x86::Assembler& a, int s, int i, const Y& y, const K& k, const C& c,
                        const T& t, const W& w) {
  // DST = X op Z, rounded to a double.
  const auto op = [&](const x86::Mem& dst, const x86::Mem& x, auto fop, const x86::Mem& z) {
    a.fld(x);
    (a.*fop)(z);
    a.fstp(dst);
  };
  using Op = Error (x86::Assembler::*)(const x86::Mem&);
  const Op mul = &x86::Assembler::fmul, add = &x86::Assembler::fadd, sub = &x86::Assembler::fsub;
  switch (s) {
    case 1:  // add(y, mul(h/2, k1))
      op(w(0), c(kCoeffHalf), mul, k(0, i));
      break;
    case 2:  // add(y, mul(h/4, add(k1, k2)))
      op(w(0), k(0, i), add, k(1, i));
      op(w(0), c(kCoeffQuarter), mul, w(0));
      break;
    case 3:  // add(sub(y, mul(h, k2)), mul(2 * h, k3))
      op(w(0), c(kCoeffH), mul, k(1, i));
      op(w(0), y(i), sub, w(0));
      op(w(1), c(kCoeffA4_3), mul, c(kCoeffH));
      op(w(1), w(1), mul, k(2, i));
      op(t(i), w(0), add, w(1));
      return;
    case 4:  // add(y, mul(h/27, add(add(7 * k1, 10 * k2), k4)))
      op(w(0), c(kCoeffA5_1), mul, k(0, i));
      op(w(1), c(kCoeffA5_2), mul, k(1, i));
      op(w(0), w(0), add, w(1));
      op(w(0), w(0), add, k(3, i));
      op(w(0), c(kCoeffDiv27), mul, w(0));
      break;
    default:  // add(y, mul(h/625, sub(add(sub(28k1, 125k2), add(546k3, 54k4)), 378k5)))
      op(w(0), c(kCoeffA6_1), mul, k(0, i));
      op(w(1), c(kCoeffA6_2), mul, k(1, i));
      op(w(0), w(0), sub, w(1));
      op(w(1), c(kCoeffA6_3), mul, k(2, i));
      op(w(2), c(kCoeffA6_4), mul, k(3, i));
      op(w(1), w(1), add, w(2));
      op(w(0), w(0), add, w(1));
      op(w(1), c(kCoeffA6_5), mul, k(4, i));
      op(w(0), w(0), sub, w(1));
      op(w(0), c(kCoeffDiv625), mul, w(0));
  }
  op(t(i), y(i), add, w(0));
}

// Writes int f(double* r, const StageCodeEnv* env, const double* y, double* k,
// const double* coeffs) into A (see AttemptEntry): the stage routine at STAGE, which
// runs N_OPS operations, called six times, with the trial values of the plain
// stepper, or of the range-checked one (CHECKED), formed between the calls. The
// range-checked attempt gives up (returning 6) as soon as a state or a stage value
// (but the last) is not small: the stepper then takes its guarded formulas.
void emit_attempt(x86::Assembler& a, const Label& stage, int n_ops, const StageResults& d,
                  bool checked) {
  const x86::Gp regs = x86::rbx, env = x86::r12, y = x86::r13, k = x86::r14, c = x86::r15;
  for (const x86::Gp& g : {regs, env, y, k, c}) a.push(g);
  a.sub(x86::rsp, 48);  // scratch slots; calls stay 16-byte aligned
  a.mov(regs, x86::rdi);
  a.mov(env, x86::rsi);
  a.mov(y, x86::rdx);
  a.mov(k, x86::rcx);
  a.mov(c, x86::r8);
  const auto Y = [&](int i) { return x86::qword_ptr(y, i * 8); };
  const auto K = [&](int s, int i) { return x86::qword_ptr(k, (s * kAttemptRow + i) * 8); };
  const auto C = [&](AttemptCoeff i) { return x86::qword_ptr(c, static_cast<int>(i) * 8); };
  const auto T = [&](int i) { return x86::qword_ptr(regs, (kFastVector + i) * 8); };
  const auto W = [&](int i) { return x86::qword_ptr(x86::rsp, i * 8); };
  const x86::Mem small_bound = W(4);
  const Label out = a.newLabel(), not_small = a.newLabel();
  // Jumps to not_small unless the value at M is below the bound in magnitude.
  const auto check_small = [&](const x86::Mem& m) {
    a.mov(x86::rax, m);
    a.add(x86::rax, x86::rax);
    a.cmp(x86::rax, small_bound);
    a.jae(not_small);
  };
  if (checked) {
    a.mov(x86::rax, C(kCoeffSmall));
    a.add(x86::rax, x86::rax);
    a.mov(small_bound, x86::rax);
    for (int i = 0; i < d.n; ++i) check_small(Y(i));
  }
  // The last stage's values are read where the stage left them, a store and a load
  // sooner than their copies in K, unless the trial values overwrite them there.
  const auto kept = [&](int i) {
    const int reg = d.results[i];
    return reg < kFastVector || reg >= kFastVector + d.n;
  };
  for (int s = 0; s < 6; ++s) {
    const auto KS = [&](int j, int i) {
      return j == s - 1 && kept(i)
                 ? x86::qword_ptr(regs, static_cast<std::int32_t>(d.results[i]) * 8)
                 : K(j, i);
    };
    for (int i = 0; s > 0 && i < d.n; ++i) {
      if (checked) {
        emit_checked_trial(a, s, i, Y, KS, C, T, W);
      } else {
        emit_plain_trial(a, s, i, Y, KS, C, T);
      }
    }
    a.mov(x86::rdi, regs);
    a.mov(x86::rsi, env);
    a.mov(x86::edx, kChooseCase);
    a.call(stage);
    const Label ok = a.newLabel();
    a.cmp(x86::eax, n_ops);
    a.je(ok);
    a.mov(x86::eax, s);
    a.jmp(out);
    a.bind(ok);
    for (int i = 0; i < d.n; ++i) {
      a.mov(x86::rax, x86::qword_ptr(regs, static_cast<std::int32_t>(d.results[i]) * 8));
      a.mov(K(s, i), x86::rax);
      if (checked && s < 5) check_small(K(s, i));
    }
  }
  a.mov(x86::eax, -1);
  a.jmp(out);
  a.bind(not_small);
  a.mov(x86::eax, 6);
  a.bind(out);
  a.add(x86::rsp, 48);
  for (const x86::Gp& g : {c, k, y, env, regs}) a.pop(g);
  a.ret();
}

}  // namespace

struct StageCode {
  JitRuntime runtime;
  StageEntry entry = nullptr;
  AttemptEntry attempt[2] = {};  // plain, range-checked
};

void StageCodeDeleter::operator()(StageCode* code) const { delete code; }

namespace {

// Adds the code of OPS[0..N-1] (and of the attempt over it, with derivatives) to
// CODE's runtime; false when that fails.
bool make_entries(StageCode& code, const FastOp* ops, int n, const FastFrame& frame,
                  const StageResults& derivatives) {
  CodeHolder holder;
  if (holder.init(code.runtime.environment()) != kErrorOk) return false;
  x86::Assembler a(&holder);
  const Label stage = a.newLabel(), attempts[2] = {a.newLabel(), a.newLabel()};
  a.bind(stage);
  emit(a, ops, n, frame);
  for (bool checked : {false, true}) {
    if (derivatives.n == 0) break;
    a.align(AlignMode::kCode, 16);
    a.bind(attempts[checked]);
    emit_attempt(a, stage, n, derivatives, checked);
  }
  void* base = nullptr;
  if (code.runtime.add(&base, &holder) != kErrorOk) return false;
  code.entry = reinterpret_cast<StageEntry>(base);
  for (bool checked : {false, true}) {
    if (derivatives.n == 0) break;
    code.attempt[checked] = reinterpret_cast<AttemptEntry>(
        static_cast<char*>(base) + holder.labelOffsetFromBase(attempts[checked]));
  }
  return true;
}

}  // namespace

StageCodePtr compile_stage_code(const FastOp* ops, int n, const FastFrame& frame,
                                const StageResults& derivatives) {
  if (n <= 0) return {};
  try {
    StageCodePtr code(new StageCode);
    if (!make_entries(*code, ops, n, frame, derivatives)) return {};
    return code;
  } catch (const std::bad_alloc&) {
    return {};  // the interpreter does the work
  }
}

StageEntry stage_code_entry(const StageCode& code) { return code.entry; }

AttemptEntry attempt_code_entry(const StageCode& code, bool checked) {
  return code.attempt[checked];
}

}  // namespace zv

#else  // built without an assembler (the Python module): the interpreter does the work

namespace zv {

struct StageCode {};

void StageCodeDeleter::operator()(StageCode* code) const { delete code; }

StageCodePtr compile_stage_code(const FastOp*, int, const FastFrame&, const StageResults&) {
  return {};
}

StageEntry stage_code_entry(const StageCode&) { return nullptr; }

AttemptEntry attempt_code_entry(const StageCode&, bool) { return nullptr; }

}  // namespace zv

#endif
