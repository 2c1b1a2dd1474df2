/*
 * Implements the Platform interface with no real window system. The frame, document windows and
 * tool windows live as records in maps keyed by window id, and each user action a test performs
 * goes straight to that window's client. Dialogs and message boxes take the next queued script, if
 * there is one, and their outcome is appended to a record list that tests read back. Posted tasks
 * wait a set number of pumps and run from pump_messages. The frame must be created first: tool
 * windows and choose_menu refuse without it, and closing it drops every document and tool record.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <utility>

namespace zv::platform::headless {

bool HeadlessPlatform::create_frame(const FrameDesc& desc, FrameClient& client) {
  // Only one frame may exist at a time. A second call fails, and leaves the first frame's
  // description, title and menu untouched.
  if (frame_client_) return false;
  frame_desc_ = desc;
  frame_title_ = desc.title;
  menu_.load(desc.menu);
  frame_client_ = &client;
  return true;
}

void HeadlessPlatform::set_title(WindowId window, std::string_view title) {
  // The frame id answers only while a frame exists. Otherwise the lookup falls through to the
  // document and tool maps, which never hold id 1 because next_window_ starts at 2.
  if (window == kFrame && frame_client_) {
    frame_title_ = title;
  } else if (auto it = documents_.find(window); it != documents_.end()) {
    it->second.title = title;
  } else if (auto t = tools_.find(window); t != tools_.end()) {
    t->second.title = title;
  }
}

std::string HeadlessPlatform::title(WindowId window) const {
  if (window == kFrame && frame_client_) return frame_title_;
  if (auto it = documents_.find(window); it != documents_.end()) return it->second.title;
  if (auto t = tools_.find(window); t != tools_.end()) return t->second.title;
  return {};
}

void HeadlessPlatform::close_window(WindowId window) {
  if (window != kFrame) {
    // close_document returns false both for an unknown id and for a refused close. Either way
    // close_tool is tried, and it finds nothing for a document id because documents and tools
    // never share an id.
    if (!close_document(window)) close_tool(window);
    return;
  }
  // The frame client may veto, and then nothing at all is closed.
  if (!frame_client_ || !frame_client_->can_close()) return;
  // Documents and tools are dropped here without asking their clients' can_close.
  documents_.clear();  // the frame takes its document and tool windows with it
  tools_.clear();
  // frame_client_ is cleared before destroyed() runs, so frame_open() already reports false inside
  // that callback.
  FrameClient* client = std::exchange(frame_client_, nullptr);
  client->destroyed();
}

void HeadlessPlatform::set_caption_active(WindowId window, bool active) {
  // Unlike the title, the frame's caption state is stored even when no frame is open.
  if (window == kFrame) {
    frame_caption_active_ = active;
  } else if (auto it = documents_.find(window); it != documents_.end()) {
    it->second.caption_active = active;
  } else if (auto t = tools_.find(window); t != tools_.end()) {
    t->second.caption_active = active;
  }
}

// Stops as soon as the frame closes or no task is left. With nothing posted it returns at once,
// without a single pump.
int HeadlessPlatform::run_message_loop() {
  while (frame_client_ && !tasks_.empty()) pump_messages();
  return 0;
}

std::string HeadlessPlatform::menu_item_text(int id) const {
  const MenuItemState* item = menu_.find(id);
  return item ? item->text : std::string();
}

WindowId HeadlessPlatform::open_document(const DocumentDesc& desc, DocumentClient& client) {
  // Documents and tool windows draw from one counter starting at 2, so ids are never reused and
  // never equal the frame's 1.
  const WindowId id = next_window_++;
  DocumentRecord rec;
  rec.id = id;
  rec.desc = desc;
  rec.client = &client;
  rec.title = desc.title;
  // The stored placement keeps the described normal size even for an iconic document; only the
  // size reported to the client becomes 0 by 0.
  rec.place = Placement{desc.x, desc.y, desc.w, desc.h, desc.show};
  documents_[id] = std::move(rec);
  // An iconised window has no client area.
  if (desc.show == ShowState::ICONIC)
    client.resized(0, 0);
  else
    client.resized(desc.w, desc.h);
  return id;
}

void HeadlessPlatform::invalidate(WindowId window) {
  // Both maps are searched, but ids are unique, so at most one counter grows; an unknown id
  // changes nothing.
  if (auto it = documents_.find(window); it != documents_.end()) ++it->second.invalidations;
  if (auto t = tools_.find(window); t != tools_.end()) ++t->second.invalidations;
}

Placement HeadlessPlatform::placement(WindowId window) const {
  // The frame reports the position and size from its creation description with a default show
  // state. Tool windows and unknown ids get an empty Placement.
  if (window == kFrame) return {frame_desc_.x, frame_desc_.y, frame_desc_.w, frame_desc_.h, {}};
  auto it = documents_.find(window);
  return it == documents_.end() ? Placement{} : it->second.place;
}

void HeadlessPlatform::set_scroller(WindowId window, int unit_x, int unit_y, int range_x,
                                    int range_y) {
  auto it = documents_.find(window);
  if (it == documents_.end()) return;
  DocumentRecord& d = it->second;
  d.unit_x = unit_x;
  d.unit_y = unit_y;
  // A negative range counts as 0, which pins that axis to position 0.
  d.range_x = std::max(0, range_x);
  d.range_y = std::max(0, range_y);
  // Re-clamps the current position into the new ranges. For example, a position of (50, 80) with
  // new ranges (30, 100) becomes (30, 80). The unit sizes play no part in clamping.
  scroll_to(window, d.scroll.x, d.scroll.y);
}

void HeadlessPlatform::scroll_to(WindowId window, int x, int y) {
  auto it = documents_.find(window);
  if (it == documents_.end()) return;
  DocumentRecord& d = it->second;
  d.scroll.x = std::clamp(x, 0, d.range_x);
  d.scroll.y = std::clamp(y, 0, d.range_y);
}

ScrollPosition HeadlessPlatform::scroll_position(WindowId window) const {
  auto it = documents_.find(window);
  return it == documents_.end() ? ScrollPosition{} : it->second.scroll;
}

bool HeadlessPlatform::close_document(WindowId id) {
  auto it = documents_.find(id);
  if (it == documents_.end()) return false;
  // A client that refuses keeps its document open.
  if (!it->second.client->can_close()) return false;
  documents_.erase(id);
  return true;
}

bool HeadlessPlatform::close_tool(WindowId id) {
  auto it = tools_.find(id);
  if (it == tools_.end() || !it->second.client->can_close()) return false;
  tools_.erase(id);
  return true;
}

WindowId HeadlessPlatform::open_tool_window(const ToolWindowDesc& desc, DocumentClient& client) {
  // Tool windows belong to the frame, so none can open before the frame exists.
  if (!frame_client_) return NO_WINDOW;
  const WindowId id = next_window_++;
  // Unlike a document, the client receives no resized call when the window opens.
  tools_[id] = ToolRecord{id, desc, &client, desc.title, 0, false};
  return id;
}

DocumentClient* HeadlessPlatform::client_of(WindowId id) const {
  if (auto it = documents_.find(id); it != documents_.end()) return it->second.client;
  if (auto t = tools_.find(id); t != tools_.end()) return t->second.client;
  return nullptr;
}

void HeadlessPlatform::close_all_documents() {
  // The ids are copied first because close_document erases from the map being walked. Documents
  // whose clients refuse stay open.
  std::vector<WindowId> ids;
  for (const auto& [id, doc] : documents_) ids.push_back(id);
  for (WindowId id : ids) close_document(id);
}

std::uint16_t HeadlessPlatform::register_message(std::string_view name) {
  // Names keep their first-registration order. The first name gets kFirstRegistered (0xC000), the
  // second 0xC001, and registering a name again returns its earlier number.
  auto it = std::find(registered_.begin(), registered_.end(), name);
  if (it == registered_.end()) it = registered_.insert(registered_.end(), std::string(name));
  return static_cast<std::uint16_t>(kFirstRegistered + (it - registered_.begin()));
}

void HeadlessPlatform::send_message(WindowId window, std::uint16_t msg, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
  if (window == kFrame) {
    // A message for the frame while none is open, or for an unknown window, is dropped.
    if (frame_client_) frame_client_->message(msg, wparam, lparam);
  } else if (DocumentClient* client = client_of(window)) {
    client->message(msg, wparam, lparam);
  }
}

void HeadlessPlatform::broadcast_message(std::uint16_t msg, std::uintptr_t wparam,
                                         std::intptr_t lparam) {
  // The frame is the only top-level window that listens.
  if (frame_client_) frame_client_->message(msg, wparam, lparam);
}

int HeadlessPlatform::run_dialog(const DialogTemplate& tmpl, DialogProcedure& proc) {
  // The record is pushed now so dialogs appear in the order they opened, a nested one after its
  // parent. It is reached later by index because nested dialogs push more records.
  const std::size_t slot = dialog_records_.size();
  dialog_records_.push_back(DialogRecord{tmpl.name, tmpl.caption, -1, false, false, {}});
  std::optional<PendingScript> pending;
  if (!dialog_scripts_.empty()) {
    pending = std::move(dialog_scripts_.front());
    dialog_scripts_.pop_front();
    // A script that names another template is still consumed, so the following scripts do not
    // shift onto this dialog. It is logged in mismatches_, and the dialog runs unscripted.
    if (!pending->template_name.empty() && pending->template_name != tmpl.name) {
      mismatches_.push_back(pending->template_name + " != " + tmpl.name);
      pending.reset();
    }
  }
  HeadlessDialog dlg(tmpl, proc);
  dlg.start();
  // The script runs only if start() left the dialog open. Whatever is still open afterwards gets
  // Escape, and a procedure that ignores even Escape is ended with -1 and recorded as left_open.
  if (dlg.is_open() && pending) pending->script(dlg);
  if (dlg.is_open()) dlg.press_escape();
  bool left_open = false;
  if (dlg.is_open()) {
    left_open = true;
    dlg.end(-1);
  }
  // Indexed afresh because nested dialogs may have grown the vector.
  DialogRecord& rec = dialog_records_[slot];
  rec.caption = dlg.caption();
  rec.end_code = dlg.end_code();
  rec.scripted = pending.has_value();
  rec.left_open = left_open;
  rec.controls = dlg.controls();
  return dlg.end_code();
}

MessageAnswer HeadlessPlatform::show_message_box(std::string_view text, std::string_view caption,
                                                 MessageIcon icon, MessageButtons buttons) {
  const std::size_t slot = boxes_.size();
  boxes_.push_back(MessageRecord{std::string(text), std::string(caption), icon, buttons, {}});
  // With no script waiting, an OK-only box is answered OK and every other button set is answered
  // YES.
  MessageAnswer answer = buttons == MessageButtons::OK ? MessageAnswer::OK : MessageAnswer::YES;
  if (!box_scripts_.empty()) {
    BoxScript script = std::move(box_scripts_.front());
    box_scripts_.pop_front();
    // The script gets a copy, so a box it opens itself cannot move the record out from under it.
    // The copy's answer is still NONE at that point.
    const MessageRecord shown = boxes_[slot];
    answer = script(shown);
  }
  boxes_[slot].answer = answer;
  return answer;
}

bool HeadlessPlatform::set_clipboard_text(std::string_view text) {
  clipboard_ = text;
  // Every write is counted, even one that repeats the current text.
  ++clipboard_writes_;
  return true;
}

bool HeadlessPlatform::show_help(const std::string& path) {
  // Only successful requests are recorded in help_shown_.
  if (!help_available_) return false;
  help_shown_.push_back(path);
  return true;
}

Canvas* HeadlessPlatform::open_splash(int left, int top, int right, int bottom) {
  (void)left, (void)top, (void)right, (void)bottom;
  // The rectangle is ignored, and each call replaces the canvas of the previous splash.
  splash_ = std::make_unique<RecordingCanvas>();
  splash_open_ = true;
  return splash_.get();
}

void HeadlessPlatform::pump_messages() {
  ++pumps_;
  run_due_tasks();
}

void HeadlessPlatform::redraw_results() {
  ++result_redraws_;
  if (frame_client_) frame_client_->redraw_results();
}

bool HeadlessPlatform::run_due_tasks() {
  // Take the due tasks out first: a task may pump again (a run does) or post more.
  std::vector<std::function<void()>> due;
  // At each pump a task is either due, at zero or below, or has its counter lowered by one.
  // after_pumps 0 runs at the next pump; after_pumps 2 runs at the third (2 to 1, 1 to 0, then it
  // runs).
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    if (it->pumps_left <= 0) {
      due.push_back(std::move(it->task));
      it = tasks_.erase(it);
    } else {
      --it->pumps_left;
      ++it;
    }
  }
  // Tasks posted while these run join tasks_ and wait for a later pump.
  for (auto& task : due) task();
  return !due.empty();
}

std::vector<std::string> HeadlessPlatform::script_faults() const {
  std::vector<std::string> out;
  // Lists mismatches first, then unused dialog scripts in queue order, then a single line counting
  // unused box answers.
  for (const std::string& m : mismatches_) out.push_back("script for " + m);
  for (const PendingScript& p : dialog_scripts_)
    out.push_back("unused script for " +
                  (p.template_name.empty() ? "any dialog" : p.template_name));
  if (!box_scripts_.empty())
    out.push_back(std::to_string(box_scripts_.size()) + " unused message box answer(s)");
  return out;
}

void HeadlessPlatform::answer_box(MessageAnswer answer) {
  box_scripts_.push_back([answer](const MessageRecord&) { return answer; });
}

void HeadlessPlatform::post(std::function<void()> task, int after_pumps) {
  tasks_.push_back(PostedTask{after_pumps, std::move(task)});
}

bool HeadlessPlatform::choose_menu(int id) {
  // Unknown ids, separators, disabled items, items under a disabled submenu and items that open
  // submenus all return false.
  if (!frame_client_ || !menu_.reachable(id)) return false;
  // These arranging commands count as handled without reaching the frame client, unlike every
  // other reachable item.
  if (id == CM_ARRANGEICONS || id == CM_TILECHILDREN || id == CM_CASCADECHILDREN) return true;
  frame_client_->command(id);
  return true;
}

std::optional<MenuItemState> HeadlessPlatform::menu_item(int id) const {
  const MenuItemState* item = menu_.find(id);
  if (!item) return std::nullopt;
  return *item;
}

bool HeadlessPlatform::item_enabled(int id) const {
  const MenuItemState* item = menu_.find(id);
  return item && item->enabled;
}

bool HeadlessPlatform::item_checked(int id) const {
  const MenuItemState* item = menu_.find(id);
  return item && item->checked;
}

const DocumentRecord* HeadlessPlatform::document(WindowId id) const {
  auto it = documents_.find(id);
  return it == documents_.end() ? nullptr : &it->second;
}

const ToolRecord* HeadlessPlatform::tool_window(WindowId id) const {
  auto it = tools_.find(id);
  return it == tools_.end() ? nullptr : &it->second;
}

RecordingCanvas HeadlessPlatform::paint(WindowId id) {
  RecordingCanvas canvas;
  // Each call paints onto a new canvas; an unknown window yields an empty one.
  if (DocumentClient* client = client_of(id)) client->paint(canvas);
  return canvas;
}

void HeadlessPlatform::double_click_document(WindowId id, int x, int y) {
  if (DocumentClient* client = client_of(id)) client->double_click(x, y);
}

void HeadlessPlatform::mouse_down(WindowId id, int x, int y) {
  if (DocumentClient* client = client_of(id)) client->mouse_down(x, y);
}

void HeadlessPlatform::mouse_up(WindowId id, int x, int y) {
  if (DocumentClient* client = client_of(id)) client->mouse_up(x, y);
}

void HeadlessPlatform::mouse_move(WindowId id, int x, int y, bool button_held) {
  if (DocumentClient* client = client_of(id)) client->mouse_move(x, y, button_held);
}

void HeadlessPlatform::activate(WindowId id, bool active) {
  if (DocumentClient* client = client_of(id)) client->activated(active);
}

void HeadlessPlatform::move_document(WindowId id, int x, int y) {
  auto it = documents_.find(id);
  if (it == documents_.end()) return;
  // Moving keeps the show state and tells the client nothing.
  it->second.place.x = x;
  it->second.place.y = y;
}

void HeadlessPlatform::size_document(WindowId id, int w, int h) {
  auto it = documents_.find(id);
  if (it == documents_.end()) return;
  it->second.place.w = w;
  it->second.place.h = h;
  // Sizing restores the window to normal, so a later show_document(NORMAL) reports this size.
  it->second.place.show = ShowState::NORMAL;
  it->second.client->resized(w, h);
}

void HeadlessPlatform::show_document(WindowId id, ShowState show) {
  auto it = documents_.find(id);
  if (it == documents_.end()) return;
  Placement& p = it->second.place;
  p.show = show;
  // The normal placement stays what it was; a maximised window fills the frame.
  if (show == ShowState::ICONIC)
    it->second.client->resized(0, 0);
  else if (show == ShowState::MAXIMISED)
    it->second.client->resized(frame_desc_.w, frame_desc_.h);
  else
    it->second.client->resized(p.w, p.h);
}

}  // namespace zv::platform::headless
