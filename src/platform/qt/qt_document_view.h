// A document window's contents on Qt: a scrolled view that the client paints in
// document coordinates and that reports the mouse in the same coordinates.
#pragma once

#include <QAbstractScrollArea>

#include "platform/qt/qt_canvas.h"
#include "platform/window_clients.h"

namespace zv::platform::qt {

class DocumentView : public QAbstractScrollArea {
 public:
  DocumentView(DocumentClient& client, QWidget* parent);

  DocumentClient& client() { return client_; }
  void set_scroller(int unit_x, int unit_y, int range_x, int range_y);
  void scroll_to(int x, int y);
  int scroll_x() const;
  int scroll_y() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPoint to_document(const QPoint& p) const;

  DocumentClient& client_;
  QtCanvas canvas_;
  int unit_x_ = 1, unit_y_ = 1;
};

}  // namespace zv::platform::qt
