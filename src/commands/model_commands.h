// The Load command without its windows: a model file becomes the active model,
// with its start values computed, or is refused with the message to show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/zvdata.h"

namespace zv {

// What the Load command shows, and whether the model was taken.
struct LoadOutcome {
  bool loaded = false;   // the file is now the active model
  MSGCODE code = ERROK;  // message to show; ERROK when there is none
  DGLSTYPE addinfo;      // its extra text
  ERRLEVELTYPE level = SEVERE;
  int start_values_expected = 0;  // the variables of the model loaded
  int start_values_found = 0;     // the start values its file gave (a .MOD file's lines)
  // A readable model's faults, each "FILE:LINE:COLUMN: what is wrong" (terminal
  // text); the first is also the message above.
  std::vector<std::string> faults;
};

// Loads PATH as the Load command does. A model whose policy does not check is
// loaded with GNOSIMUL set and the policy message in the outcome. On refusal the
// active model is unchanged. GERROR is left 0.
LoadOutcome load_model_command(ZVDATA& zv, std::string_view PATH);

// Loads PATH as load_model_command does, but leaves the start values of functions
// and substitutions as the file gives them, so that the model can be written back
// as it was (zorvek convert).
LoadOutcome load_model_as_written(ZVDATA& zv, std::string_view PATH);

// The text a batch command prints for a load's message: the message line, or every
// fault of a readable model, one a line; empty when there is no message.
std::string load_outcome_text(ZVDATA& zv, const LoadOutcome& out);

// The warning of a .MOD file whose start values do not match its variables in
// number ("FILE: 3 start values for 5 variables"), or empty.
std::string start_value_count_warning(const ZVDATA& zv, const LoadOutcome& out);

// The extra text of a failed start-value computation: the name for a cyclic definition.
DGLSTYPE start_value_failure_text(const ZVDATA& zv);

}  // namespace zv
