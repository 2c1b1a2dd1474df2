/*
 * Brackets each modal dialog and message box with GMODAL set and cleared, and moves text between
 * dialog controls and DGLSTYPE variables.
 */
#include "ui/dialog_runner.h"

namespace zv::ui {

int run_modal_dialog(ZVDATA& zv, platform::Platform& platform, const platform::DialogTemplate& tmpl,
                     platform::DialogProcedure& proc) {
  zv.GMODAL = true;
  // The code is whatever the procedure passed to dlg.end; GMODAL is cleared only after the dialog
  // has returned.
  const int code = platform.run_dialog(tmpl, proc);
  zv.GMODAL = false;
  return code;
}

platform::MessageAnswer show_box(ZVDATA& zv, platform::Platform& platform, std::string_view text,
                                 std::string_view caption, platform::MessageIcon icon,
                                 platform::MessageButtons buttons) {
  zv.GMODAL = true;
  const platform::MessageAnswer answer = platform.show_message_box(text, caption, icon, buttons);
  zv.GMODAL = false;
  return answer;
}

// DGLSTYPE's assignment from the control's text is what applies the length limit.
void READITEM(DGLSTYPE& TEXT, const platform::DialogHandle& dlg, int id) { TEXT = dlg.text(id); }

void WRITEITEM(platform::DialogHandle& dlg, int id, std::string_view TEXT) {
  dlg.set_text(id, TEXT);
}

}  // namespace zv::ui
