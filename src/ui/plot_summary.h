// From a sweep summary to a figure: per variable its median over time as a line
// inside the band from its 5 to its 95 per cent point, in the variable's colour.
#pragma once

#include <string>
#include <vector>

#include "commands/summary_table.h"
#include "platform/plot_band.h"
#include "ui/plot_builder.h"

namespace zv::ui {

struct SummaryPlotRequest {
  std::vector<std::string> y;  // variables drawn; empty: every one in the table
  // Most points a line or band edge keeps; longer ones are thinned keeping every extreme. 0: all.
  std::size_t max_points = 0;
};

// Fills `figure` with the chosen variables of `table`; NOT_RECORDED with the name
// of a variable the table lacks, and the figure left empty.
PlotOutcome build_summary_plot(const SummaryTable& table, const SummaryPlotRequest& request,
                               platform::BandFigure& figure);

}  // namespace zv::ui
