// Smoke tests of the Qt backend: real widgets on the offscreen platform.
#include "platform/qt/qt_platform.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "modal_helper.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_frame_window.h"
#include "session/messages.h"
#include "session/zvdata.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"

namespace zv::platform::qt {
namespace {

using testing::when_modal;

// Builds the whole main frame on the Qt platform and checks its menus by position, by id and by
// text.
TEST(QtFrame, OpensWithTitleSizeAndTheSevenPopups) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  FrameWindow* w = qp.frame();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Zorvek 1.6");
  // Matches the size the frame asks for when it sets up its window.
  EXPECT_EQ(w->size(), QSize(600, 450));
  const QList<QAction*> bar = w->menuBar()->actions();
  ASSERT_EQ(bar.size(), 7);
  const char* names[] = {"&Model", "&Edit", "&Simulation", "&Chart", "&Policy", "&Window", "&Help"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(bar[i]->text(), names[i]);
  // Items by id, with their texts and their start states.
  ASSERT_NE(w->action(205), nullptr);
  EXPECT_EQ(w->action(205)->text(), "Save &As...");
  EXPECT_EQ(w->action(501)->text(), "&Save... ");
  // Some items start disabled or checked; the test checks these states right after setup, before
  // any model is loaded.
  EXPECT_TRUE(w->action(201)->isEnabled());
  EXPECT_FALSE(w->action(203)->isEnabled());
  EXPECT_FALSE(w->action(604)->isEnabled());
  EXPECT_TRUE(w->action(601)->isChecked());
  int items = 0;
  // Counts only the items directly under each popup; a submenu counts as a single item.
  for (QMenu* popup : w->popups())
    for (QAction* a : popup->actions())
      if (!a->isSeparator()) ++items;
  EXPECT_EQ(items, 10 - 2 + 3 + 12 - 3 + 5 - 1 + 6 - 2 + 13 - 3 + 3 - 1);  // Method: one
  // A non-ASCII byte in the platform's single-byte title reaches Qt in its UTF-8 form, and title()
  // returns the original byte.
  qp.set_title(qp.frame_window(), "Zorvek 1.6 - [\xe4.mod]");
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Zorvek 1.6 - [\xc3\xa4.mod]"));
  EXPECT_EQ(qp.title(qp.frame_window()), "Zorvek 1.6 - [\xe4.mod]");
}

// Simulation > Method: a submenu of radio items in one exclusive group.
TEST(QtFrame, MethodSubmenuHoldsExclusiveRadioItems) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  FrameWindow* w = qp.frame();
  QAction* submenu = w->action(ui::SI_METHOD);
  ASSERT_NE(submenu, nullptr);
  ASSERT_NE(submenu->menu(), nullptr);
  EXPECT_EQ(submenu->text(), "&Method");
  const QList<QAction*> items = submenu->menu()->actions();
  ASSERT_EQ(items.size(), 6);
  // The method ids run on from SI_METHOD_FIRST, so dopri5 is the fourth radio item.
  QAction* england = w->action(ui::SI_METHOD_FIRST);
  QAction* dopri5 = w->action(ui::SI_METHOD_FIRST + 3);
  ASSERT_NE(dopri5, nullptr);
  EXPECT_EQ(dopri5->text(), "&Dormand-Prince 5(4)");
  ASSERT_NE(dopri5->actionGroup(), nullptr);
  EXPECT_TRUE(dopri5->actionGroup()->isExclusive());
  EXPECT_EQ(dopri5->actionGroup(), england->actionGroup());
  EXPECT_TRUE(england->isChecked());
  // Triggering sets zv.GMETHOD to the item's offset from SI_METHOD_FIRST (3 here), and the
  // exclusive group unchecks the item that was checked before.
  dopri5->trigger();  // as a click does
  EXPECT_EQ(zv.GMETHOD, 3);
  EXPECT_TRUE(dopri5->isChecked());
  EXPECT_FALSE(england->isChecked());
  // Checking the first item through the platform also unchecks dopri5, through the same group.
  qp.check_menu_item(ui::SI_METHOD_FIRST, true);
  EXPECT_FALSE(dopri5->isChecked());
  // Disabling the id of the submenu disables its action, and so the whole submenu.
  qp.enable_menu_item(ui::SI_METHOD, false);
  EXPECT_FALSE(submenu->isEnabled());
}

TEST(QtMessageBox, ShowsTitleIconTextAndReturnsTheAnswer) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  QString seen_title, seen_text;
  QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
  // The handler has to be set before the call, because the box runs its own modal loop inside that
  // call.
  when_modal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    seen_title = box->windowTitle();
    seen_text = box->text();
    seen_icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  // A SEVERE message shows a Critical icon under the title "Zorvek"; the shown text must contain
  // "101".
  EXPECT_TRUE(DOMESSAGE(zv, ERRNOFILE, "", SEVERE));
  EXPECT_EQ(seen_title, "Zorvek");
  EXPECT_EQ(seen_icon, QMessageBox::Critical);
  EXPECT_TRUE(seen_text.contains("101")) << seen_text.toStdString();
  // Once the box has been answered, neither the session's modal flag nor a Qt modal widget is
  // left.
  EXPECT_FALSE(zv.GMODAL);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The button clicked comes back as the answer: No gives MessageAnswer::NO.
  when_modal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
  EXPECT_EQ(qp.show_message_box("Save actual model MODEL.MOD", "Zorvek", MessageIcon::QUESTION,
                                MessageButtons::YES_NO_CANCEL),
            MessageAnswer::NO);
}

TEST(QtMessageBox, CarriageReturnsBreakLinesAndTextIsNeverMarkup) {
  QtPlatform qp;
  QString seen;
  Qt::TextFormat format = Qt::AutoText;
  when_modal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    seen = box->text();
    format = box->textFormat();
    box->button(QMessageBox::Ok)->click();
  });
  // Each "\r" turns into a newline, and the box uses plain text, so "<b>" is shown as it stands
  // and is not read as markup.
  qp.show_message_box("Policy Error 165 : <b>x</b>.\r\rCheck the politic-section !", "Zorvek",
                      MessageIcon::INFORMATION, MessageButtons::OK);
  EXPECT_EQ(seen, "Policy Error 165 : <b>x</b>.\n\nCheck the politic-section !");
  EXPECT_EQ(format, Qt::PlainText);
}

// Each control is kind, id, text, then x, y, width and height in dialog units, as the geometry
// check below shows; -1 marks a static text that needs no id.
DialogTemplate value_template() {
  DialogTemplate t;
  t.name = "VALCHANGE";
  t.caption = "VALCHANGE";
  t.w = 140;
  t.h = 60;
  t.controls = {
      {ControlKind::STATIC, -1, "&Variable:", 4, 6, 36, 10},
      {ControlKind::STATIC, 104, "", 44, 6, 60, 10},
      {ControlKind::EDIT, 101, "", 4, 20, 100, 12},
      {ControlKind::CHECKBOX, 105, "Comma", 4, 34, 60, 10},
      {ControlKind::LISTBOX, 106, "", 108, 4, 28, 30},
      {ControlKind::DEFAULT_BUTTON, 102, "&Ok", 4, 44, 40, 14},
      {ControlKind::BUTTON, 103, "&Cancel", 50, 44, 40, 14},
  };
  return t;
}

// Fills the controls on initialise and handles commands: 105 flips its own check, 102 reads the
// edit and ends with 0, and 103 or IDCANCEL ends with 1, which run_dialog returns.
struct ValueProc : DialogProcedure {
  std::string read;
  int toggles = 0;
  void initialise(DialogHandle& d) override {
    d.set_caption("Change Value");
    d.set_text(104, "x");
    d.set_text(101, "1.5");
    // The limit becomes the line edit's maxLength.
    d.limit_text(101, 8);
    d.list_add(106, "a");
    d.list_add(106, "b");
    // Index 1 selects the second entry, "b".
    d.list_set_current(106, 1);
  }
  void command(DialogHandle& d, int id, Notification) override {
    if (id == 105) {
      // The check box does not toggle itself; only this flip changes it, so two clicks give
      // checked and then unchecked.
      d.set_check(105, !d.is_checked(105));
      ++toggles;
    } else if (id == 102) {
      read = d.text(101);
      d.end(0);
    } else if (id == 103 || id == IDCANCEL) {
      d.end(1);
    }
  }
};

TEST(QtDialogFromTemplate, ShowsItsControlsPlacedByDialogUnits) {
  QtPlatform qp;
  ValueProc proc;
  bool checked_layout = false;
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Change Value");
    auto* edit = qobject_cast<QLineEdit*>(dlg->control(101));
    auto* ok = qobject_cast<QPushButton*>(dlg->control(102));
    auto* name = qobject_cast<QLabel*>(dlg->control(104));
    auto* box = qobject_cast<QCheckBox*>(dlg->control(105));
    auto* list = qobject_cast<QListWidget*>(dlg->control(106));
    ASSERT_TRUE(edit && ok && name && box && list);
    EXPECT_EQ(edit->text(), "1.5");
    EXPECT_EQ(edit->maxLength(), 8);
    EXPECT_EQ(name->text(), "x");
    EXPECT_EQ(ok->text(), "&Ok");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(1)->isSelected());
    // Geometry follows the dialog units of the template.
    EXPECT_EQ(edit->geometry(), QRect(dlg->du_x(4), dlg->du_y(20), dlg->du_x(100), dlg->du_y(12)));
    EXPECT_EQ(dlg->size(), QSize(dlg->du_x(140), dlg->du_y(60)));
    // Shows that dialog units are scaled to pixels and not used as pixels directly.
    EXPECT_GT(dlg->du_x(100), 100);  // a dialog unit is more than a pixel wide
    // The check box is the procedure's to mark.
    box->click();
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(box->isChecked());
    edit->setText("2.25");
    checked_layout = true;
    ok->click();
  });
  // Ok ends with 0, and the procedure read the edit's new text before ending.
  EXPECT_EQ(qp.run_dialog(value_template(), proc), 0);
  EXPECT_TRUE(checked_layout);
  EXPECT_EQ(proc.read, "2.25");
  EXPECT_EQ(proc.toggles, 2);
}

TEST(QtDialogFromTemplate, EscapeReachesTheProcedureAsCancel) {
  QtPlatform qp;
  ValueProc proc;
  // Closing the window reaches the procedure as IDCANCEL, and the procedure then ends with 1.
  when_modal([](QWidget* w) { w->close(); });  // the close box, like Escape, sends IDCANCEL
  EXPECT_EQ(qp.run_dialog(value_template(), proc), 1);
}

TEST(QtClipboard, TextRoundTripsThroughTheSystemClipboard) {
  QtPlatform qp;
  // The platform's single-byte text is stored on the system clipboard in its UTF-8 form with tabs
  // and CR LF kept, and reading it back gives the same bytes.
  ASSERT_TRUE(
      qp.set_clipboard_text("Zeit\tx\r\n0\t\xfc"
                            "ber\r\n"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Zeit\tx\r\n0\t\xc3\xbc"
                                                                    "ber\r\n"));
  EXPECT_EQ(qp.clipboard_text(),
            "Zeit\tx\r\n0\t\xfc"
            "ber\r\n");
}

TEST(QtPump, PumpingIsThrottledButLetsQueuedWorkRun) {
  QtPlatform qp;
  int ran = 0;
  // A zero-delay timer only runs when events are processed, so this counts whether pump_messages
  // lets queued work through.
  QTimer::singleShot(0, [&] { ++ran; });
  const std::uint32_t t0 = qp.tick_count();
  while (ran == 0 && qp.tick_count() - t0 < 1000) qp.pump_messages();
  EXPECT_EQ(ran, 1);
  // A long run pumps millions of times; most of those calls must cost nothing.
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 1000000; ++i) qp.pump_messages();
  // A million calls in under 2000 ms means most of them must return without processing events.
  EXPECT_LT(timer.elapsed(), 2000);
}

}  // namespace
}  // namespace zv::platform::qt
