// Independent runs of one model: each in a session of its own, started from the
// model file's text, the run settings, the values of a sweep point and a seed made
// from the sweep's seed and the run's number. Nothing is shared between runs, so
// they may run on any thread in any order and give the same series.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/run_settings.h"
#include "session/zvdata.h"

namespace zv {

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

// One axis of a sweep: a start value or parameter and the values it takes.
struct SweepAxis {
  std::string name;  // as typed (UTF-8)
  std::vector<double> values;
};

// COUNT evenly spaced values from FROM to TO (FROM alone for COUNT 1).
std::vector<double> evenly_spaced(double from, double to, std::int64_t count);

// A sweep as asked: the run settings (their seed is the sweep's seed), the axes
// whose product gives the points, and the runs per point.
struct SweepRequest {
  RunSettings settings;
  std::vector<SweepAxis> vary;
  std::int64_t samples = 1;
};

// What a request makes of the model: the point columns (the varied names, then the
// variable of the model's own parameter loop, each of whose values is a run of its
// own), and the recorded variables.
struct SweepPlan {
  std::vector<std::string> point_names;   // UTF-8, the column names ("NAME_start" for a
                                          // varied start value of a recorded variable)
  std::vector<std::int16_t> point_vars;   // their variables
  std::vector<std::vector<double>> axes;  // the values of each
  bool loop_axis = false;                 // the last axis is the model's loop
  bool loop_cut = false;                  // the loop had more values than max_runs
  std::vector<std::string> recorded;      // recorded variables, UTF-8, in index order
  std::int64_t points = 1;
  std::int64_t samples = 1;

  std::int64_t runs() const { return points * samples; }
  // The axis values of run RUN (from 1); the last axis changes fastest, and the
  // samples of a point follow one another.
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

// The recorded series of one run.
struct RunSeries {
  std::int64_t run = 0;                     // from 1
  std::vector<double> point;                // values of the plan's point columns
  std::vector<double> time;                 // one per row
  std::vector<std::vector<double>> values;  // per recorded variable, one per row (NaN: none)
  MSGCODE error = ERROK;                    // code of the error the run ended with
  std::string message;                      // its message (terminal text), empty when none
  bool stopped = false;                     // a repetition was stopped at max_runs
  std::string text;                         // what the caller's SHAPE made of it, if anything
};

// Runs run RUN of the plan in a session of its own. Its random values come from
// run_seed(settings.seed, RUN), or from the clock when the settings have no seed.
RunSeries run_one(const ModelText& model, const SweepRequest& req, const SweepPlan& plan,
                  std::int64_t run);

// Runs FIRST..LAST-1 of the plan (numbers from 1) on THREADS worker threads and
// hands each run to DELIVER on the calling thread, in run order; TICK(done) as
// run_in_order calls it. SHAPE, when given, is called on the worker thread with each
// run before it is handed on (to format its rows there, not on the one thread that
// delivers).
void run_sweep(const ModelText& model, const SweepRequest& req, const SweepPlan& plan,
               std::int64_t first, std::int64_t last, unsigned threads,
               const std::function<void(RunSeries&&)>& deliver,
               const std::function<void(std::int64_t)>& tick = {},
               const std::function<void(RunSeries&)>& shape = {});

}  // namespace zv
