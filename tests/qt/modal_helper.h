// Acting on a modal dialog or message box from inside its own event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zv::platform::qt::testing {

// Calls `act` with the active modal widget as soon as one is up; closes it after
// a few seconds if `act` never ends it, so a failing test cannot hang.
inline void when_modal(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer();
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      act(w);
    }
  });
  poll->start();
  QTimer::singleShot(5000, [] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "a modal window stayed open";
      w->close();
    }
  });
}

}  // namespace zv::platform::qt::testing
