#include "ui/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zv::ui {
namespace {

// An axis from lo to hi (lo < hi) with ends on multiples of a nice step.
platform::PlotAxis linear_axis(double lo, double hi, int max_ticks) {
  double step = nice_step(hi - lo, max_ticks);
  double a = std::floor(lo / step) * step;
  double b = std::ceil(hi / step) * step;
  // Rounding the ends out may add intervals: take the next step then.
  while ((b - a) / step > max_ticks + 1e-9) {
    step = nice_step(step * max_ticks * 1.0000001, max_ticks);
    a = std::floor(lo / step) * step;
    b = std::ceil(hi / step) * step;
  }
  platform::PlotAxis axis;
  axis.lo = a;
  axis.hi = b;
  axis.step = step;
  return axis;
}

}  // namespace

void ValueRange::add(double v) {
  if (!std::isfinite(v)) return;
  lo = std::min(lo, v);
  hi = std::max(hi, v);
  if (v > 0) lo_positive = std::min(lo_positive, v);
}

double nice_step(double span, int max_ticks) {
  if (!(span > 0) || !std::isfinite(span) || max_ticks < 1) return 1.0;
  const double raw = span / max_ticks;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (int guard = 0; guard < 4; ++guard, power *= 10) {
    for (double f : {1.0, 2.0, 5.0})
      if (f * power >= raw * (1 - 1e-12)) return f * power;
  }
  return raw;
}

platform::PlotAxis autoscale_axis(const ValueRange& range, bool log, int max_ticks) {
  if (log && range.any_positive()) {
    const double a = std::floor(std::log10(range.lo_positive));
    double b = std::ceil(std::log10(range.hi));
    if (b <= a) b = a + 1;
    platform::PlotAxis axis;
    axis.lo = std::pow(10.0, a);
    axis.hi = std::pow(10.0, b);
    axis.step = 1.0;  // one decade
    axis.log = true;
    return axis;
  }
  if (!range.any()) return linear_axis(0.0, 1.0, max_ticks);
  double lo = range.lo, hi = range.hi;
  if (hi - lo <= std::abs(hi) * 1e-12) {
    // A constant: a band around it, so the line sits in the middle.
    const double half = lo == 0 ? 1.0 : std::abs(lo) * 0.1;
    lo -= half;
    hi += half;
  }
  return linear_axis(lo, hi, max_ticks);
}

void scale_axis(platform::PlotAxis& axis, const ValueRange& range, bool log) {
  const platform::PlotAxis lin = autoscale_axis(range, false);
  const platform::PlotAxis lg = autoscale_axis(range, true);
  axis.linear = {lin.lo, lin.hi, lin.step};
  axis.log_possible = lg.log;
  axis.logarithmic = {lg.lo, lg.hi, lg.step};
  const platform::PlotAxis& now = log && lg.log ? lg : lin;
  axis.lo = now.lo;
  axis.hi = now.hi;
  axis.step = now.step;
  axis.log = now.log;
}

std::string tick_label(double v, double step) {
  if (std::abs(v) < step * 1e-9) v = 0;  // not "-0" or "1E-17" for the zero tick
  char buf[32];
  const double mag = std::max(std::abs(v), std::abs(step));
  if (v != 0 && (mag >= 1e7 || mag < 1e-4)) {
    std::snprintf(buf, sizeof buf, "%g", v);
  } else {
    // Enough decimals that the step itself is written exactly (0.25 needs two).
    int decimals = 0;
    while (decimals < 10) {
      const double scaled = step * std::pow(10.0, decimals);
      if (std::abs(scaled - std::round(scaled)) <= 1e-6 * scaled) break;
      ++decimals;
    }
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  }
  return buf;
}

}  // namespace zv::ui
