// The window-system layer on Qt 6 Widgets: real windows, modal dialogs, message
// boxes and the system clipboard. A QApplication must exist before it is made.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTextBrowser>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_frame_window.h"
#include "platform/qt/qt_plot_windows.h"
#include "platform/qt/qt_splash_window.h"
#include "platform/qt/qt_text_editors.h"
#include "platform/qt/qt_tool_window.h"

class QMdiSubWindow;
class QWidget;

namespace zv::platform::qt {

class DocumentView;

class QtPlatform : public Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  bool create_frame(const FrameDesc& desc, FrameClient& client) override;
  WindowId frame_window() const override;
  void set_title(WindowId window, std::string_view title) override;
  std::string title(WindowId window) const override;
  void close_window(WindowId window) override;
  void set_caption_active(WindowId window, bool active) override;
  int run_message_loop() override;

  void enable_menu_item(int id, bool enabled) override;
  void check_menu_item(int id, bool checked) override;
  void append_menu_item(int popup, int id, std::string_view text) override;
  void delete_menu_item(int id) override;
  std::string menu_item_text(int id) const override;

  WindowId open_document(const DocumentDesc& desc, DocumentClient& client) override;
  void invalidate(WindowId window) override;
  Placement placement(WindowId window) const override;
  void set_scroller(WindowId window, int unit_x, int unit_y, int range_x, int range_y) override;
  void scroll_to(WindowId window, int x, int y) override;
  ScrollPosition scroll_position(WindowId window) const override;
  void close_all_documents() override;

  WindowId open_tool_window(const ToolWindowDesc& desc, DocumentClient& client) override;

  std::uint16_t register_message(std::string_view name) override;
  void send_message(WindowId window, std::uint16_t msg, std::uintptr_t wparam,
                    std::intptr_t lparam) override;
  void broadcast_message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;

  int run_dialog(const DialogTemplate& tmpl, DialogProcedure& proc) override;
  MessageAnswer show_message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                                 MessageButtons buttons) override;

  bool set_clipboard_text(std::string_view text) override;
  std::string clipboard_text() const override;

  void set_cursor(CursorShape shape) override;
  bool show_help(const std::string& path) override;
  void delay(std::uint32_t ms) override;

  Canvas* open_splash(int left, int top, int right, int bottom) override;
  void flush_splash() override;
  void close_splash() override;

  // Plot windows live in the frame's document area beside the other documents.
  PlotWindows* plot_windows() override { return &plots_; }
  QtPlotWindows& plots() { return plots_; }
  // Text editor windows float over the frame.
  TextEditors* text_editors() override { return &editors_; }
  QtTextEditors& editors() { return editors_; }

  void beep() override;
  void pump_messages() override;
  std::uint32_t tick_count() override;
  void redraw_results() override;

  // ---- For the smoke tests and the start-up ----
  FrameWindow* frame() const { return frame_.data(); }
  SplashWindow* splash() const { return splash_.get(); }
  QTextBrowser* help_window() const { return help_.data(); }
  // The tool window of `id`, or nullptr once it is gone.
  ToolWindow* tool_window(WindowId id) const;

 private:
  struct Document {
    QPointer<QMdiSubWindow> window;
    DocumentView* view = nullptr;
  };
  static constexpr WindowId kFrame = 1;
  static constexpr std::uint16_t kFirstRegistered = 0xC000;

  const Document* document(WindowId id) const;
  QWidget* dialog_parent() const;
  void forget_closed_documents();
  // Forgets every document and tool window and cuts the tool windows off their clients.
  void forget_all_windows();

  QPointer<FrameWindow> frame_;
  std::map<WindowId, Document> documents_;
  std::map<WindowId, QPointer<ToolWindow>> tools_;
  WindowId next_window_ = 2;
  std::vector<std::string> registered_;
  std::unique_ptr<SplashWindow> splash_;
  QPointer<QTextBrowser> help_;
  QElapsedTimer clock_;
  qint64 last_pump_ms_ = 0;
  int pump_calls_ = 0, pump_stride_ = 1;  // calls since the clock was read, and how many to pass
  qint64 pump_checked_ms_ = 0;
  bool hourglass_ = false;
  bool frame_closed_ = false;
  QtPlotWindows plots_{[this]() -> QMdiArea* { return frame_ ? frame_->documents() : nullptr; }};
  QtTextEditors editors_{[this]() -> QWidget* { return frame_.data(); }};
};

}  // namespace zv::platform::qt
