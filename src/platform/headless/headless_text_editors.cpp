/*
 * Keeps text editor windows as records that hold an undo history of whole-text snapshots, the
 * index of the current snapshot and the index last marked clean. type, undo and redo move along
 * that history, and editor_modified compares the current index with the clean one. notify tells
 * the client only when that answer changes. close_editor erases the record before it tells the
 * client.
 */
#include "platform/headless/headless_text_editors.h"

#include <algorithm>

namespace zv::platform::headless {

EditorRecord* HeadlessTextEditors::find(WindowId id) {
  auto it = editors_.find(id);
  return it == editors_.end() ? nullptr : &it->second;
}

const EditorRecord* HeadlessTextEditors::editor(WindowId id) const {
  auto it = editors_.find(id);
  return it == editors_.end() ? nullptr : &it->second;
}

WindowId HeadlessTextEditors::open_editor(const TextEditorDesc& desc, TextEditorClient& client) {
  const WindowId id = next_id_++;
  EditorRecord& e = editors_[id];
  e.desc = desc;
  e.client = &client;
  e.title = desc.title;
  // The history starts with one empty snapshot, so history[at] always exists.
  e.history = {std::string()};
  return id;
}

void HeadlessTextEditors::set_editor_title(WindowId id, std::string_view title) {
  if (EditorRecord* e = find(id)) e->title = title;
}

std::string HeadlessTextEditors::editor_title(WindowId id) const {
  const EditorRecord* e = editor(id);
  return e ? e->title : std::string();
}

std::string HeadlessTextEditors::editor_text(WindowId id) const {
  const EditorRecord* e = editor(id);
  return e ? e->history[e->at] : std::string();
}

void HeadlessTextEditors::set_editor_text(WindowId id, std::string_view text) {
  EditorRecord* e = find(id);
  if (!e) return;
  e->history = {std::string(text)};
  e->at = 0;
  e->clean = 0;
  notify(id);
}

bool HeadlessTextEditors::editor_modified(WindowId id) const {
  const EditorRecord* e = editor(id);
  // A clean index of -1 never matches any position, so the editor stays modified until
  // set_editor_modified(false) or set_editor_text.
  return e && static_cast<long>(e->at) != e->clean;
}

void HeadlessTextEditors::set_editor_modified(WindowId id, bool modified) {
  EditorRecord* e = find(id);
  if (!e) return;
  e->clean = modified ? -1 : static_cast<long>(e->at);
  notify(id);
}

void HeadlessTextEditors::mark_line(WindowId id, int line, int column) {
  EditorRecord* e = find(id);
  if (!e) return;
  const std::string& text = e->history[e->at];
  // A trailing line without a newline counts as one more line: "a\nb" and "a\nb\n" both give 2,
  // and empty text gives 1.
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                    (text.empty() || text.back() != '\n' ? 1 : 0);
  e->marked_line = std::clamp(line, 1, std::max(lines, 1));
  e->marked_column = std::max(column, 1);
}

void HeadlessTextEditors::raise_editor(WindowId id) {
  if (EditorRecord* e = find(id)) ++e->raised;
}

void HeadlessTextEditors::close_editor(WindowId id) {
  EditorRecord* e = find(id);
  if (!e) return;
  // The client pointer is saved because erase destroys the record.
  TextEditorClient* client = e->client;
  editors_.erase(id);
  client->closed();
}

void HeadlessTextEditors::notify(WindowId id) {
  EditorRecord* e = find(id);
  if (!e) return;
  const bool now = editor_modified(id);
  if (now == e->modified) return;
  e->modified = now;
  e->client->modified_changed(now);
}

void HeadlessTextEditors::type(WindowId id, std::string_view text) {
  EditorRecord* e = find(id);
  if (!e) return;
  // Typing after an undo drops the states that could have been redone.
  e->history.resize(e->at + 1);
  // If the clean snapshot was among those just dropped, no reachable state is clean any more. For
  // example, saving at 2, undoing to 1 and typing sets clean to -1.
  if (e->clean > static_cast<long>(e->at)) e->clean = -1;
  e->history.emplace_back(text);
  ++e->at;
  notify(id);
}

void HeadlessTextEditors::undo(WindowId id) {
  EditorRecord* e = find(id);
  // Undo stops at the first snapshot.
  if (!e || e->at == 0) return;
  --e->at;
  notify(id);
}

void HeadlessTextEditors::redo(WindowId id) {
  EditorRecord* e = find(id);
  // Redo stops at the newest snapshot.
  if (!e || e->at + 1 >= e->history.size()) return;
  ++e->at;
  notify(id);
}

void HeadlessTextEditors::choose_apply(WindowId id) {
  if (EditorRecord* e = find(id)) e->client->apply();
}

void HeadlessTextEditors::choose_save(WindowId id) {
  if (EditorRecord* e = find(id)) e->client->save();
}

void HeadlessTextEditors::activate(WindowId id) {
  if (EditorRecord* e = find(id)) e->client->activated();
}

bool HeadlessTextEditors::user_closes(WindowId id) {
  EditorRecord* e = find(id);
  // The client may refuse, and then the editor stays open.
  if (!e || !e->client->can_close()) return false;
  close_editor(id);
  return true;
}

}  // namespace zv::platform::headless
