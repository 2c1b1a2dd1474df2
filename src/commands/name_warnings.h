// Names of a model that no formula can read: a result name the formula compiler
// cannot spell as a name (S') or one it reads as a system constant (dtime). Such a
// variable still has a value and a chart, but nothing else in the model can use it.
#pragma once

#include <string>
#include <string_view>

#include "session/zvdata.h"

namespace zv {

// Why a formula can never read variable NAME: empty when one can, else a short
// reason ("a formula does not read it as a name").
std::string unreadable_name_reason(std::string_view NAME);

// One warning line per equation variable of M that no formula can read, each
// "FILE: 'NAME' can never be read by a formula (REASON)\n" (UTF-8); empty when none.
std::string unreadable_name_warnings(const ZVDATA& zv, const MODDESCR& M);

}  // namespace zv
