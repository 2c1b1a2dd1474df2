// Plot windows on Qt: document windows in the frame's document area, each a
// PlotWindow, and figures rendered offscreen to files and the clipboard.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "platform/plot_windows.h"
#include "platform/qt/qt_plot_window.h"

class QMdiArea;
class QMdiSubWindow;
class QTimer;

namespace zv::platform::qt {

class QtPlotWindows : public PlotWindows {
 public:
  // `area` gives the frame's document area, or nullptr while there is no frame.
  explicit QtPlotWindows(std::function<QMdiArea*()> area);
  ~QtPlotWindows() override;

  WindowId open_plot(const DocumentDesc& desc, const PlotFigure& figure) override;
  bool update_plot(WindowId id, const PlotFigure& figure) override;
  bool plot_open(WindowId id) const override { return window(id) != nullptr; }
  bool render_plot(const PlotFigure& figure, int width, int height, const std::string& path,
                   ImageFormat format, std::string& error) override;
  bool copy_plot(const PlotFigure& figure, int width, int height) override;
  void set_live_refresh(std::function<void()> refresh, int interval_ms) override;

  // The contents of plot window `id`, or nullptr once it is closed.
  PlotWindow* window(WindowId id) const;
  QMdiSubWindow* sub_window(WindowId id) const;

 private:
  struct Entry {
    QPointer<QMdiSubWindow> sub;
    QPointer<PlotWindow> plot;
  };
  std::function<QMdiArea*()> area_;
  // Fires inside the message loop and inside the pumps of a run alike.
  std::unique_ptr<QTimer> timer_;
  std::map<WindowId, Entry> windows_;
  // Far from the ids of other document windows, so the two never meet.
  WindowId next_id_ = 20000;
};

}  // namespace zv::platform::qt
