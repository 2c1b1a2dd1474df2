// Run Statistics: the figures of the last run, as the Simulation menu shows them.
#pragma once

#include <string>

#include "session/zvdata.h"

namespace zv::ui {

// One line per figure ("steps: 12", ..., "seconds: 0.25"), lines ended by CR.
std::string run_statistics_text(const RunStats& stats);

}  // namespace zv::ui
