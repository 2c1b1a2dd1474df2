// A figure with bands: each band a filled area between a lower and an upper
// line, drawn translucent under the figure's curves (a spread around a median).
#pragma once

#include <string>
#include <vector>

#include "platform/plot_figure.h"

namespace zv::platform {

struct PlotBand {
  std::string name;
  Rgb colour;
  std::vector<double> x, lo, hi;  // lo and hi at each x; NaN leaves a gap
};

struct BandFigure {
  PlotFigure figure;            // title, axes and the curves drawn over the bands
  std::vector<PlotBand> bands;  // bands[i] surrounds figure.curves[i]
};

}  // namespace zv::platform
