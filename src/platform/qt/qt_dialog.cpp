/*
 * Builds a modal Qt dialog from a DialogTemplate and drives it through a DialogProcedure. build
 * sizes the window in base units taken from the font and places one widget per control. It records
 * controls that have an id and wires their signals to notify, which passes commands to the
 * procedure. run calls the procedure's initialise and then runs the event loop unless the
 * procedure already ended it. end stores the code once, and after that nothing more reaches the
 * procedure. The accessors look a control up by id and act only when its widget has the matching
 * type, doing nothing otherwise.
 */
#include "platform/qt/qt_dialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text.h"

namespace zv::platform::qt {
namespace {

// Check boxes and radio buttons whose mark only the dialog procedure sets.
class ManualCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // A click leaves the mark unchanged, so only set_check changes it, when the procedure answers
  // the CLICKED notification.
  void nextCheckState() override {}
};

class ManualRadio : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

// Labels, group boxes, lines and icons cannot hold focus, so a label's mnemonic skips them when
// its buddy is chosen.
bool takes_focus(ControlKind kind) {
  return kind != ControlKind::STATIC && kind != ControlKind::STATIC_RIGHT &&
         kind != ControlKind::STATIC_CENTER && kind != ControlKind::GROUPBOX &&
         kind != ControlKind::HLINE && kind != ControlKind::ICON;
}

}  // namespace

QtDialog::QtDialog(const DialogTemplate& tmpl, DialogProcedure& proc, QWidget* parent)
    : QDialog(parent), proc_(proc) {
  setObjectName(QString::fromStdString(tmpl.name));
  setModal(true);
  build(tmpl);
}

void QtDialog::build(const DialogTemplate& tmpl) {
  QFont font(family_for(tmpl.font));
  // A template without a point size gets 8 points.
  font.setPointSize(tmpl.font_points > 0 ? tmpl.font_points : 8);
  setFont(font);
  // The average width of the letters and the font height make the base units.
  const QFontMetrics fm(font);
  // The 52 letters measure twice the average width per 26, and (x + 1) / 2 rounds that to the
  // average. For example, 364 pixels gives 364 / 26 = 14, and (14 + 1) / 2 = 7. Neither unit falls
  // below 1.
  const int letters =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  base_x_ = std::max(1, (letters / 26 + 1) / 2);
  base_y_ = std::max(1, fm.height());
  setWindowTitle(to_qt(tmpl.caption));
  setFixedSize(du_x(tmpl.w), du_y(tmpl.h));
  // With a parent, the template's position counts from the parent's position. Without one, the
  // window system places the dialog.
  if (parentWidget()) move(parentWidget()->pos() + QPoint(du_x(tmpl.x), du_y(tmpl.y)));

  std::vector<std::pair<const ControlTemplate*, QWidget*>> made;
  for (const ControlTemplate& c : tmpl.controls) {
    QWidget* w = make_control(c);
    w->setGeometry(du_x(c.x), du_y(c.y), du_x(c.w), du_y(c.h));
    // A control with a negative id is placed but cannot be addressed, and connect_control gives it
    // no signals.
    if (c.id >= 0) controls_[c.id] = w;
    made.emplace_back(&c, w);
  }
  // A label's mnemonic moves the focus to the control after it.
  for (std::size_t i = 0; i < made.size(); ++i) {
    auto* label = dynamic_cast<QLabel*>(made[i].second);
    if (!label || made[i].first->text.find('&') == std::string::npos) continue;
    for (std::size_t j = i + 1; j < made.size(); ++j)
      if (takes_focus(made[j].first->kind)) {
        label->setBuddy(made[j].second);
        break;
      }
  }
  for (auto& [c, w] : made) connect_control(*c, w);
}

QWidget* QtDialog::make_control(const ControlTemplate& c) {
  const QString text = to_qt(c.text);
  switch (c.kind) {
    case ControlKind::STATIC:
    case ControlKind::STATIC_RIGHT:
    case ControlKind::STATIC_CENTER: {
      auto* label = new QLabel(text, this);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(c.kind == ControlKind::STATIC_RIGHT    ? Qt::AlignRight | Qt::AlignTop
                          : c.kind == ControlKind::STATIC_CENTER ? Qt::AlignHCenter | Qt::AlignTop
                                                                 : Qt::AlignLeft | Qt::AlignTop);
      if (c.sunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      return label;
    }
    case ControlKind::EDIT:
      return new QLineEdit(text, this);
    case ControlKind::BUTTON:
    case ControlKind::DEFAULT_BUTTON: {
      auto* button = new QPushButton(text, this);
      // Auto-default is off, so a focused button does not take Enter. Only a DEFAULT_BUTTON does,
      // and has_default_ tells keyPressEvent whether one exists.
      button->setAutoDefault(false);
      if (c.kind == ControlKind::DEFAULT_BUTTON) {
        button->setDefault(true);
        has_default_ = true;
      }
      return button;
    }
    case ControlKind::CHECKBOX:
      return new ManualCheckBox(text, this);
    case ControlKind::RADIO: {
      auto* radio = new ManualRadio(text, this);
      // Radio buttons are not grouped, so which one is marked is left to set_check, as with check
      // boxes.
      radio->setAutoExclusive(false);
      return radio;
    }
    case ControlKind::GROUPBOX: {
      auto* group = new QGroupBox(text, this);
      // Sent to the bottom of the stacking order so its frame never covers the controls placed
      // inside it.
      group->lower();
      return group;
    }
    case ControlKind::LISTBOX:
    case ControlKind::MULTI_LISTBOX: {
      auto* list = new QListWidget(this);
      list->setSelectionMode(c.kind == ControlKind::MULTI_LISTBOX
                                 ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::SingleSelection);
      if (c.fixed_pitch) list->setFont(fixed_pitch_font());
      return list;
    }
    case ControlKind::HLINE: {
      auto* line = new QFrame(this);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      return line;
    }
    case ControlKind::ICON: {
      auto* icon = new QLabel(this);
      // Shows the dialog's window icon at the style's large icon size.
      const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
      icon->setPixmap(windowIcon().pixmap(side, side));
      return icon;
    }
  }
  // A kind the switch does not cover still gets an empty widget, so build always has something to
  // place.
  return new QWidget(this);
}

void QtDialog::connect_control(const ControlTemplate& c, QWidget* w) {
  const int id = c.id;
  if (id < 0) return;
  // Edits report CHANGED on every change, including those made through set_text, since edits are
  // not blocked the way lists are.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    connect(edit, &QLineEdit::textChanged, this, [this, id] { notify(id, Notification::CHANGED); });
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    connect(button, &QAbstractButton::clicked, this,
            [this, id] { notify(id, Notification::CLICKED); });
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    connect(list, &QListWidget::itemSelectionChanged, this,
            [this, id] { notify(id, Notification::SELCHANGE); });
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this, id] { notify(id, Notification::DOUBLECLICK); });
  }
}

void QtDialog::notify(int id, Notification what) {
  if (!ended_) proc_.command(*this, id, what);
}

// The procedure may end the dialog inside initialise. In that case exec is skipped and the code it
// gave is returned at once.
int QtDialog::run() {
  proc_.initialise(*this);
  if (!ended_) exec();
  return end_code_;
}

QWidget* QtDialog::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void QtDialog::set_caption(std::string_view text) { setWindowTitle(to_qt(text)); }

std::string QtDialog::caption() const { return from_qt(windowTitle()); }

void QtDialog::set_text(int id, std::string_view text) {
  QWidget* w = control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(to_qt(text));
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(to_qt(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(to_qt(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(to_qt(text));
  }
}

std::string QtDialog::text(int id) const {
  QWidget* w = control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return from_qt(edit->text());
  if (auto* label = qobject_cast<QLabel*>(w)) return from_qt(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return from_qt(button->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) return from_qt(group->title());
  return {};
}

void QtDialog::limit_text(int id, int max_chars) {
  if (auto* edit = qobject_cast<QLineEdit*>(control(id))) edit->setMaxLength(max_chars);
}

void QtDialog::select_all(int id) {
  if (auto* edit = qobject_cast<QLineEdit*>(control(id))) edit->selectAll();
}

void QtDialog::set_check(int id, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(control(id))) {
    // Any button, even a push button, is made checkable before it is marked.
    button->setCheckable(true);
    button->setChecked(checked);
  }
}

bool QtDialog::is_checked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(control(id));
  return button && button->isChecked();
}

void QtDialog::enable(int id, bool enabled) {
  if (QWidget* w = control(id)) w->setEnabled(enabled);
}

bool QtDialog::is_enabled(int id) const {
  QWidget* w = control(id);
  return w && w->isEnabled();
}

void QtDialog::set_focus(int id) {
  if (QWidget* w = control(id)) w->setFocus(Qt::OtherFocusReason);
}

void QtDialog::list_clear(int id) {
  if (auto* list = qobject_cast<QListWidget*>(control(id))) {
    const QSignalBlocker quiet(list);  // the program's own changes send no notification
    list->clear();
  }
}

void QtDialog::list_add(int id, std::string_view line) {
  if (auto* list = qobject_cast<QListWidget*>(control(id))) {
    const QSignalBlocker quiet(list);
    list->addItem(to_qt(line));
  }
}

int QtDialog::list_count(int id) const {
  auto* list = qobject_cast<QListWidget*>(control(id));
  return list ? list->count() : 0;
}

std::string QtDialog::list_text(int id, int index) const {
  auto* list = qobject_cast<QListWidget*>(control(id));
  // A missing list or an index out of range gives an empty string.
  if (!list || index < 0 || index >= list->count()) return {};
  return from_qt(list->item(index)->text());
}

void QtDialog::list_set_current(int id, int index) {
  auto* list = qobject_cast<QListWidget*>(control(id));
  if (!list) return;
  const QSignalBlocker quiet(list);
  // The selection is cleared first, so even in a multi-selection list only `index` stays selected.
  // An index out of range just clears the selection.
  list->clearSelection();
  if (index >= 0 && index < list->count()) {
    list->setCurrentRow(index);
    list->item(index)->setSelected(true);
  }
}

int QtDialog::list_current(int id) const {
  auto* list = qobject_cast<QListWidget*>(control(id));
  if (!list) return -1;
  const QList<QListWidgetItem*> selected = list->selectedItems();
  // Returns the row of the first item selectedItems reports, or -1 when nothing is selected.
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void QtDialog::list_select(int id, int index, bool selected) {
  auto* list = qobject_cast<QListWidget*>(control(id));
  if (!list || index < 0 || index >= list->count()) return;
  const QSignalBlocker quiet(list);
  // In a single-selection list, selecting one item deselects the others first. A multi-selection
  // list keeps the others.
  if (list->selectionMode() == QAbstractItemView::SingleSelection && selected)
    list->clearSelection();
  list->item(index)->setSelected(selected);
}

std::vector<int> QtDialog::list_selection(int id) const {
  std::vector<int> out;
  auto* list = qobject_cast<QListWidget*>(control(id));
  if (!list) return out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) out.push_back(i);
  return out;
}

// Only the first end counts. When the dialog is not yet shown, as during initialise, the code is
// only stored and run then skips exec.
void QtDialog::end(int code) {
  if (ended_) return;
  ended_ = true;
  end_code_ = code;
  if (isVisible()) done(code);
}

// Escape and the close button arrive here. Instead of closing, the dialog passes IDCANCEL with
// CLICKED to the procedure, and only the procedure's end closes it.
void QtDialog::reject() { notify(IDCANCEL, Notification::CLICKED); }

void QtDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Without a default button, Enter reaches the procedure as a click on IDOK. With one, QDialog's
  // own handling presses it.
  if (enter && !has_default_) {
    notify(IDOK, Notification::CLICKED);
    return;
  }
  QDialog::keyPressEvent(event);
}

void QtDialog::mouseDoubleClickEvent(QMouseEvent* event) {
  (void)event;
  // Double clicks on the dialog's background, rather than on a control, go to the procedure until
  // it has ended.
  if (!ended_) proc_.background_double_click(*this);
}

}  // namespace zv::platform::qt
