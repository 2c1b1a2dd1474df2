// The start-up picture: a bare window over the given screen rectangle showing an
// image that the program draws on through a canvas in screen coordinates.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/qt/qt_canvas.h"

namespace zv::platform::qt {

class SplashWindow : public QWidget {
 public:
  SplashWindow(int left, int top, int right, int bottom);
  ~SplashWindow() override;

  Canvas& canvas() { return canvas_; }
  // Shows what was drawn so far.
  void flush();
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void begin_drawing();
  void end_drawing();

  QPoint origin_;
  QImage image_;
  QPainter painter_;
  QtCanvas canvas_;
};

}  // namespace zv::platform::qt
