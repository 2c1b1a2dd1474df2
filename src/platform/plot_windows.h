// Plot windows: document windows of the frame that draw a figure, let the user
// zoom, pan, switch log scales and export, plus rendering a figure to an image
// file or the clipboard without a window.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/plot_figure.h"

namespace zv::platform {

class PlotWindows {
 public:
  virtual ~PlotWindows() = default;

  // Opens a plot window showing `figure`; NO_WINDOW when it cannot be opened.
  virtual WindowId open_plot(const DocumentDesc& desc, const PlotFigure& figure) = 0;
  // Shows new curves in plot window `id`; a view the user zoomed or panned keeps
  // its ranges. False when the window is gone (closed by the user).
  virtual bool update_plot(WindowId id, const PlotFigure& figure) = 0;
  // True while plot window `id` is open.
  virtual bool plot_open(WindowId id) const = 0;
  // Draws `figure` at width x height pixels into the file `path` in `format`,
  // through a temporary beside it, so a failure leaves no partial file. False
  // with a reason in `error` when the file could not be written.
  virtual bool render_plot(const PlotFigure& figure, int width, int height, const std::string& path,
                           ImageFormat format, std::string& error) = 0;
  // Puts `figure` on the clipboard as an image; false when there is no clipboard.
  virtual bool copy_plot(const PlotFigure& figure, int width, int height) = 0;
  // Calls `refresh` about every `interval_ms` milliseconds while the program
  // waits for input or pumps messages during a run, so open plots can follow
  // the charts; an empty function stops it.
  virtual void set_live_refresh(std::function<void()> refresh, int interval_ms) = 0;
};

}  // namespace zv::platform
