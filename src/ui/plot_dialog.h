// The Plot dialog: which recorded variables to draw, against time or against one
// of them (a phase plot), and whether either axis is logarithmic.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/platform.h"

namespace zv::ui {

// Control ids of the dialog.
inline constexpr int PL_Y = 101;     // the variables drawn (several)
inline constexpr int PL_X = 102;     // "Time" or the variable against which they are drawn
inline constexpr int PL_LOGX = 103;  // log scale for x
inline constexpr int PL_LOGY = 104;  // log scale for y

struct PlotChoice {
  std::vector<std::string> y;
  std::string x;  // empty: time
  bool log_x = false, log_y = false;
};

// The template "PLOT".
platform::DialogTemplate PLOT_DIALOG();

// Lets the user choose among `variables` (at least one); false when cancelled.
bool run_plot_dialog(platform::Platform& platform, const std::vector<std::string>& variables,
                     PlotChoice& choice);

}  // namespace zv::ui
