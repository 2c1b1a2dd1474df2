// The chart exports against the C library: 48 charts of 100,000 values each, written
// by CHARTTOFILEEXCEL and write_charts_csv_file, and the same numbers in the same
// layout written by a plain loop of snprintf and fwrite right before them in every
// iteration. The figure is the ratio of the two times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_report.h"
#include "charts/chart_export.h"
#include "charts/chart_store.h"
#include "session/zvdata.h"

namespace zv::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCharts = 48;
constexpr int kValues = 100000;

// Value I of chart J: smooth series of mixed signs and sizes, like a run's output.
double value_at(int j, int i) {
  return (j + 1) * 12.5 * std::sin(0.0007 * i * (j + 1)) + 0.001 * i - 3.0 * j;
}

// The charts in a session's store and the same numbers as plain arrays.
struct Charts {
  std::unique_ptr<ZVDATA> zv = std::make_unique<ZVDATA>();
  TPARRAY sel{};
  std::vector<std::vector<double>> values;
  std::vector<double> times;
  std::vector<std::string> names;
  bool ok = true;

  Charts() {
    ChartStore& cs = zv->CHARTS;
    ok = begin_run_times(cs);
    for (int j = 0; j < kCharts && ok; ++j) {
      TABPTRTYPE t = GETTABPTR(cs);
      if (!t) {
        ok = false;
        break;
      }
      INSERTTPTR(cs, t);
      char name[16];
      std::snprintf(name, sizeof name, "v%d:1", j + 1);
      t->NAME = name;
      names.emplace_back(t->NAME.view());
      sel[j] = t;
      std::vector<double>& v = values.emplace_back(kValues);
      for (int i = 0; i < kValues; ++i) {
        v[i] = value_at(j, i);
        ok = ok && append_chart_value(cs, *t, v[i]);
      }
    }
    for (int i = 0; i < kValues && ok; ++i) {
      times.push_back(0.01 * i);
      ok = append_run_time(cs, times.back());
    }
    end_run_times(cs);
  }
};

// A folder of its own for the files, removed at the end.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("zv_export_bench_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string file(const char* name) const { return (dir / name).string(); }
};

// The spreadsheet table by the C library: names, descriptions, then one line per
// row with every value in fixed form with 10 decimals (long exponent form outside
// 1E-8..1E8), "," as decimal mark, each followed by a TAB.
bool c_table(const Charts& c, const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  for (const std::string& n : c.names) std::fprintf(f, "%s\t", n.c_str());
  std::fputs("\r\n", f);
  for (int j = 0; j < kCharts; ++j) std::fputc('\t', f);
  std::fputs("\r\n", f);
  char line[kCharts * 32 + 8];
  for (int i = 0; i < kValues; ++i) {
    int n = 0;
    for (int j = 0; j < kCharts; ++j) {
      const double v = c.values[j][i];
      const double a = std::fabs(v);
      char* p = line + n;
      const int len = std::snprintf(p, 32, a >= 1e-8 && a < 1e8 ? "%.10f" : "% .14E", v);
      if (char* dot = static_cast<char*>(std::memchr(p, '.', len))) *dot = ',';
      n += len;
      line[n++] = '\t';
    }
    line[n++] = '\r', line[n++] = '\n';
    std::fwrite(line, 1, n, f);
  }
  return std::fclose(f) == 0;
}

// The CSV table by the C library: header, then the time and every value per row,
// each number with 17 significant digits (the C library's form that reads back).
bool c_csv(const Charts& c, const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  std::fputs("time", f);
  for (const std::string& n : c.names) std::fprintf(f, ",%s", n.c_str());
  std::fputs("\r\n", f);
  char line[(kCharts + 1) * 32 + 8];
  for (int i = 0; i < kValues; ++i) {
    int n = std::snprintf(line, 32, "%.17g", c.times[i]);
    for (int j = 0; j < kCharts; ++j) {
      line[n++] = ',';
      n += std::snprintf(line + n, 32, "%.17g", c.values[j][i]);
    }
    line[n++] = '\r', line[n++] = '\n';
    std::fwrite(line, 1, n, f);
  }
  return std::fclose(f) == 0;
}

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// One iteration: the C loop, then the export of the same charts; the iteration's
// time is the export's. Counters: both times in ms, the file size, the ratio.
void BM_Export(benchmark::State& state, bool csv) {
  static const Charts charts;  // built once: 48 x 100,000 values take a while
  if (!charts.ok) {
    state.SkipWithError("the charts could not be built");
    return;
  }
  const Folder folder;
  const std::string c_file = folder.file("c.txt"), zv_file = folder.file("zv.txt");
  double c_s = 0.0, zv_s = 0.0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const bool c_ok = csv ? c_csv(charts, c_file) : c_table(charts, c_file);
    const Clock::time_point t1 = Clock::now();
    MSGCODE code = ERROK;
    if (csv) {
      code = write_charts_csv_file(zv_file, charts.sel, kCharts);
    } else {
      CHARTTOFILEEXCEL(charts.zv->CHARTOPT, code, zv_file, charts.sel, kCharts);
    }
    const Clock::time_point t2 = Clock::now();
    if (!c_ok || code != ERROK) {
      state.SkipWithError("a file could not be written");
      return;
    }
    c_s += seconds(t0, t1);
    zv_s += seconds(t1, t2);
    state.SetIterationTime(seconds(t1, t2));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["zorvek_ms"] = zv_s / n * 1e3;
  state.counters["c_loop_ms"] = c_s / n * 1e3;
  state.counters["megabytes"] = static_cast<double>(fs::file_size(zv_file)) / 1e6;
  state.counters["ratio"] = zv_s / c_s;
}

void register_exports() {
  for (bool csv : {false, true}) {
    benchmark::RegisterBenchmark(csv ? "Export/csv" : "Export/excel",
                                 [csv](benchmark::State& s) { BM_Export(s, csv); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  }
}

}  // namespace
}  // namespace zv::bench

int main(int argc, char** argv) {
  using namespace zv::bench;
  register_exports();
  const std::vector<Figure> figures = {
      {"Export/excel",
       "export excel 48 charts x 100000 values",
       {"zorvek_ms", "c_loop_ms", "megabytes"},
       "ratio",
       2.0},
      {"Export/csv",
       "export csv 48 charts x 100000 values",
       {"zorvek_ms", "c_loop_ms", "megabytes"},
       "ratio",
       2.0},
  };
  return run_with_figures(argc, argv, figures);
}
