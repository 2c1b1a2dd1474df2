/*
 * Runs the simulation options, interrupt and change-value dialogs. SimOptions edits a copy of
 * SDESCR and writes it, the absolute tolerance and the recorded flags back only when OK passes
 * every check. SimInt lists ACTMOD's current values during a run. Its Change sets MAGICIDX and
 * opens NewVal, which writes one value at that index. Each template is built on first use and run
 * through run_modal_dialog, and the entry functions turn its end code 0 or 1 into their results.
 */
#include "ui/simulation_dialogs.h"

#include <cmath>
#include <string>

#include "base/numbers.h"
#include "commands/run_options.h"
#include "model/model_builder.h"
#include "session/display_strings.h"
#include "session/messages.h"
#include "simulation/methods.h"
#include "ui/dialog_runner.h"
#include "ui/main_menu.h"
#include "ui/menu_state.h"

namespace zv::ui {
namespace {

using platform::ControlKind;
using platform::DialogHandle;
using platform::DialogTemplate;
using platform::Notification;

// Most characters a value field of the options dialog takes.
constexpr int kValueFieldLimit = 16;
// Most variables one run records: the chart list of a run has room for no more.
constexpr int kMaxRecorded = 31;
// Longest value text of a line of the interrupt list.
constexpr std::size_t kValueLineMax = 48;

// The value fields of the options dialog, in reading order, with their slots.
struct ValueField {
  int id;
  // A pointer to a DIGDOUBLE member, so one loop can show and read every field through
  // scratch_.*slot.
  DIGDOUBLE SIMDESCRTYPE::*slot;
};
constexpr ValueField kValueFields[] = {
    {OPT_TSTART, &SIMDESCRTYPE::TSTART},     {OPT_TEND, &SIMDESCRTYPE::TEND},
    {OPT_TSTEP, &SIMDESCRTYPE::TSTEP},       {OPT_MINSTEP, &SIMDESCRTYPE::MINSTEP},
    {OPT_MAXSTEP, &SIMDESCRTYPE::MAXSTEP},   {OPT_STEP, &SIMDESCRTYPE::STEP},
    {OPT_ERRRANGE, &SIMDESCRTYPE::ERRRANGE},
};

// A DIGDOUBLE in the style it was typed in: exponent form or fixed width/decimals.
std::string digdouble_text(const DIGDOUBLE& d) {
  // Exponent form goes through PREPDIGSTR with width 8; otherwise VK and NK give the fixed width
  // and decimals.
  if (d.EXPO) return std::string(STRIP(PREPDIGSTR(d.DIG, 8).view()).view());
  return std::string(STRIP(fixed_form(d.DIG, d.VK, d.NK)).view());
}

// A value with blanks removed and trailing zeros cut back to one.
std::string compact_value(double v, int maxc) {
  std::string s = without_blanks(PREPDIGSTR(v, static_cast<std::int16_t>(maxc)).view());
  // Zeros are cut only when there is no exponent, since in a form like 1.5E+10 the trailing zero
  // belongs to the exponent.
  if (s.find('E') == std::string::npos && s.find('e') == std::string::npos) THROWAWAY(s, '0');
  if (s.size() > kValueLineMax) s.resize(kValueLineMax);
  return s;
}

// ---- Options ----

class SimOptions final : public platform::DialogProcedure {
 public:
  // scratch_ is a copy of SDESCR taken when the dialog is made; fields are read into it, and
  // SDESCR changes only at the end of a successful accept.
  explicit SimOptions(ZVDATA& zv) : zv_(zv), scratch_(zv.SDESCR) {}

  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Simulationsoptionen", "Simulation Options"));
    for (const ValueField& f : kValueFields) {
      dlg.limit_text(f.id, kValueFieldLimit);
      dlg.set_text(f.id, digdouble_text(scratch_.*f.slot));  // OUTVAL
    }
    const MODDESCR& m = *zv_.GMOD;
    // Lines are added in VDESCR order, so a selected line's index is its variable's index, which
    // accept relies on.
    for (int i = 0; i < m.equation_count(); ++i) {
      dlg.list_add(OPT_RECORDED, m.VDESCR[i].NAME.view());
      if (m.VDESCR[i].REC) dlg.list_select(OPT_RECORDED, i, true);
    }
    dlg.set_check(OPT_RANGECHECK, zv_.GRCHECK);
    dlg.set_check(OPT_RELATIVE, zv_.GRELATIV);
    dlg.set_text(OPT_METHOD, method_caption(method_line(zv_)));
    dlg.limit_text(OPT_ABSTOL, kValueFieldLimit);
    dlg.set_text(OPT_ABSTOL, shortest_text(zv_.GABSTOL));
    // Called after the check boxes are set, so the field opens enabled only when uses_abs_tol
    // holds.
    enable_abs_tol(dlg);
  }

  void command(DialogHandle& dlg, int id, Notification what) override {
    if (what != Notification::CLICKED) return;
    // The two switches change ZVDATA at once, not scratch_, so Cancel leaves them as toggled.
    if (id == OPT_RANGECHECK) {
      zv_.GRCHECK = !zv_.GRCHECK;
      dlg.set_check(id, zv_.GRCHECK);
    } else if (id == OPT_RELATIVE) {
      zv_.GRELATIV = !zv_.GRELATIV;
      dlg.set_check(id, zv_.GRELATIV);
      enable_abs_tol(dlg);  // an absolute error limit is the only tolerance
    } else if (id == OPT_CANCEL || id == platform::IDCANCEL) {
      // End code 1 makes DOSIMOPTIONS return false; only accept ends with 0.
      dlg.end(1);
    } else if (id == OPT_OK || id == platform::IDOK) {
      accept(dlg);
    }
  }

 private:
  // GETVAL: reads field `id` into `value`; on a parse error shows it, selects the field.
  bool GETVAL(DialogHandle& dlg, int id, DIGDOUBLE& value) {
    const std::string text = dlg.text(id);
    double v = 0.0;
    MSGCODE res = ERROK;
    MYVAL(text, v, res);
    if (res != ERROK) {
      // The message gets the typed text after two blanks, so the bad entry is named.
      std::string extra = "  ";
      extra += text;
      DOMESSAGE(zv_, res, extra, SEVERE);
      // The zero lands only in scratch_; it reaches SDESCR only through a later accept in which
      // every field parses.
      value.DIG = 0.0;
      dlg.set_focus(id);
      dlg.select_all(id);
      return false;
    }
    VKNK(text, value);
    value.DIG = v;
    return true;
  }

  // The tolerance field can be typed in only where the method reads it.
  void enable_abs_tol(DialogHandle& dlg) {
    dlg.enable(OPT_ABSTOL, uses_abs_tol(method_line(zv_), zv_.GRELATIV));
  }

  // Reads the tolerance field into `value`: a positive number, or a message and false.
  bool read_abs_tol(DialogHandle& dlg, double& value) {
    const std::string text = dlg.text(OPT_ABSTOL);
    MSGCODE res = ERROK;
    MYVAL(text, value, res);
    // A parsed value of zero, below zero, infinite or NaN is reported as ERRVALTOOBIG; for example
    // "0" parses but fails value > 0.
    if (res == ERROK && !(value > 0.0 && std::isfinite(value))) res = ERRVALTOOBIG;
    if (res == ERROK) return true;
    DOMESSAGE(zv_, res, "  " + text, SEVERE);
    dlg.set_focus(OPT_ABSTOL);
    dlg.select_all(OPT_ABSTOL);
    return false;
  }

  void accept(DialogHandle& dlg) {
    // Stops at the first field in kValueFields order that does not parse; that field gets the
    // focus.
    for (const ValueField& f : kValueFields)
      if (!GETVAL(dlg, f.id, scratch_.*f.slot)) return;
    // The range checks run on scratch_ as a whole, after every single field has parsed.
    if (const MSGCODE code = check_sim_options(scratch_); code != ERROK) {
      DOMESSAGE(zv_, code, "", SEVERE);
      return;
    }
    // Starts at the current tolerance, so when the method does not read it, the field is not
    // parsed and GABSTOL keeps its value.
    double abs_tol = zv_.GABSTOL;
    if (uses_abs_tol(method_line(zv_), zv_.GRELATIV) && !read_abs_tol(dlg, abs_tol)) return;
    zv_.GABSTOL = abs_tol;
    // No value field, tolerance or record flag is written before this point, so any failure above
    // leaves the dialog open and those settings unchanged.
    zv_.SDESCR = scratch_;
    MODDESCR& m = *zv_.GMOD;
    // Every REC is cleared first, so the selection alone decides what is recorded.
    for (int i = 0; i < m.equation_count(); ++i) m.VDESCR[i].REC = false;
    int taken = 0;
    for (int line : dlg.list_selection(OPT_RECORDED)) {
      // At most kMaxRecorded (31) selected lines are taken, in the order list_selection gives
      // them; lines outside the model are skipped without counting.
      if (taken == kMaxRecorded) break;
      if (line >= 0 && line < m.equation_count()) {
        m.VDESCR[line].REC = true;
        ++taken;
      }
    }
    dlg.end(0);
  }

  ZVDATA& zv_;
  SIMDESCRTYPE scratch_;
};

// ---- Value dialog ----

class NewVal final : public platform::DialogProcedure {
 public:
  explicit NewVal(ZVDATA& zv) : zv_(zv) {}

  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Wert \xe4ndern", "Change Value"));
    // MAGICIDX is set by SimInt::change before this dialog opens, and it indexes ACTMOD, not GMOD.
    const int i = zv_.MAGICIDX;
    dlg.set_text(VAL_EDIT, without_blanks(PREPDIGSTR(zv_.ACTMOD.SHOLD[i], 9).view()));
    dlg.set_text(VAL_NAME, zv_.ACTMOD.VDESCR[i].NAME.view());
  }

  void command(DialogHandle& dlg, int id, Notification what) override {
    if (what != Notification::CLICKED) return;
    if (id == VAL_CANCEL || id == platform::IDCANCEL) {
      dlg.end(1);
    } else if (id == VAL_OK || id == platform::IDOK) {
      double v = 0.0;
      MSGCODE res = ERROK;
      MYVAL(dlg.text(VAL_EDIT), v, res);
      if (res != ERROK) {
        DOMESSAGE(zv_, res, "", SEVERE);
        return;
      }
      // Written both to SHOLD, which the interrupt list shows, and to MYVEC, so both hold the new
      // value.
      zv_.ACTMOD.SHOLD[zv_.MAGICIDX] = v;
      zv_.ACTMOD.MYVEC[zv_.MAGICIDX] = v;
      dlg.end(0);
    }
  }

 private:
  ZVDATA& zv_;
};

// ---- Interrupt dialog ----

class SimInt final : public platform::DialogProcedure {
 public:
  SimInt(ZVDATA& zv, platform::Platform& platform) : zv_(zv), platform_(platform) {}

  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Simulationseingriff", "Simulation Interrupt"));
    UPDATEVALUES(dlg);
  }

  void command(DialogHandle& dlg, int id, Notification what) override {
    // A double-click on a line acts as Change; it is tested before the click filter because it is
    // not a CLICKED notification.
    if (id == INT_VALUES && what == Notification::DOUBLECLICK) {
      change(dlg);
    } else if (what != Notification::CLICKED) {
      return;
    } else if (id == INT_CONTINUE || id == platform::IDCANCEL || id == platform::IDOK) {
      // Continue, Enter and Escape all end with 0, which lets the run go on; only End gives 1.
      dlg.end(0);
    } else if (id == INT_END) {
      dlg.end(1);
    } else if (id == INT_CHANGE) {
      change(dlg);
    }
  }

 private:
  bool loop_variable(int i) const { return zv_.LDESCR.ON && i == zv_.LDESCR.REF; }

  // Lists every variable with its current value (the loop text for the loop's own).
  void UPDATEVALUES(DialogHandle& dlg) {
    dlg.list_clear(INT_VALUES);
    const MODDESCR& m = zv_.ACTMOD;
    // Lists ACTMOD's NOFVAR variables in order, so a line's index equals the variable index that
    // change uses.
    for (int i = 0; i < m.NOFVAR; ++i) {
      std::string line(m.VDESCR[i].NAME.view());
      line += " = ";
      line += loop_variable(i) ? std::string(PLOOPSTR(zv_.LDESCR).view())
                               : compact_value(m.SHOLD[i], 7);
      dlg.list_add(INT_VALUES, line);
    }
  }

  // Change on the selected line: computed, loop and random values are refused.
  void change(DialogHandle& dlg) {
    const int i = dlg.list_current(INT_VALUES);
    // Any index outside 0..NOFVAR-1 is ignored.
    if (i < 0 || i >= zv_.ACTMOD.NOFVAR) return;
    // MAGICIDX is set before the checks, so it names the chosen variable even when the change is
    // refused.
    zv_.MAGICIDX = static_cast<std::int16_t>(i);
    const VARDESCRTYPE& v = zv_.ACTMOD.VDESCR[i];
    // Refusals are INFO messages and leave the interrupt dialog open.
    if (v.VTYPE == VFUNC || v.VTYPE == VSUBST) {
      DOMESSAGE(zv_, ERRENDOGENVAR, "", INFO);
    } else if (loop_variable(i)) {
      DOMESSAGE(zv_, ERRPARLOOP, "", INFO);
    } else if (v.RANDPTR) {
      DOMESSAGE(zv_, ERRRANDVAR, "", INFO);
    } else {
      // DONEWVAL's result is not used: the list is rebuilt either way, and because rebuilding
      // clears it, the selection is put back on line i.
      DONEWVAL(zv_, platform_);
      UPDATEVALUES(dlg);
      dlg.list_set_current(INT_VALUES, i);
    }
  }

  ZVDATA& zv_;
  platform::Platform& platform_;
};

using platform::ctl;

DialogTemplate make_options_template() {
  DialogTemplate t{"SIMULATION OPTIONS", "Simulation Options", 20, 20, 250, 204, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::GROUPBOX, -1, "Duration:", 6, 4, 112, 62));
  c.push_back(ctl(ControlKind::STATIC, -1, "Start:", 12, 18, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_TSTART, "", 56, 16, 56, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "End:", 12, 32, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_TEND, "", 56, 30, 56, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Record:", 12, 46, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_TSTEP, "", 56, 44, 56, 12));
  c.push_back(ctl(ControlKind::GROUPBOX, -1, "Step Control:", 6, 70, 112, 90));
  c.push_back(ctl(ControlKind::STATIC, -1, "Minimal :", 12, 84, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_MINSTEP, "", 56, 82, 56, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Maximal:", 12, 98, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_MAXSTEP, "", 56, 96, 56, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Start:", 12, 112, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_STEP, "", 56, 110, 56, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Max. Error:", 12, 128, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_ERRRANGE, "", 56, 126, 56, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Abs. Tol.:", 12, 142, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, OPT_ABSTOL, "", 56, 140, 56, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, OPT_RANGECHECK, "Range check", 10, 166, 100, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, OPT_RELATIVE, "Error relative", 10, 180, 100, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Recorded Variables", 126, 6, 118, 10));
  c.push_back(ctl(ControlKind::MULTI_LISTBOX, OPT_RECORDED, "", 126, 18, 118, 118));
  c.push_back(ctl(ControlKind::STATIC, -1, "Method:", 126, 142, 118, 10));
  c.push_back(ctl(ControlKind::STATIC, OPT_METHOD, "", 126, 152, 118, 10));
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, OPT_OK, "&Ok", 130, 180, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, OPT_CANCEL, "&Cancel", 190, 180, 50, 14));
  return t;
}

DialogTemplate make_simint_template() {
  DialogTemplate t{"SIMINT", "Simulation Interrupt", 30, 30, 200, 150, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, "Current Values:", 6, 6, 120, 10));
  c.push_back(ctl(ControlKind::LISTBOX, INT_VALUES, "", 6, 18, 130, 124));
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, INT_CONTINUE, "&Continue", 144, 18, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, INT_END, "&End", 144, 38, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, INT_CHANGE, "&Change", 144, 58, 50, 14));
  return t;
}

DialogTemplate make_valchange_template() {
  DialogTemplate t{"VALCHANGE", "Change Value", 40, 40, 160, 66, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, "Variable:", 6, 8, 36, 10));
  c.push_back(ctl(ControlKind::STATIC, VAL_NAME, "", 44, 8, 110, 10));
  c.push_back(ctl(ControlKind::EDIT, VAL_EDIT, "", 6, 24, 148, 12));
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, VAL_OK, "&Ok", 24, 46, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, VAL_CANCEL, "&Cancel", 86, 46, 50, 14));
  return t;
}

}  // namespace

// Built once on the first call; later calls return the same object.
const DialogTemplate& SIMULATION_OPTIONS_TEMPLATE() {
  static const DialogTemplate t = make_options_template();  // immutable resource
  return t;
}

const DialogTemplate& SIMINT_TEMPLATE() {
  static const DialogTemplate t = make_simint_template();
  return t;
}

const DialogTemplate& VALCHANGE_TEMPLATE() {
  static const DialogTemplate t = make_valchange_template();
  return t;
}

bool uses_abs_tol(std::uint8_t LINE, bool RELATIVE) {
  const Method& m = method_at(LINE);
  // True only with relative error and an adaptive method that has a make function; otherwise the
  // tolerance field is disabled and not read.
  return RELATIVE && m.adaptive && m.make != nullptr;
}

bool DOSIMOPTIONS(ZVDATA& zv, platform::Platform& platform) {
  SimOptions proc(zv);
  // True only when accept ended the dialog with 0.
  return run_modal_dialog(zv, platform, SIMULATION_OPTIONS_TEMPLATE(), proc) == 0;
}

bool run_interrupt_dialog(ZVDATA& zv, platform::Platform& platform) {
  SimInt proc(zv, platform);
  // End (code 1) turns a running simulation into USERSTOP; under any other SIMMODE, or on
  // Continue, the mode stays as it is. The result is always true.
  if (run_modal_dialog(zv, platform, SIMINT_TEMPLATE(), proc) == 1 && zv.SIMMODE == RUNNING)
    zv.SIMMODE = USERSTOP;
  return true;
}

bool DONEWVAL(ZVDATA& zv, platform::Platform& platform) {
  NewVal proc(zv);
  run_modal_dialog(zv, platform, VALCHANGE_TEMPLATE(), proc);
  // Always false, whatever the user chose; a change shows only in SHOLD and MYVEC.
  return false;
}

}  // namespace zv::ui
