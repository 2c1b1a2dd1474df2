// A fresh folder under the system's temporary folder, unique to this run, so two
// runs of the tests on one machine never remove each other's files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zv::ui::testing {

// Makes the folder "<tmp>/<prefix>XXXXXX" with a unique ending; empty path on failure.
inline std::filesystem::path unique_temp_folder(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  return tmpl;
}

}  // namespace zv::ui::testing
