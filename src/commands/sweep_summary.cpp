/*
 * Collects a sweep's results. SweepSummary gathers each recorded value per time and variable from
 * the runs that ended well; rows then gives mean and quantiles. SweepFailures counts failed and
 * stopped runs and keeps the first failure's message. add_run_stats sums run figures.
 */
#include "commands/sweep_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

double quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
  // With 5 values and p 0.95, h is 3.8: sorted[3] plus 0.8 of the gap to sorted[4]; hi is clamped
  // for p 1.
  const double h = p * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(h));
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

void SweepSummary::add(const RunSeries& r) {
  if (r.error != ERROK) {
    ++left_out_;
    return;
  }
  for (std::size_t row = 0; row < r.time.size(); ++row) {
    if (std::isnan(r.time[row])) continue;
    // Times are map keys compared exactly, so runs sharing a time merge into one row.
    auto& per_var = values_[r.time[row]];
    // Every time gets one list per variable even when a run brings fewer series.
    per_var.resize(variables_);
    for (std::size_t v = 0; v < variables_ && v < r.values.size(); ++v)
      if (!std::isnan(r.values[v][row])) per_var[v].push_back(r.values[v][row]);
  }
}

std::vector<SweepSummary::Row> SweepSummary::rows() const {
  std::vector<Row> out;
  for (const auto& [time, per_var] : values_) {
    Row row{time, {}};
    // Each list is copied, so sorting leaves the stored run order for the mean.
    for (std::vector<double> v : per_var) {
      double sum = 0.0;
      for (const double x : v) sum += x;  // in run order, so the mean never depends on threads
      row.stats.push_back(v.empty() ? std::numeric_limits<double>::quiet_NaN()
                                    : sum / static_cast<double>(v.size()));
      std::sort(v.begin(), v.end());
      for (const double p : {0.05, 0.5, 0.95}) row.stats.push_back(quantile(v, p));
    }
    out.push_back(std::move(row));
  }
  return out;
}

void SweepFailures::note(const RunSeries& r) { note(r.run, r.error, r.message, r.stopped); }

void SweepFailures::note(std::int64_t run, MSGCODE error, const std::string& message,
                         bool stopped) {
  if (stopped) ++stopped_;
  if (error == ERROK) return;
  // The post-increment compares the old count, so only the first failure's message is kept.
  if (failed_++ == 0) first_ = "run " + std::to_string(run) + ": " + message;
}

std::string SweepFailures::text(std::int64_t runs, bool summary) const {
  if (failed_ == 0) return {};
  return std::to_string(failed_) + " of " + std::to_string(runs) + " runs ended with an error" +
         (summary ? " (left out of the summary)" : "") + "; the first, " + first_;
}

void add_run_stats(RunStats& sum, const RunStats& run) {
  // min_step of SUM counts only once some run took steps; the first such run sets it directly.
  const bool had_steps = sum.steps > 0;
  sum.steps += run.steps;
  sum.rejected += run.rejected;
  sum.evaluations += run.evaluations;
  sum.min_step_hits += run.min_step_hits;
  sum.seconds += run.seconds;
  if (run.steps == 0) return;  // its step figures are 0: it took none
  sum.min_step = had_steps ? std::min(sum.min_step, run.min_step) : run.min_step;
  sum.max_step = std::max(sum.max_step, run.max_step);
}

}  // namespace zv
