/*
 * Runs the three modal dialogs that edit a policy table one entry at a time: system conditions,
 * value changes and equation changes. Each edits a fixed-size table of heap records through a
 * span, with working copies passed in by the caller. TableDialog keeps ACTINDEX, the entry shown,
 * and MAXINDEX, the bound stepping works up to, and implements stepping, insert and delete; its
 * subclasses set text limits and decide on End by running the table's check. Overloads of the
 * field and entry functions let one template treat CONDREC and the two change records alike.
 * DOSYSCOND, DOIFVAL and DOIFDGL report true only for an end result of 0, which only a passing
 * check gives.
 */
#include "ui/policy_dialogs.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/heap.h"
#include "base/numbers.h"
#include "session/messages.h"
#include "simulation/conditions.h"
#include "simulation/policies.h"
#include "ui/dialog_runner.h"

namespace zv::ui {
namespace {

using platform::ControlKind;
using platform::DialogHandle;
using platform::DialogTemplate;
using platform::Notification;

// ---- The three kinds of entry, seen alike ----

std::string first_field(const CONDREC& r) { return std::string(r.NAME.view()); }
std::string second_field(const CONDREC& r) { return std::string(r.CSTR.view()); }
void set_fields(CONDREC& r, std::string_view a, std::string_view b) {
  r.NAME = a;  // cut to 12 characters
  r.CSTR = b;
}
// Callers treat a null p afterwards as no memory.
void new_entry(Heap& heap, CONDREC*& p) { p = GETCOND(heap); }
void release_entry(Heap& heap, CONDREC*& p) { PUTCOND(heap, p); }

// The template overloads serve VSTATEREC and EQSTATEREC, both edited as CHAIN and STATES; CONDREC
// takes the plain overloads above.
template <class Rec>
std::string first_field(const Rec& r) {
  return std::string(r.CHAIN.view());
}
template <class Rec>
std::string second_field(const Rec& r) {
  return std::string(r.STATES.view());
}
template <class Rec>
void set_fields(Rec& r, std::string_view a, std::string_view b) {
  r.CHAIN = a;
  r.STATES = b;
}
void new_entry(Heap& heap, VSTATEREC*& p) { p = GETVSTATEREC(heap); }
void release_entry(Heap& heap, VSTATEREC*& p) { PUTVSTATEREC(heap, p); }
void new_entry(Heap& heap, EQSTATEREC*& p) { p = GETEQSTATEREC(heap); }
void release_entry(Heap& heap, EQSTATEREC*& p) { PUTEQSTATEREC(heap, p); }

// Button ids of one dialog.
struct Buttons {
  int insert, remove, previous, next;
};

// What the three dialogs share: ACTINDEX, MAXINDEX and the stepping commands.
template <class Rec>
class TableDialog : public platform::DialogProcedure {
 public:
  // The span's length fixes highest(), and so every bound the stepping uses.
  TableDialog(ZVDATA& zv, std::span<Rec*> table, Buttons buttons)
      : zv_(zv), tab_(table), buttons_(buttons) {}

  void initialise(DialogHandle& dlg) override {
    opening(dlg);
    const int first_empty = first_empty_slot();
    // MAGICIDX is clamped so no gap opens: with slots 0 to 2 filled and MAGICIDX 7 the dialog
    // starts at 3.
    ACTINDEX = std::clamp<int>(zv_.MAGICIDX, 0, std::min(first_empty, highest()));
    if (!ensure()) {
      // The end result 1 means not confirmed to the DO functions.
      dlg.end(1);  // no memory for the entry to show
      return;
    }
    MAXINDEX = std::min(first_empty_slot(), highest());
    show(dlg);
  }

  void command(DialogHandle& dlg, int id, Notification what) override {
    // Only clicks act; edit notifications are ignored.
    if (what != Notification::CLICKED) return;
    // Both Cancel buttons end with 1, so the caller discards the working table.
    if (id == POL_CANCEL || id == platform::IDCANCEL) {
      dlg.end(1);
      return;
    }
    if (id == buttons_.next) {
      next(dlg);
    } else if (id == buttons_.previous) {
      previous(dlg);
    } else if (id == buttons_.insert) {
      insert(dlg);
    } else if (id == buttons_.remove) {
      remove(dlg);
    } else if (id == POL_END || id == platform::IDOK) {
      // End returns once it closed the dialog, so nothing more touches it; a failed check falls
      // through to refocus the first edit.
      if (end_check(dlg)) return;
    } else {
      // Unknown ids leave the focus where it is.
      return;
    }
    dlg.set_focus(POL_FIRST);
  }

 protected:
  virtual void opening(DialogHandle& dlg) = 0;
  // End: true when the dialog closed.
  virtual bool end_check(DialogHandle& dlg) = 0;
  // Called when the only entry is deleted; the condition dialog beeps.
  virtual void deleted_only_entry() {}

  int highest() const { return static_cast<int>(tab_.size()) - 1; }
  // Insert shifts entries up by one, so MAXINDEX may be at most highest()-1 to leave room.
  int insert_limit() const { return highest() - 1; }
  Heap& heap() { return zv_.HEAP; }

  int first_empty_slot() const {
    for (int i = 0; i <= highest(); ++i)
      if (!tab_[i]) return i;
    // A full table gives highest()+1.
    return highest() + 1;
  }

  // A null slot counts as neither filled nor empty.
  bool both_filled(int i) const {
    return tab_[i] && !first_field(*tab_[i]).empty() && !second_field(*tab_[i]).empty();
  }
  bool both_empty(int i) const {
    return tab_[i] && first_field(*tab_[i]).empty() && second_field(*tab_[i]).empty();
  }

  // Puts a new empty entry into slot ACTINDEX when it has none; false without memory.
  bool ensure() {
    if (!tab_[ACTINDEX]) new_entry(heap(), tab_[ACTINDEX]);
    return tab_[ACTINDEX] != nullptr;
  }

  // The two edits, stripped, into the entry shown.
  void store(const DialogHandle& dlg) {
    if (!tab_[ACTINDEX]) return;
    set_fields(*tab_[ACTINDEX], STRIP(dlg.text(POL_FIRST)).view(),
               STRIP(dlg.text(POL_SECOND)).view());
  }

  void show(DialogHandle& dlg) {
    dlg.set_text(POL_FIRST, tab_[ACTINDEX] ? first_field(*tab_[ACTINDEX]) : "");
    dlg.set_text(POL_SECOND, tab_[ACTINDEX] ? second_field(*tab_[ACTINDEX]) : "");
    dlg.set_text(POL_NUMBER, std::to_string(ACTINDEX));  // OUTNUM
  }

  // Moves on, appending a new entry only after a complete one.
  void next(DialogHandle& dlg) {
    store(dlg);
    // Next stays inside the table and steps past MAXINDEX only from an entry with both fields
    // filled; at MAXINDEX 2 with one field blank it stays on 2.
    if (ACTINDEX < highest() && (both_filled(ACTINDEX) || ACTINDEX < MAXINDEX)) {
      const int former_max = MAXINDEX;
      ++ACTINDEX;
      MAXINDEX = std::max(MAXINDEX, ACTINDEX);
      // Without memory for the new slot the index and bound are rolled back, so the table is
      // unchanged.
      if (!ensure()) {
        --ACTINDEX;
        MAXINDEX = former_max;
      }
    }
    show(dlg);
  }

  // Steps back, dropping an empty last entry.
  void previous(DialogHandle& dlg) {
    // At entry 0 Previous does nothing, not even storing the edits.
    if (ACTINDEX == 0) return;
    store(dlg);
    // Only a blank last entry is released, so no gap opens inside the table.
    if (ACTINDEX == MAXINDEX && both_empty(ACTINDEX)) {
      release_entry(heap(), tab_[ACTINDEX]);
      --MAXINDEX;
    }
    --ACTINDEX;
    show(dlg);
  }

  // A new empty entry before the one shown; what was typed there is not kept.
  void insert(DialogHandle& dlg) {
    // A full table or no memory leaves everything as it was.
    if (MAXINDEX > insert_limit()) return;
    Rec* fresh = nullptr;
    new_entry(heap(), fresh);
    if (!fresh) return;
    // Copies from the top down so no pointer is overwritten before it moves.
    for (int k = MAXINDEX; k >= ACTINDEX; --k) tab_[k + 1] = tab_[k];
    tab_[ACTINDEX] = fresh;
    ++MAXINDEX;
    show(dlg);
  }

  void remove(DialogHandle& dlg) {
    // Deleting the sole entry blanks it rather than freeing it, so slot 0 keeps a record.
    if (ACTINDEX == 0 && MAXINDEX == 0) {
      if (ensure()) set_fields(*tab_[0], "", "");
      deleted_only_entry();
      show(dlg);
      return;
    }
    release_entry(heap(), tab_[ACTINDEX]);
    for (int k = ACTINDEX; k < MAXINDEX; ++k) tab_[k] = tab_[k + 1];
    // The old top slot is nulled, since its pointer was copied one down.
    tab_[MAXINDEX] = nullptr;
    --MAXINDEX;
    // Deleting the last entry shows the new last one: ACTINDEX and MAXINDEX 3 both become 2.
    if (MAXINDEX < ACTINDEX) --ACTINDEX;
    if (ACTINDEX < 0) ACTINDEX = 0;
    ensure();
    show(dlg);
  }

  // A check failed: its message with the name, then the failing entry is shown.
  void show_check_error(DialogHandle& dlg, int failed) {
    // GRESNAME was cleared before the check, so the name it holds comes from that check.
    DOMESSAGE(zv_, zv_.GERROR, zv_.GRESNAME.view(), SEVERE);
    zv_.GERROR = ERROK;
    // The failing index is clamped into the table and given a record if empty, so it can be shown.
    ACTINDEX = std::clamp(failed, 0, highest());
    ensure();
    show(dlg);
  }

  ZVDATA& zv_;
  std::span<Rec*> tab_;
  Buttons buttons_;
  int ACTINDEX = 0;
  int MAXINDEX = 0;
};

class SysCondDialog final : public TableDialog<CONDREC> {
 public:
  explicit SysCondDialog(ZVDATA& zv)
      : TableDialog(zv, zv.GCONDS, {COND_INSERT, COND_DELETE, COND_PREVIOUS, COND_NEXT}) {}

 protected:
  void opening(DialogHandle& dlg) override {
    // Names are limited to 12 characters, the length set_fields keeps for NAME.
    dlg.limit_text(POL_FIRST, 12);
    dlg.limit_text(POL_SECOND, 255);
  }

  void deleted_only_entry() override { zv_.HOST->beep(); }

  // Drops empty entries at the end, from MAXINDEX down to ACTINDEX.
  void STRIPTAB() {
    // Walks down freeing blank trailing entries and skipping null slots; with ACTINDEX 1, MAXINDEX
    // 4 and entries 3 and 4 blank, MAXINDEX ends at 2.
    int k = MAXINDEX;
    for (; k >= ACTINDEX; --k) {
      if (!tab_[k]) continue;
      if (!both_empty(k)) break;
      release_entry(heap(), tab_[k]);
    }
    // When every entry down to ACTINDEX was blank, MAXINDEX ends at ACTINDEX-1.
    MAXINDEX = k;
  }

  bool end_check(DialogHandle& dlg) override {
    store(dlg);
    STRIPTAB();
    // A blank entry before the last is refused with IFEMPTYLINE and the dialog stays open.
    if (ACTINDEX < MAXINDEX && both_empty(ACTINDEX)) {
      DOMESSAGE(zv_, IFEMPTYLINE, "", SEVERE);
      return false;
    }
    zv_.GMOD = &zv_.ACTMOD;
    zv_.GRESNAME = "";
    // The result is the failing entry's index, or negative when every condition passes.
    const std::int16_t failed = CHECKALLCONDS(zv_, zv_.GCONDS);
    if (failed >= 0) {
      // MAXINDEX is raised to the failing index so that entry can be shown and stepped to.
      MAXINDEX = std::max(MAXINDEX, static_cast<int>(failed));
      show_check_error(dlg, failed);
      return false;
    }
    // 0 is the result DOSYSCOND takes as confirmed.
    dlg.end(0);
    return true;
  }
};

// The value-change and equation-change dialogs differ only in their table,
// their texts and what a successful check clears.
template <class Rec>
class PolicyDialog final : public TableDialog<Rec> {
  using Base = TableDialog<Rec>;

 public:
  PolicyDialog(ZVDATA& zv, std::span<Rec*> table, std::string_view german, std::string_view english)
      : Base(zv, table, {IF_INSERT, IF_DELETE, IF_PREVIOUS, IF_NEXT}),
        german_(german),
        english_(english) {}

 protected:
  void opening(DialogHandle& dlg) override {
    dlg.limit_text(POL_FIRST, 128);
    dlg.limit_text(POL_SECOND, 255);
    // Cleared so the GERROR test after the check at End sees only that check's code.
    this->zv_.GERROR = ERROK;
    dlg.set_caption(this->zv_.LANGUAGE == GERMAN ? german_ : english_);
    const CONDTABTYPE& conds = this->zv_.ACTMOD.CONDTAB;
    // The model's conditions are listed as "NAME := CSTR" for reference, stopping at the first
    // null slot.
    for (int i = 0; i <= MAXCOND && conds[i]; ++i) {
      std::string line(conds[i]->NAME.view());
      line += " := ";
      line += conds[i]->CSTR.view();
      dlg.list_add(IF_CONDLIST, line);
    }
  }

  bool end_check(DialogHandle& dlg) override {
    auto& tab = this->tab_;
    int& act = this->ACTINDEX;
    int& max = this->MAXINDEX;
    this->store(dlg);
    // An incomplete entry is allowed only in the last place, where it is dropped; elsewhere End is
    // refused.
    if (!this->both_filled(act)) {
      if (act != max) {
        DOMESSAGE(this->zv_, IFEMPTYLINE, "", SEVERE);
        return false;
      }
      if (tab[act]) release_entry(this->heap(), tab[act]);  // an incomplete last entry is dropped
    }
    // A blank last entry is freed and the bound lowered by one.
    if (max >= 0 && this->both_empty(max)) {
      release_entry(this->heap(), tab[max]);
      --max;
    }
    this->zv_.GMOD = &this->zv_.ACTMOD;
    this->zv_.GRESNAME = "";
    const std::int16_t failed = check_all();
    // A negative result with an error code still counts as failed and shows entry 0.
    if (failed < 0 && this->zv_.GERROR == ERROK) {
      checked();
      dlg.end(0);
      return true;
    }
    this->show_check_error(dlg, failed < 0 ? 0 : failed);
    release_chains();  // the next check builds them again
    return false;
  }

 private:
  std::int16_t check_all();
  void checked();
  void release_chains();

  std::string_view german_, english_;
};

template <>
std::int16_t PolicyDialog<VSTATEREC>::check_all() {
  return CHECKALLVSTATES(zv_, zv_.GVSTATES);
}
template <>
std::int16_t PolicyDialog<EQSTATEREC>::check_all() {
  return CHECKALLEQSTATES(zv_, zv_.GEQSTATES);
}
// Only a checked value-change table lets runs start again.
template <>
void PolicyDialog<VSTATEREC>::checked() {
  // Only here is GNOSIMUL cleared; the equation dialog leaves it alone.
  zv_.GNOSIMUL = false;
}
template <>
void PolicyDialog<EQSTATEREC>::checked() {}
template <>
void PolicyDialog<VSTATEREC>::release_chains() {
  CLEARSINGLEVSTATES(zv_.HEAP, zv_.GVSTATES);
}
template <>
void PolicyDialog<EQSTATEREC>::release_chains() {
  CLEARSINGLEEQSTATES(zv_.HEAP, zv_.GEQSTATES);
}

using platform::ctl;

DialogTemplate make_syscond_template() {
  // Positions and sizes are in the dialog's own units, as the other templates use them.
  DialogTemplate t{"SYSCOND", "Conditions", 20, 20, 260, 110, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, "Define Conditions", 6, 4, 120, 10));
  c.push_back(ctl(ControlKind::STATIC, -1, "Nr:", 196, 4, 20, 10));
  c.push_back(ctl(ControlKind::STATIC_RIGHT, POL_NUMBER, "0", 220, 4, 30, 10));
  c.push_back(ctl(ControlKind::HLINE, -1, "", 6, 16, 248, 2));
  c.push_back(ctl(ControlKind::STATIC, -1, "Name:", 6, 24, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, POL_FIRST, "", 50, 22, 80, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Condition:", 6, 42, 40, 10));
  c.push_back(ctl(ControlKind::EDIT, POL_SECOND, "", 50, 40, 204, 12));
  c.push_back(ctl(ControlKind::BUTTON, COND_INSERT, "&Insert", 6, 70, 38, 14));
  c.push_back(ctl(ControlKind::BUTTON, COND_DELETE, "&Delete", 48, 70, 38, 14));
  c.push_back(ctl(ControlKind::BUTTON, COND_PREVIOUS, "&Previous", 90, 70, 38, 14));
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, COND_NEXT, "&Next", 132, 70, 38, 14));
  c.push_back(ctl(ControlKind::BUTTON, POL_END, "&End", 174, 70, 38, 14));
  c.push_back(ctl(ControlKind::BUTTON, POL_CANCEL, "&Cancel", 216, 70, 38, 14));
  return t;
}

// "IFVAL" and "IFDGL" share their layout; only the texts and the default differ.
DialogTemplate make_policy_template(const char* name, const char* caption, const char* headline,
                                    const char* cond_label, const char* then_label,
                                    const char* list_label, ControlKind next_kind) {
  DialogTemplate t{name, caption, 20, 20, 300, 170, "helv", 9, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, headline, 6, 4, 220, 10));
  c.push_back(ctl(ControlKind::STATIC, -1, "Nr:", 236, 4, 20, 10));
  c.push_back(ctl(ControlKind::STATIC, POL_NUMBER, "0", 260, 4, 30, 10));
  c.push_back(ctl(ControlKind::HLINE, -1, "", 6, 16, 288, 2));
  c.push_back(ctl(ControlKind::STATIC, -1, "If", 6, 24, 20, 10));
  c.push_back(ctl(ControlKind::STATIC, -1, cond_label, 30, 24, 80, 10));
  c.push_back(ctl(ControlKind::EDIT, POL_FIRST, "", 30, 34, 264, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Then", 6, 52, 20, 10));
  c.push_back(ctl(ControlKind::STATIC, -1, then_label, 30, 52, 120, 10));
  c.push_back(ctl(ControlKind::EDIT, POL_SECOND, "", 30, 62, 264, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, list_label, 6, 80, 80, 10));
  c.push_back(ctl(ControlKind::LISTBOX, IF_CONDLIST, "", 6, 90, 288, 50));
  c.push_back(ctl(ControlKind::BUTTON, IF_INSERT, "&Insert", 6, 148, 42, 14));
  c.push_back(ctl(ControlKind::BUTTON, IF_DELETE, "&Delete", 54, 148, 42, 14));
  c.push_back(ctl(ControlKind::BUTTON, IF_PREVIOUS, "&Previous", 102, 148, 42, 14));
  // next_kind makes Next the default button in IFVAL but a plain button in IFDGL.
  c.push_back(ctl(next_kind, IF_NEXT, "&Next", 150, 148, 42, 14));
  c.push_back(ctl(ControlKind::BUTTON, POL_END, "&End", 198, 148, 42, 14));
  c.push_back(ctl(ControlKind::BUTTON, POL_CANCEL, "&Cancel", 246, 148, 42, 14));
  return t;
}

}  // namespace

const DialogTemplate& SYSCOND_TEMPLATE() {
  // Built once on first use and then shared by every call.
  static const DialogTemplate t = make_syscond_template();  // immutable resource
  return t;
}

const DialogTemplate& IFVAL_TEMPLATE() {
  static const DialogTemplate t =
      make_policy_template("IFVAL", "Value Changes", "IF <Condition> THEN <Change Value>",
                           "Conditions:", "Statements:", "Conditions", ControlKind::DEFAULT_BUTTON);
  return t;
}

const DialogTemplate& IFDGL_TEMPLATE() {
  static const DialogTemplate t = make_policy_template(
      "IFDGL", "Equation Changes", "IF <Condition> THEN <Alternativ Equation>",
      "Condion:", "Alternative Equations:", "Conditions:", ControlKind::BUTTON);
  return t;
}

bool DOSYSCOND(ZVDATA& zv, platform::Platform& platform) {
  SysCondDialog proc(zv);
  return run_modal_dialog(zv, platform, SYSCOND_TEMPLATE(), proc) == 0;
}

bool DOIFVAL(ZVDATA& zv, platform::Platform& platform) {
  PolicyDialog<VSTATEREC> proc(zv, zv.GVSTATES, "Wert\xe4nderungen", "Value Changes");
  return run_modal_dialog(zv, platform, IFVAL_TEMPLATE(), proc) == 0;
}

bool DOIFDGL(ZVDATA& zv, platform::Platform& platform) {
  PolicyDialog<EQSTATEREC> proc(zv, zv.GEQSTATES, "Gleichungs\xe4nderungen", "Equation Changes");
  return run_modal_dialog(zv, platform, IFDGL_TEMPLATE(), proc) == 0;
}

}  // namespace zv::ui
