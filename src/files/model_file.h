// The model file (".MOD", text, lines ended by CR LF): the active model with its
// start values, simulation options, recorded variables, policy and window
// placements; reading such a file into the model being built; and the model as
// text for the clipboard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session/messages.h"
#include "session/zvdata.h"

namespace zv {

// The line that ends each of the first seven sections of a model file.
inline constexpr std::string_view MODSEPARATOR = "@@@@@@@@@@";

// Code of a window line whose mode is not one of the "was" states 4..7; like the
// code for an unreadable field (888), it has no text of its own.
inline constexpr MSGCODE kWinPosBadMode = 777;

// The most a model file may be, in bytes and in characters of one line: a file past
// them (a device such as /dev/zero, a binary file) is refused before it is read whole.
inline constexpr std::size_t kMaxModelFileBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxModelLineBytes = 65536;

// What a load knows beyond its code: where the fault lies (its file is the
// caller's to name) and how many start values the file gave.
struct ModelLoadInfo {
  FaultPlace place;
  int start_values_found = 0;  // lines of the start value section
  // The text carries a model of the readable form: it may fill a model's whole
  // room (MAXDGL, MAXVAR) instead of what a .MOD file holds.
  bool large = false;
};

// Reads the whole file FILENAME into BYTES within the bounds above. ERROK, or 101
// (cannot be opened: the system's reason in PLACE unless the file is not there)
// or 117 (a folder, a read error, past a bound: PLACE says which).
MSGCODE read_model_bytes(std::string_view FILENAME, std::string& BYTES, FaultPlace& PLACE);

// Writes ACTMOD with SDESCR and LDESCR to FILENAME; the policy sections stay
// empty when GNOSIMUL is set and WITHPOLITICS is not. GERROR := 118 when the file
// cannot be created, 119 when a write or the close fails; untouched on success.
// An existing file is replaced only by a complete new one, so a failed save loses nothing.
// A model larger than a .MOD file holds is refused (modfile_room) before any file is touched.
void SAVEMODEL(ZVDATA& zv, std::string_view FILENAME);

// ERROK when M fits a .MOD file (MODFILE_MAXDGL, MODFILE_MAXVAR); else 137 (too
// many equations) or 138 (too many variables), whose texts name the limit.
MSGCODE modfile_room(const MODDESCR& M);

// Reads FILENAME into *zv.DPTR (which must exist; it is emptied first, and GMOD
// points at it), compiles, sorts and checks it. GERROR afterwards:
//   0       the model is complete; SDESCR and LDESCR hold the file's options and loop;
//   165     the same, but the stored policy does not check;
//   777/888 a window line is damaged; the model is complete, options and loop untouched;
//   other   refused (101, 122, 107, 109, 123, 104, 117, an equation's code, 94):
//           *DPTR is left empty with nothing allocated, SDESCR and LDESCR untouched.
void LOADMODEL(ZVDATA& zv, std::string_view FILENAME);

// LOADMODEL, also telling where a fault lies and how many start values there were.
void load_model_file(ZVDATA& zv, std::string_view FILENAME, ModelLoadInfo& INFO);

// The same from the bytes of a model file already read (read_model_bytes).
void load_model_bytes(ZVDATA& zv, std::string_view BYTES, ModelLoadInfo& INFO);

// A window placement as a line of the model file's window section ("5 @ 5 @ ... @").
std::string window_line_text(const WINDESCRTYPE& w);

// The model file SAVEMODEL writes, as text in memory.
std::string model_file_text(const ZVDATA& zv);

// Renders m as the clipboard text into MODARRAY: headings in German, lines ended
// by CR LF, a final zero counted in NOFBYTES. A text longer than the buffer is cut.
void SETMODARRAY(const MODDESCR& m, MODARRAYTYPE& MODARRAY);

// The clipboard text held in MODARRAY, without its final zero.
std::string_view modarray_text(const MODARRAYTYPE& MODARRAY);

}  // namespace zv
