// The text editor window on Qt: a QPlainTextEdit in the fixed-pitch font whose
// changes, undo, marked line, menu and close reach its client; and Model > Edit as
// Text on the real frame, applying a text and marking a mistake's line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <filesystem>
#include <fstream>

#include "modal_helper.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_text_editors.h"
#include "session/zvdata.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"

namespace zv::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::when_modal;

// Stands in for the editor's client and counts each callback, so the tests can check what the
// window reported; can_close returns allow_close, which lets a test refuse a close.
struct Client : TextEditorClient {
  int applies = 0, saves = 0, closes = 0;
  bool allow_close = true;
  // Holds every modified flag reported, in order; the first test expects exactly {true, false}, so
  // loading text with set_editor_text reported nothing.
  std::vector<bool> heard;
  void apply() override { ++applies; }
  void save() override { ++saves; }
  void modified_changed(bool modified) override { heard.push_back(modified); }
  bool can_close() override { return allow_close; }
  void closed() override { ++closes; }
};

// The action of `window`'s menus whose text is `text`, or nullptr.
QAction* action(QMainWindow* window, const QString& text) {
  // Searches only the items directly under each menu bar entry and matches the whole text,
  // ampersand included; the first match wins.
  for (QAction* popup : window->menuBar()->actions())
    for (QAction* a : popup->menu()->actions())
      if (a->text() == text) return a;
  return nullptr;
}

TEST(QtTextEditor, EditsInAFixedPitchFontAndTellsItsClient) {
  QtPlatform qp;
  ZVDATA zv;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  Client client;
  TextEditors* editors = qp.text_editors();
  ASSERT_NE(editors, nullptr);
  const WindowId id = editors->open_editor({"Model Text - [m.zvm]", {}, 40, 40, 500, 400}, client);
  ASSERT_NE(id, NO_WINDOW);
  TextEditorWindow* w = qp.editors().window(id);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  // has_even_advances checks the editor's font for equal character widths.
  EXPECT_TRUE(has_even_advances(w->edit()->font()));
  EXPECT_EQ(editors->editor_title(id), "Model Text - [m.zvm]");

  // The text holds a multi-byte sequence, and the round trip must give back the same bytes.
  editors->set_editor_text(id, "equations:\n  x. = -k*x\n\xc3\xa4 = 1\n");
  EXPECT_EQ(editors->editor_text(id), "equations:\n  x. = -k*x\n\xc3\xa4 = 1\n");
  EXPECT_FALSE(editors->editor_modified(id));
  w->edit()->moveCursor(QTextCursor::End);
  w->edit()->insertPlainText("values:\n");
  EXPECT_TRUE(editors->editor_modified(id));
  // Undoing back to the loaded text clears the flag again, so the flag follows the document's
  // state, not a count of edits.
  w->edit()->undo();
  EXPECT_FALSE(editors->editor_modified(id));
  EXPECT_EQ(client.heard, (std::vector<bool>{true, false}));
  // Redo brings back the "values:" line, so the text has blocks 0 to 3 plus an empty block 4 after
  // the final newline, and it is modified again.
  w->edit()->redo();
  editors->set_editor_modified(id, false);  // the client took the text
  EXPECT_FALSE(editors->editor_modified(id));

  editors->mark_line(id, 2, 5);
  const QTextCursor c = w->edit()->textCursor();
  EXPECT_EQ(c.blockNumber(), 1);
  EXPECT_EQ(c.positionInBlock(), 4);
  ASSERT_EQ(w->edit()->extraSelections().size(), 1);
  EXPECT_EQ(w->edit()->extraSelections()[0].cursor.block().blockNumber(), 1);
  // The last block here is the empty one after the final newline, block 4.
  editors->mark_line(id, 99, 1);  // past the end: the last line
  EXPECT_EQ(w->edit()->textCursor().blockNumber(), w->edit()->document()->blockCount() - 1);

  QAction* apply = action(w, "&Apply");
  QAction* save = action(w, "&Save");
  ASSERT_NE(apply, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
  // Triggering runs the client's apply and save at once, before trigger returns.
  apply->trigger();
  save->trigger();
  EXPECT_EQ(client.applies, 1);
  EXPECT_EQ(client.saves, 1);
  ASSERT_NE(action(w, "&Undo"), nullptr);
  EXPECT_EQ(action(w, "&Undo")->shortcut(), QKeySequence(QKeySequence::Undo));

  // While can_close is false, close leaves the window open and closed() is not called.
  client.allow_close = false;
  w->close();
  EXPECT_TRUE(editors->editor_open(id));
  EXPECT_EQ(client.closes, 0);
  client.allow_close = true;
  w->close();
  EXPECT_FALSE(editors->editor_open(id));
  EXPECT_EQ(client.closes, 1);
  // A closed editor's id gives empty text.
  EXPECT_EQ(editors->editor_text(id), "");
}

TEST(QtTextEditor, EditAsTextAppliesTheTextAndMarksTheLineOfAMistake) {
  QtPlatform qp;
  ZVDATA zv;
  // The frame gets the platform as its host here, because the mistake below has to show a message
  // box.
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  // The process id in the name keeps concurrent test runs from sharing the file.
  const fs::path file =
      fs::temp_directory_path() / ("zv_qt_text_" + std::to_string(::getpid()) + ".zvm");
  // Binary mode writes each newline as a single byte.
  std::ofstream(file, std::ios::binary) << "equations:\n  x. = -k*x\nvalues:\n  x = 1\n  k = 0.5\n";
  frame.open_model(file.string());
  ASSERT_TRUE(zv.ACTMOD.DEFINED);
  // MO_TEXT opens the editor on the loaded model's text, and the frame's text editor gives back
  // its window id.
  frame.command(ui::MO_TEXT);
  const WindowId id = frame.text_editor().window();
  TextEditorWindow* w = qp.editors().window(id);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->edit()->toPlainText().indexOf("x. = -k*x"), -1);

  // A typed change, applied with the button.
  w->edit()->selectAll();
  w->edit()->insertPlainText("equations:\n  x. = -k*x\n  y = 2*x\nvalues:\n  x = 1\n  k = 0.5\n");
  // A typed change shows in the title as a trailing " *".
  EXPECT_TRUE(w->windowTitle().endsWith(" *"));
  QPushButton* apply = nullptr;
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == "&Apply") apply = b;
  ASSERT_NE(apply, nullptr);
  apply->click();
  // The applied text becomes the model, and the document counts as unmodified afterwards.
  EXPECT_EQ(zv.ACTMOD.equation_count(), 2);
  EXPECT_EQ(zv.ACTMOD.DGLTAB[1].str(), "y = 2*x");
  EXPECT_FALSE(w->edit()->document()->isModified());

  // A mistake in line 3: the message box, then the line marked; the model stays.
  w->edit()->selectAll();
  w->edit()->insertPlainText("equations:\n  x. = -k*x\n  y = 2*x)\nvalues:\n  x = 1\n  k = 0.5\n");
  QString shown;
  // The handler is set up before the click because the message box opens inside click and blocks
  // there.
  when_modal([&](QWidget* box) {
    auto* b = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(b, nullptr);
    shown = b->text();
    b->button(QMessageBox::Ok)->click();
  });
  apply->click();
  EXPECT_TRUE(shown.contains("3:")) << shown.toStdString();
  EXPECT_EQ(w->edit()->textCursor().blockNumber(), 2);
  EXPECT_EQ(w->edit()->extraSelections().size(), 1);
  // A failed apply leaves the model as it was and keeps the document modified.
  EXPECT_EQ(zv.ACTMOD.DGLTAB[1].str(), "y = 2*x");
  EXPECT_TRUE(w->edit()->document()->isModified());
  fs::remove(file);
}

}  // namespace
}  // namespace zv::platform::qt
