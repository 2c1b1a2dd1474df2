// zorvek: a batch subcommand when arguments are given, else the desktop workbench.
// The workbench and the commands that draw with Qt live in the desktop part
// (desktop_main.cpp), which this process becomes when they are asked for: loading
// Qt would take longer than most batch commands take to run.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/commands.h"
#include "cli/desktop_part.h"
#include "cli/invocation.h"

int main(int argc, char** argv) {
  const zv::cli::Invocation inv = zv::cli::read_invocation(argc, argv);
#ifdef ZV_WITH_DESKTOP_PART
  if (inv.kind != zv::cli::InvocationKind::BATCH)
    return zv::cli::become_desktop_part(argv, std::cerr);
#endif
  // Without the desktop part (a build without Qt) no command means the overview.
  const int status = zv::cli::run_cli(inv.batch, std::cout, std::cerr);
  // Output lost on its way out (a full disk) must not be reported as success.
  errno = 0;
  std::cout.flush();
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
    const int lost = errno;
    std::cerr << "zorvek: standard output could not be written"
              << (lost != 0 ? std::string(" (") + std::strerror(lost) + ")" : std::string())
              << "\n";
    return status == 0 ? 1 : status;
  }
  return status;
}
