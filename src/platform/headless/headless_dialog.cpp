/*
 * Simulates a modal dialog in memory. The constructor copies each template control into a map of
 * ControlState keyed by id. The DialogHandle methods read and change that state as the procedure
 * asks. The user methods change the state and then pass notifications to the procedure through
 * notify, which sends them only while the dialog is open. end closes the dialog and stores its
 * code. start sends the initialisation message.
 */
#include "platform/headless/headless_dialog.h"

#include <algorithm>

namespace zv::platform::headless {
namespace {

// Controls the procedure never addresses get keys of their own below this.
constexpr int kUnnamedBase = -1000;

bool is_list(ControlKind kind) {
  return kind == ControlKind::LISTBOX || kind == ControlKind::MULTI_LISTBOX;
}

bool is_clickable(ControlKind kind) {
  return kind == ControlKind::BUTTON || kind == ControlKind::DEFAULT_BUTTON ||
         kind == ControlKind::CHECKBOX || kind == ControlKind::RADIO;
}

}  // namespace

HeadlessDialog::HeadlessDialog(const DialogTemplate& tmpl, DialogProcedure& proc)
    : name_(tmpl.name), caption_(tmpl.caption), proc_(proc) {
  // Controls with a negative id get distinct keys counting down from -1000, so unnamed labels
  // never overwrite each other. find refuses negative ids, which keeps these controls unreachable
  // through the handle.
  int unnamed = kUnnamedBase;
  for (const ControlTemplate& c : tmpl.controls) {
    ControlState state;
    state.kind = c.kind;
    state.id = c.id;
    // List text from the template is dropped; lines come only from list_add.
    if (!is_list(c.kind)) state.text = c.text;
    // A repeated non-negative id keeps only the later control's state.
    controls_[c.id >= 0 ? c.id : unnamed--] = std::move(state);
  }
  // The first addressed control that can take input, in template order, gets the initial focus;
  // focus stays -1 when there is none.
  for (const ControlTemplate& c : tmpl.controls) {
    const bool takes_focus = c.kind == ControlKind::EDIT || is_list(c.kind) || is_clickable(c.kind);
    if (takes_focus && c.id >= 0) {
      focus_ = c.id;
      break;
    }
  }
}

void HeadlessDialog::start() { proc_.initialise(*this); }

ControlState* HeadlessDialog::find(int id) {
  if (id < 0) return nullptr;
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

const ControlState* HeadlessDialog::control(int id) const {
  return const_cast<HeadlessDialog*>(this)->find(id);
}

void HeadlessDialog::notify(int id, Notification what) {
  // Once the dialog is closed, neither user actions nor the procedure's own edits reach the
  // procedure again.
  if (open_) proc_.command(*this, id, what);
}

void HeadlessDialog::set_text(int id, std::string_view text) {
  ControlState* c = find(id);
  if (!c || is_list(c->kind)) return;
  // Setting an edit to its current text sends nothing. A new text clears the whole-text selection.
  if (c->text == text) return;
  c->text = text;
  c->text_selected = false;
  // Only edits notify, and they do so also when the procedure itself sets the text, so its command
  // handler can run again inside its own call.
  if (c->kind == ControlKind::EDIT) notify(id, Notification::CHANGED);
}

std::string HeadlessDialog::text(int id) const {
  const ControlState* c = control(id);
  return c ? c->text : std::string();
}

void HeadlessDialog::limit_text(int id, int max_chars) {
  if (ControlState* c = find(id)) c->limit = max_chars;
}

void HeadlessDialog::select_all(int id) {
  if (ControlState* c = find(id)) c->text_selected = true;
}

void HeadlessDialog::set_check(int id, bool checked) {
  if (ControlState* c = find(id)) c->checked = checked;
}

bool HeadlessDialog::is_checked(int id) const {
  const ControlState* c = control(id);
  return c && c->checked;
}

void HeadlessDialog::enable(int id, bool enabled) {
  if (ControlState* c = find(id)) c->enabled = enabled;
}

bool HeadlessDialog::is_enabled(int id) const {
  const ControlState* c = control(id);
  return c && c->enabled;
}

void HeadlessDialog::list_clear(int id) {
  ControlState* c = find(id);
  if (!c || !is_list(c->kind)) return;
  c->lines.clear();
  c->marked.clear();
  c->current = -1;
}

void HeadlessDialog::list_add(int id, std::string_view line) {
  ControlState* c = find(id);
  if (!c || !is_list(c->kind)) return;
  c->lines.emplace_back(line);
  c->marked.push_back(false);
}

int HeadlessDialog::list_count(int id) const {
  const ControlState* c = control(id);
  return c ? static_cast<int>(c->lines.size()) : 0;
}

std::string HeadlessDialog::list_text(int id, int index) const {
  const ControlState* c = control(id);
  if (!c || index < 0 || index >= static_cast<int>(c->lines.size())) return {};
  return c->lines[index];
}

void HeadlessDialog::list_set_current(int id, int index) {
  ControlState* c = find(id);
  if (!c || !is_list(c->kind)) return;
  // An index out of range clears the selection instead of being refused.
  c->current = (index >= 0 && index < static_cast<int>(c->lines.size())) ? index : -1;
}

int HeadlessDialog::list_current(int id) const {
  const ControlState* c = control(id);
  return c ? c->current : -1;
}

void HeadlessDialog::list_select(int id, int index, bool selected) {
  ControlState* c = find(id);
  // Bounds are checked against marked, which list_add keeps the same length as lines.
  if (!c || index < 0 || index >= static_cast<int>(c->marked.size())) return;
  if (c->kind == ControlKind::MULTI_LISTBOX) {
    c->marked[index] = selected;
  } else if (selected) {
    c->current = index;
  } else if (c->current == index) {
    c->current = -1;
  }
}

std::vector<int> HeadlessDialog::list_selection(int id) const {
  std::vector<int> out;
  const ControlState* c = control(id);
  if (!c) return out;
  // A LISTBOX reports its current line. Any other kind reports its marked lines, and a control
  // that is not a list has none.
  if (c->kind == ControlKind::LISTBOX) {
    if (c->current >= 0) out.push_back(c->current);
    return out;
  }
  for (int i = 0; i < static_cast<int>(c->marked.size()); ++i)
    if (c->marked[i]) out.push_back(i);
  return out;
}

void HeadlessDialog::end(int code) {
  // Only the first end counts; later codes are ignored.
  if (!open_) return;
  open_ = false;
  end_code_ = code;
}

bool HeadlessDialog::type(int id, std::string_view text) {
  ControlState* c = find(id);
  if (!open_ || !c || c->kind != ControlKind::EDIT || !c->enabled) return false;
  // Text beyond the limit is cut: with limit 5, typing "abcdefg" stores "abcde".
  if (c->limit >= 0 && static_cast<int>(text.size()) > c->limit) text = text.substr(0, c->limit);
  // Focus moves before set_text so the procedure already sees the edit focused when CHANGED
  // arrives.
  focus_ = id;
  set_text(id, text);
  return true;
}

bool HeadlessDialog::click(int id) {
  ControlState* c = find(id);
  if (!open_ || !c || !is_clickable(c->kind) || !c->enabled) return false;
  focus_ = id;
  notify(id, Notification::CLICKED);
  return true;
}

bool HeadlessDialog::select(int id, int index) {
  ControlState* c = find(id);
  if (!open_ || !c || !is_list(c->kind) || !c->enabled) return false;
  if (index < 0 || index >= static_cast<int>(c->lines.size())) return false;
  focus_ = id;
  // Selecting a line in a several-selection list toggles it, so clicking a marked line unmarks it.
  if (c->kind == ControlKind::MULTI_LISTBOX)
    c->marked[index] = !c->marked[index];
  else
    c->current = index;
  notify(id, Notification::SELCHANGE);
  return true;
}

bool HeadlessDialog::double_click(int id, int index) {
  ControlState* c = find(id);
  if (!open_ || !c || !is_list(c->kind) || !c->enabled) return false;
  if (index < 0 || index >= static_cast<int>(c->lines.size())) return false;
  focus_ = id;
  // A double-click marks the line instead of toggling it, then sends SELCHANGE before DOUBLECLICK.
  if (c->kind == ControlKind::MULTI_LISTBOX)
    c->marked[index] = true;
  else
    c->current = index;
  notify(id, Notification::SELCHANGE);
  notify(id, Notification::DOUBLECLICK);
  return true;
}

// Escape is delivered even when no enabled IDCANCEL control exists, because it is not a click on a
// control.
void HeadlessDialog::press_escape() { notify(IDCANCEL, Notification::CLICKED); }

void HeadlessDialog::press_enter() {
  // The first default button in id order wins. If that button is disabled, Enter does nothing;
  // IDOK is used only when no default button exists.
  for (const auto& [key, c] : controls_)
    if (c.kind == ControlKind::DEFAULT_BUTTON && c.id >= 0) {
      if (c.enabled) notify(c.id, Notification::CLICKED);
      return;
    }
  notify(IDOK, Notification::CLICKED);
}

void HeadlessDialog::double_click_background() {
  if (open_) proc_.background_double_click(*this);
}

std::vector<std::string> HeadlessDialog::lines(int id) const {
  const ControlState* c = control(id);
  return c ? c->lines : std::vector<std::string>();
}

}  // namespace zv::platform::headless
