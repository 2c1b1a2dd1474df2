// Modal dialogs: the procedure that reacts to a dialog's messages, and the handle
// through which it reads and changes the dialog's controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {

// Ids of the standard buttons; Escape and the close box arrive as IDCANCEL.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// What happened to the control that sent a command.
enum class Notification : std::uint8_t {
  CLICKED,      // button, check box, radio button; also Escape/Enter
  CHANGED,      // edit text changed (typed or set)
  SELCHANGE,    // list selection changed
  DOUBLECLICK,  // list line double-clicked
};

class DialogHandle {
 public:
  virtual ~DialogHandle() = default;

  virtual void set_caption(std::string_view text) = 0;
  virtual std::string caption() const = 0;

  virtual void set_text(int id, std::string_view text) = 0;
  virtual std::string text(int id) const = 0;
  // Limits what the user can type into edit `id`.
  virtual void limit_text(int id, int max_chars) = 0;
  // Selects the whole text of edit `id`.
  virtual void select_all(int id) = 0;

  virtual void set_check(int id, bool checked) = 0;
  virtual bool is_checked(int id) const = 0;
  virtual void enable(int id, bool enabled) = 0;
  virtual bool is_enabled(int id) const = 0;
  virtual void set_focus(int id) = 0;

  virtual void list_clear(int id) = 0;
  virtual void list_add(int id, std::string_view line) = 0;
  virtual int list_count(int id) const = 0;
  virtual std::string list_text(int id, int index) const = 0;
  // Single-selection lists: the selected line or -1. Selecting -1 clears.
  virtual void list_set_current(int id, int index) = 0;
  virtual int list_current(int id) const = 0;
  // Several-selection lists: mark or unmark one line; the marked lines in order.
  virtual void list_select(int id, int index, bool selected) = 0;
  virtual std::vector<int> list_selection(int id) const = 0;

  // Ends the dialog; the runner receives `code` once the procedure returns.
  virtual void end(int code) = 0;
};

class DialogProcedure {
 public:
  virtual ~DialogProcedure() = default;
  // The dialog is built and about to be shown.
  virtual void initialise(DialogHandle& dlg) = 0;
  // Control `id` sent `what`.
  virtual void command(DialogHandle& dlg, int id, Notification what) = 0;
  // A double-click on the dialog's own background (not on a control).
  virtual void background_double_click(DialogHandle& dlg) { (void)dlg; }
};

}  // namespace zv::platform
