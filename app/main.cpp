// zorvek: the desktop workbench, or a batch subcommand when arguments are given.
#include <cctype>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"

#ifdef ZV_WITH_QT
#include <QApplication>
#include <QIcon>

#include "platform/qt/qt_platform.h"
#include "session/zvdata.h"
#include "ui/desktop_program.h"
#include "ui/program_files.h"
#endif

namespace {

// Options of the desktop program; every other argument asks for a batch command.
bool is_desktop_option(const std::string& arg) { return arg == "--no-splash"; }

#ifdef ZV_WITH_QT
// A lone argument naming a model file (not a command or an option) opens the
// desktop program with that model, as the file manager passes it.
bool is_model_file(const zv::cli::Args& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return false;
  const std::string& a = args[0];
  if (a.size() < 5) return false;
  std::string ext = a.substr(a.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".mod";
}

int run_desktop(int argc, char** argv, bool startup_picture, const std::string& model) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Simulation");
  zv::ui::DesktopOptions options;
  options.startup_picture = startup_picture;
  options.model = model;
  options.files = zv::ui::find_program_files(zv::ui::executable_path(argv[0]));
  QApplication::setWindowIcon(QIcon(QString::fromStdString(options.files.icon)));
  auto zv = std::make_unique<zv::ZVDATA>();
  zv::platform::qt::QtPlatform platform;
  return zv::ui::run_desktop_program(*zv, platform, options);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  zv::cli::Args batch;
  bool startup_picture = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (is_desktop_option(arg))
      startup_picture = false;
    else
      batch.push_back(arg);
  }
#ifdef ZV_WITH_QT
  if (batch.empty()) return run_desktop(argc, argv, startup_picture, "");
  if (is_model_file(batch)) return run_desktop(argc, argv, startup_picture, batch[0]);
#else
  (void)startup_picture;
#endif
  return zv::cli::run_cli(batch, std::cout, std::cerr);
}
