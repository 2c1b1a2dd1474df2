/*
 * Builds "GHEADER - [name]", cutting the name at its first NUL: "Zorvek 1.6" and "LORENZ" give
 * "Zorvek 1.6 - [LORENZ]".
 */
#include "ui/window_title.h"

namespace zv::ui {

std::string window_title(std::string_view GHEADER, std::string_view MODELNAME) {
  const std::size_t nul = MODELNAME.find('\0');
  if (nul != std::string_view::npos) MODELNAME = MODELNAME.substr(0, nul);
  std::string title(GHEADER);
  title += " - [";
  title += MODELNAME;
  title += "]";
  return title;
}

}  // namespace zv::ui
