// Two write-only renderings of the active model: the report (".DOC"), a readable
// document of equations, start values, options and policy, always in German; and
// the stack dump ("Stack.out"), a diagnostic listing of the compiled equations.
#pragma once

#include <string>
#include <string_view>

#include "session/zvdata.h"

namespace zv {

// The name of the stack dump in the current folder.
inline constexpr std::string_view STACKDUMPNAME = "Stack.out";

// The report of ACTMOD with SDESCR and LDESCR, lines ended by CR LF.
std::string model_report_text(const ZVDATA& zv);

// Writes the report to FILENAME. GERROR 118 when the file cannot be created, 119
// when writing or closing fails (an existing file then keeps its old content);
// untouched on success.
void WRITEMODEL(ZVDATA& zv, std::string_view FILENAME);

// The stack dump of ACTMOD, lines ended by CR LF.
std::string stack_dump_text(const MODDESCR& m);

// Writes the stack dump to FILENAME; false when it could not be written. No
// message exists for this file, so nothing else reports the failure.
bool write_stack_dump(const MODDESCR& m, std::string_view FILENAME);

// Writes the stack dump of ACTMOD to "Stack.out" in the current folder.
bool OUTCOMSTACK(const ZVDATA& zv);

}  // namespace zv
