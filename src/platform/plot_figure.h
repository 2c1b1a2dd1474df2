// What a plot window or a plot file shows, worked out by the user interface and
// drawn by a backend: curves with their colours and names, and the two axes.
#pragma once

#include <string>
#include <vector>

#include "platform/window_types.h"

namespace zv::platform {

// A range of an axis and the distance between its ticks, in data units.
struct PlotRange {
  double lo = 0.0, hi = 1.0;
  double step = 0.2;
};

// One axis: its label, its range and the distance between ticks. On a log scale
// the range is in data units and the ticks fall on the decades. The ranges for
// both scales come along, so a window can switch scales by itself.
struct PlotAxis {
  std::string label;
  double lo = 0.0, hi = 1.0;
  double step = 0.2;
  bool log = false;
  PlotRange linear;           // the autoscaled range on a linear scale
  PlotRange logarithmic;      // and on a log scale, when log_possible
  bool log_possible = false;  // some value is positive
};

// One curve: points in drawing order (x need not grow in a phase plot).
struct PlotCurve {
  std::string name;
  Rgb colour;
  std::vector<double> x, y;
};

struct PlotFigure {
  std::string title;
  PlotAxis x, y;
  std::vector<PlotCurve> curves;
  bool phase = false;  // y against another variable: points joined in time order
};

// Image formats a plot renders to, picked by the file's extension.
enum class ImageFormat { PNG, SVG, PDF };

}  // namespace zv::platform
