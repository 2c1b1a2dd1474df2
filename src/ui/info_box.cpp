/*
 * Builds the "LOGO" information box and runs it as a modal dialog. OK or Cancel ends it with 0,
 * and a background double-click flips YEP and writes the stack dump.
 */
#include "ui/info_box.h"

#include "files/model_report.h"
#include "ui/dialog_runner.h"

namespace zv::ui {

platform::DialogTemplate logo_template() {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.name = "LOGO";
  t.caption = "Info";
  t.x = 40, t.y = 40, t.w = 150, t.h = 80;
  // Controls with id -1 take no commands; only the default OK button has an id.
  t.controls = {
      {ControlKind::ICON, -1, "Full", 8, 8, 20, 20},
      {ControlKind::STATIC, -1, "Zorvek for Windows 1.6", 36, 14, 108, 10},
      {ControlKind::HLINE, -1, "", 8, 36, 134, 2},
      {ControlKind::DEFAULT_BUTTON, platform::IDOK, "&Ok", 55, 52, 40, 14},
  };
  return t;
}

void INFOBOX::command(platform::DialogHandle& dlg, int id, platform::Notification what) {
  // Only clicks on OK or Cancel end the box, and the cursor is set back to the arrow first.
  if (what != platform::Notification::CLICKED) return;
  if (id != platform::IDOK && id != platform::IDCANCEL) return;
  platform_.set_cursor(platform::CursorShape::ARROW);
  dlg.end(0);
}

void INFOBOX::background_double_click(platform::DialogHandle& dlg) {
  (void)dlg;
  // Each double-click flips YEP and writes the dump again.
  YEP = !YEP;
  // The dump has no message of its own; a failed write stays silent.
  OUTCOMSTACK(zv_);
}

bool DOINFO(ZVDATA& zv, platform::Platform& platform) {
  INFOBOX proc(zv, platform);
  run_modal_dialog(zv, platform, logo_template(), proc);
  // The dialog's result is ignored.
  return false;
}

}  // namespace zv::ui
