// The desktop program on a real X server (Xvfb, run by ctest through xvfb-run): a
// model loaded and run, a plot window opened on its charts, and the screen
// itself photographed, as a user would see it. The curves of the three recorded
// variables must be on the screen in their colours; the photograph is left as
// xvfb_plot_screen.png in the test's folder. Skipped on other platforms
// (the offscreen one has no screen to photograph).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "commands/run_commands.h"
#include "platform/qt/qt_platform.h"
#include "session/zvdata.h"
#include "ui/main_frame.h"
#include "ui/plot_desk.h"

namespace zv::platform::qt {
namespace {

// Lets the window system work for MS milliseconds.
void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Pixels of IMAGE within a few steps of COLOUR in each channel.
int pixels_of(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8 &&
          std::abs(qBlue(p) - qBlue(colour)) <= 8)
        ++n;
    }
  }
  return n;
}

TEST(Screen, APlotWindowShowsBothCurvesOnTheScreen) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server to photograph";
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  frame.open_model(ZV_SOURCE_DIR "/examples/predator_prey.MOD");
  ASSERT_EQ(run_start_command(zv, {}).err, ERROK);
  ASSERT_TRUE(frame.plots().open_window({{}, "", false, false, ui::PLOT_WINDOW_POINTS}));
  settle(1500);

  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QImage shot = screen->grabWindow(0).toImage();
  ASSERT_FALSE(shot.isNull());
  shot.save("xvfb_plot_screen.png");  // in the test's folder, to look at
  // prey, pred and ratio in the first three colours of the curves (thin lines, a
  // few dozen pixels of the pure colour each; none of these colours is drawn by
  // anything else on the screen).
  EXPECT_GT(pixels_of(shot, qRgb(31, 119, 180)), 25);
  EXPECT_GT(pixels_of(shot, qRgb(214, 39, 40)), 25);
  EXPECT_GT(pixels_of(shot, qRgb(44, 160, 44)), 25);
}

}  // namespace
}  // namespace zv::platform::qt
