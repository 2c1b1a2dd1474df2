// The frame's commands for its list windows: opening each one, reopening those a
// model file saved as shown, asking them for their placement, repainting them.
#include <memory>

#include "session/results_table.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/menu_state.h"

namespace zv::ui {
namespace {

// The Window menu item state of each kind.
constexpr MENUITEMTYPE UISTATE::*kItemStates[NOFCHILDREN] = {
    &UISTATE::MEWFUNC, &UISTATE::MEWSTART, &UISTATE::MEWCOND,
    &UISTATE::MEWVAL,  &UISTATE::MEWDGL,   &UISTATE::MEWRES,
};

bool shown_mode(WINMODETYPE mode) { return mode == ISOPEN || mode == ISICON || mode == ISFULL; }

// The state a window opens in: the saved form's shown state, else open.
WINMODETYPE opening_mode(WINMODETYPE mode) {
  if (mode == WASICON || mode == ISICON) return ISICON;
  if (mode == WASFULL || mode == ISFULL) return ISFULL;
  return ISOPEN;
}

// Command 801 + c: shows the list window of kind c unless it is shown already.
void open_list_window(TMAIN& frame, CHILDTYPE c) {
  ZVDATA& zv = frame.zv();
  UISTATE& ui = frame.ui();
  CHILDWINDOWS& children = frame.children();
  WINDESCRTYPE& w = zv.ACTMOD.WINTAB[c + 1];
  // Whether a window is really there decides, not its state: a model file may
  // carry a shown state for a window this session never opened.
  if (!children.shown(c)) {
    w.WMODE = opening_mode(w.WMODE);
    if (c == CHRES) zv.PD.FILLPOINTER = 0;
    CHILDRECORD& rec = children.RECORDS[c];
    if (!rec.WIN) rec.WIN = std::make_unique<TCHILD>(frame, c);
    const WINDESCRTYPE WREC = w;
    if (rec.WIN->INIT(child_title(c, zv.LANGUAGE), WREC)) {
      ui.*kItemStates[c] = NOWDISABLED;
      ITEMONOFF(frame.platform(), ui.*kItemStates[c], W_FUNC + c);
      if (c == CHRES) zv.GRESWIN = static_cast<std::uintptr_t>(rec.WIN->window());
    } else {
      w.WMODE = ISCLOSE;
    }
  } else if (c == CHRES) {
    frame.platform().beep();
  }
  if (c == CHRES) {
    zv.GCLEARALL = false;
    CLEARRESULTBOX(zv);
  }
}

}  // namespace

void TMAIN::WOPENFUNC() { open_list_window(*this, CHFUNC); }
void TMAIN::WOPENSVAL() { open_list_window(*this, CHSTART); }
void TMAIN::WOPENCOND() { open_list_window(*this, CHCOND); }
void TMAIN::WOPENVAL() { open_list_window(*this, CHVAL); }
void TMAIN::WOPENDGL() { open_list_window(*this, CHDGL); }
void TMAIN::WOPENRES() { open_list_window(*this, CHRES); }

void TMAIN::OPENCHILDREN() {
  for (int k = 1; k <= NOFCHILDREN; ++k) {
    const WINMODETYPE mode = zv_.ACTMOD.WINTAB[k].WMODE;
    if (mode == WASOPEN || mode == WASICON || mode == WASFULL) command(W_FUNC + k - 1);
  }
}

void TMAIN::RECTIFY() {
  for (int k = 1; k <= NOFCHILDREN; ++k) {
    const WINMODETYPE mode = zv_.ACTMOD.WINTAB[k].WMODE;
    // A maximised start-values window keeps the placement it had before.
    const bool asked = k == 2 ? (mode == ISOPEN || mode == ISICON) : shown_mode(mode);
    const TCHILD* win = children_.shown(static_cast<CHILDTYPE>(k - 1));
    if (asked && win) platform_.send_message(win->window(), ui_.WM_RECTIFY, 0, 0);
  }
}

void TMAIN::WOPTIMIZE() {
  for (int k = 1; k <= NOFCHILDREN; ++k) {
    const TCHILD* win = children_.shown(static_cast<CHILDTYPE>(k - 1));
    if (win && shown_mode(zv_.ACTMOD.WINTAB[k].WMODE))
      platform_.send_message(win->window(), ui_.WM_OPTIMIZE, 0, 0);
  }
}

void TMAIN::UPDATECHILDREN() {
  for (int c = 0; c < NOFCHILDREN; ++c)
    if (const TCHILD* win = children_.shown(static_cast<CHILDTYPE>(c)))
      platform_.invalidate(win->window());
  if (children_.TOOLDLG && children_.TOOLDLG->window() != platform::NO_WINDOW)
    platform_.invalidate(children_.TOOLDLG->window());
}

}  // namespace zv::ui
