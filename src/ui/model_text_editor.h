// Model > Edit as Text: the whole active model in the readable form in an editor
// window. Apply rebuilds the model from the text as Load builds it from a file;
// a text with a mistake leaves the model as it was and marks the mistake's line.
// Save (Ctrl+S) applies and then saves as Model > Save does.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/text_editor.h"
#include "session/zvdata.h"

namespace zv::ui {

class TMAIN;

// What applying a text did: the model rebuilt, or where its first mistake lies
// (line and column from 1; 0 when the mistake has no place, such as start
// values that do not compute).
struct TextApplyOutcome {
  bool applied = false;
  int line = 0, column = 0;
};

// The line and column at the start of a fault line "LINE:COLUMN: ..." (a readable
// model's fault without a file name); false when it does not start so.
bool fault_line_place(std::string_view fault, int& line, int& column);

// The editor window's title: "Model Text - [FILE]", with " *" when what it shows
// is not saved.
std::string model_text_title(LANGUAGETYPE language, std::string_view model_name, bool unsaved);

// The text the editor opens on: the active model in the readable form, or the
// bare sections of a model to write when there is no model.
std::string model_text_of(ZVDATA& zv);

class ModelTextEditor : public platform::TextEditorClient {
 public:
  explicit ModelTextEditor(TMAIN& frame);
  ~ModelTextEditor() override;
  ModelTextEditor(const ModelTextEditor&) = delete;
  ModelTextEditor& operator=(const ModelTextEditor&) = delete;

  // Opens the window on the active model, or brings the open one to the front.
  void open();
  bool is_open() const { return window_ != platform::NO_WINDOW; }
  platform::WindowId window() const { return window_; }
  // Rebuilds the model from the text; true when it became the active model.
  bool apply_text();
  // The model changed elsewhere (a dialog, Load, Save): a text without changes of
  // its own shows the model anew; the title follows either way.
  void model_changed();

  // ---- platform::TextEditorClient ----
  void apply() override { apply_text(); }
  void save() override;
  void modified_changed(bool modified) override;
  void activated() override { model_changed(); }
  // Changes not applied: asks whether to apply them first (Cancel keeps it open).
  bool can_close() override;
  void closed() override { window_ = platform::NO_WINDOW; }

 private:
  platform::TextEditors* editors() const;
  void update_title();

  TMAIN& frame_;
  platform::Platform& platform_;
  platform::WindowId window_ = platform::NO_WINDOW;
  // The model's text when the editor last showed or applied it: a model that
  // still gives it has not changed since.
  std::string model_text_;
};

}  // namespace zv::ui
