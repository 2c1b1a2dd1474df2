// The condition, value-change and equation-change dialogs: each shows one entry
// of its working table (GCONDS, GVSTATES, GEQSTATES) at a time, steps through
// the table, inserts and deletes, and checks everything at End.
#pragma once

#include "platform/dialog_template.h"
#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Controls shared by the three dialogs.
inline constexpr int POL_FIRST = 101;   // condition name, or the trigger
inline constexpr int POL_SECOND = 102;  // condition text, or the statements
inline constexpr int POL_END = 106;
inline constexpr int POL_CANCEL = 107;
inline constexpr int POL_NUMBER = 111;
// The conditions dialog's buttons.
inline constexpr int COND_INSERT = 103, COND_DELETE = 104, COND_PREVIOUS = 105, COND_NEXT = 108;
// The policy dialogs' buttons and their list of conditions.
inline constexpr int IF_DELETE = 103, IF_NEXT = 104, IF_PREVIOUS = 105, IF_INSERT = 108,
                     IF_CONDLIST = 109;

// Templates "SYSCOND", "IFVAL" and "IFDGL".
const platform::DialogTemplate& SYSCOND_TEMPLATE();
const platform::DialogTemplate& IFVAL_TEMPLATE();
const platform::DialogTemplate& IFDGL_TEMPLATE();

// Each edits its working table, opening at entry MAGICIDX; true when the user
// ended with End after a successful check, false on Cancel.
bool DOSYSCOND(ZVDATA& zv, platform::Platform& platform);
bool DOIFVAL(ZVDATA& zv, platform::Platform& platform);
bool DOIFDGL(ZVDATA& zv, platform::Platform& platform);

}  // namespace zv::ui
