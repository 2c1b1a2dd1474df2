/*
 * A scroll area whose viewport the document client paints in document coordinates. The scroll bars
 * count in scroll units, and painting and mouse positions are both shifted by the scroll value
 * times the unit size, so the client never sees the scroll offset. Scrolling repaints the whole
 * viewport, and a close goes ahead only if the client allows it.
 */
#include "platform/qt/qt_document_view.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zv::platform::qt {

DocumentView::DocumentView(DocumentClient& client, QWidget* parent)
    : QAbstractScrollArea(parent), client_(client) {
  // Tracking makes moves arrive with no button held; mouse_move is told separately whether the
  // left button is down.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DocumentView::set_scroller(int unit_x, int unit_y, int range_x, int range_y) {
  // A unit is at least one pixel and a negative range becomes 0, which leaves nothing to scroll;
  // unit_y 16 with range_y 40 scrolls down by up to 640 pixels.
  unit_x_ = std::max(1, unit_x);
  unit_y_ = std::max(1, unit_y);
  horizontalScrollBar()->setRange(0, std::max(0, range_x));
  verticalScrollBar()->setRange(0, std::max(0, range_y));
  viewport()->update();
}

void DocumentView::scroll_to(int x, int y) {
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
}

int DocumentView::scroll_x() const { return horizontalScrollBar()->value(); }
int DocumentView::scroll_y() const { return verticalScrollBar()->value(); }

QPoint DocumentView::to_document(const QPoint& p) const {
  // At scroll (3, 10) with units (8, 16), viewport point (5, 5) maps to document point (29, 165).
  return p + QPoint(scroll_x() * unit_x_, scroll_y() * unit_y_);
}

void DocumentView::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(viewport());
  painter.translate(-scroll_x() * unit_x_, -scroll_y() * unit_y_);
  canvas_.attach(&painter);
  client_.paint(canvas_);
  canvas_.attach(nullptr);
}

void DocumentView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  client_.resized(viewport()->width(), viewport()->height());
}

void DocumentView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = to_document(event->position().toPoint());
  if (event->button() == Qt::LeftButton) client_.mouse_down(p.x(), p.y());
}

void DocumentView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = to_document(event->position().toPoint());
  client_.mouse_move(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = to_document(event->position().toPoint());
  if (event->button() == Qt::LeftButton) client_.double_click(p.x(), p.y());
}

void DocumentView::scrollContentsBy(int dx, int dy) {
  (void)dx, (void)dy;
  // The painter's translation in paintEvent carries the offset, so the viewport is repainted whole
  // rather than shifted.
  viewport()->update();
}

void DocumentView::closeEvent(QCloseEvent* event) {
  if (client_.can_close())
    event->accept();
  else
    event->ignore();
}

}  // namespace zv::platform::qt
