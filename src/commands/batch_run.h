// Independent runs of one model: each in a session of its own, started from the
// model file's text, the run settings, the values of a sweep point and a seed made
// from the sweep's seed and the run's number. Nothing is shared between runs, so
// they may run on any thread in any order and give the same series.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "commands/run_settings.h"
#include "session/zvdata.h"

namespace zv {

// The most bytes a model file's text may have: a device such as /dev/zero, or any
// file past it, is refused rather than read on.
inline constexpr std::size_t kMaxModelTextBytes = std::size_t{16} << 20;

// The model file's text, readable as a file of its own (the loader reads paths)
// without a file on disk: an anonymous memory file, gone with this object.
class ModelText {
 public:
  explicit ModelText(std::string_view text);
  ~ModelText();
  ModelText(const ModelText&) = delete;
  ModelText& operator=(const ModelText&) = delete;
  // False when no memory file could be made; a load of path() then fails.
  bool ok() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// One axis of a sweep: a start value or parameter and the values it takes, either
// listed or COUNT evenly spaced ones from FROM to TO, each computed when a run
// needs it (a million values take no memory).
struct SweepAxis {
  std::string name;            // as typed (UTF-8)
  std::vector<double> values;  // the values listed; when empty, the range below
  double from = 0.0, to = 0.0;
  std::int64_t count = 0;

  std::int64_t size() const;
  // Value K (from 0) of the axis.
  double value(std::int64_t k) const;
};

// The axis NAME of COUNT evenly spaced values from FROM to TO (FROM alone for COUNT 1).
SweepAxis evenly_spaced(std::string name, double from, double to, std::int64_t count);

// A start value or parameter drawn once for each run: its name and the random value
// as the start values dialog takes it ("N(0.5,0.05)", "R(1,2)", "E(2,0)").
struct SweepSample {
  std::string name;  // as typed (UTF-8)
  std::string text;
};

// A sweep as asked: the run settings (their seed is the sweep's seed), the axes
// whose product gives the points, the values drawn per run, and the runs per point.
struct SweepRequest {
  RunSettings settings;
  std::vector<SweepAxis> vary;
  std::vector<SweepSample> sample;
  std::int64_t samples = 1;
};

// The most runs a sweep numbers: each run number stays exact as a double, as a table
// read back may hold it; no sweep that could end comes near it.
inline constexpr std::int64_t kMaxSweepRuns = std::int64_t{1} << 53;

// What a request makes of the model: the point columns (the varied names, then the
// variable of the model's own parameter loop, each of whose values is a run of its
// own, then the names drawn per run), and the recorded variables.
struct SweepPlan {
  std::vector<std::string> point_names;  // UTF-8, the column names ("NAME_start" for a
                                         // varied start value of a recorded variable)
  std::vector<std::int16_t> point_vars;  // their variables
  std::vector<SweepAxis> axes;           // the values of each axis column
  bool loop_axis = false;                // the last axis is the model's loop
  bool loop_cut = false;                 // the loop had more values than max_runs
  std::vector<RANDDESCR> draws;          // the distribution of each column after the axes
  std::uint64_t draw_seed = 0;           // their seed when the settings have none
  std::vector<std::string> recorded;     // recorded variables, UTF-8, in index order
  std::int64_t points = 1;
  std::int64_t samples = 1;

  std::int64_t runs() const { return points * samples; }
  // The axis values of run RUN (from 1); the last axis changes fastest, and the
  // samples of a point follow one another. The drawn columns are the run's to draw.
  std::vector<double> point(std::int64_t run) const;
};

// A plan, or why there is none: the message (terminal text) and exit status 2.
struct PlanOutcome {
  SweepPlan plan;
  int status = 0;
  MSGCODE code = ERROK;  // the refusal's code
  std::string message;
  std::string note;  // a message of a model that loaded all the same (terminal text)
};

// Loads the text once, applies the settings and checks every varied name and its
// first value, so that a bad request is refused before any run starts.
PlanOutcome plan_sweep(const ModelText& model, const SweepRequest& req);

// The seed of run RUN in a sweep seeded with SEED: SplitMix64 of both, so that
// neighbouring runs and neighbouring seeds draw unrelated values.
std::uint64_t run_seed(std::uint64_t seed, std::int64_t run);

// The seed of the values run RUN draws once (--sample): a stream apart from the one
// of the model's own random values, which then draw as they would without them.
std::uint64_t draw_seed(std::uint64_t seed, std::int64_t run);

// The recorded series of one run.
struct RunSeries {
  std::int64_t run = 0;                     // from 1
  std::vector<double> point;                // values of the plan's point columns
  std::vector<double> time;                 // one per row
  std::vector<std::vector<double>> values;  // per recorded variable, one per row (NaN: none)
  MSGCODE error = ERROK;                    // code of the error the run ended with
  std::string message;                      // its message (terminal text), empty when none
  bool stopped = false;                     // a repetition was stopped at max_runs
  RunStats stats;                           // the figures of its (last) run
  std::string text;                         // what the caller's SHAPE made of it, if anything
};

// Runs run RUN of the plan in a session of its own. Its random values come from
// run_seed(settings.seed, RUN), or from the clock when the settings have no seed.
// Once HALT is set, the run stops between two steps as the Halt command stops it.
RunSeries run_one(const ModelText& model, const SweepRequest& req, const SweepPlan& plan,
                  std::int64_t run, const std::atomic<bool>* halt = nullptr);

// Runs FIRST..LAST-1 of the plan (numbers from 1) on THREADS worker threads and
// hands each run to DELIVER on the calling thread, in run order; TICK(done) as
// run_in_order calls it. SHAPE, when given, is called on the worker thread with each
// run before it is handed on (to format its rows there, not on the one thread that
// delivers). An exception of DELIVER, TICK or SHAPE, or worker threads that cannot
// be started (std::system_error), halts the runs going on and is passed on once no
// worker is left.
void run_sweep(const ModelText& model, const SweepRequest& req, const SweepPlan& plan,
               std::int64_t first, std::int64_t last, unsigned threads,
               const std::function<void(RunSeries&&)>& deliver,
               const std::function<void(std::int64_t)>& tick = {},
               const std::function<void(RunSeries&)>& shape = {});

// What a sweep whose worker threads failed to start says: "cannot start 1024 worker
// threads (Resource temporarily unavailable)".
std::string worker_failure_text(unsigned threads, const std::system_error& e);

}  // namespace zv
