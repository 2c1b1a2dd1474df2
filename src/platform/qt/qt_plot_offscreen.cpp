#include "platform/qt/qt_plot_offscreen.h"

#include <qcustomplot.h>

#include <QApplication>
#include <memory>

#include "platform/qt/qt_plot_figure.h"
#include "platform/qt/qt_plot_windows.h"

namespace zv::platform::qt {
namespace {

// Calls draw() with a Qt application in place: the running one, or one made for
// the call on the offscreen platform unless QT_QPA_PLATFORM names another.
template <class Draw>
bool with_application(Draw draw) {
  // The application keeps references to these; it goes before they do.
  int argc = 1;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  if (!QCoreApplication::instance()) {
    // No display is needed to draw into a file.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  }
  return draw();
}

}  // namespace

bool render_plot_offscreen(const PlotFigure& figure, int width, int height, const std::string& path,
                           ImageFormat format, std::string& error) {
  return with_application([&] {
    QtPlotWindows plots({});
    return plots.render_plot(figure, width, height, path, format, error);
  });
}

bool render_band_plot_offscreen(const BandFigure& figure, int width, int height,
                                const std::string& path, ImageFormat format, std::string& error) {
  return with_application([&] {
    QCustomPlot plot;
    plot.resize(width, height);
    show_band_figure(plot, figure);
    return write_file_safely(plot_bytes(plot, width, height, format), path, error);
  });
}

namespace {

// The bytes of a WIDTH x HEIGHT plot in FORMAT that SHOW draws.
template <class Show>
std::string offscreen_bytes(int width, int height, ImageFormat format, Show show) {
  QByteArray bytes;
  with_application([&] {
    QCustomPlot plot;
    plot.resize(width, height);
    show(plot);
    bytes = plot_bytes(plot, width, height, format);
    return true;
  });
  return bytes.toStdString();
}

}  // namespace

std::string plot_offscreen_bytes(const PlotFigure& figure, int width, int height,
                                 ImageFormat format) {
  return offscreen_bytes(width, height, format,
                         [&](QCustomPlot& plot) { show_figure(plot, figure); });
}

std::string band_plot_offscreen_bytes(const BandFigure& figure, int width, int height,
                                      ImageFormat format) {
  return offscreen_bytes(width, height, format,
                         [&](QCustomPlot& plot) { show_band_figure(plot, figure); });
}

}  // namespace zv::platform::qt
