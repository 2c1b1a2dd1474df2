// The three dialogs around a run: the simulation options, the interrupt dialog
// that lists the current values of a paused run, and the value dialog that
// changes one of them.
#pragma once

#include <cstdint>

#include "platform/dialog_template.h"
#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Control ids of the options dialog.
inline constexpr int OPT_TSTART = 110, OPT_TEND = 111, OPT_TSTEP = 112, OPT_MINSTEP = 113,
                     OPT_MAXSTEP = 114, OPT_STEP = 115, OPT_ERRRANGE = 116, OPT_RANGECHECK = 117,
                     OPT_RELATIVE = 118, OPT_ABSTOL = 119, OPT_RECORDED = 120, OPT_METHOD = 121,
                     OPT_OK = 131, OPT_CANCEL = 132;
// Control ids of the interrupt dialog.
inline constexpr int INT_CONTINUE = 101, INT_END = 102, INT_VALUES = 103, INT_CHANGE = 104;
// Control ids of the value dialog.
inline constexpr int VAL_EDIT = 101, VAL_OK = 102, VAL_CANCEL = 103, VAL_NAME = 104;

// Templates "SIMULATION OPTIONS", "SIMINT" and "VALCHANGE".
const platform::DialogTemplate& SIMULATION_OPTIONS_TEMPLATE();
const platform::DialogTemplate& SIMINT_TEMPLATE();
const platform::DialogTemplate& VALCHANGE_TEMPLATE();

// True when method line LINE reads the absolute tolerance GABSTOL: an adaptive method
// with a stepper of its own, while the error limit is relative (else it is absolute).
bool uses_abs_tol(std::uint8_t LINE, bool RELATIVE);

// The options dialog on *zv.GMOD: true on OK, with SDESCR, the REC flags and (where
// the method uses it) GABSTOL written; the two switches GRCHECK and GRELATIV change
// at once, also on Cancel. It names the method the runs use.
bool DOSIMOPTIONS(ZVDATA& zv, platform::Platform& platform);

// The interrupt dialog over the running state of ACTMOD; its End sets SIMMODE
// to USERSTOP while a run is going on. Always true.
bool run_interrupt_dialog(ZVDATA& zv, platform::Platform& platform);

// The value dialog for variable MAGICIDX of ACTMOD: OK stores the value in
// SHOLD and MYVEC, from where the paused run goes on. Always false.
bool DONEWVAL(ZVDATA& zv, platform::Platform& platform);

}  // namespace zv::ui
