#include "platform/headless/headless_menu.h"

namespace zv::platform::headless {

void HeadlessMenu::load(const MenuDesc& desc) {
  popups_.clear();
  for (const MenuPopupDesc& p : desc) {
    MenuPopupState popup{p.text, {}};
    for (const MenuItemDesc& item : p.items)
      popup.items.push_back({item.id, item.text, true, false});
    popups_.push_back(std::move(popup));
  }
}

MenuItemState* HeadlessMenu::find(int id) {
  if (id == 0) return nullptr;
  for (MenuPopupState& p : popups_)
    for (MenuItemState& item : p.items)
      if (item.id == id) return &item;
  return nullptr;
}

const MenuItemState* HeadlessMenu::find(int id) const {
  return const_cast<HeadlessMenu*>(this)->find(id);
}

bool HeadlessMenu::enable(int id, bool enabled) {
  MenuItemState* item = find(id);
  if (item) item->enabled = enabled;
  return item != nullptr;
}

bool HeadlessMenu::check(int id, bool checked) {
  MenuItemState* item = find(id);
  if (item) item->checked = checked;
  return item != nullptr;
}

bool HeadlessMenu::append(int popup, int id, std::string_view text) {
  if (popup < 0 || popup >= static_cast<int>(popups_.size())) return false;
  popups_[popup].items.push_back(
      {id, std::string(id == 0 ? std::string_view() : text), true, false});
  return true;
}

bool HeadlessMenu::remove(int id) {
  if (id == 0) return false;
  for (MenuPopupState& p : popups_)
    for (auto it = p.items.begin(); it != p.items.end(); ++it)
      if (it->id == id) {
        p.items.erase(it);
        return true;
      }
  return false;
}

}  // namespace zv::platform::headless
