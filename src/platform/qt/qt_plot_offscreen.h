// Rendering a plot to a file with no window and no display, for the batch
// program: a Qt application is made for the call when there is none, on the
// offscreen platform unless QT_QPA_PLATFORM names another.
#pragma once

#include <string>

#include "platform/plot_band.h"
#include "platform/plot_figure.h"

namespace zv::platform::qt {

// Draws `figure` at width x height pixels into `path` in `format`; false with
// the reason in `error` (the target untouched, no temporary left).
bool render_plot_offscreen(const PlotFigure& figure, int width, int height, const std::string& path,
                           ImageFormat format, std::string& error);

// Draws the band figure as render_plot_offscreen draws a figure.
bool render_band_plot_offscreen(const BandFigure& figure, int width, int height,
                                const std::string& path, ImageFormat format, std::string& error);

// The bytes of the image file render_plot_offscreen would write, for a caller that
// writes them itself; empty when the plot could not be drawn.
std::string plot_offscreen_bytes(const PlotFigure& figure, int width, int height,
                                 ImageFormat format);
// The same for a band figure.
std::string band_plot_offscreen_bytes(const BandFigure& figure, int width, int height,
                                      ImageFormat format);

}  // namespace zv::platform::qt
