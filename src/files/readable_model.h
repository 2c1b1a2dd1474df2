// The readable model file (".zvm", UTF-8 text): the model a person writes, with
// named start values and options, recorded variables by name and the policy in
// the forms the list windows show. It is read by turning it into the lines of a
// .MOD file, which the .MOD loader builds into the model; so both formats make
// the same model by the same construction, and the writer turns the lines
// SAVEMODEL writes into readable text, so that one converts into the other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/model_file.h"
#include "session/zvdata.h"
#include "simulation/methods.h"

namespace zv {

// The extension of a readable model file.
inline constexpr std::string_view kReadableExtension = ".zvm";

// The most faults one reading reports; the rest are only counted.
inline constexpr int kMaxReadableFaults = 8;

// One mistake in a readable model: where it is and what is wrong.
struct ReadableFault {
  int line = 0;    // from 1
  int column = 0;  // from 1
  MSGCODE code = ERRMODLOAD;
  std::string text;  // what is wrong, in LANGUAGE (Windows-1252)
};

// The outcome of reading a readable model: the .MOD lines it stands for, or faults.
struct ReadableRead {
  std::string mod_text;  // a .MOD file's text (Windows-1252, CR LF), when faults is empty
  std::vector<ReadableFault> faults;
  int more_faults = 0;  // beyond the kMaxReadableFaults kept
  // The options section's "method" and "abs_tol", which a .MOD file cannot hold.
  std::uint8_t method = 0;  // line of the method table; England's when not named
  double abs_tol = kDefaultAbsTol;
};

// True when PATH names a readable model by its extension (any letter case).
bool is_readable_model_name(std::string_view PATH);

// True when BYTES read as a readable model rather than a .MOD file: a .MOD file
// begins with "Zo" and holds separator lines. For texts that come without a name.
bool looks_readable(std::string_view BYTES);

// Reads the readable model TEXT (UTF-8) into the .MOD text it stands for, in the
// language of zv (which supplies nothing else). Faults are collected, up to
// kMaxReadableFaults, with their line and column.
ReadableRead read_readable_model(const ZVDATA& zv, std::string_view TEXT);

// Loads the readable model BYTES into *zv.DPTR as LOADMODEL loads a file: GERROR
// and the model as after LOADMODEL, and the method and absolute tolerance it
// names. FAULTS receives every mistake found (a fault of the .MOD loader is given
// the line of the readable text it came from).
void load_readable_bytes(ZVDATA& zv, std::string_view BYTES, std::vector<ReadableFault>& FAULTS,
                         int& MORE);

// The readable text (UTF-8, lines ended by LF) of ACTMOD with SDESCR and LDESCR,
// made from the .MOD lines SAVEMODEL writes, with GMETHOD and GABSTOL each only
// when not the default (a model with the default method is written as before).
// NOTES receives what the readable form cannot hold exactly (a text with blanks
// around it, a "#", a separator inside a name), each naming its place; empty when
// the conversion back is exact.
std::string readable_model_text(const ZVDATA& zv, std::vector<std::string>& NOTES);

// Appends to NOTES (UTF-8) the method and the absolute tolerance of ZV when not the
// default: a .MOD file has no place for them, only the readable form keeps them.
void note_settings_a_mod_file_loses(const ZVDATA& zv, std::vector<std::string>& NOTES);

// "FILE:LINE:COLUMN: " followed by the fault's message line (code and text), as
// terminal text; FILE may be empty.
std::string readable_fault_line(ZVDATA& zv, std::string_view FILE, const ReadableFault& F);

}  // namespace zv
