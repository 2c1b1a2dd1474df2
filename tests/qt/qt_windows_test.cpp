// Smoke tests of the Qt backend's windows: closing the frame, a document window,
// the help window and the start-up picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>

#include "modal_helper.h"
#include "platform/qt/qt_frame_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_splash_window.h"
#include "session/zvdata.h"
#include "ui/main_frame.h"
#include "ui/startup_picture.h"

namespace zv::platform::qt {
namespace {

using testing::when_modal;

// While SIMMODE is RUNNING a close request brings up a message box and the frame stays visible;
// the callback records the box's text and clicks Ok. Once SIMMODE is INACTIVE the same close goes
// through.
TEST(QtFrameClose, RefusedDuringARunWithTheBoxThenAllowed) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  zv.SIMMODE = RUNNING;
  QString text;
  when_modal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    text = box->text();
    EXPECT_EQ(box->windowTitle(), "Simulation");
    box->button(QMessageBox::Ok)->click();
  });
  qp.close_window(qp.frame_window());
  EXPECT_EQ(text, "  Stop Simulation before leaving");
  ASSERT_NE(qp.frame(), nullptr);
  EXPECT_TRUE(qp.frame()->isVisible());
  zv.SIMMODE = INACTIVE;
  qp.close_window(qp.frame_window());
  // frame() may be null once the frame is closed, so it is tested before isVisible is called.
  EXPECT_FALSE(qp.frame() && qp.frame()->isVisible());
}

// A document client that counts its paints and agrees to close only when allow_close is set, so a
// test can see a close being refused.
struct Lines : DocumentClient {
  bool allow_close = false;
  int paints = 0;
  void paint(Canvas& c) override {
    ++paints;
    c.set_text_colour({0, 0, 0});
    c.text_out(8, 0, "x. = -k*x");
  }
  bool can_close() override { return allow_close; }
};

TEST(QtDocument, OpensInTheFramePaintsAndClosesOnlyWhenItAgrees) {
  QtPlatform qp;
  ZVDATA zv;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  Lines doc;
  const WindowId id = qp.open_document({"Equations & Functions", "", 5, 5, 330, 200, {}}, doc);
  ASSERT_NE(id, NO_WINDOW);
  EXPECT_EQ(qp.title(id), "Equations & Functions");
  EXPECT_EQ(qp.frame()->documents()->subWindowList().size(), 1);
  // grab() renders the sub-window offscreen, which draws through the client, so paints must have
  // grown.
  qp.frame()->documents()->subWindowList().first()->grab();  // paints through the client
  EXPECT_GT(doc.paints, 0);
  qp.set_scroller(id, 8, 16, 10, 20);
  // The y of 50 comes back as 20, the last value given to set_scroller, while x = 3 is kept.
  qp.scroll_to(id, 3, 50);
  EXPECT_EQ(qp.scroll_position(id).x, 3);
  EXPECT_EQ(qp.scroll_position(id).y, 20);
  // can_close returns false, so the window stays and still answers with its title.
  qp.close_window(id);
  EXPECT_EQ(qp.title(id), "Equations & Functions");  // refused
  doc.allow_close = true;
  qp.close_window(id);
  // processEvents lets the close finish before the checks; an empty title then marks an id that no
  // longer names a window.
  QApplication::processEvents();
  EXPECT_EQ(qp.title(id), "");
  EXPECT_TRUE(qp.frame()->documents()->subWindowList().isEmpty());
}

// A missing file makes show_help return false; the shipped page loads into help_window, checked by
// its title and a phrase from its text.
TEST(QtHelp, ShowsTheShippedHelpPage) {
  QtPlatform qp;
  EXPECT_FALSE(qp.show_help("/nonexistent/index.html"));
  ASSERT_TRUE(qp.show_help(ZV_SOURCE_DIR "/resources/help/index.html"));
  ASSERT_NE(qp.help_window(), nullptr);
  EXPECT_EQ(qp.help_window()->windowTitle(), "Zorvek Help");
  EXPECT_TRUE(qp.help_window()->toPlainText().contains("The model language"));
}

// Replays the picture's drawing steps on the splash canvas without its waits. The image starts at
// screen point (40, 40), so its size is 520 - 40 by 440 - 40 = 480 x 400, and image (0, 0) is the
// border's corner.
TEST(QtSplash, DrawsPanelCurveAndTitle) {
  QtPlatform qp;
  Canvas* dc = qp.open_splash(40, 40, 520, 440);
  ASSERT_NE(dc, nullptr);
  // The picture up to the title, without its waits.
  dc->set_brush({0, 0, 0});
  dc->set_pen({255, 255, 255}, 1);
  dc->rectangle(40, 40, 520, 440);
  dc->set_background_colour({0, 0, 0});
  dc->set_text_colour({255, 255, 0});
  EXPECT_GT(ui::DISPLAYATTRAKTOR(*dc, 80, 398, ZV_SOURCE_DIR "/resources/logo.atr"), 1000);
  dc->set_font({"helv", 40, 600});
  dc->text_out(192, 53, "Zorvek 1.6");
  qp.flush_splash();
  const QImage& img = qp.splash()->image();
  EXPECT_EQ(img.size(), QSize(480, 400));
  EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 255, 255));  // border at (40, 40)
  EXPECT_EQ(img.pixelColor(5, 390), QColor(0, 0, 0));      // inside, away from the curve
  // The title is drawn at y 53, which is 53 - 40 = 13 in the image, so yellow is counted in rows
  // 13 to 59; grey is counted below row 60.
  int yellow = 0, grey = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c == QColor(255, 255, 0) && y >= 13 && y < 60) ++yellow;
      if (c == QColor(192, 192, 192) && y > 60) ++grey;
    }
  EXPECT_GT(yellow, 100);
  EXPECT_GT(grey, 1000);
  qp.close_splash();
  EXPECT_EQ(qp.splash(), nullptr);
}

// show_startup_picture runs the whole sequence, the closing wipe included, so no yellow title
// pixel may be left in the image.
TEST(QtSplash, ClosingWipeLeavesNothingOfTheTitle) {
  QtPlatform qp;
  ui::show_startup_picture(qp, ZV_SOURCE_DIR "/resources/logo.atr");
  ASSERT_NE(qp.splash(), nullptr);
  // What stays on screen while the program waits before the frame comes up.
  const QImage& img = qp.splash()->image();
  int yellow = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) yellow += img.pixelColor(x, y) == QColor(255, 255, 0);
  EXPECT_EQ(yellow, 0);
  qp.close_splash();
}

// The Window menu is popup index 5; emitting aboutToShow makes it fill its list. The title's "&"
// appears doubled, which Qt shows as a single ampersand instead of a shortcut marker, and "&1"
// gives the first entry its shortcut.
TEST(QtFrameWindowMenu, ListsTitlesWithTheirAmpersandsAsTheyAre) {
  QtPlatform qp;
  ZVDATA zv;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  Lines doc;
  doc.allow_close = true;
  qp.open_document({"Equations & Functions", "", 5, 5, 330, 200, {}}, doc);
  QMenu* window_menu = qp.frame()->popups().at(5);
  emit window_menu->aboutToShow();
  QString listed;
  for (QAction* a : window_menu->actions())
    if (a->text().contains(QStringLiteral("Functions"))) listed = a->text();
  EXPECT_EQ(listed, QStringLiteral("&1 Equations && Functions"));
}

}  // namespace
}  // namespace zv::platform::qt
