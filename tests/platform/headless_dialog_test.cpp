/*
 * Drives a HeadlessDialog built from a small template through a DialogProcedure that logs every
 * command, checking that simulated typing, clicks, list selections, Enter and Escape reach the
 * procedure only through enabled controls of the right kind, and that an ended dialog takes no
 * more input. The HeadlessPlatform tests then open dialogs with run_dialog, which consumes the
 * scripts queued by on_dialog in order, one per dialog, each for a named template or for any
 * dialog. Every run is recorded with its template name, caption, control states, end code and
 * whether a script drove it. Scripts that do not match and answers left unused are reported.
 */
#include "platform/headless/headless_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace zv::platform::headless {
namespace {

// A small dialog in the style of the program's own: a name edit, a check box the
// procedure toggles itself, a list of several selections, OK and Cancel.
DialogTemplate echo_template() {
  // The name is what on_dialog scripts and the run records match on; the caption is replaced in
  // initialise, so the tests see "Echo dialog".
  DialogTemplate t;
  t.name = "ECHO";
  t.caption = "Echo";
  t.w = 120;
  t.h = 80;
  // Each entry is kind, id, text, then x, y, width and height; the static has id -1, which a test
  // uses to check that an unnamed static takes no click.
  t.controls = {
      {ControlKind::STATIC, -1, "Name:", 4, 4, 30, 10},
      {ControlKind::EDIT, 101, "", 40, 4, 70, 12},
      {ControlKind::CHECKBOX, 102, "Comma", 4, 20, 60, 12},
      {ControlKind::MULTI_LISTBOX, 103, "", 4, 34, 60, 30},
      {ControlKind::LISTBOX, 104, "", 64, 34, 50, 30},
      {ControlKind::DEFAULT_BUTTON, 105, "&Ok", 4, 66, 30, 12},
      {ControlKind::BUTTON, 106, "&Cancel", 40, 66, 30, 12},
  };
  return t;
}

// Logs each command in arrival order and reads the edit and the multi-selection list only on OK
// (105). It ends with 0 on OK and with 1 on Cancel or IDCANCEL, unless ignore_escape is set, which
// gives a test a dialog that cannot be dismissed.
struct EchoProc : DialogProcedure {
  std::string name_read;
  std::vector<int> selection;
  std::vector<std::pair<int, Notification>> commands;
  // The check box test expects a click alone not to set the mark, so this flag holds the state the
  // procedure writes back.
  bool comma = false;
  bool ignore_escape = false;

  void initialise(DialogHandle& d) override {
    d.set_caption("Echo dialog");
    // Set before set_text; "start" has exactly five letters, so it fits unchanged.
    d.limit_text(101, 5);
    d.set_text(101, "start");
    // Both lists begin with nothing selected, so list_current(104) is -1 until a line is picked.
    for (const char* line : {"a", "b", "c"}) d.list_add(103, line);
    for (const char* line : {"x", "y"}) d.list_add(104, line);
    d.set_focus(101);
  }
  void command(DialogHandle& d, int id, Notification what) override {
    // Logged before the switch, so ids with no case, such as CHANGED from edit 101, are kept too.
    commands.emplace_back(id, what);
    switch (id) {
      case 102:
        comma = !comma;
        d.set_check(102, comma);
        break;
      case 105:
        name_read = d.text(101);
        selection = d.list_selection(103);
        d.end(0);
        break;
      case 106:
      // press_escape arrives here as IDCANCEL, so Escape and the Cancel button share one path.
      case IDCANCEL:
        if (!ignore_escape) d.end(1);
        break;
      default:
        break;
    }
  }
};

TEST(HeadlessDialog, TypingAndOkReachTheProcedure) {
  EchoProc proc;
  HeadlessDialog dlg(echo_template(), proc);
  dlg.start();
  EXPECT_EQ(dlg.caption(), "Echo dialog");
  EXPECT_EQ(dlg.text(101), "start");
  EXPECT_EQ(dlg.focus(), 101);
  ASSERT_TRUE(dlg.type(101, "abcdefgh"));  // cut to the limit of 5
  EXPECT_EQ(dlg.text(101), "abcde");
  // In a multi-selection list selections add up: choosing 2 and then 0 leaves both chosen.
  ASSERT_TRUE(dlg.select(103, 2));
  ASSERT_TRUE(dlg.select(103, 0));
  ASSERT_TRUE(dlg.click(105));
  EXPECT_FALSE(dlg.is_open());
  EXPECT_EQ(dlg.end_code(), 0);
  EXPECT_EQ(proc.name_read, "abcde");
  EXPECT_EQ(proc.selection, (std::vector<int>{0, 2}));
}

TEST(HeadlessDialog, EditChangesNotifyOnlyWhenTheTextChanges) {
  EchoProc proc;
  HeadlessDialog dlg(echo_template(), proc);
  dlg.start();  // set_text "start" during initialise is one change
  // Typing the text the edit already holds sends no CHANGED; "other" sends the second of the two
  // counted.
  dlg.type(101, "start");
  dlg.type(101, "other");
  int changes = 0;
  for (auto [id, what] : proc.commands)
    if (id == 101 && what == Notification::CHANGED) ++changes;
  EXPECT_EQ(changes, 2);
}

TEST(HeadlessDialog, CheckBoxMarkIsTheProceduresToSet) {
  EchoProc proc;
  HeadlessDialog dlg(echo_template(), proc);
  dlg.start();
  // Each click reaches command(102), which flips comma and writes the mark back.
  dlg.click(102);
  EXPECT_TRUE(dlg.is_checked(102));
  dlg.click(102);
  EXPECT_FALSE(dlg.is_checked(102));
}

TEST(HeadlessDialog, DisabledControlsAndStaticsIgnoreTheUser) {
  EchoProc proc;
  HeadlessDialog dlg(echo_template(), proc);
  dlg.start();
  // A disabled button makes click return false and sends the procedure nothing.
  dlg.enable(105, false);
  EXPECT_FALSE(dlg.click(105));
  EXPECT_FALSE(dlg.click(-1));       // an unnamed static
  EXPECT_FALSE(dlg.type(102, "x"));  // not an edit
  dlg.press_enter();                 // the default button is disabled: nothing
  EXPECT_TRUE(dlg.is_open());
  dlg.enable(101, false);
  EXPECT_FALSE(dlg.type(101, "zzz"));
  EXPECT_EQ(dlg.text(101), "start");
}

TEST(HeadlessDialog, EnterPressesTheDefaultButtonAndEscapeSendsCancel) {
  EchoProc proc;
  HeadlessDialog dlg(echo_template(), proc);
  dlg.start();
  dlg.press_enter();
  EXPECT_EQ(dlg.end_code(), 0);

  EchoProc proc2;
  HeadlessDialog dlg2(echo_template(), proc2);
  dlg2.start();
  // Escape is delivered as a command with id IDCANCEL, which EchoProc answers with end(1).
  dlg2.press_escape();
  EXPECT_EQ(dlg2.end_code(), 1);
  ASSERT_FALSE(proc2.commands.empty());
  EXPECT_EQ(proc2.commands.back().first, IDCANCEL);
}

TEST(HeadlessDialog, SingleListKeepsOneCurrentLineAndDoubleClickSelectsFirst) {
  EchoProc proc;
  HeadlessDialog dlg(echo_template(), proc);
  dlg.start();
  EXPECT_EQ(dlg.list_current(104), -1);
  // A single-selection list keeps only the last line chosen, so the selection is {0}.
  dlg.select(104, 1);
  dlg.select(104, 0);
  EXPECT_EQ(dlg.list_selection(104), std::vector<int>{0});
  ASSERT_TRUE(dlg.double_click(104, 1));
  EXPECT_EQ(dlg.list_current(104), 1);
  ASSERT_GE(proc.commands.size(), 2u);
  EXPECT_EQ(proc.commands.back(), std::make_pair(104, Notification::DOUBLECLICK));
  EXPECT_FALSE(dlg.select(104, 5));  // no such line
  dlg.list_clear(104);
  EXPECT_EQ(dlg.list_count(104), 0);
  EXPECT_EQ(dlg.list_current(104), -1);
}

TEST(HeadlessDialog, NothingReachesAnEndedDialog) {
  EchoProc proc;
  HeadlessDialog dlg(echo_template(), proc);
  dlg.start();
  // Cancel ends with 1; the count taken next shows that later clicks and typing add no commands.
  dlg.click(106);
  const std::size_t seen = proc.commands.size();
  EXPECT_FALSE(dlg.click(105));
  EXPECT_FALSE(dlg.type(101, "late"));
  dlg.end(7);  // a second end does not change the code
  EXPECT_EQ(dlg.end_code(), 1);
  EXPECT_EQ(proc.commands.size(), seen);
}

TEST(HeadlessPlatformDialogs, ScriptsRunInOrderAndRecordWhatWasShown) {
  HeadlessPlatform hp;
  EchoProc first, second;
  // This script runs only for a template named "ECHO"; the unnamed one queued after it matches any
  // dialog. Each run_dialog consumes the next script in queue order.
  hp.on_dialog("ECHO", [](HeadlessDialog& d) {
    d.type(101, "one");
    d.click(105);
  });
  hp.on_dialog([](HeadlessDialog& d) { d.click(106); });
  EXPECT_EQ(hp.run_dialog(echo_template(), first), 0);
  // The second run takes the any-dialog script, which clicks Cancel.
  EXPECT_EQ(hp.run_dialog(echo_template(), second), 1);
  ASSERT_EQ(hp.dialogs().size(), 2u);
  EXPECT_EQ(hp.dialogs()[0].template_name, "ECHO");
  EXPECT_EQ(hp.dialogs()[0].caption, "Echo dialog");
  // controls.at(101) holds the edit's text as it was when the dialog ended.
  EXPECT_EQ(hp.dialogs()[0].controls.at(101).text, "one");
  EXPECT_TRUE(hp.dialogs()[0].scripted);
  EXPECT_EQ(first.name_read, "one");
  EXPECT_TRUE(hp.script_mismatches().empty());
}

TEST(HeadlessPlatformDialogs, UnscriptedDialogIsCancelledWithEscape) {
  HeadlessPlatform hp;
  EchoProc proc;
  // With no script queued, run_dialog presses Escape, and EchoProc ends with 1.
  EXPECT_EQ(hp.run_dialog(echo_template(), proc), 1);
  EXPECT_FALSE(hp.dialogs()[0].scripted);
  EXPECT_FALSE(hp.dialogs()[0].left_open);
}

TEST(HeadlessPlatformDialogs, DialogThatRefusesEscapeIsReportedLeftOpen) {
  HeadlessPlatform hp;
  EchoProc proc;
  proc.ignore_escape = true;
  // The procedure ignores Escape, so the dialog is still open; run_dialog then returns -1 and the
  // record is marked left_open.
  EXPECT_EQ(hp.run_dialog(echo_template(), proc), -1);
  EXPECT_TRUE(hp.dialogs()[0].left_open);
}

TEST(HeadlessPlatformDialogs, ScriptForAnotherTemplateIsNotApplied) {
  HeadlessPlatform hp;
  EchoProc proc;
  bool ran = false;
  // The script names another template, so it is not run but is still consumed, and the mismatch is
  // reported as "expected != actual".
  hp.on_dialog("NEW MODEL", [&](HeadlessDialog&) { ran = true; });
  hp.run_dialog(echo_template(), proc);
  EXPECT_FALSE(ran);
  ASSERT_EQ(hp.script_mismatches().size(), 1u);
  EXPECT_EQ(hp.script_mismatches()[0], "NEW MODEL != ECHO");
}

TEST(HeadlessPlatformDialogs, ScriptFaultsNameMismatchesAndEveryUnusedScript) {
  HeadlessPlatform hp;
  EchoProc proc;
  EXPECT_TRUE(hp.script_faults().empty());
  hp.on_dialog("ECHO", [](HeadlessDialog& d) { d.press_escape(); });
  hp.run_dialog(echo_template(), proc);
  EXPECT_TRUE(hp.script_faults().empty());
  hp.run_dialog(echo_template(), proc);  // no script: Escape, and no fault
  EXPECT_TRUE(hp.script_faults().empty());
  hp.on_dialog("NEW MODEL", [](HeadlessDialog&) {});
  hp.run_dialog(echo_template(), proc);
  hp.on_dialog("FILEIO", [](HeadlessDialog&) {});
  hp.on_dialog([](HeadlessDialog&) {});
  // Two answers are queued but only one box is shown, leaving one unused answer in script_faults,
  // after the mismatch and the two scripts still queued.
  hp.answer_box(MessageAnswer::NO);
  hp.answer_box(MessageAnswer::YES);
  hp.show_message_box("used", "", MessageIcon::QUESTION, MessageButtons::YES_NO);
  EXPECT_EQ(
      hp.script_faults(),
      (std::vector<std::string>{"script for NEW MODEL != ECHO", "unused script for FILEIO",
                                "unused script for any dialog", "1 unused message box answer(s)"}));
}

// A dialog that opens another from its OK button, as the interrupt dialog opens
// the value dialog: the nested one takes the next script.
struct OuterProc : EchoProc {
  // Must be set before the dialog runs. OK then opens a nested dialog on the same platform instead
  // of ending, so the outer dialog stays open until Cancel.
  HeadlessPlatform* hp = nullptr;
  int inner_code = -5;
  void command(DialogHandle& d, int id, Notification what) override {
    if (id == 105) {
      EchoProc inner;
      inner_code = hp->run_dialog(echo_template(), inner);
      return;
    }
    EchoProc::command(d, id, what);
  }
};

TEST(HeadlessPlatformDialogs, NestedDialogTakesTheNextScript) {
  HeadlessPlatform hp;
  OuterProc outer;
  outer.hp = &hp;
  // The outer dialog takes this script. Its click on OK opens the inner dialog, which takes the
  // next script (Enter, so OK and end code 0), and only after that does the click on Cancel end
  // the outer dialog with 1.
  hp.on_dialog([](HeadlessDialog& d) {
    d.click(105);  // opens the inner dialog
    d.click(106);
  });
  hp.on_dialog([](HeadlessDialog& d) { d.press_enter(); });
  EXPECT_EQ(hp.run_dialog(echo_template(), outer), 1);
  EXPECT_EQ(outer.inner_code, 0);
  ASSERT_EQ(hp.dialogs().size(), 2u);
  EXPECT_EQ(hp.dialogs()[0].end_code, 1);  // records keep the order of opening
  EXPECT_EQ(hp.dialogs()[1].end_code, 0);
}

}  // namespace
}  // namespace zv::platform::headless
