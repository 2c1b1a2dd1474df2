// The benchmark's native models against the engine: loaded from the same files and
// run over the same spans, both must take the same number of steps and end in the
// same state, or the benchmark would compare different work.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../bench/engine_model.h"
#include "../../bench/native_models.h"

namespace zv {
namespace {

const std::string kModels = ZV_TEST_DATA_DIR "/../../bench/models/";

// Runs FILE in the engine with the plain integrator and as native model M, with
// the classic rules or not, and compares steps, recorded rows and the final state.
template <class M>
void expect_agreement(const char* file, bool classic) {
  SCOPED_TRACE(classic ? "classic" : "stages");
  bench::EngineModel engine(kModels + file);
  ASSERT_TRUE(engine.ok()) << file << ": GERROR " << engine.zv().GERROR;
  native::Options options = engine.options();
  options.classic = classic;
  native::Run<M> run(engine.native_model<M>(), options);
  ASSERT_TRUE(run.run());
  ASSERT_EQ(engine.run(false, classic), ERROK);

  EXPECT_GT(run.steps(), 50000) << file;  // the spans are long enough to matter
  EXPECT_EQ(engine.steps(), run.steps()) << file;
  for (int i = 0; i < M::kStates; ++i) {
    const double want = run.state()[i];
    const double got = engine.final_value(M::kStateNames[i]);
    EXPECT_LE(std::fabs(got - want), 1e-9 * std::fabs(want)) << file << " " << M::kStateNames[i];
  }
  // The charts hold the recorded variables in the native model's order.
  const std::vector<double>& rows = run.recorded();
  const std::size_t n = rows.size() / M::kRecorded;
  int j = 0;
  for (TABPTRTYPE t = engine.zv().CHARTS.TABANKER; t; t = t->NEXT, ++j) {
    ASSERT_LT(j, M::kRecorded) << file;
    ASSERT_EQ(static_cast<std::size_t>(chart_length(*t)), n) << file << " chart " << j;
    BlockCursor c = BlockCursor::values(*t);
    std::size_t i = 0;
    for (double v; c.next(v); ++i) {
      const double want = rows[i * M::kRecorded + j];
      ASSERT_LE(std::fabs(v - want), 1e-9 * std::fabs(want))
          << file << " chart " << j << " row " << i;
    }
  }
  EXPECT_EQ(j, M::kRecorded) << file;
}

template <class M>
void expect_agreement(const char* file) {
  for (bool classic : {false, true}) expect_agreement<M>(file, classic);
}

TEST(NativeAgreement, LorenzSystem) { expect_agreement<native::Lorenz>("lorenz.MOD"); }

TEST(NativeAgreement, PredatorAndPrey) {
  expect_agreement<native::PredatorPrey>("predator_prey.MOD");
}

TEST(NativeAgreement, RingOfOscillators) { expect_agreement<native::Ring>("ring.MOD"); }

// The native code is not trivially in step with the engine: a different error
// limit makes it take other steps, which the comparison above would notice.
TEST(NativeAgreement, OtherOptionsGiveOtherSteps) {
  bench::EngineModel engine(kModels + std::string("lorenz.MOD"));
  ASSERT_TRUE(engine.ok());
  native::Options o = engine.options();
  o.errlimit *= 10.0;
  native::Run<native::Lorenz> run(engine.native_model<native::Lorenz>(), o);
  ASSERT_TRUE(run.run());
  ASSERT_EQ(engine.run(false), ERROK);
  EXPECT_NE(engine.steps(), run.steps());
}

}  // namespace
}  // namespace zv
