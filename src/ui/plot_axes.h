// Axis ranges and ticks of a plot: autoscaled to the data, ends on round
// numbers, ticks 1, 2 or 5 times a power of ten; log scales on the decades.
#pragma once

#include <limits>
#include <string>

#include "platform/plot_figure.h"

namespace zv::ui {

// The extent of the values an axis must show; NaN and infinities do not count.
struct ValueRange {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  double lo_positive = std::numeric_limits<double>::infinity();  // smallest value > 0

  void add(double v);
  bool any() const { return lo <= hi; }
  bool any_positive() const { return lo_positive <= hi; }
};

// The smallest step 1, 2 or 5 times a power of ten that cuts `span` into at most
// `max_ticks` intervals; 1 for a span that is not positive and finite.
double nice_step(double span, int max_ticks);

// An axis covering `range` with nice ends and step. A log axis needs a positive
// value: it spans the decades around the positive values (zero and negative
// values are left out of it); without one the axis is linear and `log` false.
platform::PlotAxis autoscale_axis(const ValueRange& range, bool log, int max_ticks = 8);

// Sets `axis` to `range` autoscaled, on a log scale when asked and possible, and
// keeps the ranges of both scales for a window that switches between them.
void scale_axis(platform::PlotAxis& axis, const ValueRange& range, bool log);

// The text of a tick at `v` on an axis with ticks `step` apart: as many decimals
// as the step needs, powers of ten for very large or small numbers.
std::string tick_label(double v, double step);

}  // namespace zv::ui
