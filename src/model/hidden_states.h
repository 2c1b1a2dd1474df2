// The hidden states of smooth, delay1 and delay3. A model replaces each call by
// the name of its output and adds, after its own equations, an input function
// (X) and one (smooth, delay1) or three (delay3) state equations:
//   smooth(X, TAU), delay1(X, TAU):  s. = (X - s) / TAU
//   delay3(X, TAU):                  a. = (X - a) / (TAU/3), b. = (a - b) / (TAU/3),
//                                    s. = (b - s) / (TAU/3)
// Every state starts at X's value at the start of the run. The hidden names begin
// with "$", which no typed formula or result name can hold, so they cannot clash.
// The equation texts themselves are left as typed: only the compiled model holds
// the hidden equations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/model_types.h"

namespace zv {

// One equation a call adds: its result name, kind and formula text.
struct HiddenEquation {
  std::string name;
  FUNCTYPETYPE kind = NORMFUNC;
  std::string text;
};

// True for a name the builder gives a hidden variable.
bool is_hidden_name(std::string_view NAME);

// True when postfix text POSTFIX calls an operator that adds hidden states.
bool calls_hidden_states(std::string_view POSTFIX);

// TEXT (a formula that compiles) with every call of smooth, delay1 and delay3
// replaced by the name of its output, inner calls first; the calls are numbered
// on from COUNTER, which is left at the last number given. The equations the calls
// add go to OUT (when not null), each input function before its states.
std::string expand_hidden_calls(std::string_view TEXT, int& COUNTER,
                                std::vector<HiddenEquation>* OUT);

// The number of calls whose output model M already holds (the next call's number - 1).
int hidden_calls_in(const MODDESCR& M);

// The equations of M as typed (their texts in DGLTAB): all but the hidden ones.
int typed_equation_count(const MODDESCR& M);

// The name of the input function whose value hidden state STATE starts at.
std::string hidden_input_name(std::string_view STATE);

}  // namespace zv
