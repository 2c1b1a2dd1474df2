// Where the program finds the files it ships with: the start-up curve, the help
// and the icon.
#pragma once

#include <string>
#include <string_view>

namespace zv::ui {

struct ProgramFiles {
  std::string curve;       // "logo.atr"
  std::string help_index;  // "help/index.html"
  std::string icon;        // "zorvek.png", the windows' icon
};

// The path of the running program, from the system or else from argv[0].
std::string executable_path(const char* argv0);

// The first existing of: `name` in the current folder (the curve only, as it
// always was read from there), share/zorvek/ beside the program (build tree),
// ../share/zorvek/ from the program's folder (installed). A file found nowhere
// gets the installed path, so a message can name it.
ProgramFiles find_program_files(const std::string& exe_path);

}  // namespace zv::ui
