// Number text forms: reading typed numbers, remembering how they were typed,
// and writing numbers in the program's display and file forms.
#pragma once

#include <string_view>

#include "model/model_types.h"
#include "support/message_codes.h"

namespace zv {

// Reads a number from S; RES = 0 on success, else a message code.
void MYVAL(std::string_view S, double& V, MSGCODE& RES);

}  // namespace zv
