/*
 * Puts the menu states and frame fields back to their start values.
 */
#include "ui/ui_state.h"

#include "ui/menu_state.h"

namespace zv::ui {

void init_window_state(UISTATE& ui) {
  INITMENUSTATES(ui);
  ui.GHEADER = "Zorvek 1.6";
  ui.GQUIT = false;
  ui.GTOOLVISIBLE = false;
}

}  // namespace zv::ui
