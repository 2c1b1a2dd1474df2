// Listing a folder for the program's own file dialog: the files that match a
// pattern, the subfolders to step into, and the way up. Both backends use it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {

struct FolderListing {
  std::string folder;                // absolute, no trailing separator (but "/" for the root)
  std::vector<std::string> files;    // ordinary files matching the pattern, sorted
  std::vector<std::string> folders;  // "../" unless at the root, then "name/" sorted
};

// True when `name` matches `pattern` with "*" and "?", letters compared without case.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Lists `folder` with the files that match `pattern`; false when it is not a
// readable folder.
bool list_folder(const std::string& folder, std::string_view pattern, FolderListing& out);

}  // namespace zv::platform
