// Dialog templates as data: each control with its kind, id, text and position in
// dialog units, as the resources of the program list them. Both backends build
// their dialogs from the same template.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::platform {

enum class ControlKind : std::uint8_t {
  STATIC,          // text, left-aligned
  STATIC_RIGHT,    // text, right-aligned
  STATIC_CENTER,   // text, centred
  EDIT,            // one-line edit field
  BUTTON,          // push button
  DEFAULT_BUTTON,  // push button answering Enter
  CHECKBOX,        // check box; the dialog procedure sets its mark
  RADIO,           // radio button; the dialog procedure sets its mark
  GROUPBOX,        // frame with a title around other controls
  LISTBOX,         // list, one selection
  MULTI_LISTBOX,   // list, several selections (a click toggles a line)
  HLINE,           // horizontal separator line
  ICON,            // the program icon named by the text
};

struct ControlTemplate {
  ControlKind kind = ControlKind::STATIC;
  int id = -1;  // -1 for labels the procedure never addresses
  std::string text;
  int x = 0, y = 0, w = 0, h = 0;  // dialog units
  bool sunken = false;             // drawn in a sunken frame (a text shown, not typed)
  bool fixed_pitch = false;        // in the fixed-pitch font, so columns line up
};

struct DialogTemplate {
  std::string name;                // resource name, e.g. "NEW MODEL"
  std::string caption;             // caption before the procedure replaces it
  int x = 0, y = 0, w = 0, h = 0;  // dialog units
  std::string font = "Helv";
  int font_points = 8;
  std::vector<ControlTemplate> controls;

  // The control with this id, or nullptr.
  const ControlTemplate* find(int id) const {
    for (const ControlTemplate& c : controls)
      if (c.id == id) return &c;
    return nullptr;
  }
};

// One control of a template, written the way a template lists its controls.
inline ControlTemplate ctl(ControlKind kind, int id, std::string text, int x, int y, int w, int h) {
  return ControlTemplate{kind, id, std::move(text), x, y, w, h};
}

}  // namespace zv::platform
