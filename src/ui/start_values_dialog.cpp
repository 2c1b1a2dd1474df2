/*
 * Runs the start values dialog over *DPTR: initialise places the cursor on MAGICIDX, and Previous,
 * Next and End each go through FILLVAL. FILLVAL reads the field with GETVAL, which classifies it
 * with CHECKVALMODE, then stores the value and moves ACTINDEX. mode_ carries the outcome of the
 * last read, and REFUSED keeps the dialog on the same variable. new_random_ holds a parsed random
 * descriptor until a variable takes it; it is dropped on each new parse and in the destructor.
 */
#include "ui/start_values_dialog.h"

#include <algorithm>
#include <string>

#include "base/heap.h"
#include "base/numbers.h"
#include "session/display_strings.h"
#include "session/messages.h"
#include "session/random_values.h"
#include "ui/dialog_runner.h"

namespace zv::ui {
namespace {

using platform::ControlKind;
using platform::DialogHandle;

// True when any variable of the active model ACTMOD points at the same descriptor; release_random
// then leaves it on the heap.
bool active_holds_random(const ZVDATA& zv, const RANDDESCR* p) {
  for (const VARDESCRTYPE& v : zv.ACTMOD.VDESCR)
    if (v.RANDPTR == p) return true;
  return false;
}

// The loop's message 109 with its reason in the session's language.
void loop_fault(ZVDATA& zv, const char* german, const char* english) {
  DOMESSAGE(zv, ERRLOPINVVALUES, zv.LANGUAGE == GERMAN ? german : english, SEVERE);
}

}  // namespace

platform::DialogTemplate start_values_template() {
  platform::DialogTemplate t;
  t.name = "START VALUES";
  t.caption = "START VALUES";
  t.x = 41, t.y = 74, t.w = 182, t.h = 60;
  t.font_points = 8;
  t.controls = {
      {ControlKind::STATIC, 108, "Nr:", 6, 5, 24, 12},
      {ControlKind::STATIC_CENTER, SV_NUMBER, "", 6, 15, 22, 14, true},
      {ControlKind::STATIC, 101, "Variable:", 38, 5, 40, 12},
      {ControlKind::STATIC, SV_NAME, "", 38, 15, 51, 14, true},
      {ControlKind::STATIC, 107, "Value:", 89, 5, 40, 9},
      {ControlKind::EDIT, SV_VALUE, "", 90, 15, 79, 12},
      {ControlKind::BUTTON, SV_END, "&End", 16, 36, 40, 14},
      {ControlKind::BUTTON, SV_PREVIOUS, "&Previous", 80, 36, 40, 14},
      {ControlKind::DEFAULT_BUTTON, SV_NEXT, "&Next", 128, 36, 40, 14},
  };
  return t;
}

STARTVALDIALOG::~STARTVALDIALOG() { drop_new_random(); }

// Functions and substitutions take no typed value; every other variable type does.
bool STARTVALDIALOG::endogenous(int i) const {
  const VTYPETYPE k = zv_.DPTR->VDESCR[i].VTYPE;
  return k == VFUNC || k == VSUBST;
}

void STARTVALDIALOG::initialise(DialogHandle& dlg) {
  LTOGGLE = false;
  dlg.limit_text(SV_VALUE, 32);
  dlg.set_caption(zv_.LANGUAGE == GERMAN ? "Startwerte & Parameter" : "Startvalues & Parameters");
  // The upper bound is kept at 0 or more so the clamp has valid bounds: MAGICIDX 7 with 5
  // variables gives 4, and with no variables gives 0.
  const int last = std::max<int>(model().NOFVAR - 1, 0);
  ACTINDEX = static_cast<std::int16_t>(std::clamp<int>(zv_.MAGICIDX, 0, last));
  OUTNUM(dlg, ACTINDEX);
  WRITEITEM(dlg, SV_NAME, model().VDESCR[ACTINDEX].NAME.view());
  show_value(dlg, ACTINDEX);
}

void STARTVALDIALOG::command(DialogHandle& dlg, int id, platform::Notification what) {
  if (what != platform::Notification::CLICKED) return;
  // No value has been read yet: a press that reads nothing never refuses.
  mode_ = ValueMode::NUMBER;
  switch (id) {
    case SV_PREVIOUS:
      // At either end no read or move happens, mode_ stays NUMBER and only the name is refreshed.
      if (ACTINDEX > 0) FILLVAL(dlg, -1);
      if (mode_ != ValueMode::REFUSED) refresh_name(dlg);
      break;
    case SV_NEXT:
      if (ACTINDEX < model().NOFVAR - 1) FILLVAL(dlg, +1);
      if (mode_ != ValueMode::REFUSED) refresh_name(dlg);
      break;
    case SV_END: {
      // End stores the shown entry with step 0, and a refusal keeps the dialog open.
      FILLVAL(dlg, 0);
      if (mode_ == ValueMode::REFUSED) break;
      MODDESCR& m = model();
      for (int i = 0; i < m.NOFVAR; ++i) {
        // Every start value goes into SVECTOR; only endogenous variables stay not yet done, so
        // they are left to be computed afterwards.
        m.SVECTOR[i] = m.VDESCR[i].VSTART.DIG;
        m.VDESCR[i].YETDONE = !endogenous(i);
        m.VDESCR[i].VDEFINED = true;
      }
      // Result 0 makes DOSTARTVAL return true; Cancel's 1 makes it false.
      dlg.end(0);
      break;
    }
    case platform::IDCANCEL:
      dlg.end(1);
      break;
    default:
      break;
  }
}

void STARTVALDIALOG::refresh_name(DialogHandle& dlg) {
  WRITEITEM(dlg, SV_NAME, "            ");
  WRITEITEM(dlg, SV_NAME, model().VDESCR[ACTINDEX].NAME.view());
  // The value is selected so the next typing replaces it.
  dlg.select_all(SV_VALUE);
  dlg.set_focus(SV_VALUE);
}

void STARTVALDIALOG::OUTNUM(DialogHandle& dlg, int n) {
  std::string s = std::to_string(n);
  // A single digit gets a leading blank: 7 shows as " 7    ", 12 as "12    ".
  if (s.size() == 1) s.insert(0, " ");
  WRITEITEM(dlg, SV_NUMBER, s + "    ");
}

void STARTVALDIALOG::OUTVAL(DialogHandle& dlg, const DIGDOUBLE& D) {
  if (D.EXPO)
    WRITEITEM(dlg, SV_VALUE, PREPDIGSTR(D.DIG, 8).view());
  else
    WRITEITEM(dlg, SV_VALUE, DIGSTR(D).view());
}

void STARTVALDIALOG::show_value(DialogHandle& dlg, int i) {
  const VARDESCRTYPE& v = model().VDESCR[i];
  // A live loop on this variable wins over its random attribute, and a stored value is shown only
  // for exogenous variables.
  if (zv_.LDESCR.ON && zv_.LDESCR.REF == i)
    WRITEITEM(dlg, SV_VALUE, PLOOPSTR(zv_.LDESCR).view());
  else if (v.VATTR == ARAND)
    WRITEITEM(dlg, SV_VALUE, RANDSTR(v.RANDPTR).view());
  else if (!endogenous(i))
    OUTVAL(dlg, v.VSTART);
  else
    WRITEITEM(dlg, SV_VALUE, "endogen");
}

void STARTVALDIALOG::release_random(int i) {
  RANDDESCRPTR& p = model().VDESCR[i].RANDPTR;
  if (p && !active_holds_random(zv_, p)) PUTRANDPTR(zv_.HEAP, p);
  // The pointer is cleared in every case, so the variable no longer refers to the descriptor.
  p = nullptr;
}

void STARTVALDIALOG::drop_new_random() {
  if (new_random_) PUTRANDPTR(zv_.HEAP, new_random_);
  new_random_ = nullptr;
}

ValueMode STARTVALDIALOG::CHECKVALMODE(std::string_view typed) {
  const std::string t = without_blanks(typed);
  LOOPDESCR loop;
  bool damaged = false;
  // A loop is refused, with its message, for bad syntax, a live loop on another variable, a start
  // after the end, a range shorter than the step, or a negative step. For example, start 0, end 1
  // and step 2 fail because 1 - 0 < 2.
  if (STRLOOPP(t, loop, damaged)) {
    const LOOPDESCR& L = zv_.LDESCR;
    if (damaged) {
      loop_fault(zv_, " falsche Syntax", " invalid syntax");
    } else if (L.ON && L.REF != ACTINDEX) {
      DOMESSAGE(zv_, ERRTWOPARLOOP, "", SEVERE);
    } else if (loop.LSTART.DIG > loop.LEND.DIG) {
      DOMESSAGE(zv_, ERRLOPSTARTEND, "", SEVERE);
    } else if (loop.LEND.DIG - loop.LSTART.DIG < loop.LSTEP.DIG) {
      loop_fault(zv_, " unzul\xe4ssiges Inkrement", " invalid increment");
    } else if (loop.LSTEP.DIG < 0.0) {
      loop_fault(zv_, " Inkrement kleiner Null", " increment must be positiv");
    } else {
      // The old reference is kept here; FILLVAL sets REF to the current variable.
      loop.REF = L.REF;
      zv_.LDESCR = loop;
      return ValueMode::LOOP;
    }
    return ValueMode::REFUSED;
  }
  // Only one unattached descriptor is held at a time.
  drop_new_random();
  MSGCODE err = ERROK;
  if (STRRAND(zv_.HEAP, t, new_random_, err)) {
    if (err != ERROK) {
      drop_new_random();
      DOMESSAGE(zv_, err, " ", SEVERE);
      return ValueMode::REFUSED;
    }
    return ValueMode::RANDOM;
  }
  // Plain text is taken as a number; GETVAL checks it with MYVAL.
  return ValueMode::NUMBER;
}

void STARTVALDIALOG::GETVAL(DialogHandle& dlg, DIGDOUBLE& V, int I) {
  LTOGGLE = false;
  V.DIG = 0.0;
  DGLSTYPE typed;
  READITEM(typed, dlg, SV_VALUE);
  mode_ = CHECKVALMODE(typed.view());
  VARDESCRTYPE& v = model().VDESCR[I];
  // Only a number or a random value turns off a loop this variable owns.
  const bool was_loop = zv_.LDESCR.ON && zv_.LDESCR.REF == I;
  switch (mode_) {
    case ValueMode::NUMBER: {
      // The number is read before anything is dropped: a refused entry changes nothing.
      const std::string t = without_blanks(typed.view());
      MSGCODE res = ERROK;
      MYVAL(t, V.DIG, res);
      if (res != ERROK) {
        DOMESSAGE(zv_, res, t, SEVERE);
        mode_ = ValueMode::REFUSED;
        return;
      }
      VKNK(t, V);
      if (was_loop) zv_.LDESCR.ON = false;
      // Any random descriptor of this variable is let go before the attribute becomes normal.
      release_random(I);
      v.VATTR = ANORMAL;
      break;
    }
    case ValueMode::LOOP:
      release_random(I);
      LTOGGLE = true;
      break;
    case ValueMode::RANDOM:
      // A VDGL variable refuses a random value, and the parsed descriptor is freed.
      if (v.VTYPE == VDGL) {
        drop_new_random();
        DOMESSAGE(zv_, ERRRANDDGL, "", SEVERE);
        mode_ = ValueMode::REFUSED;
        return;
      }
      if (was_loop) zv_.LDESCR.ON = false;
      release_random(I);
      V.DIG = DISPATCHRANDOM(zv_, new_random_);
      v.RANDPTR = new_random_;
      // The variable now owns the descriptor, so it is cleared here to keep the destructor from
      // freeing it.
      new_random_ = nullptr;
      v.VATTR = ARAND;
      break;
    case ValueMode::REFUSED:
      break;
  }
}

void STARTVALDIALOG::FILLVAL(DialogHandle& dlg, int STEP) {
  VARDESCRTYPE& cur = model().VDESCR[ACTINDEX];
  if (!endogenous(ACTINDEX)) {
    // V starts from the stored start value; GETVAL zeroes its DIG, and a loop then puts LSTART
    // there.
    DIGDOUBLE V = cur.VSTART;
    GETVAL(dlg, V, ACTINDEX);
    if (mode_ == ValueMode::REFUSED) return;
    if (LTOGGLE) {
      V.DIG = zv_.LDESCR.LSTART.DIG;
      LTOGGLE = false;
      zv_.LDESCR.REF = ACTINDEX;
      cur.VATTR = ALOOP;
    }
    cur.VSTART = V;
  } else {
    // An endogenous variable reads nothing and only loses any loop or random attribute mark.
    cur.VATTR = ANORMAL;
  }
  ACTINDEX = static_cast<std::int16_t>(ACTINDEX + STEP);
  if (endogenous(ACTINDEX)) {
    // Landing on an endogenous variable that owns the loop turns the loop off.
    if (zv_.LDESCR.ON && zv_.LDESCR.REF == ACTINDEX) {
      zv_.LDESCR.ON = false;
      model().VDESCR[ACTINDEX].VATTR = ANORMAL;
    }
    WRITEITEM(dlg, SV_VALUE, "endogen");
  } else {
    show_value(dlg, ACTINDEX);
  }
  OUTNUM(dlg, ACTINDEX);
}

bool DOSTARTVAL(ZVDATA& zv, platform::Platform& platform) {
  STARTVALDIALOG proc(zv);
  return run_modal_dialog(zv, platform, start_values_template(), proc) == 0;
}

}  // namespace zv::ui
