// The Policy menu: system conditions, value changes, equation changes, and the
// consistency check of the whole policy.
#include <algorithm>
#include <iterator>
#include <string>

#include "session/messages.h"
#include "simulation/conditions.h"
#include "simulation/policies.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/menu_state.h"
#include "ui/policy_dialogs.h"

namespace zv::ui {
namespace {

// Which policy table a re-check message is about.
enum class Recheck {
  VALUES_AFTER_CONDITIONS,
  EQUATIONS_AFTER_CONDITIONS,
  EQUATIONS_STILL,
  VALUES_STILL
};

// Any language other than GERMAN gets the English text.
std::string_view recheck_text(LANGUAGETYPE language, Recheck which) {
  const bool de = language == GERMAN;
  switch (which) {
    case Recheck::VALUES_AFTER_CONDITIONS:
      return de ? "Wert\xe4nderung referenziert entfernten Systemzustand. Keine Simulationen "
                  "m\xf6glich."
                : "Value Change refers to an invalid system condition. Simulation disabled.";
    case Recheck::EQUATIONS_AFTER_CONDITIONS:
      return de ? "Gleichungs\xe4nderung referenziert entfernten Systemzustand. Keine "
                  "Simulationen m\xf6glich."
                : "Equation Change refers to an invalid system condition. Simulation disabled.";
    case Recheck::EQUATIONS_STILL:
      return de ? "Gleichungs\xe4nderung referenziert weiterhin entfernten Systemzustand. Keine "
                  "Simulationen m\xf6glich."
                : "Equation Change refers still to an invalid system condition. Simulation "
                  "disabled.";
    case Recheck::VALUES_STILL:
      return de ? "Wert\xe4nderung referenziert weiterhin entfernten Systemzustand. Keine "
                  "Simulationen m\xf6glich."
                : "Value Change refers still to an invalid system condition. Simulation "
                  "disabled.";
  }
  // Reached only with a value outside the enum, which yields an empty text.
  return {};
}

// GRESNAME, two line breaks and the text; the code is the one left in GERROR.
void show_recheck(ZVDATA& zv, Recheck which) {
  std::string text(zv.GRESNAME.view());
  text += "\r\r";
  text += recheck_text(zv.LANGUAGE, which);
  // The code shown is whatever the preceding check left in GERROR.
  DOMESSAGE(zv, zv.GERROR, text, INFO);
}

// Value changes of the model compiled again against its conditions; false when one fails.
bool recheck_value_changes(ZVDATA& zv) {
  // The check reads the model through GMOD, so it is pointed at the active model first.
  zv.GMOD = &zv.ACTMOD;
  // Chains built by an earlier check are released so this check builds them again against the
  // current conditions.
  CLEARSINGLEVSTATES(zv.HEAP, zv.ACTMOD.VSTATETAB);
  // Passing needs both a negative result, no failing entry, and no error code left behind.
  return CHECKALLVSTATES(zv, zv.ACTMOD.VSTATETAB) < 0 && zv.GERROR == ERROK;
}

bool recheck_equation_changes(ZVDATA& zv) {
  zv.GMOD = &zv.ACTMOD;
  CLEARSINGLEEQSTATES(zv.HEAP, zv.ACTMOD.EQSTATETAB);
  return CHECKALLEQSTATES(zv, zv.ACTMOD.EQSTATETAB) < 0 && zv.GERROR == ERROK;
}

// The working table replaces the model's; the working table is left empty.
template <class Tab>
void take_over(Tab& working, Tab& model) {
  // Only pointers move, so the records change owner; nulling the working slots leaves each record
  // with one owner. The model's own records must be released first, as PSYSCOND does, or they are
  // no longer reachable.
  std::copy(std::begin(working), std::end(working), std::begin(model));
  std::fill(std::begin(working), std::end(working), nullptr);
}

// Names the kind of entry a consistency report is about; other kinds get no prefix.
std::string_view politic_prefix(LANGUAGETYPE language, POLITICTYPE which) {
  const bool de = language == GERMAN;
  switch (which) {
    case CONDITION:
      return de ? "Systemzustand referenziert " : "System Condition refers to ";
    case VALCHANGE:
      return de ? "Wert\xe4nderung referenziert " : "Value Change refers to ";
    case DGLCHANGE:
      return de ? "Gleichungs\xe4nderung referenziert " : "Equation Change refers to ";
    default:
      return {};
  }
}

}  // namespace

void TMAIN::PSYSCOND() {
  if (!zv_.ACTMOD.DEFINED) return;
  zv_.GERROR = ERROK;
  // The dialog edits a copy in GCONDS, so a cancel leaves the model's conditions untouched.
  CONDCOPY(zv_, zv_.ACTMOD.CONDTAB, zv_.GCONDS);
  if (zv_.GERROR != ERROK) {
    // A partial copy would lose conditions when taken over.
    DOMESSAGE(zv_, zv_.GERROR, "", SEVERE);
    zv_.GERROR = ERROK;
    CLEARCONDTAB(zv_.HEAP, zv_.GCONDS);
    return;
  }
  if (!DOSYSCOND(zv_, platform_)) {
    // Cancelled: the working copy is released.
    CLEARCONDTAB(zv_.HEAP, zv_.GCONDS);
  } else {
    zv_.PCOND = PMODIFIED;
    // The model's old conditions are released before the working pointers move in.
    CLEARCONDTAB(zv_.HEAP, zv_.ACTMOD.CONDTAB);
    take_over(zv_.GCONDS, zv_.ACTMOD.CONDTAB);
    bool start = true;
    // Both change tables are rechecked against the new conditions; either failure blocks
    // simulation.
    zv_.GNOSIMUL = false;
    if (!recheck_value_changes(zv_)) {
      show_recheck(zv_, Recheck::VALUES_AFTER_CONDITIONS);
      start = false;
      zv_.GNOSIMUL = true;
    }
    // Reset between checks so the second check is not judged failed by the first one's code.
    zv_.GERROR = ERROK;
    if (!recheck_equation_changes(zv_)) {
      show_recheck(zv_, Recheck::EQUATIONS_AFTER_CONDITIONS);
      start = false;
      zv_.GNOSIMUL = true;
    }
    zv_.GERROR = ERROK;
    // Go is enabled only when both rechecks passed.
    direct_switch(platform_, SI_GO, start);
  }
  UPDATESYSLB(ui_, platform_, zv_);
  UPDATECHILDREN();
}

void TMAIN::PIFVAL() {
  if (!zv_.ACTMOD.DEFINED) return;
  zv_.GERROR = ERROK;
  // A leftover working table is released before the copy.
  CLEARIFVAL(zv_.HEAP, zv_.GVSTATES);
  IFVALCOPY(zv_, zv_.ACTMOD.VSTATETAB, zv_.GVSTATES);
  const bool confirmed = DOIFVAL(zv_, platform_);
  // Confirmed but with an error code left: it is reported and nothing reaches the model.
  if (confirmed && zv_.GERROR != ERROK) {
    DOMESSAGE(zv_, zv_.GERROR, "", SEVERE);
  } else if (confirmed) {
    zv_.PCOND = PMODIFIED;
    IFVALCOPYALL(zv_, zv_.GVSTATES, zv_.ACTMOD.VSTATETAB);
    // Only the equation changes are rechecked here, and a failure only shows the "still" message;
    // GNOSIMUL is left as it was.
    if (!recheck_equation_changes(zv_)) show_recheck(zv_, Recheck::EQUATIONS_STILL);
  }
  // The UI resets what it has shown, so no later command reads a stale code.
  zv_.GERROR = ERROK;
  // The working table is released on every path: confirmed, failed or cancelled.
  CLEARIFVAL(zv_.HEAP, zv_.GVSTATES);
  UPDATECHILDREN();
  // TableDialog starts at MAGICIDX, so resetting it makes the next policy dialog open at entry 0.
  zv_.MAGICIDX = 0;
}

void TMAIN::PIFDGL() {
  if (!zv_.ACTMOD.DEFINED) return;
  zv_.GERROR = ERROK;
  CLEARIFDGL(zv_.HEAP, zv_.GEQSTATES);
  IFDGLCOPY(zv_, zv_.ACTMOD.EQSTATETAB, zv_.GEQSTATES);
  const bool confirmed = DOIFDGL(zv_, platform_);
  if (confirmed && zv_.GERROR != ERROK) {
    DOMESSAGE(zv_, zv_.GERROR, "", SEVERE);
  } else if (confirmed) {
    zv_.PCOND = PMODIFIED;
    IFDGLCOPYALL(zv_, zv_.GEQSTATES, zv_.ACTMOD.EQSTATETAB);
    // Mirror of PIFVAL: after equation changes only the value changes are rechecked.
    if (!recheck_value_changes(zv_)) show_recheck(zv_, Recheck::VALUES_STILL);
  }
  zv_.GERROR = ERROK;
  CLEARIFDGL(zv_.HEAP, zv_.GEQSTATES);
  UPDATECHILDREN();
  zv_.MAGICIDX = 0;
}

void TMAIN::PIFCHECK() {
  if (!zv_.ACTMOD.DEFINED) return;
  zv_.GERROR = ERROK;
  zv_.MAGICIDX = 0;
  zv_.GMOD = &zv_.ACTMOD;
  // A true result means every condition and change is consistent.
  if (CHECKPOLITICS(zv_)) {
    DOMESSAGE(zv_, IFISKONS,
              zv_.LANGUAGE == GERMAN ? " Simulationen sind m\xf6glich." : " Simulation enabled.",
              INFO);
    zv_.GNOSIMUL = false;
  } else {
    // The report names the kind and the entry; its ERRID becomes the message code.
    std::string text(politic_prefix(zv_.LANGUAGE, zv_.GPOLREPORT.WHICHONE));
    text += zv_.GPOLREPORT.THENAME.view();
    text += zv_.LANGUAGE == GERMAN ? ". Politik ist nicht konsistent."
                                   : ". Politic-definition is not consistent";
    DOMESSAGE(zv_, static_cast<MSGCODE>(zv_.GPOLREPORT.ERRID), text, SEVERE);
    zv_.GNOSIMUL = true;
  }
  zv_.GERROR = ERROK;
  UPDATESYSLB(ui_, platform_, zv_);
  // Go is enabled exactly when GNOSIMUL is false.
  direct_switch(platform_, SI_GO, !zv_.GNOSIMUL);
}

}  // namespace zv::ui
