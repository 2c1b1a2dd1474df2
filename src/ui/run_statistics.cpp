#include "ui/run_statistics.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "simulation/methods.h"
#include "ui/dialog_runner.h"
#include "ui/main_frame.h"
#include "ui/main_menu.h"

namespace zv::ui {
namespace {

// A figure rounded to six significant digits, as a person reads it.
std::string rounded(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

void add_line(std::string& out, std::string_view label, const std::string& value) {
  out += label;
  out += ": ";
  out += value;
  out += '\r';
}

}  // namespace

std::string run_statistics_text(const RunStats& stats, LANGUAGETYPE language) {
  const bool german = language == GERMAN;
  // A run always evaluates its model at least once: before that there are no figures.
  if (stats.evaluations == 0 && stats.steps == 0)
    return german ? "Es wurde noch keine Simulation gerechnet." : "No simulation has been run yet.";
  std::string out;
  add_line(out, german ? "Verfahren" : "Method", method_caption(stats.method));
  add_line(out, german ? "Schritte" : "Steps taken", std::to_string(stats.steps));
  add_line(out, german ? "Verworfene Schritte" : "Steps rejected", std::to_string(stats.rejected));
  add_line(out, german ? "Auswertungen des Modells" : "Evaluations of the model",
           std::to_string(stats.evaluations));
  add_line(out, german ? "Kleinster Schritt" : "Smallest step", rounded(stats.min_step));
  add_line(out,
           german ? "Gr\xf6\xdf"
                    "ter Schritt"
                  : "Largest step",
           rounded(stats.max_step));
  add_line(out, german ? "Schritte mit der kleinsten Schrittweite" : "Steps at the smallest step",
           std::to_string(stats.min_step_hits));
  // As --stats: the stiff method's own work, and when auto changed to it.
  if (method_at(stats.method).stiff) {
    add_line(out, german ? "Jacobi-Matrizen" : "Jacobian evaluations",
             std::to_string(stats.jacobian_evaluations));
    add_line(out, german ? "Newton-Iterationen" : "Newton iterations",
             std::to_string(stats.newton_iterations));
  }
  if (stats.stiff_switch)
    add_line(out, german ? "Wechsel zu BDF bei t" : "Changed to BDF at t",
             rounded(stats.stiff_from));
  add_line(out, german ? "Rechenzeit" : "Computing time", rounded(stats.seconds) + " s");
  out.pop_back();  // no break after the last line
  return out;
}

void TMAIN::RSTATS() {
  // The figures change while a run goes on; the item is grayed then.
  if (zv_.SIMMODE == RUNNING) return;
  show_box(zv_, platform_, run_statistics_text(zv_.GSTATS, zv_.LANGUAGE),
           zv_.LANGUAGE == GERMAN ? "Laufstatistik" : "Run Statistics",
           platform::MessageIcon::INFORMATION, platform::MessageButtons::OK);
}

}  // namespace zv::ui
