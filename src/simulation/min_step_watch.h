// Steps held at the minimal step: counted as a run goes, and the warning a run
// gives when they were many (the results may be inaccurate, the model stiff).
#pragma once

#include <cstdint>
#include <string>

#include "session/zvdata.h"

namespace zv {

// Notes an accepted step that began at time T, held at the minimal step or not.
void note_min_step(RunStats& S, bool AT_MIN, double T);

// True when more than 1 % of the steps, or a stretch of at least 100 in a row, were
// held at the minimal step.
bool min_step_warned(const RunStats& S);

// The warning for the figures S in LANGUAGE, or empty when min_step_warned is false.
std::string min_step_warning(const RunStats& S, LANGUAGETYPE LANGUAGE = ENGLISH);

// The warning of a sweep: WARNED of its RUNS runs gave the warning above (empty for none).
std::string min_step_sweep_warning(std::uint64_t WARNED, std::uint64_t RUNS);

}  // namespace zv
