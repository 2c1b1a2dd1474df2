// The window system kept in memory. Tests script what the user does when a dialog
// or message box opens and read back what was shown: titles, menu states, message
// boxes, dialogs, the clipboard, the cursor, the help page, beeps and drawings.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_dialog.h"
#include "platform/headless/headless_menu.h"
#include "platform/headless/headless_text_editors.h"
#include "platform/headless/recording_canvas.h"
#include "platform/platform.h"

namespace zv::platform::headless {

// One message box as it was shown and answered.
struct MessageRecord {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::NONE;
  MessageButtons buttons = MessageButtons::OK;
  MessageAnswer answer = MessageAnswer::NONE;
};

// One dialog as it looked when it closed.
struct DialogRecord {
  std::string template_name;
  std::string caption;
  int end_code = -1;
  bool scripted = false;   // a script was waiting for it
  bool left_open = false;  // neither the script nor Escape ended it
  std::map<int, ControlState> controls;
};

struct DocumentRecord {
  WindowId id = NO_WINDOW;
  DocumentDesc desc;
  DocumentClient* client = nullptr;
  std::string title;
  Placement place;
  int unit_x = 0, unit_y = 0, range_x = 0, range_y = 0;
  ScrollPosition scroll;
  int invalidations = 0;
  bool caption_active = false;
};

// A tool window of the frame (the function bar) as it stands.
struct ToolRecord {
  WindowId id = NO_WINDOW;
  ToolWindowDesc desc;
  DocumentClient* client = nullptr;
  std::string title;
  int invalidations = 0;
  bool caption_active = false;
};

using DialogScript = std::function<void(HeadlessDialog&)>;
using BoxScript = std::function<MessageAnswer(const MessageRecord&)>;

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform() = default;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // ---- Platform ----
  bool create_frame(const FrameDesc& desc, FrameClient& client) override;
  WindowId frame_window() const override { return frame_client_ ? kFrame : NO_WINDOW; }
  void set_title(WindowId window, std::string_view title) override;
  std::string title(WindowId window) const override;
  void close_window(WindowId window) override;
  void set_caption_active(WindowId window, bool active) override;
  int run_message_loop() override;

  void enable_menu_item(int id, bool enabled) override { menu_.enable(id, enabled); }
  void check_menu_item(int id, bool checked) override { menu_.check(id, checked); }
  void append_menu_item(int popup, int id, std::string_view text) override {
    menu_.append(popup, id, text);
  }
  void delete_menu_item(int id) override { menu_.remove(id); }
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
  std::string clipboard_text() const override { return clipboard_; }

  void set_cursor(CursorShape shape) override { cursor_ = shape; }
  bool show_help(const std::string& path) override;
  void delay(std::uint32_t ms) override { clock_ms_ += ms; }

  Canvas* open_splash(int left, int top, int right, int bottom) override;
  void flush_splash() override { ++splash_flushes_; }
  void close_splash() override { splash_open_ = false; }

  TextEditors* text_editors() override { return &editors_; }
  HeadlessTextEditors& editors() { return editors_; }

  // ---- Host ----
  void beep() override { ++beeps_; }
  void pump_messages() override;
  std::uint32_t tick_count() override { return clock_ms_; }
  void redraw_results() override;

  // ---- Scripting the user ----
  // The next dialog to open runs `script`; with a name, it must be that template.
  void on_dialog(DialogScript script) { dialog_scripts_.push_back({{}, std::move(script)}); }
  void on_dialog(std::string template_name, DialogScript script) {
    dialog_scripts_.push_back({std::move(template_name), std::move(script)});
  }
  // The next message box gets `answer`, or whatever `script` returns.
  void answer_box(MessageAnswer answer);
  void on_box(BoxScript script) { box_scripts_.push_back(std::move(script)); }
  // Runs `task` at the pump that comes `after_pumps` pumps from now (0: the next one).
  void post(std::function<void()> task, int after_pumps = 0);
  // Chooses a menu item as the user would: only an enabled item reaches the frame.
  bool choose_menu(int id);
  // The user closes the frame (system menu, Alt+F4).
  void user_closes_frame() { close_window(kFrame); }
  void advance_clock(std::uint32_t ms) { clock_ms_ += ms; }
  void set_help_available(bool available) { help_available_ = available; }

  // ---- Reading back ----
  bool frame_open() const { return frame_client_ != nullptr; }
  const FrameDesc& frame_desc() const { return frame_desc_; }
  const std::vector<MenuPopupState>& menu_popups() const { return menu_.popups(); }
  // Item state by id; nullopt when the menu has no such item.
  std::optional<MenuItemState> menu_item(int id) const;
  bool item_enabled(int id) const;
  bool item_checked(int id) const;
  const std::vector<MessageRecord>& message_boxes() const { return boxes_; }
  const std::vector<DialogRecord>& dialogs() const { return dialog_records_; }
  // Names of scripts that waited for a template other than the one that opened.
  const std::vector<std::string>& script_mismatches() const { return mismatches_; }
  std::size_t pending_dialog_scripts() const { return dialog_scripts_.size(); }
  std::size_t pending_box_scripts() const { return box_scripts_.size(); }
  // Everything the scripts did not do as written: a dialog script that waited for
  // another template, dialog scripts and box answers never used. Empty when every
  // script ran where it was meant to; tests check it when they end.
  std::vector<std::string> script_faults() const;
  CursorShape cursor() const { return cursor_; }
  int beeps() const { return beeps_; }
  int pumps() const { return pumps_; }
  int result_redraws() const { return result_redraws_; }
  const std::vector<std::string>& help_shown() const { return help_shown_; }
  int clipboard_writes() const { return clipboard_writes_; }
  bool frame_caption_active() const { return frame_caption_active_; }
  const std::map<WindowId, DocumentRecord>& documents() const { return documents_; }
  const DocumentRecord* document(WindowId id) const;
  const std::map<WindowId, ToolRecord>& tool_windows() const { return tools_; }
  const ToolRecord* tool_window(WindowId id) const;
  // Paints a document or tool window onto a fresh recording canvas.
  RecordingCanvas paint(WindowId id);
  // The user's mouse in a document window (document coordinates) or a tool window.
  void double_click_document(WindowId id, int x, int y);
  void mouse_down(WindowId id, int x, int y);
  void mouse_up(WindowId id, int x, int y);
  void mouse_move(WindowId id, int x, int y, bool button_held);
  // The window becomes the active one, or stops being it.
  void activate(WindowId id, bool active);
  // The user moves, sizes, iconises, maximises or restores a document window;
  // its client hears of the new client size (0 by 0 when iconised).
  void move_document(WindowId id, int x, int y);
  void size_document(WindowId id, int w, int h);
  void show_document(WindowId id, ShowState show);
  const RecordingCanvas* splash() const { return splash_.get(); }
  bool splash_open() const { return splash_open_; }
  int splash_flushes() const { return splash_flushes_; }
  const std::vector<std::string>& registered_names() const { return registered_; }

 private:
  static constexpr WindowId kFrame = 1;
  static constexpr std::uint16_t kFirstRegistered = 0xC000;

  struct PendingScript {
    std::string template_name;
    DialogScript script;
  };
  struct PostedTask {
    int pumps_left;
    std::function<void()> task;
  };

  bool close_document(WindowId id);
  bool close_tool(WindowId id);
  // The client of a document or tool window, or nullptr.
  DocumentClient* client_of(WindowId id) const;
  bool run_due_tasks();

  FrameClient* frame_client_ = nullptr;
  FrameDesc frame_desc_;
  std::string frame_title_;
  bool frame_caption_active_ = false;
  HeadlessMenu menu_;
  std::map<WindowId, DocumentRecord> documents_;
  std::map<WindowId, ToolRecord> tools_;
  WindowId next_window_ = 2;
  std::vector<std::string> registered_;

  std::deque<PendingScript> dialog_scripts_;
  std::deque<BoxScript> box_scripts_;
  std::vector<PostedTask> tasks_;
  std::vector<MessageRecord> boxes_;
  std::vector<DialogRecord> dialog_records_;
  std::vector<std::string> mismatches_;

  std::string clipboard_;
  int clipboard_writes_ = 0;
  CursorShape cursor_ = CursorShape::ARROW;
  std::vector<std::string> help_shown_;
  bool help_available_ = true;
  std::uint32_t clock_ms_ = 0;
  int beeps_ = 0;
  int pumps_ = 0;
  int result_redraws_ = 0;

  HeadlessTextEditors editors_;
  std::unique_ptr<RecordingCanvas> splash_;
  bool splash_open_ = false;
  int splash_flushes_ = 0;
};

}  // namespace zv::platform::headless
