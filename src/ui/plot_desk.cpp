/*
 * Runs the Plot command and keeps the plot windows it opens up to date. PLOT checks for a window
 * system, collects the recorded variables, explains or offers recording when nothing fits, runs
 * the dialog and passes the choice to open_window. The first window opened registers a timer
 * callback that calls refresh, and the destructor replaces it with an empty one. refresh forgets
 * closed windows and rebuilds every figure only when the store's mark differs from drawn_, the
 * mark taken at the last draw.
 */
#include "ui/plot_desk.h"

#include <string>

#include "ui/plot_charts.h"
#include "ui/plot_dialog.h"

namespace zv::ui {
namespace {

// As many variables as the options dialog lets the user record.
constexpr int kMaxRecorded = 31;

// True when the model records some equation variable.
bool records_something(const MODDESCR& m) {
  // Only the first equation_count entries of VDESCR are looked at.
  for (int i = 0; i < m.equation_count(); ++i)
    if (m.VDESCR[i].REC) return true;
  return false;
}

}  // namespace

PlotDesk::~PlotDesk() {
  // Without this the registered callback, which captures this, could still call refresh after the
  // desk is gone.
  if (live_) {
    if (platform::PlotWindows* pw = platform_.plot_windows()) pw->set_live_refresh({}, 0);
  }
}

int record_state_variables(MODDESCR& m) {
  int marked = 0;
  // Existing marks count toward the cap; with 30 already marked only one more variable gets
  // marked.
  for (int i = 0; i < m.equation_count(); ++i) {
    if (m.VDESCR[i].REC) ++marked;
  }
  for (int i = 0; i < m.equation_count() && marked < kMaxRecorded; ++i) {
    VARDESCRTYPE& v = m.VDESCR[i];
    // Only unmarked differential-equation variables are added; the returned count includes earlier
    // marks.
    if (v.VTYPE != VDGL || v.REC) continue;
    v.REC = true;
    ++marked;
  }
  return marked;
}

void PlotDesk::show_message(std::string_view text) {
  platform_.show_message_box(text, "Plot", platform::MessageIcon::INFORMATION,
                             platform::MessageButtons::OK);
}

void PlotDesk::explain_nothing_recorded() {
  MODDESCR& m = zv_.ACTMOD;
  // Something is recorded, so the store is empty only because no run has filled it yet.
  if (records_something(m)) {
    show_message("There are no charts to plot yet.\rStart the simulation first.");
    return;
  }
  // With no state variables to offer, or a simulation not inactive, only an explanation is shown.
  if (m.NOFDGL == 0 || zv_.SIMMODE != INACTIVE) {
    show_message("The model records no variable, so there is nothing to plot.");
    return;
  }
  const platform::MessageAnswer answer = platform_.show_message_box(
      "The model records no variable, so there is nothing to plot.\r"
      "Record its differential-equation variables from the next Start on?",
      "Plot", platform::MessageIcon::QUESTION, platform::MessageButtons::YES_NO_CANCEL);
  // NO and CANCEL leave the model as it is; no window opens in any case.
  if (answer == platform::MessageAnswer::YES) record_state_variables(m);
}

bool PlotDesk::explain_older_charts() {
  MODDESCR& m = zv_.ACTMOD;
  // An undefined model, or one that records something, goes straight on to the dialog.
  if (!m.DEFINED || records_something(m)) return true;
  if (m.NOFDGL == 0 || zv_.SIMMODE != INACTIVE) {
    show_message(
        "The current model records no variable: the charts offered are from earlier runs.");
    return true;
  }
  const platform::MessageAnswer answer = platform_.show_message_box(
      "The current model records no variable: the charts offered are from earlier runs.\r"
      "Record its differential-equation variables from the next Start on?",
      "Plot", platform::MessageIcon::QUESTION, platform::MessageButtons::YES_NO_CANCEL);
  if (answer == platform::MessageAnswer::YES) record_state_variables(m);
  // CANCEL stops the command; NO plots the older charts anyway.
  return answer == platform::MessageAnswer::YES || answer == platform::MessageAnswer::NO;
}

void PlotDesk::PLOT() {
  platform::PlotWindows* pw = platform_.plot_windows();
  if (!pw) {
    show_message("This window system cannot show plots.");
    return;
  }
  const std::vector<std::string> variables = recorded_variables(zv_.CHARTS);
  if (variables.empty()) {
    explain_nothing_recorded();
    return;
  }
  if (!explain_older_charts()) return;
  PlotChoice choice;
  if (!run_plot_dialog(platform_, variables, choice)) return;
  open_window({choice.y, choice.x, choice.log_x, choice.log_y, PLOT_WINDOW_POINTS});
}

bool PlotDesk::open_window(const PlotRequest& request) {
  platform::PlotWindows* pw = platform_.plot_windows();
  platform::PlotFigure figure;
  // Any build problem, such as a chosen variable without a chart, opens nothing.
  if (!pw || build_plot(zv_.CHARTS, request, figure).problem != PlotProblem::NONE) return false;
  // Each new window a little below and right of the one before.
  const int shift = static_cast<int>(windows_.size() % 8) * 24;
  const platform::DocumentDesc desc{
      "Plot: " + figure.title, "", 30 + shift, 30 + shift, 520, 360, platform::ShowState::NORMAL};
  const platform::WindowId id = pw->open_plot(desc, figure);
  if (id == platform::NO_WINDOW) return false;
  windows_.push_back({id, request});
  // Taking the mark now means the next refresh redraws only after the store changes again.
  drawn_ = mark();
  if (!live_) {
    pw->set_live_refresh([this] { refresh(); }, PLOT_REFRESH_MS);
    live_ = true;
  }
  return true;
}

PlotDesk::StoreMark PlotDesk::mark() const {
  const ChartStore& cs = zv_.CHARTS;
  const TABTYPE* last = TLAST(cs);
  return {cs.TABANKER, last, cs.GCHARTS, last ? chart_length(*last) : 0};
}

void PlotDesk::refresh() {
  platform::PlotWindows* pw = platform_.plot_windows();
  if (!pw) return;
  // Closed windows are forgotten before the comparison, so window_count is current even when
  // nothing changed.
  std::erase_if(windows_, [pw](const Entry& e) { return !pw->plot_open(e.id); });
  const StoreMark now = mark();
  // Same first and last chart, chart count and last chart length: nothing is redrawn.
  if (now == drawn_) return;
  drawn_ = now;
  for (const Entry& e : windows_) {
    platform::PlotFigure figure;
    // Charts deleted meanwhile leave the window empty rather than stale.
    build_plot(zv_.CHARTS, e.request, figure);
    pw->update_plot(e.id, figure);
  }
}

}  // namespace zv::ui
