// A model far larger than a .MOD file holds: a chain of 1,000 equations, written
// in the readable form, against the 32-equation ring of bench/models in the same
// iteration. The figure is the time per step and equation of the chain over that
// of the ring: memory and time grow with the model alone when it stays near 1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_report.h"
#include "engine_model.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::string ring_path() {
  if (const char* dir = std::getenv("ZV_BENCH_MODELS")) return std::string(dir) + "/ring.MOD";
  return std::string(ZV_SOURCE_DIR) + "/bench/models/ring.MOD";
}

// N first-order lags in a row, the first driven by a sine: xI. = k*(x(I-1) - xI).
std::string chain_text(int n) {
  std::ostringstream t;
  t << "model: chain of " << n << "\n\nequations:\n  x1. = k*(sin(w*acttime) - x1)\n";
  for (int i = 2; i <= n; ++i) t << "  x" << i << ". = k*(x" << i - 1 << " - x" << i << ")\n";
  t << "\nvalues:\n  k = 2\n  w = 1.5\n";
  for (int i = 1; i <= n; ++i) t << "  x" << i << " = " << (i % 7) * 0.1 << "\n";
  t << "\noptions:\n  start = 0\n  end = 20\n  record = 0.5\n  min-step = 0.001\n"
       "  max-step = 0.1\n  step = 0.05\n  error-limit = 0.001\n\nrecord: x1, x"
    << n << "\n";
  return t.str();
}

// The chain written to a file of its own, removed with the object.
class ChainFile {
 public:
  explicit ChainFile(int n)
      : path_((std::filesystem::temp_directory_path() /
               ("zv-chain-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".zvm"))
                  .string()) {
    std::ofstream(path_, std::ios::binary) << chain_text(n);
  }
  ~ChainFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// One iteration: the ring, then the chain of N; the iteration's time is the chain's.
void BM_Chain(benchmark::State& state, int n) {
  const ChainFile file(n);
  EngineModel ring(ring_path()), chain(file.path());
  if (!ring.ok() || !chain.ok()) {
    state.SkipWithError("a model does not load");
    return;
  }
  const int ring_eq = ring.zv().ACTMOD.equation_count();
  const int chain_eq = chain.zv().ACTMOD.equation_count();
  double ring_s = 0.0, chain_s = 0.0;
  long ring_steps = 0, chain_steps = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const MSGCODE a = ring.run(false);
    const Clock::time_point t1 = Clock::now();
    const MSGCODE b = chain.run(false);
    const Clock::time_point t2 = Clock::now();
    ring.clear_charts();
    chain.clear_charts();
    if (a != ERROK || b != ERROK) {
      state.SkipWithError("a run did not reach its end time");
      return;
    }
    ring_s += seconds(t0, t1);
    chain_s += seconds(t1, t2);
    ring_steps += ring.steps();
    chain_steps += chain.steps();
    state.SetIterationTime(seconds(t1, t2));
  }
  const double ring_per = ring_s / static_cast<double>(ring_steps) / ring_eq;
  const double chain_per = chain_s / static_cast<double>(chain_steps) / chain_eq;
  state.counters["equations"] = chain_eq;
  state.counters["ring_ns"] = ring_per * 1e9;  // per step and equation
  state.counters["chain_ns"] = chain_per * 1e9;
  state.counters["ratio"] = chain_per / ring_per;
}

}  // namespace
}  // namespace zv::bench

int main(int argc, char** argv) {
  using namespace zv::bench;
  for (int n : {1000}) {
    benchmark::RegisterBenchmark(("Large/chain" + std::to_string(n)).c_str(),
                                 [n](benchmark::State& s) { BM_Chain(s, n); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  return run_with_figures(
      argc, argv,
      {{"Large/chain1000",
        "engine chain of 1000 equations per step and equation, against the ring",
        {"ring_ns", "chain_ns"},
        "ratio",
        4.0}});
}
