// A tool window of the frame on Qt: a small floating window over the frame with
// a fixed client area that the client paints, the mouse in client pixels. It
// draws its own caption, so the caption keeps its active colour while the user
// works in the frame (a window manager would gray it).
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "platform/qt/qt_canvas.h"
#include "platform/window_clients.h"

namespace zv::platform::qt {

class ToolWindow : public QWidget {
 public:
  ToolWindow(DocumentClient& client, int client_w, int client_h, QWidget* owner);

  // The client, or nullptr once the window agreed to close.
  DocumentClient* client() const { return client_; }
  // From now on the window calls no client.
  void detach() { client_ = nullptr; }
  // Height of the caption above the client area, in pixels.
  int caption_height() const { return caption_h_; }
  // The caption's close box, in window pixels.
  QRect close_box() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void paint_caption(QPainter& painter);

  DocumentClient* client_;
  QtCanvas canvas_;
  int caption_h_;
  bool dragging_ = false;
  bool client_press_ = false;  // the button went down on the client area
  QPoint drag_offset_;
};

}  // namespace zv::platform::qt
