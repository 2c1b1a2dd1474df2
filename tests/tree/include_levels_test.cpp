// The folders of src/ and app/ stand in levels, each including only its own level
// and the ones below (see the README's layout): this reads every #include line
// and fails on any that points up, so the order cannot erode unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(ZV_TEST_DATA_DIR) / ".." / "..";

// Level of each folder, lowest first; a folder's own subfolders share its level.
const std::map<std::string, int> kLevels = {
    {"base", 0},  {"charts", 1},   {"session", 2},  {"model", 3}, {"simulation", 4},
    {"files", 5}, {"commands", 6}, {"platform", 7}, {"ui", 8},    {"cli", 9},
};

// The folder a path below src/ or app/ belongs to ("platform" for src/platform/qt/x.h).
std::string folder_of(const std::string& relative) {
  return relative.substr(0, relative.find('/'));
}

struct Arrow {
  std::string from, to;  // file and included header
};

// Every #include "folder/..." of the source files below DIR, FROM relative to DIR.
std::vector<Arrow> arrows_below(const fs::path& dir) {
  static const std::regex kInclude(R"(^\s*#\s*include\s+"([a-z_]+/[a-z_/]+\.h)\")");
  std::vector<Arrow> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, kInclude))
        out.push_back({fs::relative(entry.path(), dir).generic_string(), m[1].str()});
  }
  return out;
}

// The level of an include target or source path, -1 when the folder is unknown.
int level_of(const std::string& path) {
  const auto it = kLevels.find(folder_of(path));
  return it == kLevels.end() ? -1 : it->second;
}

TEST(IncludeLevels, EveryFolderIsKnownAndNoIncludePointsUp) {
  std::vector<std::string> faults;
  std::vector<Arrow> arrows = arrows_below(kRoot / "src");
  for (Arrow& a : arrows_below(kRoot / "app")) {
    if (a.from.rfind("cli/", 0) != 0) a.from = "cli/" + a.from;  // the program body too
    arrows.push_back(a);
  }
  ASSERT_GT(arrows.size(), 100u);
  for (const Arrow& a : arrows) {
    const int from = level_of(a.from), to = level_of(a.to);
    if (from < 0) faults.push_back(a.from + ": folder without a level");
    if (to < 0) faults.push_back(a.from + " includes " + a.to + ": folder without a level");
    if (from >= 0 && to > from) faults.push_back(a.from + " includes " + a.to + " above it");
    // The UI is written against the window-system layer, never against Qt itself.
    if (folder_of(a.from) == "ui" && a.to.rfind("platform/qt/", 0) == 0)
      faults.push_back(a.from + " includes the Qt backend " + a.to);
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
