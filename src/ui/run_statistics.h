// Run Statistics: the figures of the last run, as the Simulation menu shows them.
#pragma once

#include <string>

#include "session/zvdata.h"

namespace zv::ui {

// One labelled line per figure ("Method: ...", "Steps taken: 12", ..., for a stiff
// method its Jacobians and Newton iterations, "Computing time: 0.25 s"), lines ended
// by CR, in `language`; a sentence instead while no run was made.
std::string run_statistics_text(const RunStats& stats, LANGUAGETYPE language);

}  // namespace zv::ui
