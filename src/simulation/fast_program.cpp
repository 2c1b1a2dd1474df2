// Fast programs: a compiled expression with its operands resolved once for a run
// and its operators turned into operations on registers.
#include <algorithm>

#include "simulation/evaluator.h"
#include "simulation/fast_run.h"

namespace zv {
namespace {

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
    if (k < 0 || k > kFastMaxVar) return false;  // beyond the program's vector registers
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
    // The conditional and operators of more than two operands need the evaluator.
    if (arity <= 0 || arity > 2 || branch_marker(e.OP) || e.OP == CDX || top < arity) return false;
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

}  // namespace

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

}  // namespace zv
