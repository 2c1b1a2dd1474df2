/*
 * Holds a menu bar in memory as popups of nested MenuItemState trees built from a MenuDesc, with
 * every item starting enabled and unchecked. locate walks these trees depth-first and returns both
 * the item and the vector holding it. check uses that vector to clear radio-group siblings, and
 * remove uses it to erase the item. reachable also looks at the submenu item that holds the item.
 */
#include "platform/headless/headless_menu.h"

namespace zv::platform::headless {
namespace {

// The state of `desc` and of its submenu, every item enabled and unchecked.
MenuItemState item_state(const MenuItemDesc& desc) {
  MenuItemState item{desc.id, desc.text, true, false, {}, desc.radio_group};
  for (const MenuItemDesc& sub : desc.items) item.items.push_back(item_state(sub));
  return item;
}

// Searches `list` and its submenus for `id`; sets *parent to the submenu item holding it.
std::pair<MenuItemState*, std::vector<MenuItemState>*> search(std::vector<MenuItemState>& list,
                                                              int id, MenuItemState* holder,
                                                              MenuItemState** parent) {
  for (MenuItemState& item : list) {
    if (item.id == id) {
      if (parent) *parent = holder;
      return {&item, &list};
    }
    // Depth-first: an item's own submenu is searched before its later siblings, so with repeated
    // ids the first found in that order wins.
    if (auto found = search(item.items, id, &item, parent); found.first) return found;
  }
  return {nullptr, nullptr};
}

}  // namespace

void HeadlessMenu::load(const MenuDesc& desc) {
  // Loading replaces every popup, dropping any enable, check, append or remove done before.
  popups_.clear();
  for (const MenuPopupDesc& p : desc) {
    MenuPopupState popup{p.text, {}};
    for (const MenuItemDesc& item : p.items) popup.items.push_back(item_state(item));
    popups_.push_back(std::move(popup));
  }
}

std::pair<MenuItemState*, std::vector<MenuItemState>*> HeadlessMenu::locate(
    int id, MenuItemState** parent) {
  if (parent) *parent = nullptr;
  // Id 0 never matches, so items appended with id 0 cannot be found, changed or removed.
  if (id == 0) return {nullptr, nullptr};
  for (MenuPopupState& p : popups_)
    if (auto found = search(p.items, id, nullptr, parent); found.first) return found;
  return {nullptr, nullptr};
}

MenuItemState* HeadlessMenu::find(int id) { return locate(id, nullptr).first; }

const MenuItemState* HeadlessMenu::find(int id) const {
  return const_cast<HeadlessMenu*>(this)->find(id);
}

bool HeadlessMenu::reachable(int id) const {
  MenuItemState* parent = nullptr;
  const MenuItemState* item = const_cast<HeadlessMenu*>(this)->locate(id, &parent).first;
  // Only an enabled leaf counts. A disabled holding submenu item blocks it, but only the direct
  // holder is examined.
  return item && item->enabled && item->items.empty() && (!parent || parent->enabled);
}

bool HeadlessMenu::enable(int id, bool enabled) {
  MenuItemState* item = find(id);
  if (item) item->enabled = enabled;
  return item != nullptr;
}

bool HeadlessMenu::check(int id, bool checked) {
  auto [item, list] = locate(id, nullptr);
  if (!item) return false;
  // Checking an item of a radio group first unchecks every item of that group in the same vector;
  // unchecking touches only the item itself.
  if (checked && item->radio_group != 0)
    for (MenuItemState& other : *list)
      if (other.radio_group == item->radio_group) other.checked = false;
  item->checked = checked;
  return true;
}

bool HeadlessMenu::append(int popup, int id, std::string_view text) {
  if (popup < 0 || popup >= static_cast<int>(popups_.size())) return false;
  // A new item is enabled, unchecked, has no submenu and no radio group; an id of 0 gets empty
  // text.
  popups_[popup].items.push_back(
      {id, std::string(id == 0 ? std::string_view() : text), true, false, {}, 0});
  return true;
}

bool HeadlessMenu::remove(int id) {
  auto [item, list] = locate(id, nullptr);
  if (!item) return false;
  // The index comes from the item's offset in its holding vector; erasing invalidates pointers
  // into that vector.
  list->erase(list->begin() + (item - list->data()));
  return true;
}

}  // namespace zv::platform::headless
