// The window-system layer: the one interface the user interface is written
// against. Two backends implement it: headless (in memory, for tests) and Qt.
// It is also the core's Host, so a run reaches the real message box and pump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/host.h"
#include "platform/canvas.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/window_clients.h"
#include "platform/window_types.h"

namespace zv::platform {

enum class ShowState : std::uint8_t { NORMAL, ICONIC, MAXIMISED };

struct DocumentDesc {
  std::string title;
  std::string icon;
  int x = 0, y = 0, w = 0, h = 0;  // inside the frame's document area
  ShowState show = ShowState::NORMAL;
};

struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
  ShowState show = ShowState::NORMAL;
};

// A small floating window owned by the frame (the function bar): a fixed client
// area that its client paints, the mouse reported in client pixels.
struct ToolWindowDesc {
  std::string title;
  int x = 0, y = 0;  // from the frame's top-left corner
  int client_w = 0, client_h = 0;
};

class PlotWindows;
class TextEditors;

struct ScrollPosition {
  int x = 0, y = 0;  // in scroll units
};

class Platform : public Host {
 public:
  // ---- The frame ----
  // Creates and shows the frame with its menu; its events go to `client`.
  virtual bool create_frame(const FrameDesc& desc, FrameClient& client) = 0;
  // The frame's window id, or NO_WINDOW before create_frame.
  virtual WindowId frame_window() const = 0;
  virtual void set_title(WindowId window, std::string_view title) = 0;
  virtual std::string title(WindowId window) const = 0;
  // Asks the window to close (WM_CLOSE): its client's can_close decides. Closing
  // the frame destroys it (FrameClient::destroyed) and ends the message loop.
  virtual void close_window(WindowId window) = 0;
  // Draws the window's caption active or inactive (WM_NCACTIVATE).
  virtual void set_caption_active(WindowId window, bool active) = 0;
  // Handles events until the frame is gone; returns the exit status.
  virtual int run_message_loop() = 0;

  // ---- The menu, addressed by command id ----
  virtual void enable_menu_item(int id, bool enabled) = 0;
  virtual void check_menu_item(int id, bool checked) = 0;
  // Appends to popup `popup` (counted from 0); id 0 appends a separator.
  virtual void append_menu_item(int popup, int id, std::string_view text) = 0;
  virtual void delete_menu_item(int id) = 0;
  // The text of item `id`, empty when there is none.
  virtual std::string menu_item_text(int id) const = 0;

  // ---- Document windows in the frame ----
  virtual WindowId open_document(const DocumentDesc& desc, DocumentClient& client) = 0;
  // Asks for a repaint.
  virtual void invalidate(WindowId window) = 0;
  virtual Placement placement(WindowId window) const = 0;
  // Scroll units in pixels and ranges in units; 0 ranges remove the scroll bars.
  virtual void set_scroller(WindowId window, int unit_x, int unit_y, int range_x, int range_y) = 0;
  virtual void scroll_to(WindowId window, int x, int y) = 0;
  virtual ScrollPosition scroll_position(WindowId window) const = 0;
  // Closes every document window that agrees to close.
  virtual void close_all_documents() = 0;

  // ---- Tool windows: floating over the frame, gone with it ----
  // Shows a tool window; set_title, invalidate, send_message, set_caption_active
  // and close_window address it by the id returned.
  virtual WindowId open_tool_window(const ToolWindowDesc& desc, DocumentClient& client) = 0;

  // ---- Registered messages ----
  // The number for `name`; the same name always gives the same number.
  virtual std::uint16_t register_message(std::string_view name) = 0;
  // Delivers at once to one window, or to every top-level window.
  virtual void send_message(WindowId window, std::uint16_t msg, std::uintptr_t wparam,
                            std::intptr_t lparam) = 0;
  virtual void broadcast_message(std::uint16_t msg, std::uintptr_t wparam,
                                 std::intptr_t lparam) = 0;

  // ---- Modal dialogs and message boxes ----
  // Builds the dialog from `tmpl`, runs it modally; returns the procedure's end code.
  virtual int run_dialog(const DialogTemplate& tmpl, DialogProcedure& proc) = 0;
  virtual MessageAnswer show_message_box(std::string_view text, std::string_view caption,
                                         MessageIcon icon, MessageButtons buttons) = 0;

  // ---- Clipboard (text) ----
  virtual bool set_clipboard_text(std::string_view text) = 0;
  virtual std::string clipboard_text() const = 0;

  // ---- Odds and ends ----
  virtual void set_cursor(CursorShape shape) = 0;
  // Opens the help page at `path`; false when it cannot be shown.
  virtual bool show_help(const std::string& path) = 0;
  // Waits `ms` milliseconds without handling user input.
  virtual void delay(std::uint32_t ms) = 0;

  // ---- The start-up picture, drawn straight onto the screen ----
  // A canvas in screen coordinates covering the rectangle (right and bottom
  // excluded); nullptr when there is no screen to draw on.
  virtual Canvas* open_splash(int left, int top, int right, int bottom) = 0;
  // Makes what was drawn so far visible.
  virtual void flush_splash() = 0;
  virtual void close_splash() = 0;

  // ---- Plot windows; nullptr when the backend draws no plots ----
  virtual PlotWindows* plot_windows() { return nullptr; }

  // ---- Text editor windows; nullptr when the backend has none ----
  virtual TextEditors* text_editors() { return nullptr; }

  // ---- Host: how the core reaches the user ----
  bool message_box(std::string_view title, std::string_view line, ERRLEVELTYPE level) override {
    const MessageIcon icon = level == SEVERE ? MessageIcon::STOP : MessageIcon::INFORMATION;
    return show_message_box(line, title, icon, MessageButtons::OK) != MessageAnswer::NONE;
  }
};

}  // namespace zv::platform
