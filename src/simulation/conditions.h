// System conditions: named comparisons of two model expressions ("HOT = x > 2*y"),
// their checking and compilation, the condition tables, and their evaluation
// during a run. Policies fire on combinations of their names.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/heap.h"
#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

// True when NAME, cut to 12 characters and stripped, holds none of the
// characters blank & * - \ + $ : (an empty name passes).
bool LEGALCONDNAME(std::string_view NAME);

// Checks and compiles condition *P (CS1, CS2, COMPOP) against the model in
// zv.GMOD; 0 or the error code, which is also left in GERROR.
MSGCODE CONDOK(ZVDATA& zv, CONDREC* P);

// Compiles expression S of a condition or policy into CS (RESNAME is the
// caller's); 0 or the error code. CS is unchanged on failure.
MSGCODE BUILDCOMSTACK(ZVDATA& zv, std::string_view S, CSTABTYPE& CS);

// Reads postfix text T into CS, names resolved against zv.GMOD. Failure only
// through GERROR: 153 unknown name, 52 derivative reference, MYVAL's code for a
// bad number, 91 more than 79 elements or a cut text.
void IFINTERPRET(ZVDATA& zv, std::string_view T, CSTABTYPE& CS);

// Checks every condition of TAB up to its first empty entry, then their names;
// -1 when all are valid and distinct, else the index of the offending one.
std::int16_t CHECKALLCONDS(ZVDATA& zv, CONDTABTYPE& TAB);

// -1 when all names of TAB differ; else the index of the second of the first
// equal pair, with GERROR 168 and GRESNAME naming it.
std::int16_t DOUBLECONDITION(ZVDATA& zv, const CONDTABTYPE& TAB);

// True, with IDX set, when m has a condition named exactly NAME (cut to 12).
bool ISCONDITION(const MODDESCR& m, std::string_view NAME, std::int16_t& IDX);

// DST becomes a deep copy of SRC (DST's own records are released first); on
// exhausted memory GERROR is 151 and DST holds the records copied so far.
void CONDCOPY(ZVDATA& zv, const CONDTABTYPE& SRC, CONDTABTYPE& DST);

// Releases every record of TAB and empties its entries.
void CLEARCONDTAB(Heap& heap, CONDTABTYPE& TAB);

// Sets ACTCOND of every condition of *zv.GMOD from state V; V itself is not
// touched. Errors leave MATHERR set and the remaining conditions see 0.0.
void CALCSYSCOND(ZVDATA& zv, const SVECTORTYPE& V);

}  // namespace zv
