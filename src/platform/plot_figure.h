// What a plot window or a plot file shows, worked out by the user interface and
// drawn by a backend: curves with their colours and names, and the two axes.
#pragma once

#include <string>
#include <vector>

#include "platform/window_types.h"

namespace zv::platform {

// One axis: its label, its range and the distance between ticks. On a log scale
// the range is in data units and the ticks fall on the decades.
struct PlotAxis {
  std::string label;
  double lo = 0.0, hi = 1.0;
  double step = 0.2;
  bool log = false;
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
