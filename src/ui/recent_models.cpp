/*
 * Maintains OLDMOD, with GOLDMOD as its last used index (below zero while empty), mirrors it in
 * the Model menu, and makes its names absolute.
 */
#include "ui/recent_models.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/command_ids.h"
#include "ui/main_menu.h"

namespace zv::ui {

void UPDATEOLDMOD(ZVDATA& zv, platform::Platform& platform, std::string_view NAME) {
  // An exact match anywhere in the list, not only at the top, leaves list and menu as they are.
  for (int k = 0; k <= zv.GOLDMOD && k <= MAXOLD; ++k)
    if (zv.OLDMOD[k].view() == NAME) return;
  const int old_last = zv.GOLDMOD;
  // Shifts each entry down by one, starting from the end; the entry at MAXOLD is overwritten, so
  // the oldest drops out.
  for (int k = std::min<int>(zv.GOLDMOD, MAXOLD); k >= 0; --k)
    if (k < MAXOLD) zv.OLDMOD[k + 1] = zv.OLDMOD[k];
  zv.OLDMOD[0] = NAME;
  if (zv.GOLDMOD < MAXOLD) ++zv.GOLDMOD;
  if (old_last < 0) platform.append_menu_item(MODEL_MENU_POPUP, 0, "");
  // Removes every old item, then appends one per non-empty name in list order.
  for (int k = 0; k <= old_last && k <= MAXOLD; ++k) platform.delete_menu_item(MO_OLD1 + k);
  for (int k = 0; k <= zv.GOLDMOD; ++k)
    if (!zv.OLDMOD[k].empty())
      platform.append_menu_item(MODEL_MENU_POPUP, MO_OLD1 + k, zv.OLDMOD[k].view());
}

std::string absolute_model_name(std::string_view name) {
  if (name.empty()) return std::string(name);
  std::error_code ec;
  const std::string full =
      std::filesystem::absolute(std::filesystem::path(name), ec).lexically_normal().string();
  // Any error, or a path longer than FNAMELENGTH, keeps the name as given.
  if (ec || full.empty() || full.size() > FNAMELENGTH) return std::string(name);
  return full;
}

void make_recent_names_absolute(ZVDATA& zv) {
  for (int k = 0; k <= zv.GOLDMOD && k <= MAXOLD; ++k)
    if (!zv.OLDMOD[k].empty()) zv.OLDMOD[k] = absolute_model_name(zv.OLDMOD[k].view());
}

}  // namespace zv::ui
