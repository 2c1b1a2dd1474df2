// A figure drawn with QCustomPlot: curves, legend and axes, and the image bytes
// of a plot in PNG, SVG or PDF.
#pragma once

#include <QByteArray>
#include <string>

#include "platform/plot_band.h"
#include "platform/plot_figure.h"

class QCustomPlot;

namespace zv::platform::qt {

// Axes end on the data's extremes as often as not: the curves are drawn over
// the axis lines rather than under them.
void curves_over_axes(QCustomPlot& plot);
// Curve widths: a window redraws often and a 1-pixel line is many times faster
// to draw; a picture file is drawn once and reads better with a wider line.
inline constexpr double WINDOW_LINE_WIDTH = 1.0;
inline constexpr double FILE_LINE_WIDTH = 1.5;

// Replaces what `plot` shows by `figure`'s curves and legend (axes untouched), for
// axes on the scales given: on a log scale, points at or below zero are left out.
void show_curves(QCustomPlot& plot, const PlotFigure& figure, double line_width, bool log_x,
                 bool log_y);
// Sets both axes' scales and ranges: the figure's own, or its ranges on the
// scales asked for.
void show_axes(QCustomPlot& plot, const PlotFigure& figure, bool log_x, bool log_y);
// Curves (at the file line width) and axes as the figure has them.
void show_figure(QCustomPlot& plot, const PlotFigure& figure);
// How much of a band's colour covers what lies under it (of 255): light enough
// that the curve inside and other bands show through.
inline constexpr int BAND_ALPHA = 56;
// Shows `figure` as show_figure does, with each band filled in its colour,
// translucent, under all curves; the legend lists each curve before its band.
void show_band_figure(QCustomPlot& plot, const BandFigure& figure);
// The plot drawn at width x height pixels as an image file's bytes; empty when
// it could not be drawn.
QByteArray plot_bytes(QCustomPlot& plot, int width, int height, ImageFormat format);
// Writes `bytes` to `path` through a temporary beside it; false with the
// reason in `error`, the target untouched and no temporary left.
bool write_file_safely(const QByteArray& bytes, const std::string& path, std::string& error);

}  // namespace zv::platform::qt
