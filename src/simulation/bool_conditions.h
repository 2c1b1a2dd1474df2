// The triggers of policies: boolean expressions over system condition names,
// "+" for OR and "*" for AND (AND binds tighter), with parentheses. Translated to
// postfix text, read into a small stack of condition indices, evaluated per step.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

// Translates trigger S into postfix text RPN (each token followed by one blank).
// Returns 0, or the error position (from 1) with the code in GERROR: 45 syntax,
// 42 missing ")", 47 tokens left over, 48 name over 12 characters, 91 more than
// 31 elements (16 names and 15 operators).
std::int16_t MAKEBOOLRPN(MSGCODE& GERROR, std::string_view S, DGLSTYPE& RPN);

// Reads postfix text RPN into STACK, names resolved against the conditions of
// *zv.GMOD; returns the index of the last element. GERROR 150 (GRESNAME naming
// it) for a name that is no condition, 91 for more than 31 elements.
std::uint16_t BOOLINTERPRET(ZVDATA& zv, std::string_view RPN, BOOLSTACKTYPE& STACK);

// The value of the compiled trigger STACK[0..LASTBOOL] for the current ACTCOND
// of m's conditions. A reference to a missing condition reads as false.
bool ISTRUE(const MODDESCR& m, const BOOLSTACKTYPE& STACK, std::uint16_t LASTBOOL);

}  // namespace zv
