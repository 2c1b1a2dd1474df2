// A modal dialog kept in memory. The procedure sees an ordinary dialog handle;
// a test acts as the user (types, clicks, selects, presses Escape) and reads back
// what the dialog showed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_template.h"

namespace zv::platform::headless {

struct ControlState {
  ControlKind kind = ControlKind::STATIC;
  int id = -1;
  std::string text;
  bool checked = false;
  bool enabled = true;
  int limit = -1;              // edit: most characters the user may type; -1 for none
  bool text_selected = false;  // edit: its whole text is selected
  std::vector<std::string> lines;
  std::vector<bool> marked;  // several-selection lists
  int current = -1;          // one-selection lists
};

class HeadlessDialog : public DialogHandle {
 public:
  HeadlessDialog(const DialogTemplate& tmpl, DialogProcedure& proc);

  // Sends the initialisation message.
  void start();

  // ---- DialogHandle ----
  void set_caption(std::string_view text) override { caption_ = text; }
  std::string caption() const override { return caption_; }
  void set_text(int id, std::string_view text) override;
  std::string text(int id) const override;
  void limit_text(int id, int max_chars) override;
  void select_all(int id) override;
  void set_check(int id, bool checked) override;
  bool is_checked(int id) const override;
  void enable(int id, bool enabled) override;
  bool is_enabled(int id) const override;
  void set_focus(int id) override { focus_ = id; }
  void list_clear(int id) override;
  void list_add(int id, std::string_view line) override;
  int list_count(int id) const override;
  std::string list_text(int id, int index) const override;
  void list_set_current(int id, int index) override;
  int list_current(int id) const override;
  void list_select(int id, int index, bool selected) override;
  std::vector<int> list_selection(int id) const override;
  void end(int code) override;

  // ---- The user ----
  // Replaces the text of an enabled edit (cut to its limit) and notifies CHANGED.
  bool type(int id, std::string_view text);
  // Clicks an enabled button, check box or radio button.
  bool click(int id);
  // One-selection list: makes line `index` current; several-selection: toggles it.
  bool select(int id, int index);
  // Double-clicks line `index` of a list (selecting it first).
  bool double_click(int id, int index);
  void press_escape();
  // Enter: the default button, or IDOK when there is none.
  void press_enter();
  void double_click_background();

  // ---- What was shown ----
  bool is_open() const { return open_; }
  int end_code() const { return end_code_; }
  int focus() const { return focus_; }
  const std::string& template_name() const { return name_; }
  // The control with this id, or nullptr.
  const ControlState* control(int id) const;
  std::vector<std::string> lines(int id) const;
  const std::map<int, ControlState>& controls() const { return controls_; }

 private:
  ControlState* find(int id);
  void notify(int id, Notification what);

  std::string name_;
  std::string caption_;
  DialogProcedure& proc_;
  std::map<int, ControlState> controls_;
  int focus_ = -1;
  bool open_ = true;
  int end_code_ = -1;
};

}  // namespace zv::platform::headless
