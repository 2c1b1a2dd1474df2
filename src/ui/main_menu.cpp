#include "ui/main_menu.h"

#include "platform/window_types.h"

namespace zv::ui {

platform::MenuDesc UIO_MENU() {
  using platform::CM_ARRANGEICONS;
  using platform::CM_CASCADECHILDREN;
  using platform::CM_TILECHILDREN;
  return {
      {"&Model",
       {{201, "&New..."},
        {202, "&Load..."},
        {203, "&Change..."},
        {0, ""},
        {204, "&Save"},
        {205, "Save &As..."},
        {206, "&Write..."},
        {0, ""},
        {207, "E&xit"}}},
      {"&Edit", {{101, "Copy &Model"}, {102, "Copy &Charts..."}, {103, "Copy Last &Simulation"}}},
      {"&Simulation",
       {{401, "&Options..."},
        {0, ""},
        {601, "&Range Check"},
        {602, "&Error Relative"},
        {605, "&Classic Integration"},
        {606, "Run &Statistics..."},
        {0, ""},
        {603, "&Change Value..."},
        {604, "&Halt"},
        {0, ""},
        {402, "&Start"}}},
      {"&Chart",
       {{501, "&Save... "}, {502, "&Delete..."}, {0, ""}, {503, "&Info..."}, {504, "&Plot..."}}},
      {"&Policy",
       {{301, "&Define Condition..."},
        {0, ""},
        {302, "&Value Change..."},
        {303, "&Equation Change..."},
        {0, ""},
        {304, "&Consistency..."}}},
      {"&Window",
       {{801, "&Equations"},
        {802, "&Start Values"},
        {806, "&Results"},
        {0, ""},
        {803, "System &Conditions"},
        {804, "&Value Changes"},
        {805, "E&quation Changes"},
        {0, ""},
        {807, "&Function Bar"},
        {0, ""},
        {CM_TILECHILDREN, "&Arrange"},
        {CM_CASCADECHILDREN, "&Overlap"},
        {CM_ARRANGEICONS, "Arrange &Icons"}}},
      {"&Help", {{701, "Inde&x"}, {0, ""}, {702, "&Info"}}},
  };
}

}  // namespace zv::ui
