/*
 * Builds a plot window's contents and turns the user's mouse and menu actions into changes of view
 * on one QCustomPlot. set_figure, set_log and reset_view share three pieces of state: the last
 * figure, the two log flags, and user_moved_, which decides whether a new figure also resets the
 * axes. Curves are rebuilt from figure_ on every change, but axes are set only while the view is
 * not the user's own, so a zoom or pan survives a run's updates. Saving and copying draw the plot
 * at its current on-screen size.
 */
#include "platform/qt/qt_plot_window.h"

#include <qcustomplot.h>

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/qt/qt_plot_figure.h"
#include "platform/qt/qt_text.h"

namespace zv::platform::qt {

// The plot takes all spare height (stretch 1) and the readout line sits directly under it, with no
// margin or spacing between the two.
PlotWindow::PlotWindow(QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)), readout_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(plot_, 1);
  layout->addWidget(readout_);
  readout_->setContentsMargins(6, 2, 6, 2);
  curves_over_axes(*plot_);
  // Wheel zoom and drag pan act on both axes; antialiasing is dropped while a drag is under way.
  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot_->setNoAntialiasingOnDrag(true);
  // A right click emits customContextMenuRequested instead of showing a default menu, and
  // show_menu handles it.
  plot_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Any wheel turn or drag is the user's own view, kept while a run adds points.
  QObject::connect(plot_, &QCustomPlot::mouseWheel, this, [this] { user_moved_ = true; });
  // Only a left press counts: a right press, which opens the menu, leaves the view following the
  // figure.
  QObject::connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) user_moved_ = true;
  });
  QObject::connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this] { reset_view(); });
  QObject::connect(plot_, &QCustomPlot::mouseMove, this,
                   [this](QMouseEvent* e) { show_readout(e); });
  QObject::connect(plot_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { show_menu(at); });
}

// first is true only when going from no curves to some, so the figure's own log choice is taken
// once. For example, the first figure of a run with y.log set starts on a log y axis, and later
// figures keep whatever scale the user chose from the menu.
void PlotWindow::set_figure(const PlotFigure& figure) {
  const bool first = figure_.curves.empty() && !figure.curves.empty();
  figure_ = figure;
  if (first) {
    log_x_ = figure.x.log;
    log_y_ = figure.y.log;
  }
  show_curves(*plot_, figure_, WINDOW_LINE_WIDTH, log_x_, log_y_);
  // Axes follow the figure only until the user zooms or pans; the curves are replaced either way.
  if (!user_moved_) show_axes(*plot_, figure_, log_x_, log_y_);
  // A queued replot lets several set_figure calls before the next event-loop pass draw just once.
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

// Clearing user_moved_ makes later set_figure calls follow the figure's ranges again; the replot
// here is immediate.
void PlotWindow::reset_view() {
  user_moved_ = false;
  show_axes(*plot_, figure_, log_x_, log_y_);
  plot_->replot();
}

// x chooses the axis the flag is for. The ranges differ by scale, so the view is reset to the
// figure's ranges on the new scale.
void PlotWindow::set_log(bool x, bool log) {
  (x ? log_x_ : log_y_) = log;
  // The points a log scale cannot show go, and come back on a linear one.
  show_curves(*plot_, figure_, WINDOW_LINE_WIDTH, log_x_, log_y_);
  reset_view();
}

QString PlotWindow::readout() const { return readout_->text(); }

// pixelToCoord maps the mouse pixel to axis values on the axis's current scale. Values show with 6
// significant digits, and an unlabelled axis is called x or y, giving for example "x = 1.5    y =
// 0.0123".
void PlotWindow::show_readout(QMouseEvent* event) {
  const QPointF p = event->position();
  const double x = plot_->xAxis->pixelToCoord(p.x());
  const double y = plot_->yAxis->pixelToCoord(p.y());
  const QString xname = figure_.x.label.empty() ? QStringLiteral("x") : to_qt(figure_.x.label);
  const QString yname = figure_.y.label.empty() ? QStringLiteral("y") : to_qt(figure_.y.label);
  readout_->setText(QStringLiteral("%1 = %2    %3 = %4")
                        .arg(xname, QString::number(x, 'g', 6), yname, QString::number(y, 'g', 6)));
}

// The log items are disabled for an axis that cannot take a log scale. exec blocks until an item
// is chosen; a dismissed menu returns null, which matches no branch.
void PlotWindow::show_menu(const QPoint& at) {
  QMenu menu(this);
  QAction* logx = menu.addAction(QStringLiteral("Log scale &x"));
  logx->setCheckable(true);
  logx->setChecked(log_x_);
  logx->setEnabled(figure_.x.log_possible);
  QAction* logy = menu.addAction(QStringLiteral("Log scale &y"));
  logy->setCheckable(true);
  logy->setChecked(log_y_);
  logy->setEnabled(figure_.y.log_possible);
  QAction* reset = menu.addAction(QStringLiteral("&Reset view"));
  menu.addSeparator();
  QAction* png = menu.addAction(QStringLiteral("Save as &PNG..."));
  QAction* svg = menu.addAction(QStringLiteral("Save as &SVG..."));
  QAction* pdf = menu.addAction(QStringLiteral("Save as P&DF..."));
  QAction* copy = menu.addAction(QStringLiteral("&Copy as image"));
  QAction* chosen = menu.exec(plot_->mapToGlobal(at));
  if (chosen == logx)
    set_log(true, !log_x_);
  else if (chosen == logy)
    set_log(false, !log_y_);
  else if (chosen == reset)
    reset_view();
  else if (chosen == png)
    save_as(ImageFormat::PNG);
  else if (chosen == svg)
    save_as(ImageFormat::SVG);
  else if (chosen == pdf)
    save_as(ImageFormat::PDF);
  else if (chosen == copy)
    copy_image();
}

// Both tables are indexed by the format's numeric value, so their PNG, SVG, PDF order must match
// the enum's.
void PlotWindow::save_as(ImageFormat format) {
  static const char* const kFilters[] = {"PNG image (*.png)", "SVG drawing (*.svg)",
                                         "PDF document (*.pdf)"};
  static const char* const kExtensions[] = {".png", ".svg", ".pdf"};
  const int f = static_cast<int>(format);
  QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save Plot"), QString(),
                                              QString::fromLatin1(kFilters[f]));
  // An empty name means the dialog was cancelled.
  if (name.isEmpty()) return;
  // A missing extension is appended, compared without regard to case: "plot" becomes "plot.png",
  // while "Plot.PNG" stays as it is.
  if (!name.endsWith(QLatin1String(kExtensions[f]), Qt::CaseInsensitive))
    name += QLatin1String(kExtensions[f]);
  std::string error;
  // The file is drawn at the widget's current size; empty bytes make write_file_safely fail with a
  // message, which is shown in the warning box.
  const QByteArray bytes = plot_bytes(*plot_, plot_->width(), plot_->height(), format);
  if (!write_file_safely(bytes, name.toStdString(), error))
    QMessageBox::warning(this, QStringLiteral("Save Plot"),
                         QStringLiteral("%1: %2").arg(name, QString::fromStdString(error)));
}

// toPixmap with no size draws at the widget's current size; with no clipboard nothing happens.
void PlotWindow::copy_image() {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setImage(plot_->toPixmap().toImage());
}

}  // namespace zv::platform::qt
