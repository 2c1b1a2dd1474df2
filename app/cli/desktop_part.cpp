#include "cli/desktop_part.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

// Set by the build from the install folders; these keep a build without them working.
#ifndef ZV_DESKTOP_PART_NAME
#define ZV_DESKTOP_PART_NAME "zorvek-desktop"
#endif
#ifndef ZV_DESKTOP_PART_FROM_LAUNCHER
#define ZV_DESKTOP_PART_FROM_LAUNCHER "../libexec/zorvek"
#endif
#ifndef ZV_LAUNCHER_FROM_DESKTOP_PART
#define ZV_LAUNCHER_FROM_DESKTOP_PART "../../bin"
#endif

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

// The path of the running program (symbolic links resolved), from the system or
// else from argv[0] when it names a path; empty when neither tells.
std::string own_path(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
  if (argv0 && std::strchr(argv0, '/')) return fs::absolute(argv0, ec).string();
  return "";
}

}  // namespace

std::vector<std::string> desktop_part_places(const std::string& launcher) {
  const fs::path dir = fs::path(launcher).parent_path();
  return {(dir / ZV_DESKTOP_PART_NAME).string(),
          (dir / ZV_DESKTOP_PART_FROM_LAUNCHER / ZV_DESKTOP_PART_NAME).lexically_normal().string()};
}

std::string launcher_of(const std::string& desktop_part) {
  const fs::path dir = fs::path(desktop_part).parent_path();
  std::error_code ec;
  if (fs::is_directory(dir / "share" / "zorvek", ec)) return (dir / "zorvek").string();
  return (dir / ZV_LAUNCHER_FROM_DESKTOP_PART / "zorvek").lexically_normal().string();
}

int become_desktop_part(char* const* argv, std::ostream& err) {
  const std::string self = own_path(argv[0]);
  if (self.empty()) {
    err << "zorvek: cannot tell where zorvek is installed, so its desktop part ("
        << ZV_DESKTOP_PART_NAME << ") cannot be found\n";
    return 127;
  }
  const std::vector<std::string> places = desktop_part_places(self);
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    execv(place.c_str(), argv);
    const int why = errno;  // execv returns only on failure
    err << "zorvek: cannot start the desktop part " << place << ": " << std::strerror(why) << "\n";
    return 126;
  }
  err << "zorvek: the desktop part of zorvek is not installed (the desktop workbench and "
         "'zorvek plot' need it); looked for";
  for (const std::string& place : places) err << "\n  " << place;
  err << "\n";
  return 127;
}

}  // namespace zv::cli
