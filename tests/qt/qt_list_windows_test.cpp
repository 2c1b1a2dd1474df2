// Smoke tests of the list windows and the function bar on real Qt windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include "../common/test_model.h"
#include "platform/qt/qt_document_view.h"
#include "platform/qt/qt_platform.h"
#include "session/zvdata.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"

namespace zv::platform::qt {
namespace {

// Delivers a left-button mouse event of `type` at `p` to `w`, as the user's mouse would.
void mouse(QWidget* w, QEvent::Type type, QPoint p) {
  // Press and double-click report the left button as held in buttons(); only a release reports
  // none.
  const bool down = type != QEvent::MouseButtonRelease;
  QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                    down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers synchronously, so the widget's handler has run when this returns.
  QApplication::sendEvent(w, &event);
}

// Whether the image has a pixel darker than light grey: something was written.
bool has_ink(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) return true;
  return false;
}

TEST(QtListWindows, EquationsWindowShowsTheModelAndStoresItsPlacementOnClose) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  testing_support::define_model(zv, {"x. = -k*x", "y = 2*x"});
  // Entry 1 of WINTAB is taken as this window's placement; after close the asserts find X 10 and W
  // 320 unchanged.
  zv.ACTMOD.WINTAB[1] = {ISCLOSE, 10, 12, 320, 180, 0, 0};
  frame.command(ui::W_FUNC);
  const ui::TCHILD* win = frame.children().shown(ui::CHFUNC);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(qp.title(win->window()), "Equations & Functions");
  QMdiSubWindow* sub = qp.frame()->documents()->subWindowList().value(0);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(has_ink(sub->widget()->grab().toImage()));
  // While the window is shown, its menu action is disabled.
  EXPECT_FALSE(qp.frame()->action(ui::W_FUNC)->isEnabled());

  // The new mode is written to WMODE only once events are processed.
  sub->showMinimized();
  QApplication::processEvents();
  EXPECT_EQ(zv.ACTMOD.WINTAB[1].WMODE, ISICON);
  sub->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(zv.ACTMOD.WINTAB[1].WMODE, ISOPEN);

  // Closing sets ISCLOSE but keeps the stored geometry, and enables the menu action again.
  sub->close();
  QApplication::processEvents();
  EXPECT_EQ(frame.children().shown(ui::CHFUNC), nullptr);
  EXPECT_EQ(zv.ACTMOD.WINTAB[1].WMODE, ISCLOSE);
  EXPECT_EQ(zv.ACTMOD.WINTAB[1].X, 10);
  EXPECT_EQ(zv.ACTMOD.WINTAB[1].W, 320);
  EXPECT_TRUE(qp.frame()->action(ui::W_FUNC)->isEnabled());
}

TEST(QtListWindows, DoubleClickInTheStartValuesWindowReachesTheFrame) {
  struct Frame : ui::TMAIN {
    using TMAIN::TMAIN;
    int edited = -1;
    // Records MAGICIDX at the moment the frame is told a start value changed.
    void SVALCHANGE() override { edited = zv().MAGICIDX; }
  };
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  Frame frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  testing_support::define_model(zv, {"x. = -k*x"});
  frame.command(ui::W_SVAL);
  QMdiSubWindow* sub = qp.frame()->documents()->subWindowList().value(0);
  ASSERT_NE(sub, nullptr);
  auto* view = static_cast<DocumentView*>(sub->widget());
  // The double-click at (20, 21) is expected to leave MAGICIDX at 1 when the frame's handler runs.
  mouse(view->viewport(), QEvent::MouseButtonDblClick, QPoint(20, 16 + 5));
  EXPECT_EQ(frame.edited, 1);
}

TEST(QtFunctionBar, ShowsItsPictureAndAClickReachesTheFrame) {
  struct Frame : ui::TMAIN {
    using TMAIN::TMAIN;
    int loads = 0;
    void MMODLOAD() override { ++loads; }
  };
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  Frame frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  frame.command(ui::W_TOOL);
  ToolWindow* bar = qp.tool_window(frame.ui().GTOOLWIN);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->windowTitle(), "Functions");
  const int top = bar->caption_height();
  // The bar is 266 wide and 32 high plus its own caption height.
  EXPECT_EQ(bar->size(), QSize(266, 32 + top));
  EXPECT_TRUE(has_ink(bar->grab().toImage()));
  EXPECT_TRUE(qp.frame()->action(ui::W_TOOL)->isChecked());

  // Holding the button down shows its name in the title; the release restores the title and fires
  // the command, here MMODLOAD, once.
  mouse(bar, QEvent::MouseButtonPress, QPoint(150, top + 16));
  EXPECT_EQ(bar->windowTitle(), "Load Model");
  mouse(bar, QEvent::MouseButtonRelease, QPoint(150, top + 16));
  EXPECT_EQ(bar->windowTitle(), "Functions");
  EXPECT_EQ(frame.loads, 1);

  // The caption is drawn in the active colours although the bar is not active.
  ASSERT_FALSE(bar->isActiveWindow());
  const QImage look = bar->grab().toImage();
  EXPECT_EQ(look.pixelColor(2, 2), bar->palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_NE(look.pixelColor(2, 2), bar->palette().color(QPalette::Inactive, QPalette::Button));

  // Its close box closes it, as the window manager's did.
  const QPoint box = bar->close_box().center();
  mouse(bar, QEvent::MouseButtonPress, box);
  mouse(bar, QEvent::MouseButtonRelease, box);
  // Lets the close take effect before the state is checked.
  QApplication::processEvents();
  EXPECT_FALSE(frame.ui().GTOOLVISIBLE);
  EXPECT_FALSE(qp.frame()->action(ui::W_TOOL)->isChecked());
  // Choosing the command again makes a new tool window.
  frame.command(ui::W_TOOL);
  EXPECT_NE(qp.tool_window(frame.ui().GTOOLWIN), nullptr);
}

}  // namespace
}  // namespace zv::platform::qt
