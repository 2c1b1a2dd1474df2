// The program body of the desktop workbench: start-up picture, start values, the
// frame, the message loop.
#pragma once

#include <string>

#include "platform/platform.h"
#include "session/zvdata.h"
#include "ui/program_files.h"

namespace zv::ui {

struct DesktopOptions {
  bool startup_picture = true;  // --no-splash turns it off
  ProgramFiles files;
  std::string model;  // a model file to load once the frame is up; empty for none
};

// Runs the desktop program on `platform` until the frame closes; the exit status.
int run_desktop_program(ZVDATA& zv, platform::Platform& platform, const DesktopOptions& options);

}  // namespace zv::ui
