// A tool window of the frame on Qt: a small floating window over the frame with
// a fixed client area that the client paints, the mouse in client pixels.
#pragma once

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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  DocumentClient* client_;
  QtCanvas canvas_;
};

}  // namespace zv::platform::qt
