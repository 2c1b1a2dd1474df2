/*
 * Shows the active model as readable text in an editor window, applies edits through the frame and
 * keeps the window's title and text in step with the model. model_text_ holds the model's text as
 * last shown or applied. model_changed regenerates that text and replaces the editor's contents
 * only when the user has no edits of their own. Save applies any pending edits before running the
 * frame's Model Save command. fault_line_place reads the "LINE:COLUMN:" start of a fault, so a
 * caller can get the place to mark in the editor.
 */
#include "ui/model_text_editor.h"

#include <cctype>
#include <vector>

#include "files/readable_model.h"
#include "ui/command_ids.h"
#include "ui/dialog_runner.h"
#include "ui/main_frame.h"
#include "ui/window_title.h"

namespace zv::ui {
namespace {

// The editor's captions in the user's language.
platform::TextEditorLabels editor_labels(LANGUAGETYPE language) {
  platform::TextEditorLabels l;
  // Any language but German keeps the platform's default labels.
  if (language != GERMAN) return l;
  l.edit_menu = "&Bearbeiten";
  l.undo =
      "&R\xfc"
      "ckg\xe4ngig";
  l.redo = "&Wiederherstellen";
  l.cut = "&Ausschneiden";
  l.copy = "&Kopieren";
  l.paste = "&Einf\xfcgen";
  l.select_all = "Alles &markieren";
  l.model_menu = "&Modell";
  l.apply =
      "\xdc&"
      "bernehmen";
  l.save = "&Speichern";
  l.close =
      "S&chlie\xdf"
      "en";
  return l;
}

// Reads a decimal number at s[k...]; false when there is none.
bool read_number(std::string_view s, std::size_t& k, int& value) {
  const std::size_t from = k;
  long v = 0;
  // Reading stops once v reaches 100000000, so the value always fits in an int.
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])) && v < 100000000)
    v = v * 10 + (s[k++] - '0');
  value = static_cast<int>(v);
  return k > from;
}

}  // namespace

bool fault_line_place(std::string_view fault, int& line, int& column) {
  std::size_t k = 0;
  int l = 0, c = 0;
  if (!read_number(fault, k, l) || k >= fault.size() || fault[k++] != ':') return false;
  if (!read_number(fault, k, c) || k >= fault.size() || fault[k] != ':') return false;
  line = l;
  column = c;
  return true;
}

std::string model_text_title(LANGUAGETYPE language, std::string_view model_name, bool unsaved) {
  std::string title = window_title(language == GERMAN ? "Modelltext" : "Model Text", model_name);
  if (unsaved) title += " *";
  return title;
}

std::string model_text_of(ZVDATA& zv) {
  if (!zv.ACTMOD.DEFINED) return "model: \n\nequations:\n\nvalues:\n\noptions:\n\nrecord:\n";
  // The text shows the policy even when it does not check, so that Apply keeps it.
  const bool with_politics = zv.WITHPOLITICS;
  // The flag is restored straight after, so only this text sees it set.
  zv.WITHPOLITICS = true;
  std::vector<std::string> notes;
  std::string text = readable_model_text(zv, notes);
  zv.WITHPOLITICS = with_politics;
  return text;
}

ModelTextEditor::ModelTextEditor(TMAIN& frame) : frame_(frame), platform_(frame.platform()) {}

ModelTextEditor::~ModelTextEditor() {
  // After closed() the window is already NO_WINDOW, so a closed editor is not closed twice.
  if (platform::TextEditors* e = editors(); e && window_ != platform::NO_WINDOW)
    e->close_editor(window_);
}

platform::TextEditors* ModelTextEditor::editors() const { return platform_.text_editors(); }

void ModelTextEditor::open() {
  platform::TextEditors* e = editors();
  if (!e) return;
  // An open editor is refreshed (unless it has edits of its own) and raised, never opened a second
  // time.
  if (is_open()) {
    model_changed();
    e->raise_editor(window_);
    return;
  }
  ZVDATA& zv = frame_.zv();
  platform::TextEditorDesc desc;
  desc.labels = editor_labels(zv.LANGUAGE);
  desc.title = model_text_title(zv.LANGUAGE, zv.MODELNAME.view(), false);
  desc.x = 40, desc.y = 40, desc.w = 640, desc.h = 520;
  window_ = e->open_editor(desc, *this);
  // When the platform cannot open a window, window_ stays NO_WINDOW and no text is set.
  if (window_ == platform::NO_WINDOW) return;
  model_text_ = model_text_of(zv);
  e->set_editor_text(window_, model_text_);
  update_title();
  e->raise_editor(window_);
}

bool ModelTextEditor::apply_text() {
  platform::TextEditors* e = editors();
  if (!e || !is_open()) return false;
  const TextApplyOutcome out = frame_.apply_model_text(e->editor_text(window_));
  if (!out.applied) {
    // A line of 0 means the mistake has no place in the text, so nothing is marked.
    if (out.line > 0) e->mark_line(window_, out.line, out.column);
    e->raise_editor(window_);
    update_title();
    return false;
  }
  // The text as typed stays, comments and all; it now stands for the model.
  model_text_ = model_text_of(frame_.zv());
  e->set_editor_modified(window_, false);
  update_title();
  return true;
}

void ModelTextEditor::save() {
  platform::TextEditors* e = editors();
  if (!e || !is_open()) return;
  const ZVDATA& zv = frame_.zv();
  // Text the model does not hold yet is applied first; a mistake saves nothing.
  if ((e->editor_modified(window_) || !zv.ACTMOD.DEFINED) && !apply_text()) return;
  frame_.command(MO_SAVE);
  update_title();
}

void ModelTextEditor::model_changed() {
  platform::TextEditors* e = editors();
  if (!e || !is_open()) return;
  // Comparing first avoids resetting the editor when the model yields the same text.
  if (!e->editor_modified(window_)) {
    std::string now = model_text_of(frame_.zv());
    if (now != model_text_) {
      model_text_ = std::move(now);
      e->set_editor_text(window_, model_text_);
    }
  }
  update_title();
}

void ModelTextEditor::modified_changed(bool modified) {
  (void)modified;
  update_title();
}

bool ModelTextEditor::can_close() {
  platform::TextEditors* e = editors();
  if (!e || !is_open() || !e->editor_modified(window_)) return true;
  ZVDATA& zv = frame_.zv();
  const bool german = zv.LANGUAGE == GERMAN;
  const platform::MessageAnswer answer =
      show_box(zv, platform_,
               german ? "Die \xc4nderungen am Modelltext \xfc"
                        "bernehmen?"
                      : "Apply the changes to the model text?",
               german ? "Modelltext" : "Model Text", platform::MessageIcon::QUESTION,
               platform::MessageButtons::YES_NO_CANCEL);
  // NO closes without applying; Cancel or any other answer keeps the window open; YES closes only
  // if the apply succeeds.
  if (answer == platform::MessageAnswer::NO) return true;
  if (answer != platform::MessageAnswer::YES) return false;
  return apply_text();
}

void ModelTextEditor::update_title() {
  platform::TextEditors* e = editors();
  if (!e || !is_open()) return;
  const ZVDATA& zv = frame_.zv();
  // The title shows " *" for unapplied edits or for a defined model that is modified but not
  // saved.
  const bool unsaved = e->editor_modified(window_) || (zv.ACTMOD.DEFINED && zv.PCOND == PMODIFIED);
  e->set_editor_title(window_, model_text_title(zv.LANGUAGE, zv.MODELNAME.view(), unsaved));
}

}  // namespace zv::ui
