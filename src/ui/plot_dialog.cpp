#include "ui/plot_dialog.h"

namespace zv::ui {
namespace {

using platform::ControlKind;
using platform::ctl;
using platform::DialogHandle;
using platform::Notification;

// The first line of the x list: the run's own time.
constexpr const char* kTime = "Time";

class PlotProc final : public platform::DialogProcedure {
 public:
  PlotProc(platform::Platform& platform, const std::vector<std::string>& variables,
           PlotChoice& choice)
      : platform_(platform), variables_(variables), choice_(choice) {}

  void initialise(DialogHandle& dlg) override {
    dlg.list_clear(PL_Y);
    dlg.list_clear(PL_X);
    dlg.list_add(PL_X, kTime);
    for (const std::string& v : variables_) {
      dlg.list_add(PL_Y, v);
      dlg.list_add(PL_X, v);
    }
    // The first variable is preselected, so OK works at once.
    dlg.list_select(PL_Y, 0, true);
    dlg.list_set_current(PL_X, 0);
    dlg.set_focus(PL_Y);
  }

  void command(DialogHandle& dlg, int id, Notification what) override {
    // Cancel ends on any notification and leaves choice untouched.
    if (id == platform::IDCANCEL) dlg.end(platform::IDCANCEL);
    if (id == platform::IDOK && what == Notification::CLICKED) accept(dlg);
    // The boxes are marked by the procedure, as every check box of the program.
    if ((id == PL_LOGX || id == PL_LOGY) && what == Notification::CLICKED)
      dlg.set_check(id, !dlg.is_checked(id));
  }

 private:
  void accept(DialogHandle& dlg) {
    std::vector<std::string> y;
    for (int line : dlg.list_selection(PL_Y))
      if (line >= 0 && line < static_cast<int>(variables_.size())) y.push_back(variables_[line]);
    // The dialog stays open until at least one variable to draw is selected.
    if (y.empty()) {
      platform_.show_message_box("Choose at least one variable to draw.", "Plot",
                                 platform::MessageIcon::INFORMATION, platform::MessageButtons::OK);
      dlg.set_focus(PL_Y);
      return;
    }
    const int x = dlg.list_current(PL_X);
    choice_.y = std::move(y);
    choice_.x = x >= 1 && x <= static_cast<int>(variables_.size()) ? variables_[x - 1] : "";
    choice_.log_x = dlg.is_checked(PL_LOGX);
    choice_.log_y = dlg.is_checked(PL_LOGY);
    // choice is written only on this path, so a cancelled dialog leaves it as the caller passed
    // it.
    dlg.end(platform::IDOK);
  }

  platform::Platform& platform_;
  // Both references must outlive the procedure; run_plot_dialog keeps it on its own stack for the
  // dialog's whole run.
  const std::vector<std::string>& variables_;
  PlotChoice& choice_;
};

}  // namespace

platform::DialogTemplate PLOT_DIALOG() {
  return {"PLOT",
          "Plot",
          40,
          30,
          220,
          150,
          "Helv",
          8,
          {
              ctl(ControlKind::STATIC, -1, "&Draw:", 8, 6, 96, 9),
              ctl(ControlKind::MULTI_LISTBOX, PL_Y, "", 8, 16, 96, 90),
              ctl(ControlKind::STATIC, -1, "&Against:", 114, 6, 98, 9),
              ctl(ControlKind::LISTBOX, PL_X, "", 114, 16, 98, 90),
              ctl(ControlKind::CHECKBOX, PL_LOGX, "Log scale &x", 8, 112, 96, 12),
              ctl(ControlKind::CHECKBOX, PL_LOGY, "Log scale &y", 114, 112, 98, 12),
              ctl(ControlKind::DEFAULT_BUTTON, platform::IDOK, "OK", 60, 130, 46, 14),
              ctl(ControlKind::BUTTON, platform::IDCANCEL, "Cancel", 114, 130, 46, 14),
          }};
}

bool run_plot_dialog(platform::Platform& platform, const std::vector<std::string>& variables,
                     PlotChoice& choice) {
  PlotProc proc(platform, variables, choice);
  // Any end result other than IDOK counts as cancelled.
  return platform.run_dialog(PLOT_DIALOG(), proc) == platform::IDOK;
}

}  // namespace zv::ui
