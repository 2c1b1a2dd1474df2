// The start-up picture: a black panel with a curve, the program's name in yellow,
// the name wiped away again, drawn straight onto the screen before any window.
#pragma once

#include <string>

#include "platform/canvas.h"
#include "platform/platform.h"

namespace zv::ui {

// Draws the curve of the file `path` (one "x<TAB>y" integer point a line) onto DC
// with origin (X0, Y0), y upwards; returns the points drawn, 0 when the file cannot
// be read. Lines that are not two integers around a tab are passed over.
int DISPLAYATTRAKTOR(platform::Canvas& DC, int X0, int Y0, const std::string& path);

// Shows the whole picture with its waits; the windows opened afterwards cover it.
void show_startup_picture(platform::Platform& platform, const std::string& curve_path);

}  // namespace zv::ui
