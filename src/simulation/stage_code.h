// Machine code for the operations of a stage program, made once per run. It does
// exactly what the interpreter's loop does, operation by operation, in the same
// order and with the same rounding (products, sums and differences in extended
// precision, rounded to a double once), and hands everything else back to the
// evaluator's operators. The interpreter stays the reference, and the fallback
// wherever no machine code can be made. A stage program of derivatives also gets
// the six stages of an integration attempt around it, with the steppers' trial
// formulas between them.
#pragma once

#include <cstdint>
#include <memory>

#include "base/message_codes.h"
#include "base/model_types.h"

namespace zv {

struct FastOp;
struct FastFrame;
struct StageCode;
using FastReg = std::uint16_t;

// Frees a stage's machine code.
struct StageCodeDeleter {
  void operator()(StageCode* code) const;
};
using StageCodePtr = std::unique_ptr<StageCode, StageCodeDeleter>;

// Where the derivatives of a stage program leave their values: registers
// RESULTS[0..N-1], for the derivatives of equations 0..N-1.
struct StageResults {
  const FastReg* results = nullptr;
  int n = 0;
};

// Machine code for OPS[0..N-1] (x86-64) with FRAME's bound on the values read;
// empty when it cannot be made, for example without executable memory. With
// DERIVATIVES, also the six stages of an integration attempt (AttemptEntry).
StageCodePtr compile_stage_code(const FastOp* ops, int n, const FastFrame& frame,
                                const StageResults& derivatives = {});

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

// The coefficients of an attempt, in the order its machine code reads them: the
// step's registers, then the tableau's constants.
enum AttemptCoeff {
  kCoeffH,
  kCoeffHalf,     // h/2
  kCoeffQuarter,  // h/4
  kCoeffDiv27,    // h/27
  kCoeffDiv625,   // h/625
  kCoeffA4_3,
  kCoeffA5_1,
  kCoeffA5_2,
  kCoeffA6_1,
  kCoeffA6_2,
  kCoeffA6_3,
  kCoeffA6_4,
  kCoeffA6_5,
  kCoeffSmall,  // the range-checked attempt's bound on every value it forms
  kAttemptCoeffs
};

// Rows of the stage values K of an attempt: K[s * kAttemptRow + i] is stage s+1's
// derivative of equation i.
inline constexpr int kAttemptRow = MAXDGL + 1;

// The six derivative stages of an attempt from state Y: stage 1 on the registers R
// as they are (the caller has put Y's entries in), then stages 2 to 6 on the trial
// values the stepper forms, written into R's vector registers of equations 0..n-1.
// Returns -1 when every stage gave its values, the number (0..5) of the stage that
// failed, with the failing operation's code in MATHERR, or 6 when the range-checked
// attempt met a state or a stage value (but the last) not below kCoeffSmall in
// magnitude, for which its formulas are not the stepper's.
using AttemptEntry = int (*)(double* r, const StageCodeEnv* env, const double* y, double* k,
                             const double* coeffs);

// The attempt entry of CODE for the plain or the range-checked stepper; null when
// it was made without derivatives.
AttemptEntry attempt_code_entry(const StageCode& code, bool checked);

// Runs OPS[0..N-1] through ENTRY, the entry of the code made from them (see StageEntry).
inline int run_stage_code(StageEntry entry, MSGCODE& MATHERR, double LNMAX, const FastOp* ops,
                          double* r, StageCase which) {
  const StageCodeEnv env{&MATHERR, LNMAX, ops};
  return entry(r, &env, which);
}

}  // namespace zv
