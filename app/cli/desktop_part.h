// The desktop part of zorvek: the Qt program that holds the desktop workbench and
// the batch commands that draw with Qt. It is a program of its own so that the
// batch commands start without loading Qt; zorvek becomes it when it is asked for.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zv::cli {

// Where the desktop part may be for the launcher at LAUNCHER (a path), in the
// order they are tried: beside it (build tree), then the installed libexec folder.
std::vector<std::string> desktop_part_places(const std::string& launcher);

// Where the launcher is for the desktop part at DESKTOP_PART: beside it in the build
// tree (when share/zorvek is there too), else in the installed bin folder. The
// program's data files are found from the launcher's place.
std::string launcher_of(const std::string& desktop_part);

// Replaces this process with the desktop part, ARGV passed unchanged, so that the
// process id, signals and exit status stay those of this start. Returns only when
// that fails, with a message on ERR: 127 when no desktop part is installed, 126
// when it cannot be started.
int become_desktop_part(char* const* argv, std::ostream& err);

}  // namespace zv::cli
