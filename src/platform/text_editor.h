// Text editor windows: a window over the frame holding one text in a fixed-pitch
// font, with undo and redo, that its client applies (Apply, Ctrl+Return) or saves
// (Ctrl+S). The window keeps whether its text changed since the client last said
// it was taken; undoing back to that point makes it unchanged again.
#pragma once

#include <string>
#include <string_view>

#include "platform/window_types.h"

namespace zv::platform {

// The captions of an editor window, in the user's language (Windows-1252); "&"
// marks the access key as in menus.
struct TextEditorLabels {
  std::string edit_menu = "&Edit";
  std::string undo = "&Undo";
  std::string redo = "&Redo";
  std::string cut = "Cu&t";
  std::string copy = "&Copy";
  std::string paste = "&Paste";
  std::string select_all = "Select &All";
  std::string model_menu = "&Model";
  std::string apply = "&Apply";
  std::string save = "&Save";
  std::string close = "C&lose";
};

struct TextEditorDesc {
  std::string title;  // Windows-1252, as every window title
  TextEditorLabels labels;
  int x = 0, y = 0;  // from the frame's top-left corner
  int w = 0, h = 0;  // the whole window
};

// What an editor window calls back.
class TextEditorClient {
 public:
  virtual ~TextEditorClient() = default;
  // The user chose Apply.
  virtual void apply() = 0;
  // The user chose Save (Ctrl+S).
  virtual void save() = 0;
  // The text became changed, or unchanged again (typing, undo, redo).
  virtual void modified_changed(bool modified) { (void)modified; }
  // The window became the active one.
  virtual void activated() {}
  // Asked before the user's close takes the window away; false keeps it open.
  virtual bool can_close() { return true; }
  // The window is gone (closed by the user or by close_editor); no more calls follow.
  virtual void closed() {}
};

class TextEditors {
 public:
  virtual ~TextEditors() = default;
  // Opens an editor window with an empty, unchanged text; NO_WINDOW when it
  // cannot be opened (no frame).
  virtual WindowId open_editor(const TextEditorDesc& desc, TextEditorClient& client) = 0;
  // True while editor `id` is open.
  virtual bool editor_open(WindowId id) const = 0;
  virtual void set_editor_title(WindowId id, std::string_view title) = 0;
  virtual std::string editor_title(WindowId id) const = 0;
  // The whole text, UTF-8 with lines ended by LF.
  virtual std::string editor_text(WindowId id) const = 0;
  // Replaces the whole text (UTF-8): the undo history starts afresh and the text is unchanged.
  virtual void set_editor_text(WindowId id, std::string_view text) = 0;
  // Whether the text changed since it was set or last marked unchanged.
  virtual bool editor_modified(WindowId id) const = 0;
  // Marks the text as it stands as unchanged (taken by the client) or changed.
  virtual void set_editor_modified(WindowId id, bool modified) = 0;
  // Selects line `line` (from 1) whole and puts the cursor on it at `column`
  // (from 1), in view; a line past the end marks the last line.
  virtual void mark_line(WindowId id, int line, int column) = 0;
  // Brings the window to the front and gives it the keyboard.
  virtual void raise_editor(WindowId id) = 0;
  // Closes the window without asking its client (closed() still follows).
  virtual void close_editor(WindowId id) = 0;
};

}  // namespace zv::platform
