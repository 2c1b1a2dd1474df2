// The summary of a sweep: per recorded time, the mean and the 5, 50 and 95 per
// cent points of every recorded variable over the runs that ended well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "commands/batch_run.h"

namespace zv {

// The P quantile (0..1) of SORTED values, linear between neighbours (the rule
// numpy and pandas use by default); NaN for no values.
double quantile(const std::vector<double>& sorted, double p);

class SweepSummary {
 public:
  explicit SweepSummary(std::size_t variables) : variables_(variables) {}

  // Takes the rows of R; a run that ended with an error is only counted.
  void add(const RunSeries& r);

  // One row per recorded time, in time order: mean, p05, p50, p95 per variable
  // (missing values left out; NaN where a time has no value of a variable).
  struct Row {
    double time = 0.0;
    std::vector<double> stats;  // 4 per variable
  };
  std::vector<Row> rows() const;

  std::int64_t runs_left_out() const { return left_out_; }

 private:
  std::size_t variables_;
  std::map<double, std::vector<std::vector<double>>> values_;  // time -> values per variable
  std::int64_t left_out_ = 0;
};

// What went wrong in the runs of a sweep, counted, with the first one's message.
class SweepFailures {
 public:
  // Counts R: an error, a repetition stopped at max_runs.
  void note(const RunSeries& r);
  // The same from a run's number, error code, message and stop.
  void note(std::int64_t run, MSGCODE error, const std::string& message, bool stopped);

  std::int64_t failed() const { return failed_; }
  std::int64_t stopped() const { return stopped_; }
  // "N of RUNS runs ended with an error (left out of the summary); the first, run K:
  // MESSAGE", SUMMARY adding the part in brackets; empty when none failed.
  std::string text(std::int64_t runs, bool summary) const;

 private:
  std::int64_t failed_ = 0, stopped_ = 0;
  std::string first_;
};

// Adds the figures of one run to SUM: counts and seconds summed, the smallest and
// largest step over the runs that took one.
void add_run_stats(RunStats& sum, const RunStats& run);

}  // namespace zv
