// Small helpers the chart tests share: charts made from value lists, a
// temporary folder, and whole files read back as bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_store.h"

namespace zv::testing {

// A chart at the end of the chain holding VALUES; nil when memory ran out.
inline TABPTRTYPE add_chart(ChartStore& cs, std::string_view name,
                            const std::vector<double>& values, std::string_view info = "") {
  TABPTRTYPE t = GETTABPTR(cs);
  if (!t) return nullptr;
  INSERTTPTR(cs, t);
  t->NAME = name;
  t->INFO.TXT = info;
  for (double v : values)
    if (!append_chart_value(cs, *t, v)) return nullptr;
  return t;
}

// The values 0, 1, 2, ... N-1 as doubles.
inline std::vector<double> counting(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
  return v;
}

// A selection of the given charts, in the given order.
inline TPARRAY selection(std::initializer_list<TABPTRTYPE> charts) {
  TPARRAY sel = {};
  int j = 0;
  for (TABPTRTYPE t : charts) sel[static_cast<std::size_t>(j++)] = t;
  return sel;
}

// Names of the chain from TABANKER, after checking that every PREV link
// points back to the chart before it.
inline std::vector<std::string> chain_names(const ChartStore& cs) {
  std::vector<std::string> names;
  const TABTYPE* prev = nullptr;
  for (const TABTYPE* t = cs.TABANKER; t; prev = t, t = t->NEXT) {
    EXPECT_EQ(t->PREV, prev) << "broken back link at " << t->NAME.str();
    names.push_back(t->NAME.str());
  }
  return names;
}

// A fresh empty folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvcharts-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// The bytes of a file; empty when it cannot be read.
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a golden file under tests/data/charts; a missing or empty golden
// file fails the test instead of comparing against nothing.
inline std::string golden(std::string_view name) {
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/charts/" + std::string(name);
  std::string bytes = read_bytes(path);
  EXPECT_FALSE(bytes.empty()) << "missing or empty golden file " << path;
  return bytes;
}

}  // namespace zv::testing
