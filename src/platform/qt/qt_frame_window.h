// The frame on Qt: a main window whose central widget is the document area, with
// the menu built from its description and reachable by command id.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <vector>

#include "platform/window_clients.h"
#include "platform/window_types.h"

class QAction;
class QMdiArea;
class QMenu;

namespace zv::platform::qt {

class FrameWindow : public QMainWindow {
 public:
  FrameWindow(const FrameDesc& desc, FrameClient& client);

  // The action of command id, or nullptr.
  QAction* action(int id) const;
  // Appends to popup `popup`; id 0 appends a separator.
  void append_item(int popup, int id, const QString& text);
  void remove_item(int id);
  QMdiArea* documents() const { return mdi_; }
  const std::vector<QMenu*>& popups() const { return popups_; }
  FrameClient& client() { return client_; }

  // Called once the frame has agreed to close and its client was told.
  std::function<void()> on_closed;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* make_action(QMenu* menu, int id, const QString& text);
  // Adds the entries of `items` to `menu`: separators, actions, submenus, radio groups.
  void add_items(QMenu* menu, const std::vector<MenuItemDesc>& items);
  void triggered(int id);
  void fill_window_list(QMenu* menu);
  void arrange_icons();

  FrameClient& client_;
  QMdiArea* mdi_;
  std::vector<QMenu*> popups_;
  std::map<int, QAction*> actions_;
  std::vector<QAction*> window_list_;
  bool closed_ = false;
};

}  // namespace zv::platform::qt
