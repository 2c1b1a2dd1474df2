// The menu bar kept in memory: popups of items addressed by command id, each with
// its text and its enabled and checked states.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window_types.h"

namespace zv::platform::headless {

struct MenuItemState {
  int id = 0;  // 0: separator
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItemState> items = {};  // a submenu's entries
  int radio_group = 0;                    // radio items share a group other than 0
};

struct MenuPopupState {
  std::string text;
  std::vector<MenuItemState> items;
};

class HeadlessMenu {
 public:
  // Replaces the whole menu; every item starts enabled and unchecked.
  void load(const MenuDesc& desc);

  // The item with command id `id`, or nullptr; separators are never found.
  MenuItemState* find(int id);
  const MenuItemState* find(int id) const;

  // True when the user can choose item `id`: it and the submenu holding it are
  // enabled, and it opens no submenu of its own.
  bool reachable(int id) const;

  bool enable(int id, bool enabled);
  // Checking a radio item unchecks the others of its group.
  bool check(int id, bool checked);
  bool append(int popup, int id, std::string_view text);
  bool remove(int id);

  const std::vector<MenuPopupState>& popups() const { return popups_; }

 private:
  // The item with command id `id` and the list that holds it, or nullptrs.
  std::pair<MenuItemState*, std::vector<MenuItemState>*> locate(int id, MenuItemState** parent);

  std::vector<MenuPopupState> popups_;
};

}  // namespace zv::platform::headless
