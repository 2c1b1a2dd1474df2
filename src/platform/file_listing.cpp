/*
 * Lists a folder for the file dialog. wildcard_match filters file names with "*" and "?", ignoring
 * letter case. list_folder reads the directory once, sorts files and subfolders separately, and
 * puts "../" first unless the folder is a root.
 */
#include "platform/file_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace zv::platform {
namespace {

namespace fs = std::filesystem;

// The byte goes through unsigned char so that values above 127 never reach tolower as negative
// numbers.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point for the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The position just after the last "*" and the name position it was reached at are
      // remembered as the only backtrack point.
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the star swallows one more name character. Pattern "a*c" against "abbc"
      // retries from name positions 2 and 3 until "c" matches.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool list_folder(const std::string& folder, std::string_view pattern, FolderListing& out) {
  std::error_code ec;
  // The path is made absolute and normalised so the shown folder has no "." or ".." parts; any
  // filesystem error refuses the listing.
  const fs::path dir = fs::absolute(fs::path(folder), ec).lexically_normal();
  if (ec || !fs::is_directory(dir, ec)) return false;
  fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  // out is reset only after the folder proved readable, so a false return leaves it as it was.
  out = FolderListing{};
  std::string shown = dir.string();
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  out.folder = shown;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error while stepping ends the listing early but still returns true with what was read.
    if (ec) break;
    const std::string name = it->path().filename().string();
    std::error_code kind_ec;
    // An entry whose kind cannot be read is skipped, since both tests then give false.
    if (it->is_directory(kind_ec))
      out.folders.push_back(name + "/");
    else if (it->is_regular_file(kind_ec) && wildcard_match(pattern, name))
      out.files.push_back(name);
  }
  std::sort(out.files.begin(), out.files.end());
  std::sort(out.folders.begin(), out.folders.end());
  if (dir.has_relative_path()) out.folders.insert(out.folders.begin(), "../");
  return true;
}

}  // namespace zv::platform
