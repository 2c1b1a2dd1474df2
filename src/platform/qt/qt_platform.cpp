/*
 * Implements the platform on Qt widgets: one frame window (id 1) holding document views as MDI
 * subwindows, floating tool windows, dialogs, message boxes, clipboard, cursor, help browser,
 * splash and timing. Document and tool ids come from one counter starting at 2 and key two maps.
 * Entries leave those maps when Qt destroys the window, when a close succeeds, or all at once when
 * the frame closes. A call on an unknown or closed id does nothing or returns an empty value. The
 * frame must exist before documents, tool windows or the message loop.
 */
#include "platform/qt/qt_platform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <algorithm>

#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_document_view.h"
#include "platform/qt/qt_frame_window.h"
#include "platform/qt/qt_splash_window.h"
#include "platform/qt/qt_text.h"

namespace zv::platform::qt {
namespace {

// A run pumps after every step; pumping more often than this only slows it down,
// while Halt still acts within a few milliseconds.
constexpr qint64 kPumpIntervalMs = 5;
// However fast the calls come, the clock is still read at least once every 1024 calls.
constexpr int kMaxPumpStride = 1024;

QMessageBox::Icon box_icon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::INFORMATION:
      return QMessageBox::Information;
    case MessageIcon::STOP:
      return QMessageBox::Critical;
    case MessageIcon::EXCLAMATION:
      return QMessageBox::Warning;
    case MessageIcon::QUESTION:
      return QMessageBox::Question;
    case MessageIcon::NONE:
      break;
  }
  return QMessageBox::NoIcon;
}

MessageAnswer answer_of(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return MessageAnswer::OK;
    case QMessageBox::Yes:
      return MessageAnswer::YES;
    case QMessageBox::No:
      return MessageAnswer::NO;
    case QMessageBox::Cancel:
      return MessageAnswer::CANCEL;
    default:
      // Not reached with the button sets used below, whose Escape button is always a real button.
      return MessageAnswer::CANCEL;  // closed some other way: as Escape would
  }
}

}  // namespace

QtPlatform::QtPlatform() {
  clock_.start();
  // Closing the last window does not quit; the frame's on_closed ends the loop instead.
  QApplication::setQuitOnLastWindowClosed(false);
}

QtPlatform::~QtPlatform() {
  // Clients are cut off first; data() is null for a window Qt has already deleted, and deleting
  // null does nothing.
  forget_all_windows();
  close_splash();
  delete help_.data();
  delete frame_.data();
}

bool QtPlatform::create_frame(const FrameDesc& desc, FrameClient& client) {
  // Only one frame is made; a second call fails.
  if (frame_) return false;
  frame_ = new FrameWindow(desc, client);
  // Runs from inside the frame's accepted close event, so the frame is deleted later rather than
  // now; exit(0) makes exec in run_message_loop return 0.
  frame_->on_closed = [this] {
    frame_closed_ = true;
    forget_all_windows();
    frame_->deleteLater();
    QCoreApplication::exit(0);
  };
  frame_->show();
  return true;
}

void QtPlatform::forget_all_windows() {
  // The windows may outlive their clients from here on: nothing reaches a client.
  for (auto& [id, tool] : tools_)
    if (tool) tool->detach();
  tools_.clear();
  // Only the maps are cleared here; document subwindows stay with the frame's document area.
  documents_.clear();
  editors_.detach_all();
}

WindowId QtPlatform::frame_window() const { return frame_ ? kFrame : NO_WINDOW; }

const QtPlatform::Document* QtPlatform::document(WindowId id) const {
  auto it = documents_.find(id);
  // QPointer turns null once Qt deletes the subwindow, so such a document counts as unknown even
  // before its entry is erased.
  if (it == documents_.end() || !it->second.window) return nullptr;
  return &it->second;
}

void QtPlatform::forget_closed_documents() {
  for (auto it = documents_.begin(); it != documents_.end();)
    it = it->second.window ? std::next(it) : documents_.erase(it);
}

void QtPlatform::set_title(WindowId window, std::string_view title) {
  // The frame is tried first, then documents, then tool windows; an unknown id changes nothing.
  if (window == kFrame && frame_)
    frame_->setWindowTitle(to_qt(title));
  else if (const Document* d = document(window))
    d->window->setWindowTitle(to_qt(title));
  else if (ToolWindow* t = tool_window(window))
    t->setWindowTitle(to_qt(title));
}

std::string QtPlatform::title(WindowId window) const {
  if (window == kFrame && frame_) return from_qt(frame_->windowTitle());
  if (const Document* d = document(window)) return from_qt(d->window->windowTitle());
  if (ToolWindow* t = tool_window(window)) return from_qt(t->windowTitle());
  return {};
}

void QtPlatform::close_window(WindowId window) {
  if (window == kFrame) {
    if (frame_) frame_->close();
  } else if (const Document* d = document(window)) {
    // close() is false when the close event was ignored; the entry is kept then.
    if (d->window->close()) documents_.erase(window);  // gone for the program at once
  } else if (ToolWindow* t = tool_window(window)) {
    if (t->close()) tools_.erase(window);
  }
  // Also drops entries whose subwindows Qt deleted meanwhile.
  forget_closed_documents();
}

void QtPlatform::set_caption_active(WindowId window, bool active) {
  // The window manager draws captions here; a caption cannot be held active
  // without taking the focus, so this is left to it.
  (void)window, (void)active;
}

int QtPlatform::run_message_loop() {
  // With no frame, or one already closed, nothing could end the loop, so 0 is returned at once.
  if (!frame_ || frame_closed_) return 0;
  return QApplication::exec();
}

void QtPlatform::enable_menu_item(int id, bool enabled) {
  if (QAction* a = frame_ ? frame_->action(id) : nullptr) a->setEnabled(enabled);
}

void QtPlatform::check_menu_item(int id, bool checked) {
  if (QAction* a = frame_ ? frame_->action(id) : nullptr) {
    // Made checkable on first use so a plain item can show a check mark too.
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

void QtPlatform::append_menu_item(int popup, int id, std::string_view text) {
  if (frame_) frame_->append_item(popup, id, to_qt(text));
}

void QtPlatform::delete_menu_item(int id) {
  if (frame_) frame_->remove_item(id);
}

std::string QtPlatform::menu_item_text(int id) const {
  QAction* a = frame_ ? frame_->action(id) : nullptr;
  return a ? from_qt(a->text()) : std::string();
}

WindowId QtPlatform::open_document(const DocumentDesc& desc, DocumentClient& client) {
  if (!frame_) return NO_WINDOW;
  auto* view = new DocumentView(client, nullptr);
  QMdiSubWindow* sub = frame_->documents()->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(to_qt(desc.title));
  sub->setGeometry(desc.x, desc.y, desc.w, desc.h);
  // Documents and tool windows share one counter, so ids never collide and are never reused.
  const WindowId id = next_window_++;
  documents_[id] = Document{sub, view};
  // Closed by the user from its own system menu: forgotten when it goes.
  QObject::connect(sub, &QObject::destroyed, frame_, [this, id] { documents_.erase(id); });
  // An iconised document window reports a client area of nothing, as the old
  // size message did; restored or maximised, the area it has. Only while the
  // program knows the window: tearing the frame down changes states too, when
  // the clients may be gone.
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, view,
                   [this, view, id](Qt::WindowStates, Qt::WindowStates now) {
                     // After forget_all_windows or an erase, document(id) is null and the client
                     // is not called.
                     if (!document(id)) return;
                     if (now & Qt::WindowMinimized)
                       view->client().resized(0, 0);
                     else
                       view->client().resized(view->viewport()->width(),
                                              view->viewport()->height());
                   });
  if (desc.show == ShowState::ICONIC)
    sub->showMinimized();
  else if (desc.show == ShowState::MAXIMISED)
    sub->showMaximized();
  else
    sub->show();
  return id;
}

ToolWindow* QtPlatform::tool_window(WindowId id) const {
  auto it = tools_.find(id);
  // A deleted widget, or one cut off from its client, counts as gone.
  if (it == tools_.end() || !it->second || !it->second->client()) return nullptr;
  return it->second.data();
}

WindowId QtPlatform::open_tool_window(const ToolWindowDesc& desc, DocumentClient& client) {
  if (!frame_) return NO_WINDOW;
  auto* tool = new ToolWindow(client, desc.client_w, desc.client_h, frame_);
  tool->setWindowTitle(to_qt(desc.title));
  // Placed relative to the frame: frame at (100, 50) and desc (20, 30) put the tool window at
  // (120, 80).
  tool->move(frame_->geometry().topLeft() + QPoint(desc.x, desc.y));
  tool->show();
  const WindowId id = next_window_++;
  tools_[id] = tool;
  QObject::connect(tool, &QObject::destroyed, frame_, [this, id] { tools_.erase(id); });
  return id;
}

void QtPlatform::invalidate(WindowId window) {
  if (const Document* d = document(window))
    d->view->viewport()->update();
  else if (ToolWindow* t = tool_window(window))
    t->update();
}

Placement QtPlatform::placement(WindowId window) const {
  if (window == kFrame && frame_) {
    const QRect g = frame_->geometry();
    return {g.x(), g.y(), g.width(), g.height(), ShowState::NORMAL};
  }
  const Document* d = document(window);
  if (!d) return {};
  // A minimised or maximised window reports its normal geometry, so the placement keeps the
  // restored size alongside the state.
  const QRect g = d->window->isMinimized() || d->window->isMaximized() ? d->window->normalGeometry()
                                                                       : d->window->geometry();
  const ShowState show = d->window->isMinimized()   ? ShowState::ICONIC
                         : d->window->isMaximized() ? ShowState::MAXIMISED
                                                    : ShowState::NORMAL;
  return {g.x(), g.y(), g.width(), g.height(), show};
}

void QtPlatform::set_scroller(WindowId window, int unit_x, int unit_y, int range_x, int range_y) {
  if (const Document* d = document(window)) d->view->set_scroller(unit_x, unit_y, range_x, range_y);
}

void QtPlatform::scroll_to(WindowId window, int x, int y) {
  if (const Document* d = document(window)) d->view->scroll_to(x, y);
}

ScrollPosition QtPlatform::scroll_position(WindowId window) const {
  const Document* d = document(window);
  return d ? ScrollPosition{d->view->scroll_x(), d->view->scroll_y()} : ScrollPosition{};
}

void QtPlatform::close_all_documents() {
  std::vector<WindowId> ids;
  // The ids are copied first because close_window erases from documents_.
  for (const auto& [id, d] : documents_) ids.push_back(id);
  for (WindowId id : ids) close_window(id);
}

std::uint16_t QtPlatform::register_message(std::string_view name) {
  auto it = std::find(registered_.begin(), registered_.end(), name);
  if (it == registered_.end()) it = registered_.insert(registered_.end(), std::string(name));
  // Numbers follow insertion order: the first name gets 0xC000, the next 0xC001, and a repeated
  // name gets its old number.
  return static_cast<std::uint16_t>(kFirstRegistered + (it - registered_.begin()));
}

void QtPlatform::send_message(WindowId window, std::uint16_t msg, std::uintptr_t wparam,
                              std::intptr_t lparam) {
  if (window == kFrame) {
    if (frame_) frame_->client().message(msg, wparam, lparam);
  } else if (const Document* d = document(window)) {
    d->view->client().message(msg, wparam, lparam);
  } else if (ToolWindow* t = tool_window(window)) {
    t->client()->message(msg, wparam, lparam);
  }
}

void QtPlatform::broadcast_message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  // Only the frame's client receives a broadcast.
  if (frame_) frame_->client().message(msg, wparam, lparam);
}

QWidget* QtPlatform::dialog_parent() const {
  // An open modal window becomes the parent, so nested dialogs stack over it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return frame_.data();
}

int QtPlatform::run_dialog(const DialogTemplate& tmpl, DialogProcedure& proc) {
  QtDialog dialog(tmpl, proc, dialog_parent());
  return dialog.run();
}

MessageAnswer QtPlatform::show_message_box(std::string_view text, std::string_view caption,
                                           MessageIcon icon, MessageButtons buttons) {
  // Message texts break lines with CR as the old boxes did, and are never markup.
  QString body = to_qt(text);
  // CRLF is replaced first so it becomes one line break, not two.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  QMessageBox box(box_icon(icon), to_qt(caption), body, QMessageBox::NoButton, dialog_parent());
  box.setTextFormat(Qt::PlainText);
  if (buttons == MessageButtons::OK) {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  } else if (buttons == MessageButtons::YES_NO) {
    // Asked before something is replaced: Enter and Escape both keep it.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  // exec returns the clicked standard button, or the Escape button on Escape.
  return answer_of(box.exec());
}

bool QtPlatform::set_clipboard_text(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(to_qt(text));
  return true;
}

std::string QtPlatform::clipboard_text() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? from_qt(clipboard->text()) : std::string();
}

void QtPlatform::set_cursor(CursorShape shape) {
  const bool hourglass = shape == CursorShape::HOURGLASS;
  // Qt stacks override cursors; the flag makes each set push once and each reset pop once.
  if (hourglass == hourglass_) return;
  hourglass_ = hourglass;
  if (hourglass)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

bool QtPlatform::show_help(const std::string& path) {
  if (!QFileInfo::exists(QString::fromStdString(path))) return false;
  if (!help_) {
    help_ = new QTextBrowser();
    help_->setAttribute(Qt::WA_DeleteOnClose);
    help_->setOpenExternalLinks(true);
    help_->resize(720, 600);
  }
  help_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  help_->setWindowTitle(help_->documentTitle().isEmpty() ? QStringLiteral("Zorvek Help")
                                                         : help_->documentTitle());
  help_->show();
  help_->raise();
  return true;
}

void QtPlatform::delay(std::uint32_t ms) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < static_cast<qint64>(ms)) {
    // Windows keep repainting, but clicks and keys wait; each sleep is at most 5 ms, so the wait
    // ends within a few ms of its time.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const qint64 left = static_cast<qint64>(ms) - waited.elapsed();
    if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 5)));
  }
}

Canvas* QtPlatform::open_splash(int left, int top, int right, int bottom) {
  // Replacing the splash destroys the previous one; the returned canvas lasts until the next open
  // or close.
  splash_ = std::make_unique<SplashWindow>(left, top, right, bottom);
  return &splash_->canvas();
}

void QtPlatform::flush_splash() {
  if (splash_) splash_->flush();
}

void QtPlatform::close_splash() {
  if (!splash_) return;
  splash_->close();
  splash_.reset();
}

void QtPlatform::beep() { QApplication::beep(); }

void QtPlatform::pump_messages() {
  // A run calls this after every step, and a step may take less than a
  // microsecond: the clock is read only every pump_stride_ calls, a stride that
  // grows while the calls come within one millisecond and shrinks when they come
  // further apart.
  if (++pump_calls_ < pump_stride_) return;
  pump_calls_ = 0;
  const qint64 now = clock_.elapsed();
  const qint64 since = now - pump_checked_ms_;
  pump_checked_ms_ = now;
  // Stride 1 with calls in the same millisecond doubles to 2, 4, and on up to 1024; a gap over 1
  // ms halves it again.
  if (since == 0 && pump_stride_ < kMaxPumpStride) pump_stride_ *= 2;
  if (since > 1 && pump_stride_ > 1) pump_stride_ /= 2;
  // Events are processed at most once per kPumpIntervalMs, however often the clock is read.
  if (now - last_pump_ms_ < kPumpIntervalMs) return;
  last_pump_ms_ = now;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Milliseconds since construction, cut to 32 bits, so the count wraps after about 49.7 days.
std::uint32_t QtPlatform::tick_count() { return static_cast<std::uint32_t>(clock_.elapsed()); }

void QtPlatform::redraw_results() {
  if (frame_) frame_->client().redraw_results();
}

}  // namespace zv::platform::qt
