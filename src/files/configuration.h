// Start values of a session and the configuration file "ZV.CFG", which holds
// nothing but the most recently used model files, one full path a line.
#pragma once

#include <functional>
#include <string_view>

#include "session/zvdata.h"

namespace zv {

// The name of the configuration file in the start folder.
inline constexpr std::string_view CONFIGNAME = "ZV.CFG";
// The name a new, unsaved model goes by.
inline constexpr std::string_view NEWMODELNAME = "MODEL.MOD";

// Reads at most 4 lines of "ZV.CFG" in the current folder into OLDMOD (each cut
// to 128 characters; GOLDMOD the last index used, -1 for none) and remembers the
// folder in XGPATH. A missing file is created empty; nothing here stops the program.
void READCONFIG(ZVDATA& zv);

// Writes OLDMOD[0..GOLDMOD] to "ZV.CFG" in XGPATH, one path a line. The old file
// is replaced only by a complete new one; false when the list could not be saved.
bool WRITECONFIG(const ZVDATA& zv);

// The part of the start values that belongs to the window side and is not held
// by the core: menu item states, the title base GHEADER, GQUIT, GTOOLVISIBLE,
// GEQOK, GVALOK, OPEN and INFOCOUNT. The frame hands it in; the batch program has none.
using WindowStartValues = std::function<void()>;

// Gives every global of the session its start value: the recent-model list (as
// READCONFIG), an empty active model with default options, no parameter loop,
// an empty chart store, default export switches, the results table in its start
// state, "MODEL.MOD" as model file name. INIT_WINDOW is called where the menu
// item states get theirs.
void INITALL(ZVDATA& zv, const WindowStartValues& INIT_WINDOW = {});

}  // namespace zv
