/*
 * These tests check that run_modal_dialog and show_box set GMODAL while their window is open and
 * clear it when it closes, including when a coded message box is shown from inside a dialog.
 * Dialogs are driven by headless scripts that type, click or press keys, and the procedure records
 * GMODAL at the moments of interest. The return value of run_modal_dialog is the code the
 * procedure passed to end. READITEM is also checked to cut text at 255 characters.
 */
#include "ui/dialog_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "session/messages.h"

namespace zv::ui {
namespace {

// The template name is what the scripts given to on_dialog match. Button 102 is the default
// button, so Enter acts as OK.
platform::DialogTemplate value_template() {
  platform::DialogTemplate t;
  t.name = "VALCHANGE";
  t.caption = "Change Value";
  t.controls = {{platform::ControlKind::EDIT, 101, "", 4, 4, 60, 12},
                {platform::ControlKind::DEFAULT_BUTTON, 102, "&Ok", 4, 20, 30, 12},
                {platform::ControlKind::BUTTON, 103, "&Cancel", 40, 20, 30, 12}};
  return t;
}

// Reads the edit on OK, shows a coded message from inside the dialog on request.
struct ValueProc : platform::DialogProcedure {
  // This must be set before the dialog runs, since initialise and command read GMODAL through it.
  ZVDATA* zv = nullptr;
  bool modal_at_start = false;
  bool modal_after_box = true;
  DGLSTYPE read;
  void initialise(platform::DialogHandle& d) override {
    // Records GMODAL while the dialog is first shown, when it is expected to be true.
    modal_at_start = zv->GMODAL;
    WRITEITEM(d, 101, "1.5");
  }
  void command(platform::DialogHandle& d, int id, platform::Notification) override {
    if (id == 102) {
      READITEM(read, d, 101);
      // Shows a severe coded message while the dialog is still open, then records GMODAL once that
      // box has closed.
      DOMESSAGE(*zv, ERRINVFORMAT, "", SEVERE);
      modal_after_box = zv->GMODAL;
      d.end(0);
    } else if (id == 103 || id == platform::IDCANCEL) {
      d.end(1);
    }
  }
};

TEST(DialogRunner, GmodalIsTrueOnlyWhileTheDialogIsOpen) {
  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  zv.HOST = &hp;
  ValueProc proc;
  proc.zv = &zv;
  hp.on_dialog("VALCHANGE", [](platform::headless::HeadlessDialog& d) { d.click(103); });
  EXPECT_EQ(run_modal_dialog(zv, hp, value_template(), proc), 1);
  EXPECT_TRUE(proc.modal_at_start);
  EXPECT_FALSE(zv.GMODAL);
  // The value written in initialise stays in the edit's recorded text.
  EXPECT_EQ(hp.dialogs()[0].controls.at(101).text, "1.5");
  EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
}

TEST(DialogRunner, AMessageBoxOverADialogLeavesGmodalFalseWhenItCloses) {
  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  zv.HOST = &hp;
  ValueProc proc;
  proc.zv = &zv;
  // A script without a template name applies to the next dialog, whatever its template.
  hp.on_dialog([](platform::headless::HeadlessDialog& d) {
    d.type(101, "2.25");
    // Enter triggers the default button 102: the typed text is read, the message box shows, and
    // the dialog ends with 0.
    d.press_enter();
  });
  EXPECT_EQ(run_modal_dialog(zv, hp, value_template(), proc), 0);
  EXPECT_EQ(proc.read, "2.25");
  // GMODAL is false after the inner box closes, even though the dialog itself is still open.
  EXPECT_FALSE(proc.modal_after_box);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].caption, "Zorvek");
  EXPECT_FALSE(zv.GMODAL);
  EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
}

TEST(DialogRunner, ReaditemCutsAt255Characters) {
  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  struct LongText : platform::DialogProcedure {
    DGLSTYPE read;
    void initialise(platform::DialogHandle& d) override {
      // 300 characters are written, but READITEM keeps only the first 255.
      WRITEITEM(d, 101, std::string(300, 'x'));
      READITEM(read, d, 101);
      d.end(0);
    }
    void command(platform::DialogHandle&, int, platform::Notification) override {}
  } proc;
  run_modal_dialog(zv, hp, value_template(), proc);
  EXPECT_EQ(proc.read.size(), 255u);
}

TEST(DialogRunner, OwnBoxesMarkTheProgramModalToo) {
  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  bool modal = false;
  // The box callback reads GMODAL while the box is up, and its NO answer becomes the return value
  // of show_box.
  hp.on_box([&](const platform::headless::MessageRecord&) {
    modal = zv.GMODAL;
    return platform::MessageAnswer::NO;
  });
  EXPECT_EQ(show_box(zv, hp, "Save?", "Zorvek", platform::MessageIcon::QUESTION,
                     platform::MessageButtons::YES_NO_CANCEL),
            platform::MessageAnswer::NO);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(zv.GMODAL);
  EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zv::ui
