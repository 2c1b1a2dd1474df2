// Text editor windows on Qt: a window over the frame with a QPlainTextEdit in the
// fixed-pitch font, a menu of its own (Apply, Save, Close; Undo, Redo and the
// clipboard), the Apply and Close buttons, and the cursor's line and column.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>

#include "platform/text_editor.h"

class QLabel;
class QPlainTextEdit;

namespace zv::platform::qt {

class TextEditorWindow : public QMainWindow {
 public:
  TextEditorWindow(const TextEditorDesc& desc, TextEditorClient& client, QWidget* owner);

  QPlainTextEdit* edit() const { return edit_; }
  // The client, or nullptr once the window is closing or cut off.
  TextEditorClient* client() const { return client_; }
  // From now on the window calls no client.
  void detach() { client_ = nullptr; }
  // Highlights line `line` (from 1) and puts the cursor on it at `column` (from 1).
  void mark_line(int line, int column);
  // Replaces the whole text: a fresh undo history, unmodified.
  void set_text(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void show_position();

  TextEditorClient* client_;
  QPlainTextEdit* edit_;
  QLabel* position_;
  bool replacing_ = false;  // set_text is at work: its passing states are not news
};

class QtTextEditors : public TextEditors {
 public:
  // `owner` gives the frame, or nullptr while there is none.
  explicit QtTextEditors(std::function<QWidget*()> owner);
  ~QtTextEditors() override;

  WindowId open_editor(const TextEditorDesc& desc, TextEditorClient& client) override;
  bool editor_open(WindowId id) const override { return window(id) != nullptr; }
  void set_editor_title(WindowId id, std::string_view title) override;
  std::string editor_title(WindowId id) const override;
  std::string editor_text(WindowId id) const override;
  void set_editor_text(WindowId id, std::string_view text) override;
  bool editor_modified(WindowId id) const override;
  void set_editor_modified(WindowId id, bool modified) override;
  void mark_line(WindowId id, int line, int column) override;
  void raise_editor(WindowId id) override;
  void close_editor(WindowId id) override;

  // Cuts every window off its client (the clients may go before the windows).
  void detach_all();
  // The window of editor `id` while it is open, else nullptr.
  TextEditorWindow* window(WindowId id) const;

 private:
  std::function<QWidget*()> owner_;
  std::map<WindowId, QPointer<TextEditorWindow>> windows_;
  // Far from the ids of other windows, so the two never meet.
  WindowId next_id_ = 30000;
};

}  // namespace zv::platform::qt
