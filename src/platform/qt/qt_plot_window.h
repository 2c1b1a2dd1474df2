// A plot window's contents on Qt: the QCustomPlot with the user's tools (wheel
// zoom, drag pan, double click to reset, log scales, a readout of the point
// under the mouse) and a menu to save the plot as an image or copy it.
#pragma once

#include <QWidget>

#include "platform/plot_figure.h"

class QCustomPlot;
class QLabel;
class QMouseEvent;

namespace zv::platform::qt {

class PlotWindow : public QWidget {
 public:
  explicit PlotWindow(QWidget* parent = nullptr);
  // The size a plot is readable at: what the window area's Overlap gives each
  // window, which would otherwise shrink it to the plot's bare minimum.
  QSize sizeHint() const override { return {500, 330}; }

  // Shows `figure`; a view the user zoomed or panned keeps its ranges.
  void set_figure(const PlotFigure& figure);
  const PlotFigure& figure() const { return figure_; }
  // Back to the figure's own ranges (the double click).
  void reset_view();
  void set_log(bool x, bool log);
  bool log_x() const { return log_x_; }
  bool log_y() const { return log_y_; }
  bool user_moved() const { return user_moved_; }
  QCustomPlot& plot() { return *plot_; }
  // The readout text of the last mouse position over the plot.
  QString readout() const;

 private:
  void show_readout(QMouseEvent* event);
  void show_menu(const QPoint& at);
  void save_as(ImageFormat format);
  void copy_image();

  QCustomPlot* plot_;
  QLabel* readout_;
  PlotFigure figure_;
  bool log_x_ = false, log_y_ = false;
  bool user_moved_ = false;
};

}  // namespace zv::platform::qt
