// What one start of zorvek asks for: the desktop workbench (perhaps with a model),
// a batch command that draws with Qt, or a batch command that needs no window system.
#pragma once

#include <string>

#include "cli/commands.h"

namespace zv::cli {

enum class InvocationKind {
  DESKTOP,  // no command, or a lone model file as the file manager passes it
  DRAWING,  // a batch command that draws its pictures with Qt (plot)
  BATCH,    // every other command, and --help, --version
};

struct Invocation {
  InvocationKind kind = InvocationKind::BATCH;
  Args batch;                   // the arguments without the program name and desktop options
  std::string model;            // DESKTOP: the model file to open, or empty
  bool startup_picture = true;  // DESKTOP: false with --no-splash
};

// Reads the arguments of main (argv[0] is the program name).
Invocation read_invocation(int argc, const char* const* argv);

}  // namespace zv::cli
