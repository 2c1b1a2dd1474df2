/*
 * Builds the frame's menu as plain data. It has seven popups in the order Model, Edit, Simulation,
 * Chart, Policy, Window and Help. Each popup lists command ids with captions, where & marks the
 * mnemonic. An entry with id 0 and empty text is a separator.
 */
#include "ui/main_menu.h"

#include "platform/window_types.h"
#include "ui/command_ids.h"

namespace zv::ui {

// The three window-arrangement ids come from the platform, hence the using-declarations; every
// other id is the frame's own from command_ids.h.
platform::MenuDesc UIO_MENU() {
  using platform::CM_ARRANGEICONS;
  using platform::CM_CASCADECHILDREN;
  using platform::CM_TILECHILDREN;
  // Popup order is load-bearing: WINDOW_MENU_POPUP (5) and MODEL_MENU_POPUP (0) in main_menu.h
  // index this list, so adding a popup before Window shifts those indices.
  return {
      {"&Model",
       {{MO_NEW, "&New..."},
        {MO_LOAD, "&Load..."},
        {MO_CHANGE, "&Change..."},
        {MO_TEXT, "Edit as &Text..."},
        {0, ""},
        {MO_SAVE, "&Save"},
        {MO_SAVEAS, "Save &As..."},
        {MO_WRITE, "&Write..."},
        {0, ""},
        {MO_QUIT, "E&xit"}}},
      {"&Edit",
       {{CO_MOD, "Copy &Model"}, {CO_CHART, "Copy &Charts..."}, {CO_SIM, "Copy Last &Simulation"}}},
      {"&Simulation",
       {{SI_OPTIONS, "&Options..."},
        {0, ""},
        {RU_RANGE, "&Range Check"},
        {RU_RELATIV, "&Error Relative"},
        {RU_CLASSIC, "Classic &Integration"},
        {RU_STATS, "Run S&tatistics..."},
        {0, ""},
        {RU_CHVAL, "&Change Value..."},
        {RU_STOP, "&Halt"},
        {0, ""},
        {SI_GO, "&Start"}}},
      {"&Chart",
       {{CH_SAVE, "&Save... "},
        {CH_DEL, "&Delete..."},
        {0, ""},
        {CH_INFO, "&Info..."},
        {CH_PLOT, "&Plot..."}}},
      {"&Policy",
       {{IF_COND, "&Define Condition..."},
        {0, ""},
        {IF_VAL, "&Value Change..."},
        {IF_DGL, "&Equation Change..."},
        {0, ""},
        {IF_CHECK, "&Consistency..."}}},
      {"&Window",
       {{W_FUNC, "&Equations"},
        {W_SVAL, "&Start Values"},
        {W_RES, "&Results"},
        {0, ""},
        {W_COND, "System &Conditions"},
        {W_VAL, "&Value Changes"},
        {W_DGL, "E&quation Changes"},
        {0, ""},
        {W_TOOL, "&Function Bar"},
        {0, ""},
        {CM_TILECHILDREN, "&Arrange"},
        {CM_CASCADECHILDREN, "&Overlap"},
        {CM_ARRANGEICONS, "Arrange &Icons"}}},
      {"&Help", {{HE_INDEX, "Inde&x"}, {0, ""}, {HE_INFO, "&Info"}}},
  };
}

}  // namespace zv::ui
