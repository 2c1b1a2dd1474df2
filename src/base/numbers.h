// Number text forms: reading typed numbers, remembering how they were typed,
// and writing numbers in the program's display and file forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/message_codes.h"
#include "base/model_types.h"

namespace zv {

// The default display style of a new value: 0.0, width 1, 1 decimal, fixed form.
inline constexpr DIGDOUBLE NORMALVKNK{0.0, 1, 1, false};

// Reads a number from S; RES = 0 on success, else a message code.
void MYVAL(std::string_view S, double& V, MSGCODE& RES);

// Records in D the style in which S was typed (exponent, or width and decimals);
// D.DIG is left alone.
void VKNK(std::string_view S, DIGDOUBLE& D);

// Fixed form of V: rounded to D decimals (0..18), left-padded to W, never cut.
// NaN and infinities are written "NAN", "INF", "-INF".
std::string fixed_form(double V, int W, int D);

// Long exponent form of V, 23 characters: " 1.23450000000000E+0003".
std::string long_exp_form(double V);

// Shortest decimal text that reads back to the same double ("0.1", "1e+300").
std::string shortest_text(double V);

// Fixed form of D.DIG in the style of D (EXPO is not consulted).
STR32 DIGSTR(const DIGDOUBLE& D);

// Compact right-aligned form for tables and dialogs with about MAXC characters.
DGLSTYPE PREPDIGSTR(double D, std::int16_t MAXC);

// Short exponent form of D >= 0 ("1.23456E+5"), "-" in front when WITHMINUS.
DGLSTYPE BUILDEXPSTR(double D, std::int16_t MAXC, bool WITHMINUS);

// Removes trailing zeros of a fixed-form decimal fraction, keeping one decimal.
DGLSTYPE STRIPZEROS(std::string_view S);

// I right-aligned in 4 characters; a longer number keeps its first 4 characters.
STR4 ISTR(std::int16_t I);

// L blanks; empty when L <= 0.
DGLSTYPE BLANKSTR(std::int16_t L);

// S with ASCII letters in capitals.
DGLSTYPE UPSTRING(std::string_view S);
// S with ASCII letters in small letters.
DGLSTYPE LOWSTRING(std::string_view S);

// S without blanks at either end.
DGLSTYPE STRIP(std::string_view S);
// S without blanks at either end, as a view into S.
std::string_view strip_blanks(std::string_view S);

// S with every blank removed.
std::string without_blanks(std::string_view S);
// Removes every blank from S.
inline void NOBLANK(std::string& S) { S = without_blanks(S); }
template <std::size_t N>
void NOBLANK(CountedText<N>& S) {
  S = without_blanks(S.view());
}

// S with its first "=" moved to column 14 (13 leading blanks when there is none).
std::string equation_layout(std::string_view S);
// Aligns the equation line S at its "=".
inline void FSTYLE(std::string& S) { S = equation_layout(S); }
template <std::size_t N>
void FSTYLE(CountedText<N>& S) {
  S = equation_layout(S.view());
}

// Largest integer not greater than D, held to the 32-bit range (0 for NaN).
std::int32_t LEFTOF(double D);

// True when L <= A <= H.
inline bool INRANGE(std::int16_t A, std::int16_t L, std::int16_t H) { return L <= A && A <= H; }

}  // namespace zv
