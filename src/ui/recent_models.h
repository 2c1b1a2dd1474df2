// The four most recently loaded model files: kept in OLDMOD (0 the most recent)
// and shown as Model menu items 208 to 211.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Puts NAME at the top of the recent list unless it is already there, dropping
// the oldest of four, and rebuilds the menu items. Names keep their case: file
// names are case-sensitive here, and a lowered one might not open again.
void UPDATEOLDMOD(ZVDATA& zv, platform::Platform& platform, std::string_view NAME);

// `name` as an absolute path ("." and ".." resolved) against the current folder
// now, so that a later change of folder by a file dialog does not move the file it
// names; unchanged when empty or when the result would not fit FILENAMETYPE.
std::string absolute_model_name(std::string_view name);

// Makes every name of the recent list absolute, as read from ZV.CFG in the folder
// the program started in.
void make_recent_names_absolute(ZVDATA& zv);

}  // namespace zv::ui
