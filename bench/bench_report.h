// The closing lines of a benchmark program: for every benchmark, the medians of
// its repetitions, one line each with the ratio last, printed on the standard
// output after the usual table (which goes to the error stream).
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace zv::bench {

// What one closing line shows: a title, the counters in order and the ratio counter.
struct Figure {
  std::string benchmark;           // name of the benchmark as registered
  std::string title;               // text the line begins with
  std::vector<std::string> shown;  // counters printed before the ratio
  std::string ratio = "ratio";     // counter printed last
  double bar = 0.0;                // the ratio this figure must not pass
};

// A console reporter that also keeps the median of every benchmark's repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) failed_[r.run_name.function_name] = r.error_message;
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      std::map<std::string, double>& m = medians_[r.run_name.function_name];
      for (const auto& [name, counter] : r.counters) m[name] = counter.value;
    }
  }

  // Prints one line per figure that ran; returns false when one failed or is over its bar.
  bool print(const std::vector<Figure>& figures) const {
    bool all_within = true;
    for (const Figure& f : figures) {
      const auto failed = failed_.find(f.benchmark);
      const auto it = medians_.find(f.benchmark);
      if (failed != failed_.end()) {
        std::printf("%s: failed (%s)\n", f.title.c_str(), failed->second.c_str());
        all_within = false;
        continue;
      }
      if (it == medians_.end()) continue;  // left out by a filter
      const std::map<std::string, double>& m = it->second;
      std::string line = f.title + ":";
      for (const std::string& c : f.shown) {
        const auto v = m.find(c);
        const double x = v == m.end() ? 0.0 : v->second;
        char buf[64];
        if (x == std::floor(x) && std::fabs(x) < 1e9) {
          std::snprintf(buf, sizeof buf, " %s %.0f,", c.c_str(), x);
        } else {
          std::snprintf(buf, sizeof buf, " %s %.4g,", c.c_str(), x);
        }
        line += buf;
      }
      const auto ratio = m.find(f.ratio);
      const double value = ratio == m.end() ? 0.0 : ratio->second;
      const bool within = ratio != m.end() && value <= f.bar;
      all_within = all_within && within;
      std::printf("%s bar %.1f %s, ratio %.2f\n", line.c_str(), f.bar, within ? "met" : "MISSED",
                  value);
    }
    std::fflush(stdout);
    return all_within;
  }

 private:
  std::map<std::string, std::map<std::string, double>> medians_;
  std::map<std::string, std::string> failed_;
};

// Runs the registered benchmarks with the closing lines of FIGURES; the exit status
// is 0 when every figure is within its bar.
inline int run_with_figures(int argc, char** argv, const std::vector<Figure>& figures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // The usual table goes to the error stream, so that the closing lines can be
  // taken from the output alone.
  MedianReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.print(figures) ? 0 : 1;
}

}  // namespace zv::bench
