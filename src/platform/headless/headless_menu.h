// The menu bar kept in memory: popups of items addressed by command id, each with
// its text and its enabled and checked states.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_types.h"

namespace zv::platform::headless {

struct MenuItemState {
  int id = 0;  // 0: separator
  std::string text;
  bool enabled = true;
  bool checked = false;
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

  bool enable(int id, bool enabled);
  bool check(int id, bool checked);
  bool append(int popup, int id, std::string_view text);
  bool remove(int id);

  const std::vector<MenuPopupState>& popups() const { return popups_; }

 private:
  std::vector<MenuPopupState> popups_;
};

}  // namespace zv::platform::headless
