// Steps held at the minimal step: counted as a run goes, and the warning a batch
// run gives when they were many (the results may be inaccurate, the model stiff).
#pragma once

#include <string>

#include "session/zvdata.h"

namespace zv {

// Notes an accepted step that began at time T, held at the minimal step or not.
void note_min_step(RunStats& S, bool AT_MIN, double T);

// The warning for the figures S, or empty: when more than 1 % of the steps, or a
// stretch of at least 100 in a row, were held at the minimal step.
std::string min_step_warning(const RunStats& S);

}  // namespace zv
