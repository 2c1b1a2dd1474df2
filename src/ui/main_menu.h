// The menu resource "UIO" of the frame: seven popups with their command ids and texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_types.h"

namespace zv::ui {

// Popup that lists the document windows (the Window menu).
inline constexpr int WINDOW_MENU_POPUP = 5;
// Popup that receives the recent model files.
inline constexpr int MODEL_MENU_POPUP = 0;

// The menu "UIO" as the frame loads it; Simulation > Method holds the method table.
platform::MenuDesc UIO_MENU();

// The menu text of method line LINE without its mnemonic mark: "Dormand-Prince 5(4)".
std::string method_caption(std::uint8_t LINE);

}  // namespace zv::ui
