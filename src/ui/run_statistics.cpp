#include "ui/run_statistics.h"

#include <charconv>
#include <cstdint>

#include "ui/dialog_runner.h"
#include "ui/main_frame.h"

namespace zv::ui {
namespace {

// The shortest text that reads back as `v`.
std::string number_text(double v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

void add_line(std::string& out, const char* name, const std::string& value) {
  out += name;
  out += ": ";
  out += value;
  out += '\r';
}

}  // namespace

std::string run_statistics_text(const RunStats& stats) {
  std::string out;
  add_line(out, "steps", std::to_string(stats.steps));
  add_line(out, "rejected", std::to_string(stats.rejected));
  add_line(out, "evaluations", std::to_string(stats.evaluations));
  add_line(out, "min_step", number_text(stats.min_step));
  add_line(out, "max_step", number_text(stats.max_step));
  add_line(out, "min_step_hits", std::to_string(stats.min_step_hits));
  add_line(out, "seconds", number_text(stats.seconds));
  out.pop_back();  // no break after the last line
  return out;
}

void TMAIN::RSTATS() {
  // The figures change while a run goes on; the item is grayed then.
  if (zv_.SIMMODE == RUNNING) return;
  show_box(zv_, platform_, run_statistics_text(zv_.GSTATS),
           zv_.LANGUAGE == GERMAN ? "Laufstatistik" : "Run Statistics",
           platform::MessageIcon::INFORMATION, platform::MessageButtons::OK);
}

}  // namespace zv::ui
