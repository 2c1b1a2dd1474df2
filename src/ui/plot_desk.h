// The frame's plot windows: the Plot command (dialog, or the offer to record
// when nothing is recorded) and the windows it opened, redrawn from the chart
// store a few times a second while charts change, during a run as well.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/plot_windows.h"
#include "session/zvdata.h"
#include "ui/plot_builder.h"

namespace zv::ui {

// Redraws of open plot windows are at least this far apart.
inline constexpr int PLOT_REFRESH_MS = 250;
// Most points a curve of a plot window keeps; the thinning keeps every extreme.
inline constexpr std::size_t PLOT_WINDOW_POINTS = 12000;

class PlotDesk {
 public:
  PlotDesk(ZVDATA& zv, platform::Platform& platform) : zv_(zv), platform_(platform) {}
  ~PlotDesk();
  PlotDesk(const PlotDesk&) = delete;
  PlotDesk& operator=(const PlotDesk&) = delete;

  // The Plot command: opens the dialog and, when the user chooses, a plot window.
  void PLOT();
  // Opens a plot window of `request` without the dialog; false when there is
  // nothing to draw or the window system cannot open it.
  bool open_window(const PlotRequest& request);
  // Redraws every open plot window whose charts changed since it was drawn.
  void refresh();
  // Plot windows still open (closed ones are forgotten on the next refresh).
  std::size_t window_count() const { return windows_.size(); }

 private:
  // What the store looked like when the windows were last drawn.
  struct StoreMark {
    const TABTYPE* first = nullptr;
    const TABTYPE* last = nullptr;
    std::int16_t charts = 0;
    std::int32_t last_length = 0;
    bool operator==(const StoreMark&) const = default;
  };
  struct Entry {
    platform::WindowId id;
    PlotRequest request;
  };

  // Nothing to draw: says why, and offers to record the state variables.
  void explain_nothing_recorded();
  // The store holds charts, but the current model records nothing: says that the
  // charts are older runs' and offers to record; false when the user cancels.
  bool explain_older_charts();
  StoreMark mark() const;
  void show_message(std::string_view text);

  ZVDATA& zv_;
  platform::Platform& platform_;
  std::vector<Entry> windows_;
  StoreMark drawn_;
  bool live_ = false;
};

// Marks the model's differential-equation variables for recording (up to the
// number the options dialog allows); the number marked.
int record_state_variables(MODDESCR& m);

}  // namespace zv::ui
