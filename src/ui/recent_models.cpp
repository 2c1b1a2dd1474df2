#include "ui/recent_models.h"

#include <algorithm>

#include "ui/command_ids.h"
#include "ui/main_menu.h"

namespace zv::ui {

void UPDATEOLDMOD(ZVDATA& zv, platform::Platform& platform, std::string_view NAME) {
  for (int k = 0; k <= zv.GOLDMOD && k <= MAXOLD; ++k)
    if (zv.OLDMOD[k].view() == NAME) return;
  const int old_last = zv.GOLDMOD;
  for (int k = std::min<int>(zv.GOLDMOD, MAXOLD); k >= 0; --k)
    if (k < MAXOLD) zv.OLDMOD[k + 1] = zv.OLDMOD[k];
  zv.OLDMOD[0] = NAME;
  if (zv.GOLDMOD < MAXOLD) ++zv.GOLDMOD;
  if (old_last < 0) platform.append_menu_item(MODEL_MENU_POPUP, 0, "");
  for (int k = 0; k <= old_last && k <= MAXOLD; ++k) platform.delete_menu_item(MO_OLD1 + k);
  for (int k = 0; k <= zv.GOLDMOD; ++k)
    if (!zv.OLDMOD[k].empty())
      platform.append_menu_item(MODEL_MENU_POPUP, MO_OLD1 + k, zv.OLDMOD[k].view());
}

}  // namespace zv::ui
