/*
 * A main window whose menu bar is built from a menu description, with every command action kept by
 * id so the platform can gray, check, append and remove items. A triggered command goes to the
 * client, except tiling, cascading and arranging icons, which act on the document area. The popup
 * marked as the window menu gets a numbered list of document windows, rebuilt each time it opens.
 * A close is allowed only if the client agrees; the client is then told once and on_closed runs.
 */
#include "platform/qt/qt_frame_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/qt_text.h"

namespace zv::platform::qt {

FrameWindow::FrameWindow(const FrameDesc& desc, FrameClient& client)
    : client_(client), mdi_(new QMdiArea(this)) {
  setObjectName(QString::fromStdString(desc.class_name));
  setWindowTitle(to_qt(desc.title));
  setCentralWidget(mdi_);
  mdi_->viewport()->setMouseTracking(true);
  mdi_->viewport()->installEventFilter(this);
  // popups_ holds only the top-level popups, in order, so append_item's popup index counts them.
  for (std::size_t p = 0; p < desc.menu.size(); ++p) {
    QMenu* menu = menuBar()->addMenu(to_qt(desc.menu[p].text));
    popups_.push_back(menu);
    add_items(menu, desc.menu[p].items);
    if (static_cast<int>(p) == desc.window_menu_popup)
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { fill_window_list(menu); });
  }
  move(desc.x, desc.y);
  resize(desc.w, desc.h);
}

void FrameWindow::add_items(QMenu* menu, const std::vector<MenuItemDesc>& items) {
  std::map<int, QActionGroup*> groups;
  for (const MenuItemDesc& item : items) {
    // Id 0 marks a separator, and an item with items of its own marks a submenu.
    if (item.id == 0) {
      menu->addSeparator();
    } else if (!item.items.empty()) {
      QMenu* sub = menu->addMenu(to_qt(item.text));
      actions_[item.id] = sub->menuAction();  // grays or enables the submenu whole
      add_items(sub, item.items);
    } else if (QAction* action = make_action(menu, item.id, to_qt(item.text));
               item.radio_group != 0) {
      QActionGroup*& group = groups[item.radio_group];
      if (!group) group = new QActionGroup(menu);  // exclusive: one checked, drawn as radio
      action->setCheckable(true);
      group->addAction(action);
    }
  }
}

QAction* FrameWindow::make_action(QMenu* menu, int id, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setData(id);
  connect(action, &QAction::triggered, this, [this, id] { triggered(id); });
  actions_[id] = action;
  return action;
}

QAction* FrameWindow::action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void FrameWindow::append_item(int popup, int id, const QString& text) {
  if (popup < 0 || popup >= static_cast<int>(popups_.size())) return;
  if (id == 0)
    popups_[popup]->addSeparator();
  else
    make_action(popups_[popup], id, text);
}

void FrameWindow::remove_item(int id) {
  auto it = actions_.find(id);
  if (it == actions_.end()) return;
  QAction* action = it->second;
  actions_.erase(it);
  // Only the top-level popups are searched; deleteLater frees the action once pending events are
  // done.
  for (QMenu* menu : popups_) menu->removeAction(action);
  action->deleteLater();
}

void FrameWindow::triggered(int id) {
  switch (id) {
    case CM_TILECHILDREN:
      mdi_->tileSubWindows();
      break;
    case CM_CASCADECHILDREN:
      mdi_->cascadeSubWindows();
      break;
    case CM_ARRANGEICONS:
      arrange_icons();
      break;
    default:
      client_.command(id);
      break;
  }
}

void FrameWindow::arrange_icons() {
  // Minimised document windows line up along the bottom of the document area.
  int x = 0;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (!sub->isMinimized()) continue;
    // Minimised windows 160 pixels wide land at x 0, 160, 320, with their bottom edges on the
    // viewport's bottom.
    sub->move(x, mdi_->viewport()->height() - sub->height());
    x += sub->width();
  }
}

void FrameWindow::fill_window_list(QMenu* menu) {
  // The entries of the last opening, separator included, go first so the list never piles up.
  for (QAction* a : window_list_) {
    menu->removeAction(a);
    a->deleteLater();
  }
  window_list_.clear();
  const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
  if (subs.isEmpty()) return;
  window_list_.push_back(menu->addSeparator());
  int n = 1;
  for (QMdiSubWindow* sub : subs) {
    // A title is shown as it is: its "&" is no mnemonic.
    QString title = sub->windowTitle();
    title.replace(QChar('&'), QStringLiteral("&&"));
    // The number is the mnemonic; a window titled "A&B" becomes "&2 A&&B", shown as "2 A&B".
    QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(title));
    a->setCheckable(true);
    a->setChecked(sub == mdi_->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
    window_list_.push_back(a);
  }
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  // closed_ makes any close after the first accepted one a no-op, so destroyed and on_closed run
  // once.
  if (closed_ || !client_.can_close()) {
    event->ignore();
    return;
  }
  closed_ = true;
  event->accept();
  client_.destroyed();
  if (on_closed) on_closed();
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
  // Moves over the document area's empty background reach the client without a position; the event
  // still goes on to Qt.
  if (watched == mdi_->viewport() && event->type() == QEvent::MouseMove) client_.mouse_move();
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace zv::platform::qt
