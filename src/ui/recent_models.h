// The four most recently loaded model files: kept in OLDMOD (0 the most recent)
// and shown as Model menu items 208 to 211.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Puts NAME at the top of the recent list unless it is already there, dropping
// the oldest of four, and rebuilds the menu items. Names keep their case: file
// names are case-sensitive here, and a lowered one might not open again.
void UPDATEOLDMOD(ZVDATA& zv, platform::Platform& platform, std::string_view NAME);

}  // namespace zv::ui
