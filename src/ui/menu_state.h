// Menu item states: commands record the wanted change of an item in its state
// variable and then apply it, for one item (ITEMONOFF) or for all (CHECKMENUITEMS).
// A NOW state is a pending request; applying it turns it into the IS state.
#pragma once

#include <cstdint>

#include "base/model_types.h"
#include "platform/platform.h"
#include "session/zvdata.h"
#include "ui/ui_state.h"

namespace zv::ui {

// Applies a pending request of ITEM to menu item ID; an IS state changes nothing.
void ITEMONOFF(platform::Platform& platform, MENUITEMTYPE& ITEM, int ID);

// Sets (MARK true) or removes the check mark of menu item ID.
void ITEMMARK(platform::Platform& platform, bool MARK, int ID);

// Checks the radio item of the method the runs use (Simulation > Method).
void MARKMETHOD(platform::Platform& platform, const ZVDATA& zv);

// The line of the method table the runs use (England's for a line the table lacks).
std::uint8_t method_line(const ZVDATA& zv);

// Enables or grays item ID at once without touching its state variable.
void direct_switch(platform::Platform& platform, int ID, bool enable);

// Applies every pending request, in the frame's fixed order, and sets the marks of
// Range Check, Error Relative, Classic Integration and the method.
void CHECKMENUITEMS(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv);

// Puts STATE into every item a run switches and applies it at once; the recent
// model items 208..208+GOLDMOD follow through a temporary.
void SETALLITEMS(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv, MENUITEMTYPE STATE);

// Requests enabling of the items that need a model; applies nothing.
void MODELACTIV(UISTATE& ui, const ZVDATA& zv);

// Requests the chart items on or off as charts exist, then CHECKMENUITEMS.
void UPDATECHARTS(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv);

// Requests the policy items on or off as the model has conditions or policies,
// then CHECKMENUITEMS.
void UPDATESYSLB(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv);

// The menu part of INITALL: every item state back to its start value.
void INITMENUSTATES(UISTATE& ui);

// Menu at the start of a run: all run-unsafe items grayed, Halt and Change Value on.
void menu_for_run_start(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv);

// Menu at the end of a run: Halt and Change Value off, charts, everything else back.
void menu_for_run_end(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv);

}  // namespace zv::ui
