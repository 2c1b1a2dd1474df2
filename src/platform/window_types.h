// Small value types shared by the window-system layer and its users: window ids,
// menu descriptions, message-box choices, cursors and colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::platform {

// A document window, the frame or a tool window; 0 means "no window".
using WindowId = int;
inline constexpr WindowId NO_WINDOW = 0;

// One entry of a menu popup; id 0 is a separator.
struct MenuItemDesc {
  int id = 0;
  std::string text;
  // Entries of a submenu that opens from this one; its id enables or grays it whole.
  std::vector<MenuItemDesc> items = {};
  // Entries sharing a group other than 0 are radio items: checking one unchecks the rest.
  int radio_group = 0;
};

struct MenuPopupDesc {
  std::string text;
  std::vector<MenuItemDesc> items;
};

// A menu bar: popups in order, counted from 0.
using MenuDesc = std::vector<MenuPopupDesc>;

// Command ids the frame's document area acts on by itself (arrange icons, tile, cascade).
inline constexpr int CM_ARRANGEICONS = 24335;
inline constexpr int CM_TILECHILDREN = 24336;
inline constexpr int CM_CASCADECHILDREN = 24337;

// Everything the frame needs to come up: title, menu, placement and where the
// list of document windows goes.
struct FrameDesc {
  std::string title;
  std::string class_name;
  std::string icon;
  MenuDesc menu;
  int window_menu_popup = -1;  // popup that lists the document windows; -1 for none
  int x = 0, y = 0, w = 0, h = 0;
};

enum class MessageIcon : std::uint8_t { NONE, INFORMATION, STOP, EXCLAMATION, QUESTION };
enum class MessageButtons : std::uint8_t { OK, YES_NO_CANCEL, YES_NO };
// The answer numbers of the window system: 0 means the box could not be shown.
enum class MessageAnswer : int { NONE = 0, OK = 1, CANCEL = 2, YES = 6, NO = 7 };

enum class CursorShape : std::uint8_t { ARROW, HOURGLASS };

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

}  // namespace zv::platform
