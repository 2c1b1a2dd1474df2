// The frame's own windows besides its menu: the six list windows and the
// function bar. The objects stay with the frame once made and serve every later
// opening, so the window system never holds on to a client that is gone.
#pragma once

#include <array>
#include <memory>

#include "ui/function_bar.h"
#include "ui/list_windows.h"

namespace zv::ui {

// One list window: its object once it was first opened.
struct CHILDRECORD {
  std::unique_ptr<TCHILD> WIN;
};

struct CHILDWINDOWS {
  // FUNCWINDOW, STARTWINDOW, CONDWINDOW, VALWINDOW, DGLWINDOW, RESWINDOW by kind.
  std::array<CHILDRECORD, NOFCHILDREN> RECORDS;
  bool SIZECHANGED = false;  // the result window's size changed since it was drawn
  std::unique_ptr<TTOOLDLG> TOOLDLG;

  // The window of kind c while it is shown, else nullptr.
  TCHILD* shown(CHILDTYPE c) const {
    const auto& win = RECORDS[c].WIN;
    return win && win->shown() ? win.get() : nullptr;
  }
};

}  // namespace zv::ui
