/*
 * Splits chart names of the form "variable:counter", groups the store's chart chain into runs and
 * reads a chart's values and times out as vectors. plot_runs and recorded_variables both walk the
 * chain from TABANKER through NEXT, so runs, their charts and variable names keep chain order.
 * chart_values and chart_times read through BlockCursor, and chart_length only sizes or caps the
 * result.
 */
#include "ui/plot_charts.h"

#include <algorithm>

namespace zv::ui {
namespace {

// `s` without leading and trailing blanks.
std::string trimmed(std::string_view s) {
  // Only spaces count as blanks, so tabs are kept; an empty or all-space string gives an empty
  // result.
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Does chart T belong to run R?
bool same_run(const PlotRun& r, const TABTYPE& T, int counter) {
  // Once either side has times, only pointer identity of the times decides, so a chart without
  // times never joins a run that has them.
  if (T.times || r.times) return T.times == r.times;
  // A counter of -1 never matches, so each chart without times or counter forms a run of its own.
  return counter >= 0 && counter == r.counter;
}

}  // namespace

ChartKey split_chart_name(std::string_view name) {
  const auto colon = name.rfind(':');
  // Rejects no colon, a trailing colon, or more than nine characters after the colon, which keeps
  // `run` within int; "PREY:3" has colon 4 and size 6, so it passes.
  if (colon == std::string_view::npos || colon + 1 == name.size() || name.size() - colon > 10)
    return {std::string(name), -1};
  int run = 0;
  for (char c : name.substr(colon + 1)) {
    // "A:x1" fails here and stays whole; a sign counts as a non-digit.
    if (c < '0' || c > '9') return {std::string(name), -1};
    run = run * 10 + (c - '0');
  }
  // "X:007" gives {"X", 7}.
  return {std::string(name.substr(0, colon)), run};
}

const TABTYPE* PlotRun::chart_of(std::string_view variable) const {
  for (const TABTYPE* t : charts)
    if (split_chart_name(t->NAME.view()).variable == variable) return t;
  return nullptr;
}

std::vector<PlotRun> plot_runs(const ChartStore& cs) {
  std::vector<PlotRun> runs;
  for (const TABTYPE* t = cs.TABANKER; t; t = t->NEXT) {
    const int counter = split_chart_name(t->NAME.view()).run;
    auto it = std::find_if(runs.begin(), runs.end(),
                           [&](const PlotRun& r) { return same_run(r, *t, counter); });
    if (it == runs.end()) {
      // A run's times, counter and info come from the first chart that opened it.
      it = runs.insert(runs.end(), PlotRun{t->times, counter, trimmed(t->INFO.TXT.view()), {}});
    }
    it->charts.push_back(t);
  }
  return runs;
}

std::vector<std::string> recorded_variables(const ChartStore& cs) {
  std::vector<std::string> names;
  for (const TABTYPE* t = cs.TABANKER; t; t = t->NEXT) {
    std::string v = split_chart_name(t->NAME.view()).variable;
    if (std::find(names.begin(), names.end(), v) == names.end()) names.push_back(std::move(v));
  }
  return names;
}

std::vector<double> chart_values(const TABTYPE& T) {
  std::vector<double> values;
  // A negative length is clamped to zero before the cast; the cursor alone decides how many values
  // come.
  values.reserve(static_cast<std::size_t>(std::max(chart_length(T), 0)));
  BlockCursor cursor = BlockCursor::values(T);
  for (double v; cursor.next(v);) values.push_back(v);
  return values;
}

std::vector<double> chart_times(const TABTYPE& T) {
  const std::size_t n = static_cast<std::size_t>(std::max(chart_length(T), 0));
  std::vector<double> times;
  times.reserve(n);
  BlockCursor cursor = BlockCursor::times(T);
  // Recorded times beyond the chart length are dropped.
  for (double v; times.size() < n && cursor.next(v);) times.push_back(v);
  if (times.empty()) {
    for (std::size_t i = 0; i < n; ++i) times.push_back(static_cast<double>(i));
  }
  while (times.size() < n) times.push_back(times.back());
  return times;
}

}  // namespace zv::ui
