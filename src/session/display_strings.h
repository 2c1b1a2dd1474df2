// The lines the list windows, the model file and the report show for a model;
// simple questions asked of a model; the parameter-loop and window-placement
// text forms; and a few small utilities (elapsed time, waiting, opening a file).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

// ---- List lines (name part padded to 13 characters, never cut) ----

// "name = value" of variable I of m: the loop text when I is the active loop's
// variable, else the random descriptor, else the start value in short form.
std::string BUILDVARSTR(const MODDESCR& m, const LOOPDESCR& loop, std::int16_t I);
// "name = condition text" of condition I of m; empty for an empty entry.
std::string BUILDCONDSTR(const MODDESCR& m, std::int16_t I);
// "trigger : statements" of value change I of m; empty for an empty entry.
std::string BUILDVALSTR(const MODDESCR& m, std::int16_t I);
// "trigger : statements" of equation change I of m; empty for an empty entry.
std::string BUILDDGLSTR(const MODDESCR& m, std::int16_t I);

// ---- Longest lines: the horizontal extent of the list windows (0 when none) ----
std::int16_t LONGESTVAR(const MODDESCR& m, const LOOPDESCR& loop);
std::int16_t LONGESTCOND(const MODDESCR& m);
std::int16_t LONGESTVAL(const MODDESCR& m);
std::int16_t LONGESTDGLCHANGE(const MODDESCR& m);
// The longest equation text of m aligned at its "=".
std::int16_t LONGESTDGL(const MODDESCR& m);

// ---- Counts ----
// Entries in use of the condition, value-change and equation-change tables (gaps allowed).
std::int16_t HOWMUCHCONDS(const MODDESCR& m);
std::int16_t HOWMUCHVAL(const MODDESCR& m);
std::int16_t HOWMUCHDGLCHANGE(const MODDESCR& m);
// Index of the last equation of m; -1 for a model without equations.
std::int16_t LASTDGL(const MODDESCR& m);
// Number of variables of m whose values are recorded.
std::int16_t NOFTAPES(const MODDESCR& m);

// ---- Parameter loop text: "[start&end]step" ----
// The loop in text form, each number in its own fixed style; at most 100 characters.
STR100 PLOOPSTR(const LOOPDESCR& L);
// False when S is no loop text (no leading "["). Else true, with ERR set when
// the text is damaged; on success L is switched on with the values read and
// their styles, LACT at the start value (REF untouched).
bool STRLOOPP(std::string_view S, LOOPDESCR& L, bool& ERR);

// ---- Window placement ----
// Reads seven "@"-terminated integers (X, Y, W, H, XSCROLL, YSCROLL, WMODE) of PS
// into WD. Fewer than seven fields leave WD alone; an unreadable one also sets
// GERROR to 888. A WMODE outside 0..7 (a damaged file) reads as ISCLOSE.
void BUILDWINPOS(MSGCODE& GERROR, std::string_view PS, WINDESCRTYPE& WD);
// The code BUILDWINPOS reports for an unreadable field.
inline constexpr MSGCODE kWinPosUnreadable = 888;

// ---- Small text helpers ----
// Restyles the start value of every function of m after its current magnitude.
void FORMENDO(MODDESCR& m);
// Puts blanks before S so that its first "." stands in column 8.
void SEVENUP(STR32& S);
// Drops trailing C characters of S but the last of them ("2.000" to "2.0").
template <std::size_t N>
void THROWAWAY(CountedText<N>& S, char C);
void THROWAWAY(std::string& S, char C);

// ---- Utilities ----
// "hh hrs mm min ss sec ms msec" for L milliseconds, the larger units only when reached.
DGLSTYPE BUILDTIMESTR(std::int32_t L);
// Waits, handling no window messages, until MSEC milliseconds have passed.
void DELAY(std::uint32_t MSEC);
// Opens file FS for reading into FIL; false (no message) when that fails.
bool OPENFILE(std::ifstream& FIL, std::string_view FS);

template <std::size_t N>
void THROWAWAY(CountedText<N>& S, char C) {
  std::string s = S.str();
  THROWAWAY(s, C);
  S = s;
}

// The word for a kind of variable: "differential", "function", "substitution",
// "difference" or "parameter".
std::string_view variable_kind_word(VTYPETYPE KIND);

// Variable I's start value as text: its loop or random text as the start values
// dialog shows it, "endogen" for a function or substitution, else the number in
// the style it was typed (TYPED) or in its shortest exact form.
std::string start_value_text(const ZVDATA& zv, int I, bool TYPED);

}  // namespace zv
