// The start values of the hidden states that smooth, delay1 and delay3 add.
#pragma once

#include "session/zvdata.h"

namespace zv {

// Starts every hidden state of *zv.GMOD at the value its input has at the start
// (into SVECTOR and VSTART), with the time and start values of the other states
// in place. An input may read other hidden states through functions, so the
// states are set again until none changes (at most once per state and once
// more). Leaves functions and substitutions to be computed anew; MATHERR on failure.
void start_hidden_states(ZVDATA& zv);

}  // namespace zv
