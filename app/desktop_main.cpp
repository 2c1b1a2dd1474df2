// zorvek-desktop: the desktop part of zorvek, started by zorvek in its own place
// (same arguments, same process) for the desktop workbench and for the batch
// commands that draw with Qt. Run by itself, it does all that zorvek does.
#include <QApplication>
#include <QIcon>
#include <QtGlobal>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/desktop_part.h"
#include "cli/invocation.h"
#include "platform/qt/qt_platform.h"
#include "session/zvdata.h"
#include "ui/desktop_program.h"
#include "ui/program_files.h"

namespace {

// Runs the desktop workbench until its frame is closed; the exit status.
int run_desktop(int argc, char** argv, const zv::cli::Invocation& inv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Simulation");
  // The desktop entry is zorvek's, whichever program file draws the windows.
  QGuiApplication::setDesktopFileName("zorvek");
  zv::ui::DesktopOptions options;
  options.startup_picture = inv.startup_picture;
  options.model = inv.model;
  const std::string self = zv::ui::executable_path(argv[0]);
  options.files = zv::ui::find_program_files(zv::cli::launcher_of(self));
  QApplication::setWindowIcon(QIcon(QString::fromStdString(options.files.icon)));
  auto zv = std::make_unique<zv::ZVDATA>();
  zv::platform::qt::QtPlatform platform;
  return zv::ui::run_desktop_program(*zv, platform, options);
}

// Qt's own notes about its set-up ("XDG_RUNTIME_DIR not set", fonts, platform
// plugins) are no concern of a batch command's user: only a critical or fatal one,
// which stops the drawing, reaches standard error.
void batch_qt_messages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::cerr << "zorvek: Qt: " << text.toStdString() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  const zv::cli::Invocation inv = zv::cli::read_invocation(argc, argv);
  if (inv.kind == zv::cli::InvocationKind::DESKTOP) return run_desktop(argc, argv, inv);
  qInstallMessageHandler(batch_qt_messages);
  return zv::cli::run_cli(inv.batch, std::cout, std::cerr);
}
