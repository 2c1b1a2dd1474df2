// The settings of one run as a user types them: the simulation options and the
// start values, read and checked by the rules of the options and start values
// dialogs, so that the dialogs and the batch commands cannot disagree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/zvdata.h"

namespace zv {

// The first rule of the simulation options that S breaks, or ERROK: no negative
// step, start before end, minimum <= maximum <= record interval, the first step
// between minimum and maximum, and an error limit above 0 (codes 130..136).
MSGCODE check_sim_options(const SIMDESCRTYPE& S);

// Reads TEXT as a number into D with the style it was typed in (D.DIG and the
// display style); ERROK, or MYVAL's code with D left alone.
MSGCODE read_typed_value(std::string_view TEXT, DIGDOUBLE& D);

// Why a typed start value was refused: its code and the extra text of the message.
struct StartValueOutcome {
  MSGCODE code = ERROK;
  std::string addinfo;
};

// Gives variable I of M the start value typed as TEXT, as the start values dialog
// takes it: a number (in its typed style), a parameter loop (which becomes LDESCR)
// or a random value. SVECTOR and MYVEC follow the new value. On refusal nothing
// changes; a function or substitution is refused with 110 (its value is computed).
StartValueOutcome set_start_value(ZVDATA& zv, MODDESCR& M, std::int16_t I, std::string_view TEXT);

}  // namespace zv
