#include "ui/window_title.h"

namespace zv::ui {

char ansi_lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  // Windows-1252: the accented capitals sit 32 below their small letters, except
  // the multiplication sign; S, OE and Z with caron and Y with diaeresis are apart.
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
  if (u == 0x9F) return static_cast<char>(0xFF);
  return c;
}

std::string window_title(std::string_view GHEADER, std::string_view MODELNAME) {
  const std::size_t nul = MODELNAME.find('\0');
  if (nul != std::string_view::npos) MODELNAME = MODELNAME.substr(0, nul);
  std::string title(GHEADER);
  title += " - [";
  for (char c : MODELNAME) title += ansi_lower(c);
  title += "]";
  return title;
}

}  // namespace zv::ui
