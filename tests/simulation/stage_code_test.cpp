// The machine code of stage programs against the interpreter's loop, which stays
// the reference: every operation, on values at and around every bound the guards
// test, must give the same bits, the same code and stop at the same operation; and
// whole runs must record the same charts bit for bit.
#include "simulation/stage_code.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../../bench/engine_model.h"
#include "base/operators.h"
#include "charts/chart_store.h"
#include "session/random_values.h"
#include "simulation/fast_run.h"

namespace zv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values at and around the bounds the loop's guards test: zero of either sign, one,
// the safe operand and divisor, huge values, infinities, NaN, subnormals.
const double kValues[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          3.0,
                          -7.25,
                          1e-310,
                          -5e-324,
                          1e-300,
                          1e148,
                          1e149,
                          -1e150,
                          1e300,
                          -1e308,
                          1.7976931348623157e308,
                          kInf,
                          -kInf,
                          kNaN,
                          kSafeOperand,
                          std::nextafter(kSafeOperand, 0.0),
                          0.999999999,
                          1e-5,
                          kSafeDivisor,
                          -std::nextafter(kSafeDivisor, 0.0),
                          3e-149,
                          1e-200};

// An operation DST = R op L, with the small kind of a product, sum or difference
// when SMALL_KIND.
FastOp operation(std::int16_t code, FastReg dst, FastReg r, FastReg l, bool small_kind) {
  const std::uint8_t kind = fast_kind(code);
  std::uint8_t small = kind;
  if (small_kind && kind <= FastOp::SUB)
    small = static_cast<std::uint8_t>(FastOp::SMALL_MUL + kind);
  return FastOp{kind, small, static_cast<std::uint8_t>(code - CMAL), dst, r, l};
}

struct Outcome {
  std::vector<std::uint64_t> bits;  // every register after the run
  MSGCODE code = ERROK;
  int stopped = 0;
};

// Runs OPS on a copy of REGS through the interpreter or the machine code.
Outcome run(const std::vector<FastOp>& ops, std::vector<double> regs, bool small, bool machine) {
  Outcome o;
  const int n = static_cast<int>(ops.size());
  if (machine) {
    const StageCodePtr code = compile_stage_code(ops.data(), n, FastFrame{});
    EXPECT_TRUE(code) << "no machine code";
    if (!code) return o;
    o.stopped = run_stage_code(stage_code_entry(*code), o.code, std::log(1e300), ops.data(),
                               regs.data(), small ? kSmallCase : kFullCase);
  } else {
    const FastOp* end = ops.data() + n;
    const FastOp* stop =
        small ? run_operations<true>(o.code, std::log(1e300), ops.data(), end, regs.data())
              : run_operations<false>(o.code, std::log(1e300), ops.data(), end, regs.data());
    o.stopped = static_cast<int>(stop - ops.data());
  }
  for (double v : regs) o.bits.push_back(std::bit_cast<std::uint64_t>(v));
  return o;
}

void expect_same(const std::vector<FastOp>& ops, const std::vector<double>& regs, bool small,
                 const std::string& what) {
  const Outcome a = run(ops, regs, small, false), b = run(ops, regs, small, true);
  EXPECT_EQ(a.code, b.code) << what;
  EXPECT_EQ(a.stopped, b.stopped) << what;
  EXPECT_EQ(a.bits, b.bits) << what;
}

TEST(StageCode, EveryOperatorOnEveryBoundaryValueGivesTheInterpretersBits) {
  // Register 0 holds 0.0 (the left operand of unary operators), 1 and 2 the operands.
  std::vector<std::int16_t> codes;
#define ZV_CODE(name, code, ...) codes.push_back(name);
  ZV_OPERATORS(ZV_CODE)
#undef ZV_CODE
  for (std::int16_t code : codes) {
    for (bool small_kind : {false, true}) {
      const std::vector<FastOp> ops = {operation(code, 3, 1, 2, small_kind)};
      for (double r : kValues) {
        for (double l : kValues) {
          for (bool small : {false, true}) {
            expect_same(ops, {0.0, r, l, 42.0}, small,
                        "operator " + std::to_string(code) + " R " + std::to_string(r) + " L " +
                            std::to_string(l) + (small ? " small" : "") +
                            (small_kind ? " small kind" : ""));
          }
        }
      }
    }
  }
}

// The loop's own arithmetic (the guards it skips, the divisions it does itself)
// against the evaluator's operators, which it must match bit for bit and code for code.
TEST(StageCode, TheLoopGivesWhatTheOperatorsGive) {
  std::vector<std::int16_t> codes;
#define ZV_CODE(name, code, ...) codes.push_back(name);
  ZV_OPERATORS(ZV_CODE)
#undef ZV_CODE
  const double lnmax = std::log(1e300);
  for (std::int16_t code : codes) {
    const FastOp op = operation(code, 3, 1, 2, false);
    for (double r : kValues) {
      for (double l : kValues) {
        double regs[4] = {0.0, r, l, 42.0};
        MSGCODE looped = ERROK, applied = ERROK;
        const bool stopped = run_operations<false>(looped, lnmax, &op, &op + 1, regs) != &op + 1;
        const double v = apply_operator(applied, lnmax, code, r, l);
        const std::string what = "operator " + std::to_string(code) + " R " + std::to_string(r) +
                                 " L " + std::to_string(l);
        EXPECT_EQ(looped, applied) << what;
        EXPECT_EQ(stopped, applied != ERROK) << what;
        if (!stopped) {
          EXPECT_EQ(std::bit_cast<std::uint64_t>(regs[3]), std::bit_cast<std::uint64_t>(v)) << what;
        }
      }
    }
  }
}

TEST(StageCode, RandomProgramsStopWhereTheInterpreterStops) {
  // Chains over a few registers, so results feed later operations, with operands
  // from the boundary values and ordinary numbers; some fail part way.
  const std::int16_t codes[] = {CMAL, CPLUS, CMINUS, CDURCH, CUMIN, CMAL, CPLUS, CMINUS};
  std::mt19937_64 random(12345);
  for (int program = 0; program < 3000; ++program) {
    const int nregs = 8;
    std::vector<double> regs(nregs, 0.0);
    for (int k = 1; k < nregs; ++k) {
      regs[k] = random() % 3 == 0 ? kValues[random() % std::size(kValues)]
                                  : std::ldexp(static_cast<double>(random() % 2001) - 1000.0,
                                               static_cast<int>(random() % 40) - 20);
    }
    std::vector<FastOp> ops;
    const int n = 1 + static_cast<int>(random() % 24);
    for (int j = 0; j < n; ++j) {
      const auto pick = [&] { return static_cast<FastReg>(random() % nregs); };
      ops.push_back(operation(codes[random() % std::size(codes)],
                              static_cast<FastReg>(1 + random() % (nregs - 1)), pick(), pick(),
                              random() % 2 == 0));
    }
    for (bool small : {false, true})
      expect_same(ops, regs, small, "program " + std::to_string(program));
  }
}

TEST(StageCode, TheCaseChosenFromTheValuesReadIsTheInterpretersCase) {
  // x*y + x - y with the small kinds, read from vector entries 0 and 1 under a bound
  // of 1e10: above it the guards must be back, and 1e200*1e200 overflows.
  std::vector<FastOp> ops = {
      operation(CMAL, kFastFirstFree, kFastVector, kFastVector + 1, true),
      operation(CPLUS, kFastFirstFree + 1, kFastFirstFree, kFastVector, true),
      operation(CMINUS, kFastFirstFree + 2, kFastVector + 1, kFastFirstFree + 1, true)};
  FastFrame frame;
  frame.nreads = 2;
  frame.reads[0] = 0;
  frame.reads[1] = 1;
  frame.small = magnitude_bits(1e10);
  const StageCodePtr code = compile_stage_code(ops.data(), 3, frame);
  ASSERT_TRUE(code);
  ZVDATA zv;
  const double cases[][2] = {{2.0, 3.0}, {-1e9, 5.0}, {1e200, 1e200}, {kNaN, 1.0}, {1e10, 0.0}};
  for (const auto& c : cases) {
    std::vector<double> a(kFastFirstFree + 3, 0.0);
    a[kFastVector] = c[0];
    a[kFastVector + 1] = c[1];
    std::vector<double> b = a;
    MSGCODE ea = ERROK, eb = ERROK;
    const bool small = load_system_values(zv, frame, a.data());
    const FastOp* end = ops.data() + 3;
    const FastOp* stop = small ? run_operations<true>(ea, zv.LNMAX, ops.data(), end, a.data())
                               : run_operations<false>(ea, zv.LNMAX, ops.data(), end, a.data());
    const int stopped =
        run_stage_code(stage_code_entry(*code), eb, zv.LNMAX, ops.data(), b.data(), kChooseCase);
    EXPECT_EQ(ea, eb) << c[0] << " " << c[1];
    EXPECT_EQ(stop - ops.data(), stopped) << c[0] << " " << c[1];
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0) << c[0] << " " << c[1];
  }
}

// The range-checked attempt gives up on values its unguarded formulas do not
// cover: a state, or a stage value it forms a trial value from, of 1e140 or more.
TEST(StageCode, TheRangeCheckedAttemptGivesUpOnValuesThatAreNotSmall) {
  // x. = x * 100: one operation from vector entry 0 and a constant register.
  const FastReg result = kFastFirstFree, hundred = kFastFirstFree + 1;
  const std::vector<FastOp> ops = {operation(CMAL, result, kFastVector, hundred, false)};
  const StageCodePtr code = compile_stage_code(ops.data(), 1, FastFrame{}, {&result, 1});
  ASSERT_TRUE(code);
  const double h = 0.01;
  const double coeffs[kAttemptCoeffs] = {h,  h / 2, h / 4, h / 27, h / 625, 2,   7,
                                         10, 28,    125,   546,    54,      378, 1e140};
  struct Case {
    double y;
    int checked;  // what the range-checked attempt returns; the plain one gives -1
  };
  // 1e137 keeps every value of the attempt below 1e140; 2e138 gives k1 = 2e140.
  const Case cases[] = {{1.0, -1}, {-3.0, -1}, {1e137, -1}, {2e138, 6}, {1e141, 6}, {-1e141, 6}};
  for (const Case& c : cases) {
    for (bool checked : {false, true}) {
      std::vector<double> regs(kFastFirstFree + 2, 0.0);
      regs[kFastVector] = c.y;
      regs[hundred] = 100.0;
      std::vector<double> k(6 * kAttemptRow, 0.0);
      MSGCODE E = ERROK;
      const StageCodeEnv env{&E, std::log(1e300), ops.data()};
      const int got = attempt_code_entry(*code, checked)(regs.data(), &env, &c.y, k.data(), coeffs);
      EXPECT_EQ(got, checked ? c.checked : -1) << c.y << (checked ? " checked" : " plain");
      EXPECT_EQ(E, ERROK) << c.y;
      if (got == -1) {
        EXPECT_EQ(k[0], static_cast<double>(static_cast<long double>(c.y) * 100.0)) << c.y;
      }
    }
  }
}

// Every value of every chart of ZV, as bits, chart after chart.
std::vector<std::uint64_t> chart_bits(const ZVDATA& zv) {
  std::vector<std::uint64_t> bits;
  for (const TABTYPE* t = zv.CHARTS.TABANKER; t; t = t->NEXT) {
    BlockCursor c = BlockCursor::values(*t);
    for (double v; c.next(v);) bits.push_back(std::bit_cast<std::uint64_t>(v));
    bits.push_back(0x5a5a5a5a5a5a5a5aULL);  // the end of a chart
  }
  return bits;
}

TEST(StageCode, WholeRunsRecordTheInterpretersCharts) {
  const std::string root = ZV_TEST_DATA_DIR "/../../";
  const char* files[] = {
      "bench/models/lorenz.MOD", "bench/models/predator_prey.MOD", "bench/models/ring.MOD",
      "examples/predator_prey.MOD", "examples/sir_epidemic.MOD", "examples/oscillator.MOD",
      "examples/drug_dose.MOD", "examples/logistic.MOD", "examples/random_decay.MOD",
      "tests/data/classic/auxiliaries.MOD",
      // Runs that fail once the attempt code is made: a stage that fails before its
      // step does, growth past every bound, and values that pass the range-checked
      // attempt's bound.
      "tests/data/machine_code/stage_fails.MOD", "tests/data/machine_code/runaway.MOD",
      "tests/data/machine_code/growth.MOD",
      // A derivative that is another state's value, as the trial values overwrite it.
      "tests/data/machine_code/bare_state.MOD",
      // The later functions through the evaluator's operators; the conditional, lookup
      // and the time functions, whose equations are interpreted.
      "tests/data/machine_code/functions.MOD", "tests/data/machine_code/time_functions.MOD"};
  for (const char* file : files) {
    for (bool range_check : {false, true}) {
      std::vector<std::uint64_t> bits[2];
      MSGCODE codes[2];
      for (bool machine : {false, true}) {
        bench::EngineModel engine(root + file);
        ASSERT_TRUE(engine.ok()) << file;
        engine.zv().GMACHINECODE = machine;
        seed_random(engine.zv(), 7);
        codes[machine] = engine.run(range_check);
        bits[machine] = chart_bits(engine.zv());
      }
      EXPECT_EQ(codes[0], codes[1]) << file;
      EXPECT_GT(bits[0].size(), 10u) << file;
      EXPECT_EQ(bits[0], bits[1]) << file << (range_check ? " range-checked" : " plain");
    }
  }
}

}  // namespace
}  // namespace zv
