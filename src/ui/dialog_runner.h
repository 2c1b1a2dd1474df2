// The conventions every dialog of the program shares: a runner that marks the
// program modal while a dialog or box is up, and the two helpers that move text
// between a control and a text variable.
#pragma once

#include <string_view>

#include "base/model_types.h"
#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Runs `tmpl` modally with `proc`, GMODAL true while it is open; returns the
// procedure's end code, which the dialog's own runner translates.
int run_modal_dialog(ZVDATA& zv, platform::Platform& platform, const platform::DialogTemplate& tmpl,
                     platform::DialogProcedure& proc);

// A message box of the frame's own (not a coded message), GMODAL true while open.
platform::MessageAnswer show_box(ZVDATA& zv, platform::Platform& platform, std::string_view text,
                                 std::string_view caption, platform::MessageIcon icon,
                                 platform::MessageButtons buttons);

// The German or the English of two texts of a dialog, by the session's language.
inline std::string_view by_language(const ZVDATA& zv, std::string_view german,
                                    std::string_view english) {
  return zv.LANGUAGE == GERMAN ? german : english;
}

// TEXT := the text of control id, cut to 255 characters.
void READITEM(DGLSTYPE& TEXT, const platform::DialogHandle& dlg, int id);

// The text of control id := TEXT.
void WRITEITEM(platform::DialogHandle& dlg, int id, std::string_view TEXT);

}  // namespace zv::ui
