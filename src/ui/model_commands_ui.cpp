// The Model menu's commands on the frame: define, change, load, save, write and
// the recent models, with the flows between the model, start-value and file
// dialogs. Every flow works on a separate model record; the active model is
// replaced only when the new one is complete and its start values compute.
#include <string>

#include "commands/batch_run.h"
#include "commands/model_commands.h"
#include "files/configuration.h"
#include "files/model_file.h"
#include "files/model_report.h"
#include "files/readable_model.h"
#include "model/model_builder.h"
#include "session/display_strings.h"
#include "session/messages.h"
#include "simulation/equation_groups.h"
#include "simulation/policies.h"
#include "ui/command_ids.h"
#include "ui/dialog_runner.h"
#include "ui/file_dialog.h"
#include "ui/info_box.h"
#include "ui/main_frame.h"
#include "ui/menu_state.h"
#include "ui/model_dialog.h"
#include "ui/recent_models.h"
#include "ui/start_values_dialog.h"

namespace zv::ui {
namespace {

// The message of a policy that does not check: simulation is not offered.
void show_policy_failure(ZVDATA& zv) {
  std::string extra(zv.GRESNAME.view());
  extra += ".\r\r";
  extra += zv.LANGUAGE == GERMAN ? "\xdc"
                                   "berpr\xfc"
                                   "fen Sie die Politik ! Keine Simulationen m\xf6glich."
                                 : "Check the politic-section ! Simulation disabled.";
  DOMESSAGE(zv, static_cast<MSGCODE>(zv.GPOLREPORT.ERRID), extra, INFO);
}

// Computes the start values of functions and substitutions of *DPTR; on failure
// shows why and leaves GERROR 0.
bool start_values_compute(ZVDATA& zv) {
  RESETFUNCVALUES(*zv.DPTR);
  RESETSUBST(*zv.DPTR);
  zv.GMOD = zv.DPTR;
  if (CALCENDOGEN(zv) == ERROK) return true;
  DOMESSAGE(zv, zv.GERROR, start_value_failure_text(zv).view(), SEVERE);
  zv.GERROR = ERROK;
  return false;
}

// The equation text that defines variable `var` of m, so that the model dialog
// reopens there; 0 when no text defines it.
std::int16_t equation_of_variable(const MODDESCR& m, int var) {
  if (var < 0 || var >= m.NOFVAR) return 0;
  for (int k = 0; k <= MAXDGL; ++k)
    if (!m.DGLTAB[k].empty() &&
        equation_result_name(m.DGLTAB[k].view()) == m.VDESCR[var].NAME.view())
      return static_cast<std::int16_t>(k);
  return 0;
}

// Start is offered exactly when the active model's policy checks.
void check_policy_of_active(ZVDATA& zv, platform::Platform& platform) {
  zv.GMOD = &zv.ACTMOD;
  if (CHECKPOLITICS(zv)) {
    zv.GNOSIMUL = false;
    direct_switch(platform, SI_GO, true);
  } else {
    show_policy_failure(zv);
    zv.GNOSIMUL = true;
    direct_switch(platform, SI_GO, false);
  }
}

// Asks whether the equations of a new model, typed but not yet given start values,
// may be thrown away; true for Yes.
bool discard_typed_model(ZVDATA& zv, platform::Platform& platform) {
  const bool german = zv.LANGUAGE == GERMAN;
  return show_box(zv, platform,
                  german ? "Die eben eingegebenen Gleichungen verwerfen?"
                         : "Discard the equations just typed?",
                  german ? "Neues Modell" : "New Model", platform::MessageIcon::QUESTION,
                  platform::MessageButtons::YES_NO) == platform::MessageAnswer::YES;
}

// Defines or changes the model (NEWMODFLG tells which) through the model and
// start-value dialogs; true when the result became the active model.
bool edit_model(ZVDATA& zv, platform::Platform& platform) {
  const LOOPDESCR loop_before = zv.LDESCR;
  const bool new_model = zv.NEWMODFLG;
  if (!begin_model_build(zv, !zv.NEWMODFLG)) {
    DOMESSAGE(zv, zv.GERROR, "", SEVERE);
    zv.GERROR = ERROK;
    return false;
  }
  // Window placement survives a new model.
  std::copy(std::begin(zv.ACTMOD.WINTAB), std::end(zv.ACTMOD.WINTAB), std::begin(zv.DPTR->WINTAB));
  for (;;) {
    if (DOMODEL(zv, platform) != MODEL_ACCEPTED) {
      discard_built_model(zv);
      // The loop belongs to the model that stays active.
      zv.LDESCR = loop_before;
      return false;
    }
    zv.MAGICIDX = 0;
    // Escape or the close box: a new model is not taken with values nobody typed,
    // and the model that was active stays, once the user agrees to lose the
    // equations just typed; No goes back to the values. A change keeps what was confirmed.
    bool confirmed = DOSTARTVAL(zv, platform);
    while (!confirmed && new_model && !discard_typed_model(zv, platform))
      confirmed = DOSTARTVAL(zv, platform);
    if (!confirmed && new_model) {
      discard_built_model(zv);
      zv.LDESCR = loop_before;
      return false;
    }
    if (!start_values_compute(zv)) {
      zv.MAGICIDX = equation_of_variable(*zv.DPTR, zv.GDGL);
      zv.NEWMODFLG = false;
      continue;
    }
    accept_built_model(zv);
    check_policy_of_active(zv, platform);
    FORMENDO(zv.ACTMOD);
    zv.ACTMOD.DEFINED = true;
    zv.PCOND = PMODIFIED;
    return true;
  }
}

// When the policy does not check, asks whether to save it all the same;
// WITHPOLITICS follows the answer. False when the user cancels.
bool ask_with_politics(ZVDATA& zv, platform::Platform& platform) {
  if (!zv.GNOSIMUL) return true;
  const bool german = zv.LANGUAGE == GERMAN;
  const platform::MessageAnswer answer =
      show_box(zv, platform,
               german ? "Inkonsistentes Modell mit Politikdefinition speichern ?\r"
                      : "Save inconsistent model including politic-definition?\r",
               german ? "Modell speichern" : "Save Model", platform::MessageIcon::QUESTION,
               platform::MessageButtons::YES_NO_CANCEL);
  if (answer != platform::MessageAnswer::YES && answer != platform::MessageAnswer::NO) return false;
  zv.WITHPOLITICS = answer == platform::MessageAnswer::YES;
  return true;
}

// Shows GERROR of a failed save or write and clears it; true when there was none.
bool report_file_error(ZVDATA& zv) {
  if (zv.GERROR == ERROK) return true;
  DOMESSAGE(zv, zv.GERROR, "", SEVERE);
  zv.GERROR = ERROK;
  return false;
}

// Loads `path` as the active model with its menus and windows; `from_recent`
// for the recent-model items, which leave the recent list as it is.
void load_model_file(TMAIN& frame, const std::string& typed, bool from_recent) {
  ZVDATA& zv = frame.zv();
  platform::Platform& platform = frame.platform();
  const FILENAMETYPE name_before = zv.MODELNAME;
  // The name is made absolute as it is taken: Save, the title and the recent list
  // must name this file even after a file dialog changed the current folder.
  const std::string path = absolute_model_name(typed);
  const LoadOutcome out = load_model_command(zv, path);
  if (!out.loaded) {
    if (out.code != ERROK) DOMESSAGE(zv, out.code, out.addinfo.view(), out.level);
    // A file whose start values do not compute was not taken: the model that
    // stays active keeps its own name, so Save cannot overwrite that file with it.
    if (zv.MODELNAME.view() != NEWMODELNAME) zv.MODELNAME = name_before;
    // An unreadable file leaves the model unnamed: the title says so, as Save acts.
    frame.UPDATEHEADER();
    return;
  }
  if (zv.GNOSIMUL) {
    if (from_recent)
      DOMESSAGE(zv, IFNOTSTABIL, "\r\rCheck the politic-section !", INFO);
    else
      DOMESSAGE(zv, out.code, out.addinfo.view(), out.level);
  }
  // Start follows the loaded policy also for a recent model.
  direct_switch(platform, SI_GO, !zv.GNOSIMUL);
  if (!from_recent) UPDATEOLDMOD(zv, platform, zv.MODELNAME.view());
  MODELACTIV(frame.ui(), zv);
  frame.UPDATEHEADER();
  if (!from_recent) UPDATESYSLB(frame.ui(), platform, zv);
  // Closing the windows stores their placement; the file's placement wins.
  WINDESCRTYPE loaded[8];
  std::copy(std::begin(zv.ACTMOD.WINTAB), std::end(zv.ACTMOD.WINTAB), std::begin(loaded));
  platform.close_all_documents();
  std::copy(std::begin(loaded), std::end(loaded), std::begin(zv.ACTMOD.WINTAB));
  frame.OPENCHILDREN();
  if (from_recent) UPDATESYSLB(frame.ui(), platform, zv);
}

// Loads the file named by recent-model item 208 + k, after the save question.
void MOLDMODLOAD(TMAIN& frame, int k) {
  ZVDATA& zv = frame.zv();
  if (!frame.ask_to_save_model("Aktuelles Modell speichern ")) return;
  const std::string name = frame.platform().menu_item_text(MO_OLD1 + k).substr(0, FNAMELENGTH);
  if (!name.empty()) load_model_file(frame, name, true);
  zv.MAGICIDX = 0;
  zv.GERROR = ERROK;
}

}  // namespace

void TMAIN::MODELKERNEL() {
  edit_model(zv_, platform_);
  zv_.GERROR = ERROK;
  UPDATEHEADER();
  UPDATECHILDREN();
  zv_.MAGICIDX = 0;
}

void TMAIN::MMODNEW() {
  if (!ask_to_save_model("Aktuelles Modell speichern ")) return;
  const LOOPDESCR loop_before = zv_.LDESCR;
  zv_.LDESCR.ON = false;
  zv_.NEWMODFLG = true;
  // Cancelled, the old model stays active, and so does its loop.
  if (!edit_model(zv_, platform_)) zv_.LDESCR = loop_before;
  zv_.GERROR = ERROK;
  UPDATECHILDREN();
  zv_.MAGICIDX = 0;
  zv_.MODELNAME = NEWMODELNAME;
  UPDATEHEADER();
  if (!zv_.ACTMOD.DEFINED) return;
  // GNOSIMUL stays as the policy check left it: a cancelled New keeps the old
  // model, whose policy may not check.
  MODELACTIV(ui_, zv_);
  CHECKMENUITEMS();
  UPDATESYSLB(ui_, platform_, zv_);
  command(W_FUNC);
  command(W_SVAL);
}

void TMAIN::MMODCHGN() {
  if (!zv_.ACTMOD.DEFINED) return;
  zv_.NEWMODFLG = false;
  MODELKERNEL();
}

void TMAIN::MMODLOAD() {
  if (!ask_to_save_model("Aktuelles Modell speichern ")) return;
  if (const auto path = DOMODIO(zv_, platform_, kModelLoadTypes, 0, MODLOAD))
    load_model_file(*this, *path, false);
  zv_.MAGICIDX = 0;
  zv_.GERROR = ERROK;
}

void TMAIN::open_model(const std::string& path) {
  load_model_file(*this, path, false);
  zv_.MAGICIDX = 0;
  zv_.GERROR = ERROK;
}

void TMAIN::MMODOLD1() { MOLDMODLOAD(*this, 0); }
void TMAIN::MMODOLD2() { MOLDMODLOAD(*this, 1); }
void TMAIN::MMODOLD3() { MOLDMODLOAD(*this, 2); }
void TMAIN::MMODOLD4() { MOLDMODLOAD(*this, 3); }

void TMAIN::MMODTEXT() { text_editor_.open(); }

TextApplyOutcome TMAIN::apply_model_text(std::string_view text) {
  TextApplyOutcome result;
  if (zv_.SIMMODE == RUNNING) {
    show_box(zv_, platform_,
             zv_.LANGUAGE == GERMAN ? "  Beenden Sie erst die Simulation "
                                    : "  Stop Simulation before applying the model text",
             "Simulation", platform::MessageIcon::EXCLAMATION, platform::MessageButtons::OK);
    return result;
  }
  // The text is read through a file in memory, so it is loaded exactly as a file is.
  const ModelText memory(text);
  if (!memory.ok()) {
    DOMESSAGE(zv_, ERRNOMEM, "", SEVERE);
    return result;
  }
  const FILENAMETYPE name_before = zv_.MODELNAME;
  const bool nosimul_before = zv_.GNOSIMUL;
  const bool newmod_before = zv_.NEWMODFLG;
  WINDESCRTYPE windows[8];
  std::copy(std::begin(zv_.ACTMOD.WINTAB), std::end(zv_.ACTMOD.WINTAB), std::begin(windows));
  const bool first_model = !zv_.ACTMOD.DEFINED;
  const LoadOutcome out = load_model_command(zv_, memory.path());
  // The model keeps the name of its file: the text is not a file of its own. A
  // model written where there was none is new, as Model > New leaves it.
  zv_.MODELNAME = name_before;
  if (out.loaded && first_model) zv_.MODELNAME = NEWMODELNAME;
  zv_.MAGICIDX = 0;
  zv_.GERROR = ERROK;
  if (!out.loaded) {
    zv_.GNOSIMUL = nosimul_before;
    zv_.NEWMODFLG = newmod_before;
    if (out.code != ERROK) DOMESSAGE(zv_, out.code, out.addinfo.view(), out.level);
    if (!out.faults.empty()) fault_line_place(out.faults.front(), result.line, result.column);
    return result;
  }
  // The list windows stay where they stand.
  std::copy(std::begin(windows), std::end(windows), std::begin(zv_.ACTMOD.WINTAB));
  if (zv_.GNOSIMUL) DOMESSAGE(zv_, out.code, out.addinfo.view(), out.level);
  direct_switch(platform_, SI_GO, !zv_.GNOSIMUL);
  MODELACTIV(ui_, zv_);
  CHECKMENUITEMS();
  zv_.PCOND = PMODIFIED;
  UPDATEHEADER();
  UPDATECHILDREN();
  result.applied = true;
  return result;
}

void TMAIN::MMODSAVE() {
  if (!zv_.ACTMOD.DEFINED) return;
  zv_.WITHPOLITICS = true;
  if (!ask_with_politics(zv_, platform_)) return;
  if (zv_.MODELNAME.view() == NEWMODELNAME) {
    command(MO_SAVEAS);
    return;
  }
  RECTIFY();
  SAVEMODEL(zv_.MODELNAME);
  if (report_file_error(zv_)) zv_.PCOND = PUNDEFINED;
}

void TMAIN::MMODSAVEAS() {
  if (!zv_.ACTMOD.DEFINED) return;
  if (!ask_with_politics(zv_, platform_)) return;
  // The dialog starts on the format of the model's own file; the extension chosen
  // decides the format written (kModelSaveTypes: readable first, then .MOD).
  const int format = is_readable_model_name(zv_.MODELNAME.view()) ? 0 : 1;
  const auto path = DOMODIO(zv_, platform_, kModelSaveTypes, format, MODSAVE);
  if (!path) return;
  const FILENAMETYPE name_before = zv_.MODELNAME;
  zv_.MODELNAME = *path;
  RECTIFY();
  SAVEMODEL(zv_.MODELNAME);
  if (!report_file_error(zv_)) {
    // The model keeps the name of the file that holds it, not of one never written.
    zv_.MODELNAME = name_before;
    return;
  }
  zv_.PCOND = PUNDEFINED;
  UPDATEHEADER();
}

void TMAIN::MMODWRITE() {
  if (!zv_.ACTMOD.DEFINED) return;
  const auto path = DOMODIO(zv_, platform_, "*.DOC", MODWRITE);
  if (!path) return;
  WRITEMODEL(zv_, *path);
  report_file_error(zv_);
}

void TMAIN::WMODCOPY() {
  if (!zv_.ACTMOD.DEFINED) return;
  SETMODARRAY(zv_.ACTMOD, zv_.MODARRAY);
  platform_.set_clipboard_text(modarray_text(zv_.MODARRAY));
}

void TMAIN::INFOPROC() { DOINFO(zv_, platform_); }

void TMAIN::SVALCHANGE() {
  if (zv_.SIMMODE == RUNNING || !zv_.ACTMOD.DEFINED) return;
  const LOOPDESCR loop_before = zv_.LDESCR;
  if (!begin_model_build(zv_, true)) {
    DOMESSAGE(zv_, zv_.GERROR, "", SEVERE);
    zv_.GERROR = ERROK;
    return;
  }
  for (;;) {
    const bool confirmed = DOSTARTVAL(zv_, platform_);
    zv_.MAGICIDX = 0;
    if (start_values_compute(zv_)) {
      zv_.PCOND = PMODIFIED;
      accept_built_model(zv_);
      return;
    }
    // Escape while the values still do not compute leaves the model as it was,
    // rather than asking again for ever.
    if (!confirmed) {
      discard_built_model(zv_);
      zv_.LDESCR = loop_before;
      return;
    }
  }
}

}  // namespace zv::ui
