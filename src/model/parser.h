// The expression compiler's first stage: a formula text in, its postfix text out.
// The postfix text lists the tokens in evaluation order, each followed by one
// blank; the stack readers turn it into a compiled expression.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/message_codes.h"
#include "base/model_types.h"

namespace zv {

// Compiles formula FST (read as a DGLSTYPE: its first 255 characters) into the
// postfix text OUTST. Returns 0 on success, else the error position (counted
// from 1) with the code in GERROR; OUTST is then unusable. GERROR is left alone
// on success. Codes: 41, 42, 44 to 48 and 52 for the syntax; 91 when the postfix
// text would exceed 255 characters.
std::int16_t MAKERPN(MSGCODE& GERROR, std::string_view FST, DGLSTYPE& OUTST);

// MAKERPN for a formula the model builder writes for hidden states: it may also
// read the builder's hidden names ("$smooth1"), which no typed formula can hold.
std::int16_t compile_hidden_formula(MSGCODE& GERROR, std::string_view FST, DGLSTYPE& OUTST);

// True when name or number T holds none of the refused characters ! $ % & ' ~.
bool CHECKIDENT(std::string_view T);

}  // namespace zv
