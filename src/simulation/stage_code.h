// Machine code for the operations of a stage program, made once per run. It does
// exactly what the interpreter's loop does, operation by operation, in the same
// order and with the same rounding (products, sums and differences in extended
// precision, rounded to a double once), and hands everything else back to the
// evaluator's operators. The interpreter stays the reference, and the fallback
// wherever no machine code can be made.
#pragma once

#include <memory>

#include "base/message_codes.h"

namespace zv {

struct FastOp;
struct FastFrame;
struct StageCode;

// Frees a stage's machine code.
struct StageCodeDeleter {
  void operator()(StageCode* code) const;
};
using StageCodePtr = std::unique_ptr<StageCode, StageCodeDeleter>;

// Machine code for OPS[0..N-1] (x86-64) with FRAME's bound on the values read;
// empty when it cannot be made, for example without executable memory.
StageCodePtr compile_stage_code(const FastOp* ops, int n, const FastFrame& frame);

// Which of the interpreter's loops the code follows: the one with every guard, the
// one without the guards that cannot fire while the values read are small, or the
// one the values read now call for (as load_system_values decides).
enum StageCase { kFullCase = 0, kSmallCase = 1, kChooseCase = 2 };

// What the machine code needs beside the registers: the operations it was made
// from (for those it hands to the evaluator's operators) and where these leave
// their code.
struct StageCodeEnv {
  MSGCODE* MATHERR;
  double LNMAX;
  const FastOp* ops;
};

// The machine code's entry: applies the operations to the registers R (the system
// constants and vector entries already in) as the interpreter's loop would;
// returns their number, or the index of the first operation that failed (its
// code is then in MATHERR).
using StageEntry = int (*)(double* r, const StageCodeEnv* env, int which);

// The entry of CODE.
StageEntry stage_code_entry(const StageCode& code);

// Runs OPS[0..N-1] through ENTRY, the entry of the code made from them (see StageEntry).
inline int run_stage_code(StageEntry entry, MSGCODE& MATHERR, double LNMAX, const FastOp* ops,
                          double* r, StageCase which) {
  const StageCodeEnv env{&MATHERR, LNMAX, ops};
  return entry(r, &env, which);
}

}  // namespace zv
