// Which charts of the chart store a plot draws: charts are named after their
// variable and the run counter ("PREY:3"), and the charts of one run share the
// run's recorded times. Here they are grouped back into runs and read out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_store.h"

namespace zv::ui {

// A chart's name split at its last ':' into the variable and the run counter.
struct ChartKey {
  std::string variable;
  int run = -1;  // -1 when the name carries no counter
};

// The key of `name`; a name without ":digits" at its end is all variable.
ChartKey split_chart_name(std::string_view name);

// One run as the store holds it: its charts in chain order.
struct PlotRun {
  const RunTimes* times = nullptr;  // nil when the run kept no times
  int counter = -1;
  std::string info;  // the description of its first chart, trimmed ("r 0.100")
  std::vector<const TABTYPE*> charts;

  // The chart of `variable` in this run, or nullptr.
  const TABTYPE* chart_of(std::string_view variable) const;
};

// The runs of the store in the order they were recorded. Charts sharing their
// times belong together; charts without times are grouped by their counter.
std::vector<PlotRun> plot_runs(const ChartStore& cs);

// The variables that have charts, in the order they were first recorded.
std::vector<std::string> recorded_variables(const ChartStore& cs);

// Every value of T in order.
std::vector<double> chart_values(const TABTYPE& T);

// The simulation time of every value of T; the row numbers 0, 1, ... when its
// run kept no times, and the last time repeated if it kept fewer than values.
std::vector<double> chart_times(const TABTYPE& T);

}  // namespace zv::ui
