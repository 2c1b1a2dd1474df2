// The frame's title: the fixed first part and the model file in lower case.
#pragma once

#include <string>
#include <string_view>

namespace zv::ui {

// Lower case of one Windows-1252 character, accented capitals included.
char ansi_lower(char c);

// GHEADER + " - [" + MODELNAME in lower case, cut at its first NUL, + "]".
std::string window_title(std::string_view GHEADER, std::string_view MODELNAME);

}  // namespace zv::ui
