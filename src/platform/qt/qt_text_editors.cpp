/*
 * Runs editor windows that each hold a plain-text editor, menus and buttons, forwarding apply,
 * save, close, modification and activation to a TextEditorClient. QtTextEditors hands out ids for
 * these windows and reaches them through guarded pointers. A window counts as live only while it
 * still has a client, so after closeEvent clears it, lookups for its id return null and callbacks
 * stop. Body text crosses as UTF-8, while titles and labels go through to_qt and from_qt.
 */
#include "platform/qt/qt_text_editors.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text.h"

namespace zv::platform::qt {
namespace {

// Body text arrives as UTF-8, unlike titles and labels, which are converted by to_qt.
QString from_utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TextEditorWindow::TextEditorWindow(const TextEditorDesc& desc, TextEditorClient& client,
                                   QWidget* owner)
    : QMainWindow(owner, Qt::Window), client_(&client) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(to_qt(desc.title));
  edit_ = new QPlainTextEdit;
  edit_->setFont(fixed_pitch_font());
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A tab stop is two spaces wide in the fixed-pitch font.
  edit_->setTabStopDistance(QFontMetricsF(edit_->font()).horizontalAdvance(' ') * 2);
  position_ = new QLabel;

  const TextEditorLabels& l = desc.labels;
  QMenu* model = menuBar()->addMenu(to_qt(l.model_menu));
  QAction* apply = model->addAction(to_qt(l.apply));
  // Ctrl+Return applies the text without taking focus from the editor.
  apply->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  QAction* save = model->addAction(to_qt(l.save));
  save->setShortcut(QKeySequence::Save);
  model->addSeparator();
  QAction* close_item = model->addAction(to_qt(l.close));
  close_item->setShortcut(QKeySequence::Close);
  QMenu* edit_menu = menuBar()->addMenu(to_qt(l.edit_menu));
  QAction* undo = edit_menu->addAction(to_qt(l.undo));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = edit_menu->addAction(to_qt(l.redo));
  redo->setShortcut(QKeySequence::Redo);
  edit_menu->addSeparator();
  QAction* cut = edit_menu->addAction(to_qt(l.cut));
  cut->setShortcut(QKeySequence::Cut);
  QAction* copy = edit_menu->addAction(to_qt(l.copy));
  copy->setShortcut(QKeySequence::Copy);
  QAction* paste = edit_menu->addAction(to_qt(l.paste));
  paste->setShortcut(QKeySequence::Paste);
  edit_menu->addSeparator();
  QAction* all = edit_menu->addAction(to_qt(l.select_all));
  all->setShortcut(QKeySequence::SelectAll);
  // Both start disabled; the editor's undoAvailable and redoAvailable signals enable them later.
  undo->setEnabled(false);
  redo->setEnabled(false);

  auto* buttons = new QDialogButtonBox;
  QPushButton* apply_button = buttons->addButton(to_qt(l.apply), QDialogButtonBox::ApplyRole);
  QPushButton* close_button = buttons->addButton(to_qt(l.close), QDialogButtonBox::RejectRole);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(position_, 1);
  bottom->addWidget(buttons);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(edit_, 1);
  layout->addLayout(bottom);
  setCentralWidget(central);

  // The client may close the window from a callback: each call checks it first.
  const auto on_apply = [this] {
    if (client_) client_->apply();
  };
  connect(apply, &QAction::triggered, this, on_apply);
  connect(apply_button, &QPushButton::clicked, this, on_apply);
  connect(save, &QAction::triggered, this, [this] {
    if (client_) client_->save();
  });
  connect(close_item, &QAction::triggered, this, &QWidget::close);
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);
  connect(undo, &QAction::triggered, edit_, &QPlainTextEdit::undo);
  connect(redo, &QAction::triggered, edit_, &QPlainTextEdit::redo);
  connect(cut, &QAction::triggered, edit_, &QPlainTextEdit::cut);
  connect(copy, &QAction::triggered, edit_, &QPlainTextEdit::copy);
  connect(paste, &QAction::triggered, edit_, &QPlainTextEdit::paste);
  connect(all, &QAction::triggered, edit_, &QPlainTextEdit::selectAll);
  connect(edit_, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
  connect(edit_, &QPlainTextEdit::redoAvailable, redo, &QAction::setEnabled);
  // Forwarded except while set_text replaces the text.
  connect(edit_->document(), &QTextDocument::modificationChanged, this, [this](bool changed) {
    if (client_ && !replacing_) client_->modified_changed(changed);
  });
  // A marked line stays marked until the text changes.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] { edit_->setExtraSelections({}); });
  connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, [this] { show_position(); });
  show_position();
}

void TextEditorWindow::set_text(const QString& text) {
  // setPlainText starts the undo history afresh and leaves the document unmodified;
  // on its way it passes through "modified", which the client need not hear.
  const bool was_modified = edit_->document()->isModified();
  replacing_ = true;
  edit_->setPlainText(text);
  replacing_ = false;
  // Only a document that was modified before reports the change back to unmodified; one that was
  // already unmodified stays silent.
  if (was_modified && client_) client_->modified_changed(false);
}

void TextEditorWindow::show_position() {
  const QTextCursor c = edit_->textCursor();
  // Line and column are shown 1-based: the start of the third line reads "3 : 1".
  position_->setText(QString("%1 : %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
}

void TextEditorWindow::mark_line(int line, int column) {
  QTextDocument* doc = edit_->document();
  const int last = doc->blockCount();
  QTextBlock block = doc->findBlockByNumber(std::clamp(line, 1, last) - 1);
  QTextEdit::ExtraSelection mark;
  mark.format.setBackground(QColor(255, 214, 214));
  // Full width colours the whole line, so the mark needs no selection.
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  mark.cursor = QTextCursor(block);
  mark.cursor.clearSelection();
  QTextCursor at(block);
  at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                  std::clamp(column - 1, 0, std::max(block.length() - 1, 0)));
  edit_->setTextCursor(at);
  edit_->setExtraSelections({mark});
  edit_->ensureCursorVisible();
  edit_->setFocus();
}

void TextEditorWindow::closeEvent(QCloseEvent* event) {
  // The client may refuse, and the window then stays open.
  if (client_ && !client_->can_close()) {
    event->ignore();
    return;
  }
  TextEditorClient* client = client_;
  // client_ is cleared before closed() runs, so signals raised during or after it reach no client
  // and lookups treat the window as gone.
  client_ = nullptr;
  event->accept();
  if (client) client->closed();
}

void TextEditorWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Reported only when the window becomes active, not when it loses activation.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && client_)
    client_->activated();
}

QtTextEditors::QtTextEditors(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}

QtTextEditors::~QtTextEditors() { detach_all(); }

// Windows already deleted read as null and are skipped.
void QtTextEditors::detach_all() {
  for (auto& [id, w] : windows_)
    if (w) w->detach();
  windows_.clear();
}

TextEditorWindow* QtTextEditors::window(WindowId id) const {
  auto it = windows_.find(id);
  // Null for an unknown id, a deleted window, or one whose client has been cleared.
  if (it == windows_.end() || !it->second || !it->second->client()) return nullptr;
  return it->second.data();
}

WindowId QtTextEditors::open_editor(const TextEditorDesc& desc, TextEditorClient& client) {
  QWidget* owner = owner_ ? owner_() : nullptr;
  if (!owner) return NO_WINDOW;
  auto* w = new TextEditorWindow(desc, client, owner);
  w->resize(desc.w, desc.h);
  // desc.x and desc.y are offsets from the owner's top-left corner.
  w->move(owner->geometry().topLeft() + QPoint(desc.x, desc.y));
  w->show();
  const WindowId id = next_id_++;
  windows_[id] = w;
  return id;
}

void QtTextEditors::set_editor_title(WindowId id, std::string_view title) {
  if (TextEditorWindow* w = window(id)) w->setWindowTitle(to_qt(title));
}

std::string QtTextEditors::editor_title(WindowId id) const {
  TextEditorWindow* w = window(id);
  // The title goes back to the core's single-byte encoding; an unknown or closed id gives an empty
  // string.
  return w ? from_qt(w->windowTitle()) : std::string();
}

std::string QtTextEditors::editor_text(WindowId id) const {
  TextEditorWindow* w = window(id);
  if (!w) return {};
  // The body goes out as UTF-8, as set_editor_text takes it.
  const QByteArray utf8 = w->edit()->toPlainText().toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void QtTextEditors::set_editor_text(WindowId id, std::string_view text) {
  TextEditorWindow* w = window(id);
  if (!w) return;
  w->set_text(from_utf8(text));
}

bool QtTextEditors::editor_modified(WindowId id) const {
  TextEditorWindow* w = window(id);
  // False for an unknown or closed id.
  return w && w->edit()->document()->isModified();
}

void QtTextEditors::set_editor_modified(WindowId id, bool modified) {
  if (TextEditorWindow* w = window(id)) w->edit()->document()->setModified(modified);
}

void QtTextEditors::mark_line(WindowId id, int line, int column) {
  if (TextEditorWindow* w = window(id)) w->mark_line(line, column);
}

void QtTextEditors::raise_editor(WindowId id) {
  TextEditorWindow* w = window(id);
  if (!w) return;
  w->show();
  w->raise();
  w->activateWindow();
}

void QtTextEditors::close_editor(WindowId id) {
  TextEditorWindow* w = window(id);
  if (!w) return;
  // The client is read before detach. closed() is called only after the entry is erased, so by
  // then the id no longer resolves.
  TextEditorClient* client = w->client();
  w->detach();
  w->close();
  windows_.erase(id);
  if (client) client->closed();
}

}  // namespace zv::platform::qt
