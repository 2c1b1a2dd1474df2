// The state of the user interface that only the frame, its windows and its
// commands use: menu item states, the frame's title and cursor, the function
// bar's presence and the numbers of the registered messages. The core never
// reads it, so it lives beside the frame rather than in ZVDATA; the batch
// program has none. The start values are those INITALL gives.
#pragma once

#include <cstdint>

#include "base/counted_text.h"
#include "base/model_types.h"
#include "platform/window_types.h"

namespace zv::ui {

// State of a switchable menu item: IS* as shown, NOW* asked for and shown at the
// next update of the menu.
enum MENUITEMTYPE : std::uint8_t { ISACTIV = 0, NOWACTIV = 1, ISDISABLED = 2, NOWDISABLED = 3 };

// Target of a double-click in a list window, passed to the frame with "InformChief".
enum DISPATCHTYPE : std::uint8_t {
  ISFUNCWIN = 0,
  ISSTARTWIN = 1,
  ISCONDWIN = 2,
  ISVALWIN = 3,
  ISDGLWIN = 4,
  ISRESWIN = 5
};

struct UISTATE {
  // ---- Menu item states (one per switchable item) ----
  MENUITEMTYPE MEMODNEW = ISACTIV;         // 201
  MENUITEMTYPE MEMODLOAD = ISACTIV;        // 202
  MENUITEMTYPE MEMODCHANGE = NOWDISABLED;  // 203
  MENUITEMTYPE MEMODSAVE = NOWDISABLED;    // 204
  MENUITEMTYPE MEMODSAVEAS = NOWDISABLED;  // 205
  MENUITEMTYPE MEMODWRITE = NOWDISABLED;   // 206
  MENUITEMTYPE MEMODQUIT = ISACTIV;        // 207
  MENUITEMTYPE MECOMOD = NOWDISABLED;      // 101
  MENUITEMTYPE MECOCHART = NOWDISABLED;    // 102
  MENUITEMTYPE MECOSIM = NOWDISABLED;      // 103
  MENUITEMTYPE MESYSCOND = NOWDISABLED;    // 301
  MENUITEMTYPE MEIFVAL = NOWDISABLED;      // 302
  MENUITEMTYPE MEIFDGL = NOWDISABLED;      // 303
  MENUITEMTYPE MEKONS = NOWDISABLED;       // 304
  MENUITEMTYPE MESIMOPT = ISACTIV;         // 401
  MENUITEMTYPE MESIMGO = NOWDISABLED;      // 402
  MENUITEMTYPE MECHSAVE = NOWDISABLED;     // 501
  MENUITEMTYPE MECHDEL = NOWDISABLED;      // 502
  MENUITEMTYPE MECHINFO = NOWDISABLED;     // 503
  MENUITEMTYPE MERURANGE = ISACTIV;        // 601
  MENUITEMTYPE MERUCHVAL = NOWDISABLED;    // 603
  MENUITEMTYPE MERUSTOP = NOWDISABLED;     // 604
  MENUITEMTYPE MERUSTATS = ISACTIV;        // 606
  MENUITEMTYPE MEHEBAS = ISACTIV;          // 701
  MENUITEMTYPE MEWFUNC = ISACTIV;          // 801
  MENUITEMTYPE MEWSTART = ISACTIV;         // 802
  MENUITEMTYPE MEWCOND = ISACTIV;          // 803
  MENUITEMTYPE MEWVAL = ISACTIV;           // 804
  MENUITEMTYPE MEWDGL = ISACTIV;           // 805
  MENUITEMTYPE MEWRES = ISACTIV;           // 806

  // One request from a closing list window to the frame ("MenuActiv").
  MENUITEMTYPE GITEM = ISACTIV;
  std::int16_t GMIDX = 0;

  // ---- The frame ----
  STR100 GHEADER = "Zorvek 1.6";  // first part of the window title
  bool GQUIT = false;             // the Exit command is closing the program
  platform::CursorShape GCURSOR = platform::CursorShape::ARROW;
  platform::WindowId GWINDOW = platform::NO_WINDOW;   // the frame, owner of the clipboard
  platform::WindowId GTOOLWIN = platform::NO_WINDOW;  // the function bar
  bool GTOOLVISIBLE = false;
  DISPATCHTYPE DISPATCHMODE = ISFUNCWIN;  // kind of list window last double-clicked

  // ---- Numbers of the registered messages (0 until the frame registers them) ----
  std::uint16_t WM_INFORMPOP = 0;    // "InformChief"
  std::uint16_t WM_DRAWRESULTS = 0;  // "DrawThem"
  std::uint16_t WM_START = 0;        // "Start"
  std::uint16_t WM_QUICKSTOP = 0;    // "QuickStop"
  std::uint16_t WM_VALCHANGE = 0;    // "ValueChange"
  std::uint16_t WM_COPYSIM = 0;      // "SimCopy"
  std::uint16_t WM_MODOPEN = 0;      // "ModOpen"
  std::uint16_t WM_MODSAVE = 0;      // "ModSave"
  std::uint16_t WM_CHECK = 0;        // "CheckMod"
  std::uint16_t WM_HELP = 0;         // "ZVHelp"
  std::uint16_t WM_RECTIFY = 0;      // "Rectify"
  std::uint16_t WM_OPTIMIZE = 0;     // "Optimize"
  std::uint16_t WM_MENUACTIV = 0;    // "MenuActiv"
  std::uint16_t WM_BEBLUE = 0;       // "BeBlue"
  std::uint16_t WM_FUNCCLOSE = 0;    // "FuncClose"
};

// The window part of INITALL: menu item states, title base, Exit flag, function bar.
void init_window_state(UISTATE& ui);

}  // namespace zv::ui
