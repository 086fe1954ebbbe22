// View › Keyboard › Shortcuts…: the table of the window's shortcuts, each changed by pressing
// its new key. A key the key map or another action uses is shown as a conflict and not given.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "key_translate.h"
#include "main_form.h"

namespace zemtar {

namespace {

// While armed, the next key pressed in the dialog is the chord; Escape alone cancels.
class ChordCapture : public QObject {
 public:
  std::function<void(std::optional<Chord>)> done;
  bool armed = false;

 protected:
  // Unarmed, every event passes through. Armed, key presses are swallowed until one makes a chord:
  // a press with no physical key, or one whose chord text parse_chord cannot read back, leaves the
  // capture armed and waiting. Other events, such as mouse clicks, still reach their widget.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!armed) return QObject::eventFilter(watched, e);
    // Qt asks with this event before it treats a key as a shortcut; accepting it makes the key
    // arrive as an ordinary KeyPress, which is handled below.
    if (e->type() == QEvent::ShortcutOverride) {
      e->accept();
      return true;
    }
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    const auto& k = static_cast<const QKeyEvent&>(*e);
    const PhysicalKey* key = physical_key(k);
    const Chord c = chord_of(key, (k.modifiers() & Qt::ShiftModifier ? kModShift : 0) |
                                      (k.modifiers() & Qt::ControlModifier ? kModCtrl : 0) |
                                      (k.modifiers() & Qt::AltModifier ? kModAlt : 0) |
                                      (k.modifiers() & Qt::MetaModifier ? kModSuper : 0));
    // A modifier alone is only the start of a chord.
    if (!key || (c.key >= 0 && !parse_chord(chord_text(c)))) return true;
    // Disarmed before done runs, so one capture gives one call. Escape with a modifier, such as
    // Ctrl+Escape, is a chord like any other; only the bare key gives nullopt.
    armed = false;
    done(k.key() == Qt::Key_Escape && c.mods == 0 ? std::nullopt : std::optional<Chord>(c));
    return true;
  }
};

}  // namespace

// Only one dialog exists at a time: while shortcuts_dialog_ is set, a second call just brings it
// to the front. The dialog is shown, not executed, so this method returns while it is open, and
// the lambdas below must capture its local variables by value.
void TMainForm::open_shortcuts() {
  if (shortcuts_dialog_) {
    shortcuts_dialog_->raise();
    shortcuts_dialog_->activateWindow();
    return;
  }
  // The order matters, as action_text works out indexes into this table: 0 to 2 are the actions
  // before the slots, 3 and 4 serve all save and load slots, and 5 onward follow the actions from
  // kRewind. A new action needs its text at the matching place.
  static const char* const kTexts[] = {
      QT_TR_NOOP("Pause"),
      QT_TR_NOOP("Quick save"),
      QT_TR_NOOP("Quick load"),
      QT_TR_NOOP("Save to slot %1"),
      QT_TR_NOOP("Load from slot %1"),
      QT_TR_NOOP("Rewind while held"),
      QT_TR_NOOP("Run fast while held"),
      QT_TR_NOOP("Full screen"),
      QT_TR_NOOP("Save screenshot"),
      QT_TR_NOOP("Reset CPU"),
      QT_TR_NOOP("Debugger"),
      QT_TR_NOOP("Step in the debugger"),
      QT_TR_NOOP("Continue in the debugger"),
  };
  // Slots are tested first because they share two texts: save slot 4 takes entry 3 and becomes
  // "Save to slot 4". An action before kSaveSlot1 is its own index; a later one counts from
  // kRewind, so kRewind gives 5 + 0 and the action after it 5 + 1.
  const auto action_text = [](Action a) {
    const int i = static_cast<int>(a);
    if (const int slot = slot_of(a)) return tr(kTexts[a < Action::kLoadSlot1 ? 3 : 4]).arg(slot);
    if (i < static_cast<int>(Action::kSaveSlot1)) return tr(kTexts[i]);
    return tr(kTexts[5 + i - static_cast<int>(Action::kRewind)]);
  };

  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("Shortcuts"));
  d->setWindowTitle(tr("Shortcuts"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(d);
  auto* table = new QTableWidget(kActionCount, 3, d);
  table->setObjectName(QStringLiteral("ShortcutsTable"));
  table->setHorizontalHeaderLabels({tr("Action"), tr("Key"), tr("Conflict")});
  table->verticalHeader()->hide();
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setStretchLastSection(true);
  auto* note = new QLabel(d);
  note->setObjectName(QStringLiteral("ShortcutsNote"));
  auto* buttons = new QHBoxLayout;
  auto* change = new QPushButton(tr("Change…"), d);
  change->setObjectName(QStringLiteral("ShortcutsChange"));
  auto* clear = new QPushButton(tr("None"), d);
  clear->setObjectName(QStringLiteral("ShortcutsClear"));
  auto* reset = new QPushButton(tr("Default"), d);
  reset->setObjectName(QStringLiteral("ShortcutsDefault"));
  auto* fast = new QComboBox(d);
  fast->setObjectName(QStringLiteral("ShortcutsFastSpeed"));
  // 100 is left out here just as apply_saved_shortcuts refuses it for the fast speed. The
  // percentage travels as item data, with 0 shown as "Unlimited", so the handler never has to
  // parse the text.
  for (const int percent : FramePacer::kSpeeds) {
    if (percent == 100) continue;
    fast->addItem(percent ? QStringLiteral("%1%").arg(percent) : tr("Unlimited"), percent);
    if (percent == fast_speed_) fast->setCurrentIndex(fast->count() - 1);
  }
  buttons->addWidget(change);
  buttons->addWidget(clear);
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(new QLabel(tr("Fast speed:"), d));
  buttons->addWidget(fast);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, d);
  layout->addWidget(table);
  layout->addWidget(note);
  layout->addLayout(buttons);
  layout->addWidget(close);

  const auto conflict_text = [action_text](const Shortcuts::Conflict& c) {
    switch (c.kind) {
      case Shortcuts::Conflict::kMachineKey: return tr("a key of the key map");
      case Shortcuts::Conflict::kAction: return tr("used by: %1").arg(action_text(c.other));
      default: return QString();
    }
  };
  // Refills every row, not just the changed one, since a new chord can alter the conflict shown
  // for another action. Cells are created on the first run and only get new text afterwards, which
  // keeps the selection.
  const auto fill = [this, table, action_text, conflict_text] {
    for (int i = 0; i < kActionCount; ++i) {
      const Action a = static_cast<Action>(i);
      const QString texts[] = {action_text(a),
                               QString::fromStdString(chord_label(shortcuts_.chord(a))),
                               conflict_text(shortcuts_.conflict(a, session_.key_map()))};
      for (int col = 0; col < 3; ++col) {
        if (!table->item(i, col)) table->setItem(i, col, new QTableWidgetItem);
        table->item(i, col)->setText(texts[col]);
      }
    }
    table->resizeColumnsToContents();
  };
  fill();
  table->selectRow(0);
  // currentRow() is -1 when no row is current; that falls back to row 0. Rows are in Action order,
  // so the row number is the action.
  const auto selected = [table] { return static_cast<Action>(std::max(0, table->currentRow())); };
  // Given, or the conflict it would make said below the table.
  const auto give = [this, note, fill, conflict_text, selected](const Chord& c) {
    // set_shortcut changes nothing when it returns a conflict; otherwise it also saves the chord
    // and updates the menus.
    const Shortcuts::Conflict conflict = set_shortcut(selected(), c);
    note->setText(conflict.kind == Shortcuts::Conflict::kNone
                      ? QString()
                      : tr("%1 is not free: %2")
                            .arg(QString::fromStdString(chord_label(c)), conflict_text(conflict)));
    fill();
  };

  auto* capture = new ChordCapture;
  capture->setParent(d);
  capture->done = [note, give](std::optional<Chord> c) {
    note->clear();
    if (c) give(*c);
  };
  // A key press goes first to the widget with the focus, where Space would press a button and an
  // arrow would move the table's row. The filter therefore sits on these widgets as well as on the
  // dialog.
  d->installEventFilter(capture);
  table->installEventFilter(capture);
  for (QPushButton* b : {change, clear, reset}) b->installEventFilter(capture);
  // Only arms the capture. The row is read when the chord arrives, so selecting another row in
  // between changes which action gets the key.
  connect(change, &QPushButton::clicked, d, [capture, note] {
    capture->armed = true;
    note->setText(tr("Press the new key…"));
  });
  connect(clear, &QPushButton::clicked, d, [give] { give({}); });
  // A default goes through the same check as a pressed key: if another action has taken it
  // meanwhile, it is refused and the note says by which.
  connect(reset, &QPushButton::clicked, d,
          [give, selected] { give(Shortcuts::default_chord(selected())); });
  // Connected after the box is filled: adding the first item already changes the current index,
  // and would otherwise overwrite the user's fast speed.
  connect(fast, &QComboBox::currentIndexChanged, d,
          [this, fast] { set_fast_speed(fast->currentData().toInt()); });
  connect(close, &QDialogButtonBox::rejected, d, &QDialog::reject);
  // WA_DeleteOnClose destroys the dialog after it closes, so the pointer is cleared here;
  // otherwise the next open_shortcuts would raise a deleted object.
  connect(d, &QDialog::finished, this, [this] { shortcuts_dialog_ = nullptr; });
  shortcuts_dialog_ = d;
  d->resize(520, 480);
  d->show();
}

}  // namespace zemtar
