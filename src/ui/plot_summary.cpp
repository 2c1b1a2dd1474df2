#include "ui/plot_summary.h"

#include <algorithm>

#include "ui/plot_axes.h"

namespace zv::ui {
namespace {

// The variable of `table` named `name`, or nullptr.
const SummaryVariable* variable_of(const SummaryTable& table, const std::string& name) {
  const auto it = std::find_if(table.variables.begin(), table.variables.end(),
                               [&](const SummaryVariable& v) { return v.name == name; });
  return it == table.variables.end() ? nullptr : &*it;
}

// The band of V around its median, from its 5 to its 95 per cent points; thinned,
// it keeps the widest and narrowest reach of both edges.
platform::PlotBand band_of(const std::vector<double>& time, const SummaryVariable& v,
                           std::size_t max_points) {
  platform::PlotBand band{v.name + ", 5-95 %", {}, time, v.p05, v.p95};
  const std::vector<std::size_t> keep =
      thinned_indices({&band.lo, &band.hi}, time.size(), max_points);
  if (keep.size() < time.size())
    for (std::vector<double>* column : {&band.x, &band.lo, &band.hi}) keep_indices(*column, keep);
  return band;
}

// Titles FIGURE by the variables drawn and labels its axes: time, and the one
// variable when there is only one.
void name_figure(platform::PlotFigure& figure, const std::vector<std::string>& ys) {
  for (const std::string& v : ys) figure.title += (figure.title.empty() ? "" : ", ") + v;
  figure.x.label.assign(1, 't');
  if (ys.size() == 1) figure.y.label = ys.front();
}

}  // namespace

PlotOutcome build_summary_plot(const SummaryTable& table, const SummaryPlotRequest& request,
                               platform::BandFigure& figure) {
  figure = platform::BandFigure{};
  std::vector<std::string> ys = request.y;
  if (ys.empty())
    for (const SummaryVariable& v : table.variables) ys.push_back(v.name);
  for (const std::string& name : ys)
    if (!variable_of(table, name)) return {PlotProblem::NOT_RECORDED, name};

  ValueRange xr, yr;
  for (const double t : table.time) xr.add(t);
  for (const std::string& name : ys) {
    const SummaryVariable& v = *variable_of(table, name);
    const platform::Rgb colour = curve_colour(figure.bands.size());
    platform::PlotCurve median{v.name + ", median", colour, table.time, v.p50};
    thin_curve(median.x, median.y, request.max_points);
    figure.figure.curves.push_back(std::move(median));
    figure.bands.push_back(band_of(table.time, v, request.max_points));
    figure.bands.back().colour = colour;
    for (const std::vector<double>* column : {&v.p05, &v.p50, &v.p95})
      for (const double y : *column) yr.add(y);
  }
  name_figure(figure.figure, ys);
  scale_axis(figure.figure.x, xr, false);
  scale_axis(figure.figure.y, yr, false);
  return {};
}

}  // namespace zv::ui
