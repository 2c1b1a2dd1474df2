// The model file (".MOD", text, lines ended by CR LF): the active model with its
// start values, simulation options, recorded variables, policy and window
// placements; reading such a file into the model being built; and the model as
// text for the clipboard.
#pragma once

#include <string_view>

#include "session/zvdata.h"

namespace zv {

// The line that ends each of the first seven sections of a model file.
inline constexpr std::string_view MODSEPARATOR = "@@@@@@@@@@";

// Code of a window line whose mode is not one of the "was" states 4..7; like the
// code for an unreadable field (888), it has no text of its own.
inline constexpr MSGCODE kWinPosBadMode = 777;

// Writes ACTMOD with SDESCR and LDESCR to FILENAME; the policy sections stay
// empty when GNOSIMUL is set and WITHPOLITICS is not. GERROR := 118 when the file
// cannot be created, 119 when a write or the close fails; untouched on success.
// An existing file is replaced only by a complete new one, so a failed save loses nothing.
void SAVEMODEL(ZVDATA& zv, std::string_view FILENAME);

// Reads FILENAME into *zv.DPTR (which must exist; it is emptied first, and GMOD
// points at it), compiles, sorts and checks it. GERROR afterwards:
//   0       the model is complete; SDESCR and LDESCR hold the file's options and loop;
//   165     the same, but the stored policy does not check;
//   777/888 a window line is damaged; the model is complete, options and loop untouched;
//   other   refused (101, 122, 107, 109, 123, 104, 117, an equation's code, 94):
//           *DPTR is left empty with nothing allocated, SDESCR and LDESCR untouched.
void LOADMODEL(ZVDATA& zv, std::string_view FILENAME);

// Renders m as the clipboard text into MODARRAY: headings in German, lines ended
// by CR LF, a final zero counted in NOFBYTES. A text longer than the buffer is cut.
void SETMODARRAY(const MODDESCR& m, MODARRAYTYPE& MODARRAY);

// The clipboard text held in MODARRAY, without its final zero.
std::string_view modarray_text(const MODARRAYTYPE& MODARRAY);

}  // namespace zv
