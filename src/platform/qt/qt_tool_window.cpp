#include "platform/qt/qt_tool_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zv::platform::qt {

ToolWindow::ToolWindow(DocumentClient& client, int client_w, int client_h, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint),
      client_(&client) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(client_w, client_h);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

void ToolWindow::paintEvent(QPaintEvent* event) {
  (void)event;
  if (!client_) return;
  QPainter painter(this);
  canvas_.attach(&painter);
  client_->paint(canvas_);
  canvas_.attach(nullptr);
}

void ToolWindow::mousePressEvent(QMouseEvent* event) {
  // Qt keeps the mouse with this window until the button is released, so the
  // release arrives here even outside it.
  const QPoint p = event->position().toPoint();
  if (client_ && event->button() == Qt::LeftButton) client_->mouse_down(p.x(), p.y());
}

void ToolWindow::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (client_ && event->button() == Qt::LeftButton) client_->mouse_up(p.x(), p.y());
}

void ToolWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (client_ && event->button() == Qt::LeftButton) client_->double_click(p.x(), p.y());
}

void ToolWindow::closeEvent(QCloseEvent* event) {
  if (client_ && !client_->can_close()) {
    event->ignore();
    return;
  }
  client_ = nullptr;  // the client may go before the widget does
  event->accept();
}

void ToolWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (client_ && event->type() == QEvent::ActivationChange) client_->activated(isActiveWindow());
}

}  // namespace zv::platform::qt
