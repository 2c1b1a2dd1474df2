/*
 * Shows a frameless, always-on-top window whose contents come from an offscreen image that the
 * canvas paints on. A painter stays open on the image between flushes; flush ends it, repaints the
 * window, lets Qt handle pending non-input events and opens it again.
 */
#include "platform/qt/qt_splash_window.h"

#include <QCoreApplication>

namespace zv::platform::qt {

// A zero or negative width or height becomes 1 pixel.
SplashWindow::SplashWindow(int left, int top, int right, int bottom)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      origin_(left, top),
      image_(std::max(1, right - left), std::max(1, bottom - top), QImage::Format_RGB32) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  image_.fill(Qt::black);
  setGeometry(left, top, image_.width(), image_.height());
  begin_drawing();
  show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

SplashWindow::~SplashWindow() { end_drawing(); }

void SplashWindow::begin_drawing() {
  painter_.begin(&image_);
  // For example, with origin (100, 50), a point drawn at screen (100, 50) lands on the image's
  // pixel (0, 0).
  painter_.translate(-origin_);
  canvas_.attach(&painter_);
}

void SplashWindow::end_drawing() {
  canvas_.attach(nullptr);
  if (painter_.isActive()) painter_.end();
}

void SplashWindow::flush() {
  end_drawing();
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  begin_drawing();
}

void SplashWindow::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

}  // namespace zv::platform::qt
