// The engine against native code, in one run: each model of bench/models is loaded
// from its file and run through MODSIMUL (no window, charts recorded as usual), and
// the same model written in C++ is integrated with the same method right before it
// in every iteration. The figure is the ratio of the two times; being taken in the
// same iteration, it stays stable on a machine that is busy with other work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench_report.h"
#include "engine_model.h"
#include "native_models.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The folder of the model files: ZV_BENCH_MODELS, else bench/models of the source
// tree (not beside __FILE__, which a compiler cache may leave relative).
std::string model_path(const char* file) {
  if (const char* dir = std::getenv("ZV_BENCH_MODELS")) return std::string(dir) + "/" + file;
  return std::string(ZV_SOURCE_DIR) + "/bench/models/" + file;
}

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// One iteration: the native run, then the engine's run of the same model; the
// iteration's time is the engine's. Counters: both times in ms, steps, the ratio.
template <class M>
void BM_Engine(benchmark::State& state, const char* file, bool range_check, bool classic) {
  EngineModel engine(model_path(file));
  if (!engine.ok()) {
    state.SkipWithError("the model file does not load");
    return;
  }
  const M model = engine.native_model<M>();
  native::Options options = engine.options();
  options.classic = classic;
  double native_s = 0.0, engine_s = 0.0;
  long native_steps = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    native::Run<M> run(model, options);
    const bool native_ok = run.run();
    benchmark::DoNotOptimize(run.state());
    const Clock::time_point t1 = Clock::now();
    const MSGCODE code = engine.run(range_check, classic);
    const Clock::time_point t2 = Clock::now();
    engine.clear_charts();
    if (!native_ok || code != ERROK) {
      state.SkipWithError("a run did not reach its end time");
      return;
    }
    // With the plain integrator both must take the very same steps.
    if (!range_check && run.steps() != engine.steps()) {
      state.SkipWithError("the engine and the native code took different steps");
      return;
    }
    native_s += seconds(t0, t1);
    engine_s += seconds(t1, t2);
    native_steps = run.steps();
    state.SetIterationTime(seconds(t1, t2));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["zorvek_ms"] = engine_s / n * 1e3;
  state.counters["native_ms"] = native_s / n * 1e3;
  state.counters["steps"] = static_cast<double>(native_steps);
  state.counters["ratio"] = engine_s / native_s;
}

const char* const kLorenz = "lorenz.MOD";
const char* const kPredatorPrey = "predator_prey.MOD";
const char* const kRing = "ring.MOD";

// The name of a variant: the integrator, and "/classic" for the classic rules.
std::string variant_name(bool checked, bool classic) {
  return std::string(checked ? "checked" : "plain") + (classic ? "/classic" : "");
}

// Registers the plain and the range-checked run of model M from FILE, each with
// auxiliaries computed at every stage and with the classic rules.
template <class M>
void register_model(const std::string& name, const char* file) {
  for (bool classic : {false, true}) {
    for (bool checked : {false, true}) {
      benchmark::RegisterBenchmark(
          ("Engine/" + name + "/" + variant_name(checked, classic)).c_str(),
          [file, checked, classic](benchmark::State& s) {
            BM_Engine<M>(s, file, checked, classic);
          })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.3)
          ->Repetitions(7)
          ->ReportAggregatesOnly(true);
    }
  }
}

std::vector<Figure> figures() {
  std::vector<Figure> f;
  for (bool classic : {false, true}) {
    for (const char* model : {"lorenz", "predator_prey", "ring"}) {
      for (bool checked : {false, true}) {
        f.push_back({std::string("Engine/") + model + "/" + variant_name(checked, classic),
                     std::string("engine ") + model + " " + (checked ? "range-checked" : "plain") +
                         " integrator" + (classic ? ", classic" : ""),
                     {"zorvek_ms", "native_ms", "steps"},
                     "ratio",
                     checked ? 4.0 : 3.0});
      }
    }
  }
  return f;
}

}  // namespace
}  // namespace zv::bench

int main(int argc, char** argv) {
  using namespace zv::bench;
  register_model<zv::native::Lorenz>("lorenz", kLorenz);
  register_model<zv::native::PredatorPrey>("predator_prey", kPredatorPrey);
  register_model<zv::native::Ring>("ring", kRing);
  return run_with_figures(argc, argv, figures());
}
