/*
 * Runs the modal dialog in which the equations of a model are typed or changed. NEWMODDIALOG shows
 * one slot of the model's DGLTAB at a time. ACTINDEX is the shown slot and MAXINDEX the last slot
 * in the list, and the buttons move, insert or delete slots with store always saving the edit
 * first. End drops a trailing empty slot, compiles every equation and rejects duplicate result
 * names or a failing stack check. Any refusal frees the compiled equations and keeps the dialog
 * open on the slot at fault; otherwise the variables are sorted and the start vectors are filled.
 */
#include "ui/model_dialog.h"

#include <algorithm>
#include <string>

#include "base/heap.h"
#include "base/numbers.h"
#include "model/model_builder.h"
#include "session/messages.h"
#include "ui/dialog_runner.h"

namespace zv::ui {
namespace {

using platform::ControlKind;
using platform::DialogHandle;

// True when the active model still refers to the compiled equation p.
bool active_holds(const ZVDATA& zv, const CSTABTYPE* p) {
  // Both CSPSHADOW and CSPTAB of the active model are searched, so an equation shared with it is
  // never given back to the heap while still in use.
  const MODDESCR& a = zv.ACTMOD;
  return std::find(std::begin(a.CSPSHADOW), std::end(a.CSPSHADOW), p) != std::end(a.CSPSHADOW) ||
         std::find(std::begin(a.CSPTAB), std::end(a.CSPTAB), p) != std::end(a.CSPTAB);
}

// Strips spaces only; a string of spaces alone becomes empty. The result views into s.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

platform::DialogTemplate new_model_template() {
  platform::DialogTemplate t;
  t.name = "NEW MODEL";
  t.caption = "NEW MODEL";
  // The labels use literal ids 101, 103 and 112 that the dialog code never addresses. NM_NEXT is
  // the default button, so Enter moves on to the next slot.
  t.x = 22, t.y = 43, t.w = 237, t.h = 90;
  t.font_points = 9;
  t.controls = {
      {ControlKind::STATIC, 101, "Name: ", 4, 14, 26, 12},
      {ControlKind::EDIT, NM_NAME, "", 37, 12, 90, 12},
      {ControlKind::STATIC, 103, "Equation:", 3, 33, 32, 12},
      {ControlKind::EDIT, NM_EQUATION, "", 37, 31, 194, 12},
      {ControlKind::STATIC, 112, "Number: ", 137, 12, 27, 12},
      {ControlKind::STATIC_RIGHT, NM_NUMBER, "", 167, 13, 19, 8},
      {ControlKind::BUTTON, NM_INSERT, "&Insert", 36, 48, 40, 14},
      {ControlKind::BUTTON, NM_DELETE, "&Delete", 84, 48, 40, 14},
      {ControlKind::BUTTON, NM_PREVIOUS, "&Previous", 148, 48, 40, 14},
      {ControlKind::BUTTON, NM_END, "&End", 37, 68, 40, 14},
      {ControlKind::BUTTON, NM_CANCEL, "&Cancel", 84, 68, 40, 14},
      {ControlKind::DEFAULT_BUTTON, NM_NEXT, "&Next", 148, 68, 40, 14},
  };
  return t;
}

std::string_view equation_result_name(std::string_view text) {
  // Example: "  x. = y+1" gives "  x. " before '=', which trims to "x." and loses the trailing
  // '.', so the name is "x". Text without '=' gives an empty name, and the result views into text.
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view name = trimmed(text.substr(0, eq));
  if (!name.empty() && (name.back() == '.' || name.back() == '&' || name.back() == ':'))
    name = trimmed(name.substr(0, name.size() - 1));
  return name;
}

void NEWMODDIALOG::initialise(DialogHandle& dlg) {
  MODDESCR& m = model();
  dlg.limit_text(NM_NAME, FSMODNAME);
  dlg.limit_text(NM_EQUATION, 255);
  const bool german = zv_.LANGUAGE == GERMAN;
  if (zv_.NEWMODFLG) {
    dlg.set_caption(german ? "Modell definieren" : "Define Model");
  } else {
    dlg.set_caption(german ? "Modell \xe4ndern" : "Change Model");
    // Only a change clears the five counts; a new model keeps the counts it came with.
    m.NOFVAR = m.NOFDGL = m.NOFFUNC = m.NOFDIFF = m.NOFSUBST = 0;
  }
  // A new model starts with the name "nomod".
  WRITEITEM(dlg, NM_NAME, zv_.NEWMODFLG ? std::string_view("nomod") : m.MNAME.view());
  // MAXINDEX becomes the first empty slot below MAXDGL, or MAXDGL when there is none. Example:
  // slots 0..2 filled gives 3, an empty slot ready for the next equation.
  MAXINDEX = MAXDGL;
  for (int i = 0; i < MAXDGL; ++i)
    if (m.DGLTAB[i].empty()) {
      MAXINDEX = static_cast<std::int16_t>(i);
      break;
    }
  // A caller's index beyond the list would show a slot no button can reach.
  ACTINDEX = static_cast<std::int16_t>(std::clamp<int>(zv_.MAGICIDX, 0, MAXINDEX));
  WRITEITEM(dlg, NM_EQUATION, m.DGLTAB[ACTINDEX].view());
  OUTNUM(dlg, ACTINDEX);
}

void NEWMODDIALOG::command(DialogHandle& dlg, int id, platform::Notification what) {
  // Only clicks count. Cancel and the platform's IDCANCEL both end with MODEL_CANCELLED.
  if (what != platform::Notification::CLICKED) return;
  switch (id) {
    case NM_PREVIOUS:
      previous(dlg);
      break;
    case NM_NEXT:
      next(dlg);
      break;
    case NM_INSERT:
      insert(dlg);
      break;
    case NM_DELETE:
      remove(dlg);
      break;
    case NM_END:
      end(dlg);
      break;
    case NM_CANCEL:
    case platform::IDCANCEL:
      dlg.end(MODEL_CANCELLED);
      break;
    default:
      break;
  }
}

void NEWMODDIALOG::OUTNUM(DialogHandle& dlg, int n) {
  WRITEITEM(dlg, NM_NUMBER, std::to_string(n));
}

void NEWMODDIALOG::store(DialogHandle& dlg) {
  DGLSTYPE text;
  READITEM(text, dlg, NM_EQUATION);
  // Writes the shown slot trimmed, so every move first keeps what was typed.
  model().DGLTAB[ACTINDEX] = trimmed(text.view());
}

void NEWMODDIALOG::show_current(DialogHandle& dlg) {
  WRITEITEM(dlg, NM_EQUATION, model().DGLTAB[ACTINDEX].view());
  OUTNUM(dlg, ACTINDEX);
  dlg.set_focus(NM_EQUATION);
}

void NEWMODDIALOG::previous(DialogHandle& dlg) {
  if (ACTINDEX > 0) {
    store(dlg);
    // Leaving an empty last slot shrinks the list. Example: ACTINDEX 4 = MAXINDEX 4 with slot 4
    // empty gives MAXINDEX 3 and ACTINDEX 3. At slot 0 nothing is stored.
    if (model().DGLTAB[ACTINDEX].empty() && ACTINDEX == MAXINDEX) --MAXINDEX;
    --ACTINDEX;
    show_current(dlg);
  }
  dlg.set_focus(NM_EQUATION);
}

void NEWMODDIALOG::next(DialogHandle& dlg) {
  if (ACTINDEX < MAXDGL) {
    store(dlg);
    // Next stops on an empty slot at or past the end, so at most one blank slot follows the
    // equations. Example: slot 3 = MAXINDEX filled gives ACTINDEX 4 and MAXINDEX 4.
    if (!(model().DGLTAB[ACTINDEX].empty() && ACTINDEX >= MAXINDEX)) {
      ++ACTINDEX;
      MAXINDEX = std::max(MAXINDEX, ACTINDEX);
      show_current(dlg);
    }
  }
  dlg.set_focus(NM_EQUATION);
}

void NEWMODDIALOG::insert(DialogHandle& dlg) {
  // Requires MAXINDEX < MAXDGL so that k + 1 stays inside the table.
  if (MAXINDEX >= MAXDGL) return;
  store(dlg);
  MODDESCR& m = model();
  // Copies from the top down so no slot is overwritten before it moves. Example: ACTINDEX 1,
  // MAXINDEX 3 copies 3→4, 2→3, 1→2 and then clears slot 1.
  for (int k = MAXINDEX; k >= ACTINDEX; --k) m.DGLTAB[k + 1] = m.DGLTAB[k];
  ++MAXINDEX;
  m.DGLTAB[ACTINDEX].clear();
  WRITEITEM(dlg, NM_EQUATION, "");
  dlg.set_focus(NM_EQUATION);
}

void NEWMODDIALOG::remove(DialogHandle& dlg) {
  MODDESCR& m = model();
  // The single slot is only cleared, never dropped, so the list always keeps slot 0.
  if (ACTINDEX == 0 && MAXINDEX == 0) {
    m.DGLTAB[0].clear();
    WRITEITEM(dlg, NM_EQUATION, "");
    dlg.set_focus(NM_EQUATION);
    return;
  }
  // Shifts the later slots down and clears the old last one. Example: ACTINDEX 3 = MAXINDEX 3
  // gives MAXINDEX 2, and ACTINDEX follows to 2.
  for (int k = ACTINDEX; k < MAXINDEX; ++k) m.DGLTAB[k] = m.DGLTAB[k + 1];
  m.DGLTAB[MAXINDEX].clear();
  --MAXINDEX;
  if (ACTINDEX > MAXINDEX) --ACTINDEX;
  show_current(dlg);
}

void NEWMODDIALOG::release_compiled() {
  for (CSPTRTYPE& p : model().CSPTAB) {
    if (p && !active_holds(zv_, p)) PUTCSPTR(zv_.HEAP, p);
    // Every slot is nulled whether or not it was freed, so a later call frees nothing twice.
    p = nullptr;
  }
}

void NEWMODDIALOG::refuse_at(DialogHandle& dlg, int i, MSGCODE code, std::string_view extra) {
  ACTINDEX = static_cast<std::int16_t>(i);
  WRITEITEM(dlg, NM_EQUATION, model().DGLTAB[i].view());
  DOMESSAGE(zv_, code, extra, SEVERE);
  OUTNUM(dlg, i);
  dlg.set_focus(NM_EQUATION);
  // GERROR is cleared so the next End starts clean. No dlg.end is called, so the dialog stays open
  // at slot i.
  zv_.GERROR = ERROK;
}

bool NEWMODDIALOG::compile_all(DialogHandle& dlg) {
  MODDESCR& m = model();
  release_compiled();
  m.NOFVAR = 0;
  zv_.GERROR = ERROK;
  for (int i = 0; i <= MAXINDEX; ++i) {
    // PROCUFUNC returns 0 for success. PROCU_BADNUMBER adds the name from GRESNAME, and a positive
    // r is a syntax position turned into text.
    const std::int16_t r = PROCUFUNC(zv_, m.DGLTAB[i], m.CSPTAB[i]);
    if (r == 0) continue;
    const MSGCODE code = procufunc_message(r, zv_.GERROR);
    std::string extra;
    if (r == PROCU_BADNUMBER) extra = zv_.GRESNAME.view();
    if (r > 0) extra = syntax_position_text(zv_.LANGUAGE, r);
    release_compiled();
    refuse_at(dlg, i, code, extra);
    return false;
  }
  // The hidden states of smooth and the delays follow the equations as typed.
  if (const BuildOutcome h = compile_hidden_equations(zv_, m, MAXINDEX + 1); h.code != ERROK) {
    release_compiled();
    refuse_at(dlg, h.equation, h.code, "");
    return false;
  }
  return true;
}

std::int16_t NEWMODDIALOG::CHECKRESVARS() const {
  const MODDESCR& m = *zv_.DPTR;
  // Compares pairs over the compiled CSPTAB of the DPTR model, skipping null entries. It returns
  // the later slot j of the first pair found; 0 means no duplicate, since j is at least 1.
  for (int i = 0; i < MAXINDEX; ++i)
    for (int j = i + 1; j <= MAXINDEX; ++j)
      if (m.CSPTAB[i] && m.CSPTAB[j] && m.CSPTAB[i]->RESNAME == m.CSPTAB[j]->RESNAME)
        return static_cast<std::int16_t>(j);
  return 0;
}

void NEWMODDIALOG::end(DialogHandle& dlg) {
  MODDESCR& m = model();
  store(dlg);
  // Only the last slot is tested for being empty. An empty list ends with MODEL_EMPTY and compiles
  // nothing.
  if (m.DGLTAB[MAXINDEX].empty()) {
    if (MAXINDEX == 0) {
      dlg.end(MODEL_EMPTY);
      return;
    }
    --MAXINDEX;
    // The shown slot may be the one just dropped; keep it inside the list.
    if (ACTINDEX > MAXINDEX) ACTINDEX = MAXINDEX;
  }
  DGLSTYPE name;
  READITEM(name, dlg, NM_NAME);
  m.MNAME = name.view();
  if (!compile_all(dlg)) return;
  if (const std::int16_t j = CHECKRESVARS(); j > 0) {
    // The name is copied before release_compiled nulls CSPTAB[j].
    const std::string twice(m.CSPTAB[j]->RESNAME.view());
    release_compiled();
    refuse_at(dlg, j, ERRINVREDEF, twice);
    return;
  }
  // Both sorts come before COMSTACKCHECK, whose GDGL is read in variable order.
  VSORT(m);
  CSSORT(m);
  zv_.GERROR = ERROK;
  if (const MSGCODE code = COMSTACKCHECK(zv_, m); code != ERROK) {
    // GDGL counts equations in variable order; show the text that defines it.
    int at = ACTINDEX;
    // GDGL is clamped to 0..MAXVAR before it indexes VDESCR. The loop keeps the last slot defining
    // the culprit, or ACTINDEX when none does.
    const std::string culprit(m.VDESCR[std::clamp<int>(zv_.GDGL, 0, MAXVAR)].NAME.view());
    for (int i = 0; i <= MAXINDEX; ++i)
      if (equation_result_name(m.DGLTAB[i].view()) == culprit) at = i;
    release_compiled();
    refuse_at(dlg, at, code, "");
    return;
  }
  // Only a change of model brings its start values over.
  if (!zv_.NEWMODFLG) UPDATESTARTVAL(zv_);
  for (int i = 0; i < m.NOFVAR; ++i) m.SVECTOR[i] = m.VDESCR[i].VSTART.DIG;
  // MYVEC receives the whole SVECTOR, including entries past NOFVAR.
  std::copy(std::begin(m.SVECTOR), std::end(m.SVECTOR), std::begin(m.MYVEC));
  dlg.end(MODEL_ACCEPTED);
}

int DOMODEL(ZVDATA& zv, platform::Platform& platform) {
  // The handler lives on the stack for the modal run only. The return value is the code passed to
  // dlg.end.
  NEWMODDIALOG proc(zv);
  return run_modal_dialog(zv, platform, new_model_template(), proc);
}

}  // namespace zv::ui
