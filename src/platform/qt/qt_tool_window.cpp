#include "platform/qt/qt_tool_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace zv::platform::qt {

ToolWindow::ToolWindow(DocumentClient& client, int client_w, int client_h, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      client_(&client),
      caption_h_(QFontMetrics(font()).height() + 6) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(client_w, client_h + caption_h_);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

QRect ToolWindow::close_box() const {
  const int side = caption_h_ - 6;
  return QRect(width() - side - 3, 3, side, side);
}

void ToolWindow::paint_caption(QPainter& painter) {
  // Always the active colours: the bar belongs to the frame the user works in.
  const QPalette& pal = palette();
  painter.fillRect(0, 0, width(), caption_h_, pal.color(QPalette::Active, QPalette::Highlight));
  painter.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
  painter.drawText(QRect(4, 0, close_box().left() - 6, caption_h_),
                   Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
  const QRect box = close_box();
  painter.fillRect(box, pal.color(QPalette::Active, QPalette::Button));
  painter.setPen(pal.color(QPalette::Active, QPalette::ButtonText));
  painter.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3));
  painter.drawLine(box.topRight() + QPoint(-3, 3), box.bottomLeft() + QPoint(3, -3));
}

void ToolWindow::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  paint_caption(painter);
  if (!client_) return;
  painter.translate(0, caption_h_);
  canvas_.attach(&painter);
  client_->paint(canvas_);
  canvas_.attach(nullptr);
}

void ToolWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  if (p.y() < caption_h_) {
    if (close_box().contains(p)) return;  // acts on release, as a button does
    // The window manager moves it where it can; otherwise the bar follows the mouse.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    drag_offset_ = event->globalPosition().toPoint() - pos();
    return;
  }
  // Qt keeps the mouse with this window until the button is released, so the
  // release arrives here even outside it.
  client_press_ = true;
  if (client_) client_->mouse_down(p.x(), p.y() - caption_h_);
}

void ToolWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - drag_offset_);
}

void ToolWindow::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  if (dragging_) {
    dragging_ = false;
    return;
  }
  if (client_press_) {  // wherever it ends, a press on the client is released there
    client_press_ = false;
    if (client_) client_->mouse_up(p.x(), p.y() - caption_h_);
    return;
  }
  if (p.y() < caption_h_ && close_box().contains(p)) close();
}

void ToolWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (client_ && event->button() == Qt::LeftButton && p.y() >= caption_h_)
    client_->double_click(p.x(), p.y() - caption_h_);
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
  if (event->type() == QEvent::WindowTitleChange) update(0, 0, width(), caption_h_);
  if (client_ && event->type() == QEvent::ActivationChange) client_->activated(isActiveWindow());
}

}  // namespace zv::platform::qt
