#include "ui/plot_builder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "ui/plot_axes.h"
#include "ui/plot_charts.h"

namespace zv::ui {
namespace {

using platform::PlotCurve;
using platform::PlotFigure;
using platform::Rgb;

// How a run is named in a legend: by its loop value where it has one.
std::string run_label(const PlotRun& r) {
  if (!r.info.empty()) return r.info;
  return r.counter >= 0 ? "run " + std::to_string(r.counter) : "run";
}

// The legend names of all runs, in store order. The run counter starts again with
// each model loaded, so runs of two models can share a name: then the second and
// later of them are told apart by their place among the runs of that name.
std::vector<std::string> run_labels(const std::vector<PlotRun>& runs) {
  std::vector<std::string> labels;
  for (const PlotRun& r : runs) labels.push_back(run_label(r));
  std::vector<std::string> out = labels;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto same = std::count(labels.begin(), labels.end(), labels[i]);
    if (same < 2) continue;
    const auto before =
        std::count(labels.begin(), labels.begin() + static_cast<long>(i), labels[i]);
    out[i] += " (" + std::to_string(before + 1) + " of " + std::to_string(same) + ")";
  }
  return out;
}

// The legend name of a curve: the variable, the run, or both when both vary.
std::string curve_name(const std::string& variable, const std::string& run, bool many_variables,
                       bool many_runs) {
  if (!many_runs) return variable;
  if (!many_variables) return run;
  return variable + ", " + run;
}

// The runs that have a chart of `variable` (and of `x` too, when x is named).
std::vector<const PlotRun*> runs_with(const std::vector<PlotRun>& runs, const std::string& variable,
                                      const std::string& x) {
  std::vector<const PlotRun*> found;
  for (const PlotRun& r : runs)
    if (r.chart_of(variable) && (x.empty() || r.chart_of(x))) found.push_back(&r);
  return found;
}

// True when some run has a chart of `variable`.
bool recorded(const std::vector<PlotRun>& runs, const std::string& variable) {
  return std::any_of(runs.begin(), runs.end(),
                     [&](const PlotRun& r) { return r.chart_of(variable) != nullptr; });
}

// The points of `variable` in run R, against time or against x's chart.
PlotCurve curve_of(const PlotRun& r, const std::string& variable, const std::string& x) {
  PlotCurve c;
  const TABTYPE& t = *r.chart_of(variable);
  c.y = chart_values(t);
  c.x = x.empty() ? chart_times(t) : chart_values(*r.chart_of(x));
  const std::size_t n = std::min(c.x.size(), c.y.size());
  c.x.resize(n);
  c.y.resize(n);
  return c;
}

// Autoscales both axes of `figure` to its curves.
void scale_axes(PlotFigure& figure, bool log_x, bool log_y) {
  ValueRange xr, yr;
  for (const PlotCurve& c : figure.curves) {
    for (double v : c.x) xr.add(v);
    for (double v : c.y) yr.add(v);
  }
  scale_axis(figure.x, xr, log_x);
  scale_axis(figure.y, yr, log_y);
}

// Index of the smallest or largest entry of v[from, to) (NaN never wins).
std::size_t arg_extreme(const std::vector<double>& v, std::size_t from, std::size_t to, bool max) {
  std::size_t best = from;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (std::isnan(v[best]) || (max ? v[i] > v[best] : v[i] < v[best])) best = i;
  }
  return best;
}

}  // namespace

Rgb curve_colour(std::size_t index) {
  static constexpr std::array<Rgb, 10> kPalette = {{{31, 119, 180},
                                                    {214, 39, 40},
                                                    {44, 160, 44},
                                                    {255, 127, 14},
                                                    {148, 103, 189},
                                                    {140, 86, 75},
                                                    {227, 119, 194},
                                                    {23, 190, 207},
                                                    {188, 189, 34},
                                                    {0, 0, 0}}};
  if (index < kPalette.size()) return kPalette[index];
  // Beyond the palette: hues a golden angle apart, darker every other round.
  const double h = std::fmod(static_cast<double>(index) * 137.508, 360.0) / 60.0;
  const double v = index % 2 ? 0.55 : 0.85;
  const double f = h - std::floor(h);
  const auto c = [v](double k) { return static_cast<std::uint8_t>(std::lround(255 * v * k)); };
  switch (static_cast<int>(h)) {
    case 0:
      return {c(1), c(f), c(0)};
    case 1:
      return {c(1 - f), c(1), c(0)};
    case 2:
      return {c(0), c(1), c(f)};
    case 3:
      return {c(0), c(1 - f), c(1)};
    case 4:
      return {c(f), c(0), c(1)};
    default:
      return {c(1), c(0), c(1 - f)};
  }
}

std::vector<std::size_t> thinned_indices(const std::vector<const std::vector<double>*>& series,
                                         std::size_t n, std::size_t max_points) {
  const std::size_t kept = 2 + 2 * series.size();  // of each bucket
  std::vector<std::size_t> out;
  if (max_points < kept || n <= max_points) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(i);
    return out;
  }
  const std::size_t per_bucket = (n * kept + max_points - 1) / max_points;
  out.reserve(max_points + kept);
  for (std::size_t from = 0; from < n; from += per_bucket) {
    const std::size_t to = std::min(n, from + per_bucket);
    std::vector<std::size_t> keep = {from, to - 1};
    for (const std::vector<double>* s : series) {
      keep.push_back(arg_extreme(*s, from, to, false));
      keep.push_back(arg_extreme(*s, from, to, true));
    }
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    out.insert(out.end(), keep.begin(), keep.end());
  }
  return out;
}

void keep_indices(std::vector<double>& v, const std::vector<std::size_t>& indices) {
  std::vector<double> kept;
  kept.reserve(indices.size());
  for (const std::size_t i : indices) kept.push_back(v[i]);
  v = std::move(kept);
}

void thin_curve(std::vector<double>& x, std::vector<double>& y, std::size_t max_points) {
  const std::size_t n = std::min(x.size(), y.size());
  if (max_points < 6 || n <= max_points) return;
  const std::vector<std::size_t> keep = thinned_indices({&x, &y}, n, max_points);
  keep_indices(x, keep);
  keep_indices(y, keep);
}

PlotOutcome build_plot(const ChartStore& cs, const PlotRequest& request, PlotFigure& figure) {
  figure = PlotFigure{};
  const std::vector<PlotRun> runs = plot_runs(cs);
  if (runs.empty()) return {PlotProblem::NOTHING_RECORDED, {}};
  std::vector<std::string> ys = request.y.empty() ? recorded_variables(cs) : request.y;
  // Beside other variables, the one on the x axis drawn against itself is only a
  // diagonal; drawn alone it is what was asked for.
  if (!request.x.empty() && ys.size() > 1) std::erase(ys, request.x);
  for (const std::string& v : ys)
    if (!recorded(runs, v)) return {PlotProblem::NOT_RECORDED, v};
  if (!request.x.empty() && !recorded(runs, request.x))
    return {PlotProblem::NOT_RECORDED, request.x};

  bool many_runs = false;
  for (const std::string& v : ys) many_runs |= runs_with(runs, v, request.x).size() > 1;
  const std::vector<std::string> labels = run_labels(runs);
  for (const std::string& v : ys) {
    for (const PlotRun* r : runs_with(runs, v, request.x)) {
      PlotCurve c = curve_of(*r, v, request.x);
      c.name = curve_name(v, labels[static_cast<std::size_t>(r - runs.data())], ys.size() > 1,
                          many_runs);
      c.colour = curve_colour(figure.curves.size());
      thin_curve(c.x, c.y, request.max_points);
      figure.curves.push_back(std::move(c));
    }
  }
  figure.phase = !request.x.empty();
  figure.x.label = figure.phase ? request.x : "t";
  std::string names;
  for (const std::string& v : ys) names += (names.empty() ? "" : ", ") + v;
  figure.y.label = ys.size() == 1 ? ys.front() : std::string();
  figure.title = figure.phase ? names + " over " + request.x : names;
  scale_axes(figure, request.log_x, request.log_y);
  return {};
}

bool image_format_of(std::string_view path, platform::ImageFormat& format) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  std::string ext(path.substr(dot + 1));
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == "png")
    format = platform::ImageFormat::PNG;
  else if (ext == "svg")
    format = platform::ImageFormat::SVG;
  else if (ext == "pdf")
    format = platform::ImageFormat::PDF;
  else
    return false;
  return true;
}

}  // namespace zv::ui
