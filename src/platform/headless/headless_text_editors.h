// Text editor windows kept in memory: tests type, undo, redo, apply, save and
// close as the user would, and read back the text, the title and the marked line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/text_editor.h"

namespace zv::platform::headless {

// One editor window as it stands.
struct EditorRecord {
  TextEditorDesc desc;
  TextEditorClient* client = nullptr;
  std::string title;
  std::vector<std::string> history;        // every state of the text; the undo history
  std::size_t at = 0;                      // the state shown
  long clean = 0;                          // the state marked unchanged; -1 when none is
  int marked_line = 0, marked_column = 0;  // the last mark_line, 0 before any
  int raised = 0;
  bool modified = false;  // as last told to the client
};

class HeadlessTextEditors : public TextEditors {
 public:
  WindowId open_editor(const TextEditorDesc& desc, TextEditorClient& client) override;
  bool editor_open(WindowId id) const override { return editors_.count(id) != 0; }
  void set_editor_title(WindowId id, std::string_view title) override;
  std::string editor_title(WindowId id) const override;
  std::string editor_text(WindowId id) const override;
  void set_editor_text(WindowId id, std::string_view text) override;
  bool editor_modified(WindowId id) const override;
  void set_editor_modified(WindowId id, bool modified) override;
  void mark_line(WindowId id, int line, int column) override;
  void raise_editor(WindowId id) override;
  void close_editor(WindowId id) override;

  // ---- Scripting the user ----
  // The user replaces the whole text by `text` (one step to undo).
  void type(WindowId id, std::string_view text);
  void undo(WindowId id);
  void redo(WindowId id);
  void choose_apply(WindowId id);
  void choose_save(WindowId id);
  void activate(WindowId id);
  // The user closes the window: its client may keep it open; true when it closed.
  bool user_closes(WindowId id);

  // ---- Reading back ----
  const std::map<WindowId, EditorRecord>& editors() const { return editors_; }
  const EditorRecord* editor(WindowId id) const;

 private:
  EditorRecord* find(WindowId id);
  // Tells the client when the changed state differs from what it last heard.
  void notify(WindowId id);

  // Far from the ids of other windows, so the two never meet.
  WindowId next_id_ = 30000;
  std::map<WindowId, EditorRecord> editors_;
};

}  // namespace zv::platform::headless
