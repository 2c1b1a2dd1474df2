// The Load command without its windows: a model file becomes the active model,
// with its start values computed, or is refused with the message to show.
#pragma once

#include <string_view>

#include "session/zvdata.h"

namespace zv {

// What the Load command shows, and whether the model was taken.
struct LoadOutcome {
  bool loaded = false;   // the file is now the active model
  MSGCODE code = ERROK;  // message to show; ERROK when there is none
  DGLSTYPE addinfo;      // its extra text
  ERRLEVELTYPE level = SEVERE;
};

// Loads PATH as the Load command does. A model whose policy does not check is
// loaded with GNOSIMUL set and the policy message in the outcome. On refusal the
// active model is unchanged. GERROR is left 0.
LoadOutcome load_model_command(ZVDATA& zv, std::string_view PATH);

// The extra text of a failed start-value computation: the name for a cyclic definition.
DGLSTYPE start_value_failure_text(const ZVDATA& zv);

}  // namespace zv
