/*
 * Locates the files shipped with the program. executable_path reads /proc/self/exe first and falls
 * back to argv0 made absolute. find_program_files turns that path's folder into candidate paths
 * and keeps, for each file, the first that is a regular file.
 */
#include "ui/program_files.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace zv::ui {
namespace {

namespace fs = std::filesystem;

bool is_file(const fs::path& p) {
  // With an error code, a missing or unreadable path counts as not a file instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// `relative` under the shared data folders of the program in `exe_dir`.
std::vector<fs::path> data_candidates(const fs::path& exe_dir, std::string_view relative) {
  return {exe_dir / "share" / "zorvek" / relative,
          exe_dir.parent_path() / "share" / "zorvek" / relative};
}

std::string first_existing(const std::vector<fs::path>& candidates) {
  for (const fs::path& p : candidates)
    if (is_file(p)) return p.lexically_normal().string();
  // When nothing is found, the last candidate is returned: the shared folder above the program's.
  return candidates.back().lexically_normal().string();
}

}  // namespace

std::string executable_path(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
  const fs::path given = argv0 ? fs::path(argv0) : fs::path();
  return fs::absolute(given, ec).string();
}

ProgramFiles find_program_files(const std::string& exe_path) {
  const fs::path exe_dir = fs::path(exe_path).parent_path();
  std::vector<fs::path> curve = data_candidates(exe_dir, "logo.atr");
  std::error_code ec;
  // Put first so that the current folder wins for the curve.
  curve.insert(curve.begin(), fs::current_path(ec) / "logo.atr");
  return {first_existing(curve), first_existing(data_candidates(exe_dir, "help/index.html")),
          first_existing(data_candidates(exe_dir, "zorvek.png"))};
}

}  // namespace zv::ui
