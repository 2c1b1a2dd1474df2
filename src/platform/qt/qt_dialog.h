// A modal dialog built from a template: real widgets placed by their dialog units,
// scaled by the dialog font the way the old window system scaled them.
#pragma once

#include <QDialog>
#include <map>

#include "platform/dialog.h"
#include "platform/dialog_template.h"

class QWidget;

namespace zv::platform::qt {

class QtDialog : public QDialog, public DialogHandle {
 public:
  QtDialog(const DialogTemplate& tmpl, DialogProcedure& proc, QWidget* parent);

  // Initialises and runs the dialog; returns the procedure's end code.
  int run();

  // Pixels of a horizontal or vertical length in dialog units.
  int du_x(int units) const { return (units * base_x_ + 2) / 4; }
  int du_y(int units) const { return (units * base_y_ + 4) / 8; }

  // The widget of control id, or nullptr (for tests of the layout).
  QWidget* control(int id) const;

  // ---- DialogHandle ----
  void set_caption(std::string_view text) override;
  std::string caption() const override;
  void set_text(int id, std::string_view text) override;
  std::string text(int id) const override;
  void limit_text(int id, int max_chars) override;
  void select_all(int id) override;
  void set_check(int id, bool checked) override;
  bool is_checked(int id) const override;
  void enable(int id, bool enabled) override;
  bool is_enabled(int id) const override;
  void set_focus(int id) override;
  void list_clear(int id) override;
  void list_add(int id, std::string_view line) override;
  int list_count(int id) const override;
  std::string list_text(int id, int index) const override;
  void list_set_current(int id, int index) override;
  int list_current(int id) const override;
  void list_select(int id, int index, bool selected) override;
  std::vector<int> list_selection(int id) const override;
  void end(int code) override;

 protected:
  // Escape and the close box send IDCANCEL; the procedure decides.
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void build(const DialogTemplate& tmpl);
  QWidget* make_control(const ControlTemplate& c);
  void connect_control(const ControlTemplate& c, QWidget* w);
  void notify(int id, Notification what);

  DialogProcedure& proc_;
  std::map<int, QWidget*> controls_;
  int base_x_ = 6, base_y_ = 13;
  bool ended_ = false;
  bool has_default_ = false;
  int end_code_ = -1;
};

}  // namespace zv::platform::qt
