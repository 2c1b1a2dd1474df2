// The stack reader: turns the postfix text of a model equation into a compiled
// expression, creating a parameter for every name the model does not know yet.
// The token reading and the operator table below are shared with the stack
// reader of conditions and policies, which treats names differently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

// ---- Shared by every stack reader ----------------------------------------

// What a postfix token stands for, apart from names that each reader resolves itself.
enum class PostfixTokenKind : std::uint8_t {
  Operator,        // an operator text: E holds OPERATOR and its code
  Number,          // starts with a digit and reads as a number: E holds the CONSTANT
  BadNumber,       // starts with a digit but is no valid number: RES holds MYVAL's code
  SystemConstant,  // "dtime", "acttime", "sysE", "sysPI", "sysSTEP": E holds the SYSCONST
  Name             // anything else: a variable name, E untouched
};

// Operator code of a postfix operator text ("*" 128 ... "range" 147), 0 for any
// other text. Exact comparison: the compiler writes these texts in lower case.
std::int16_t postfix_operator_code(std::string_view T);

// The postfix text of operator code OP; empty for a code without one (CDX).
std::string_view postfix_operator_text(std::int16_t OP);

// True, with V set, when T names a system constant (letter case as listed).
bool postfix_system_constant(std::string_view T, SYSVALTYPE& V);

// NEXTELE: reads the token that starts at index I of S into T (cut at 32
// characters) and moves I behind its closing blank. Returns false, leaving I and
// T alone, when the token has no closing blank: the text was cut at its limit.
bool NEXTELE(std::string_view S, std::size_t& I, STR32& T);

// Fills OPTYPE and the value of E from token T unless T is a name; ACTIV is left
// to the reader. RES is MYVAL's code for a BadNumber, else 0.
PostfixTokenKind read_postfix_token(std::string_view T, CSELETYPE& E, MSGCODE& RES);

// ---- Name lookup ----------------------------------------------------------

// Index of the first variable of m named exactly S (letter case counts).
bool LOOKVAR(const MODDESCR& m, std::string_view S, std::int16_t& IDX);

// Index of the first compiled equation of m whose RESNAME is exactly S.
bool LOOKEQUATION(const MODDESCR& m, std::string_view S, std::int16_t& IDX);

// S becomes "[" S "]", cut to 32 characters: the form in which a message names an item.
void PREPRESNAME(STR32& S);
// GRESNAME becomes "[" NAME "]": the item the next message concerns.
void name_the_item(ZVDATA& zv, std::string_view NAME);

// ---- The model equation reader --------------------------------------------

// Reads postfix text S into *CSP (FUNCTYPE and RESNAME set by the caller) for
// the model *zv.DPTR, which also becomes zv.GMOD; new names become parameters
// of it. Failure only through zv.GERROR: 91 too many elements (or a cut text),
// 52 a name ending in "." or an empty name, 128 too many variables, 129 a bad
// number (zv.GRESNAME names it), 93 no record or no model to read into.
void INTERP(ZVDATA& zv, const DGLSTYPE& S, CSPTRTYPE CSP);

}  // namespace zv
