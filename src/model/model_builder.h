// Turning a list of equation texts into a checked, sorted model, and emptying,
// resetting and replacing model records.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/zvdata.h"

namespace zv {

// Result codes of PROCUFUNC besides 0 (compiled) and positions (> 0).
inline constexpr std::int16_t PROCU_NAMETOOLONG = -1;  // message 50
inline constexpr std::int16_t PROCU_NOEQUALS = -2;     // message 49
inline constexpr std::int16_t PROCU_TOOLONG = -3;      // message 91
inline constexpr std::int16_t PROCU_BADNAME = -4;      // message 51
inline constexpr std::int16_t PROCU_EMPTY = -5;        // message 53
inline constexpr std::int16_t PROCU_BADNUMBER = -6;    // message 129
inline constexpr std::int16_t PROCU_BADIDENT = -7;     // message 52
// The equation failed with the message code left in GERROR (128 too many
// variables, 104 out of memory).
inline constexpr std::int16_t PROCU_GERROR = -8;

// Empties the model completely; releases nothing.
void INITMOD(MODDESCR& m);
// Empties counts, variables and equation texts; releases the compiled equations.
void CLEARMOD(Heap& heap, MODDESCR& m);
// Releases the model block itself, not the records it refers to.
void XPUTMOD(Heap& heap, MODDESCRPTR& m);
// Sets the simulation options to their defaults.
void INITSIMDESCR(SIMDESCRTYPE& sd);
// 0 when NAME may name an equation's result, else 51.
MSGCODE ISLEGALNAME(std::string_view NAME);
// Compiles one equation into *zv.DPTR; CSPTR receives the new compiled record
// (also on failure: the caller releases it). Returns a result code above.
std::int16_t PROCUFUNC(ZVDATA& zv, const DGLSTYPE& S, CSPTRTYPE& CSPTR);
// Sorts the variables of m by kind and sets the counts and CVTAB.
void VSORT(MODDESCR& m);
// Puts the compiled equations of m in variable order.
void CSSORT(MODDESCR& m);
// Checks derivative references of the compiled equations; returns GERROR.
MSGCODE COMSTACKCHECK(ZVDATA& zv, const MODDESCR& m);
// Carries start values, recording and attributes from ACTMOD into *DPTR by name.
void UPDATESTARTVAL(ZVDATA& zv);
// Marks the functions (substitutions) of m as not yet computed.
void RESETFUNCVALUES(MODDESCR& m);
void RESETSUBST(MODDESCR& m);

// Outcome of compiling all equation texts of a model being built.
struct BuildOutcome {
  std::int16_t result = 0;     // PROCUFUNC's result for the failing equation, 0 if none
  std::int16_t equation = -1;  // index in DGLTAB of the failing equation
  MSGCODE code = ERROK;        // the message code to show, ERROK when built
};

// The message code a caller shows for a PROCUFUNC result (GERROR for positions).
MSGCODE procufunc_message(std::int16_t result, MSGCODE gerror);

// Compiles the hidden equations that the calls of smooth, delay1 and delay3 in
// the first USERS equation texts of m add, into the slots after them (the texts
// compiled already). On failure `equation` names the text whose call failed; 55
// when the equations would not fit.
BuildOutcome compile_hidden_equations(ZVDATA& zv, MODDESCR& m, int USERS);

// Compiles every text of m.DGLTAB into m (which must be *zv.DPTR), then sorts
// and checks it. On failure no compiled equation of the attempt is left behind.
BuildOutcome build_model(ZVDATA& zv, MODDESCR& m);

// Starts building or editing: a new record in zv.DPTR, emptied, or a copy of
// ACTMOD when `copy_active`; GMOD points at it. Returns false (GERROR 104) when
// no memory is left.
bool begin_model_build(ZVDATA& zv, bool copy_active);
// Makes *zv.DPTR the active model; records of the old active model that the new
// one does not take over are released.
void accept_built_model(ZVDATA& zv);
// Drops *zv.DPTR with the records only it holds; ACTMOD is unchanged.
void discard_built_model(ZVDATA& zv);
// Releases the records of the condition and policy dialogs' working tables that
// the active model does not hold, and empties the tables.
void release_dialog_tables(ZVDATA& zv);
// Releases every record the model holds and empties it (end of session).
void release_model(Heap& heap, MODDESCR& m);

}  // namespace zv
