// The frame's title: the fixed first part and the model file as it is named.
#pragma once

#include <string>
#include <string_view>

namespace zv::ui {

// GHEADER + " - [" + MODELNAME cut at its first NUL + "]". The name keeps its
// letter case: on a case-sensitive file system another case names another file.
std::string window_title(std::string_view GHEADER, std::string_view MODELNAME);

}  // namespace zv::ui
