/*
 * Keeps a map from window ids to the document-area sub-windows that show plots, and draws figures
 * into throwaway QCustomPlots for files and the clipboard. Entries hold guarded pointers, so a
 * window the user has closed reads as null and its entry is dropped by the next update_plot. An
 * optional timer calls a refresh function at a fixed interval.
 */
#include "platform/qt/qt_plot_windows.h"

#include <qcustomplot.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "platform/qt/qt_plot_figure.h"
#include "platform/qt/qt_text.h"

namespace zv::platform::qt {

QtPlotWindows::QtPlotWindows(std::function<QMdiArea*()> area) : area_(std::move(area)) {}

QtPlotWindows::~QtPlotWindows() = default;

// A null function stops refreshing; otherwise a new timer replaces any old one, whose destruction
// also removes its connection, so only the latest function runs.
void QtPlotWindows::set_live_refresh(std::function<void()> refresh, int interval_ms) {
  if (!refresh) {
    timer_.reset();
    return;
  }
  timer_ = std::make_unique<QTimer>();
  QObject::connect(timer_.get(), &QTimer::timeout, std::move(refresh));
  timer_->start(interval_ms);
}

WindowId QtPlotWindows::open_plot(const DocumentDesc& desc, const PlotFigure& figure) {
  QMdiArea* area = area_ ? area_() : nullptr;
  // With no frame there is nowhere to put the window, so no id is used up.
  if (!area) return NO_WINDOW;
  auto* plot = new PlotWindow();
  plot->set_figure(figure);
  QMdiSubWindow* sub = area->addSubWindow(plot);
  // Closing deletes the sub-window and its PlotWindow; the QPointers in windows_ then read as
  // null.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(to_qt(desc.title));
  sub->setGeometry(desc.x, desc.y, desc.w, desc.h);
  // Ids count up from next_id_ and are never reused.
  const WindowId id = next_id_++;
  windows_[id] = Entry{sub, plot};
  if (desc.show == ShowState::MAXIMISED)
    sub->showMaximized();
  else
    sub->show();
  return id;
}

PlotWindow* QtPlotWindows::window(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.plot.data();
}

QMdiSubWindow* QtPlotWindows::sub_window(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.sub.data();
}

// A closed window's entry is erased here and false is returned.
bool QtPlotWindows::update_plot(WindowId id, const PlotFigure& figure) {
  PlotWindow* plot = window(id);
  if (!plot) {
    windows_.erase(id);
    return false;
  }
  plot->set_figure(figure);
  return true;
}

// Draws into its own plot at the requested size, apart from any open window.
bool QtPlotWindows::render_plot(const PlotFigure& figure, int width, int height,
                                const std::string& path, ImageFormat format, std::string& error) {
  QCustomPlot plot;
  plot.resize(width, height);
  show_figure(plot, figure);
  return write_file_safely(plot_bytes(plot, width, height, format), path, error);
}

// Returns false only when there is no clipboard.
bool QtPlotWindows::copy_plot(const PlotFigure& figure, int width, int height) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  QCustomPlot plot;
  plot.resize(width, height);
  show_figure(plot, figure);
  clipboard->setImage(plot.toPixmap(width, height).toImage());
  return true;
}

}  // namespace zv::platform::qt
