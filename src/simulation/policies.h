// Policies: value changes (IF trigger THEN assignments and special statements,
// acting once per rising edge of the trigger) and equation changes (IF trigger
// THEN alternative equations, acting at every evaluation). Their compilation,
// the table operations of the dialogs, the consistency check of the whole
// policy, and what the driver runs after every step.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/heap.h"
#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

// The special statement named by S ("$STOP", "$rc" ...; letter case ignored);
// false when S is none of the special words.
bool special_statement(std::string_view S, SPECIALSTATEMENT& SPECIAL);

// Compiles one value statement (special statement or "name = expression") into
// P against *zv.GMOD; 0 or the code: 154, 155, 153, 159, or an expression error.
MSGCODE PROCESSSTATE(ZVDATA& zv, std::string_view S, VONESTATE& P);

// Compiles one equation statement ("name[suffix] = expression", optionally
// followed by "{ else statement }" or "{}") into P; 0 or the code: 154, 155,
// 161, 162, 153, 164, or an expression error.
MSGCODE PROCESSEQSTATE(ZVDATA& zv, std::string_view S, EQONESTATE& P);

// Compiles trigger and statement chain of P (a chain it held is released first);
// STATES is normalised to end with ";". The code, also left in GERROR.
MSGCODE VSTATEOK(ZVDATA& zv, VSTATEREC& P);
MSGCODE EQSTATEOK(ZVDATA& zv, EQSTATEREC& P);

// Compiles the entries of TAB up to the first empty one; -1 when all compile,
// else the index of the first that fails (its code in GERROR).
std::int16_t CHECKALLVSTATES(ZVDATA& zv, VSTATETABTYPE& TAB);
std::int16_t CHECKALLEQSTATES(ZVDATA& zv, EQSTATETABTYPE& TAB);

// Checks conditions, value changes and equation changes of *zv.GMOD, rebuilding
// every compiled chain. False with GPOLREPORT naming the fault (and GRESNAME
// kept, GERROR reset to 0) when one fails; true with GPOLREPORT.ISOK otherwise.
bool CHECKPOLITICS(ZVDATA& zv);

// Release the statement chains of every record of TAB; the records stay.
void CLEARSINGLEVSTATES(Heap& heap, VSTATETABTYPE& TAB);
void CLEARSINGLEEQSTATES(Heap& heap, EQSTATETABTYPE& TAB);

// Release every record of TAB with its chain; the entries become empty.
void CLEARIFVAL(Heap& heap, VSTATETABTYPE& TAB);
void CLEARIFDGL(Heap& heap, EQSTATETABTYPE& TAB);

// DST (its own records released first) becomes a copy of SRC's records without
// their chains; on exhausted memory GERROR is 152 and copying stops.
void IFVALCOPY(ZVDATA& zv, const VSTATETABTYPE& SRC, VSTATETABTYPE& DST);
void IFDGLCOPY(ZVDATA& zv, const EQSTATETABTYPE& SRC, EQSTATETABTYPE& DST);

// As IFVALCOPY, but each copy takes over its source's chain (the source loses it).
void IFVALCOPYALL(ZVDATA& zv, VSTATETABTYPE& SRC, VSTATETABTYPE& DST);
void IFDGLCOPYALL(ZVDATA& zv, EQSTATETABTYPE& SRC, EQSTATETABTYPE& DST);

// Start of a run: no special statement yet, every value-change trigger low.
void RESETPOLITICS(ZVDATA& zv);

// Runs the value changes of *zv.GMOD whose trigger has risen since the last call.
void CALCIFVSTATES(ZVDATA& zv, SVECTORTYPE& V);

// Applies the equation changes of *zv.GMOD for their current trigger values.
void CALCIFEQSTATES(ZVDATA& zv, SVECTORTYPE& V);

// Executes the value statements from P on, on state V.
void EXECUTESTATES(ZVDATA& zv, const VONESTATE* P, SVECTORTYPE& V);

// Executes the equation statements from P on for trigger value T.
void ALTERNATIVEEQUATION(ZVDATA& zv, EQONESTATE* P, SVECTORTYPE& V, bool T);

}  // namespace zv
