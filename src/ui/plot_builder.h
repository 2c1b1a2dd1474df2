// From the chart store to a figure: the curves of the chosen variables for every
// run (against time or against another variable), their names and colours, and
// the autoscaled axes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_store.h"
#include "platform/plot_figure.h"

namespace zv::ui {

struct PlotRequest {
  std::vector<std::string> y;  // variables drawn; empty: every recorded one
  std::string x;               // the variable against which they are drawn; empty: time
  bool log_x = false, log_y = false;
  // Most points a curve keeps; longer ones are thinned keeping every extreme. 0: all.
  std::size_t max_points = 0;
};

enum class PlotProblem { NONE, NOTHING_RECORDED, NOT_RECORDED };

struct PlotOutcome {
  PlotProblem problem = PlotProblem::NONE;
  std::string name;  // the variable that is not recorded
};

// Fills `figure` with every run of the requested variables; the figure is left
// empty when the outcome reports a problem.
PlotOutcome build_plot(const ChartStore& cs, const PlotRequest& request,
                       platform::PlotFigure& figure);

// The colour of the curve drawn `index`-th: ten well-told-apart colours first.
platform::Rgb curve_colour(std::size_t index);

// Thins a curve to about `max_points` points: the points are cut into runs of
// consecutive ones, and each run keeps its first and last point and those where
// x and y are smallest and largest, in their order. Nothing when it is short enough.
void thin_curve(std::vector<double>& x, std::vector<double>& y, std::size_t max_points);

// The indices of points 0..n-1 kept when series all n long are thinned to about
// `max_points`: per run of consecutive points its first and last and those where
// each series is smallest and largest, in order. All of them when n is small
// enough or max_points too small to keep that much of a run.
std::vector<std::size_t> thinned_indices(const std::vector<const std::vector<double>*>& series,
                                         std::size_t n, std::size_t max_points);
// Keeps only the entries of v at `indices` (each < v.size()), in their order.
void keep_indices(std::vector<double>& v, const std::vector<std::size_t>& indices);

// The image format a file name's extension asks for (case ignored); false for
// any other extension.
bool image_format_of(std::string_view path, platform::ImageFormat& format);

}  // namespace zv::ui
