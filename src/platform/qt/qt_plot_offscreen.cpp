#include "platform/qt/qt_plot_offscreen.h"

#include <QApplication>
#include <memory>

#include "platform/qt/qt_plot_windows.h"

namespace zv::platform::qt {

bool render_plot_offscreen(const PlotFigure& figure, int width, int height, const std::string& path,
                           ImageFormat format, std::string& error) {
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
  QtPlotWindows plots({});
  return plots.render_plot(figure, width, height, path, format, error);
}

}  // namespace zv::platform::qt
