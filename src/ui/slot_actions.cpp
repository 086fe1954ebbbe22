// File › Save to slot and Load from slot: nine slots a program beside the quick save (slot 0),
// each a snapshot with a picture of the screen and its time (src/core/files/save_slot.h).
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <cstring>

#include "core/base/byte_file.h"
#include "core/base/io_error.h"
#include "core/files/file_write.h"
#include "core/files/save_slot.h"
#include "file_names.h"
#include "main_form.h"

namespace zemtar {

namespace {

// A slot file is far smaller: a picture of four colours and one snapshot.
constexpr size_t kMaxSlotSize = 4 << 20;

// Only the last suffix is cut: "game.v2.sav" gives "game.v2". The result both names the slot files
// and is stored inside them, so a change here would make existing slots unfindable or foreign.
QString program_of(const QString& quick_save_path) {
  return QFileInfo(quick_save_path).completeBaseName();
}

enum class SlotState { kEmpty, kGood, kDamaged, kOtherProgram };

// slot is filled in for kGood and kOtherProgram only; in the other two states it keeps its default
// contents.
struct ReadSlot {
  SlotState state = SlotState::kEmpty;
  SaveSlot slot;
};

// Turns an IoError into kDamaged instead of letting it through, so one unreadable file does not
// stop the whole menu from being built.
ReadSlot read_slot(const QString& path, const QString& program) {
  ReadSlot r;
  if (!file_name_exists(path)) return r;
  std::vector<uint8_t> bytes;
  try {
    bytes = read_file_bytes(encode_file_name(path), kMaxSlotSize, true);
  } catch (const IoError&) {
    r.state = SlotState::kDamaged;
    return r;
  }
  auto slot = decode_save_slot(bytes);
  if (!slot) {
    r.state = SlotState::kDamaged;
    return r;
  }
  r.slot = std::move(*slot);
  // The program name inside the file decides, not the file's name: a slot copied or renamed from
  // another program is still recognised as foreign.
  r.state = QString::fromStdString(r.slot.program) == program ? SlotState::kGood
                                                              : SlotState::kOtherProgram;
  return r;
}

}  // namespace

// Slots lie beside the quick save: with "/s/game.sav" as quick save, slot 3 is
// "/s/game.slot3.png". Slot 0 is the quick save itself.
QString TMainForm::slot_path(int slot) const {
  const QString quick = quick_save_path();
  if (slot == 0) return quick;
  return QFileInfo(quick).absolutePath() + QLatin1Char('/') + program_of(quick) +
         QStringLiteral(".slot%1.png").arg(slot);
}

// With no screen to picture, nothing is saved and no notice appears. File errors leave as
// exceptions, so callers run this inside guarded().
void TMainForm::save_slot(int slot) {
  if (slot == 0) return quick_save();
  const ScreenBitmap* bitmap = emulator_.screen();
  if (!bitmap) return;
  const QString path = slot_path(slot);
  const std::string name = encode_file_name(path);
  create_folders(encode_file_name(QFileInfo(path).absolutePath()));
  // A name we made up: it may replace an earlier slot (a PNG, even a damaged one), never
  // anything else.
  if (file_name_exists(path)) {
    // The first 8 bytes are compared with the PNG signature. The size is tested first, as memcmp
    // would read past a shorter buffer; a file under 8 bytes, even an empty one, is therefore
    // refused too.
    const std::vector<uint8_t> head = read_file_bytes(name, 8, false);
    if (head.size() != 8 || std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) != 0)
      throw IoError(io_code::kNotASnapshotTarget).with_path(name);
  }
  write_file_atomically(name, encode_save_slot(bitmap->pixels, emulator_.snapshot(),
                                               program_of(quick_save_path()).toStdString(),
                                               QDateTime::currentMSecsSinceEpoch()));
  show_notice(tr("Saved to slot %1").arg(slot));
}

// Reads and checks the slot itself, whatever the menu showed, because a shortcut gets here without
// the menu. The machine is touched only after the state has proved kGood.
void TMainForm::load_slot(int slot) {
  if (slot == 0) return quick_load();
  const QString path = slot_path(slot);
  const ReadSlot r = read_slot(path, program_of(quick_save_path()));
  // Appended to the messages after arg() has run, so that a "%1" in a path is not taken for a
  // placeholder.
  const QString file = QDir::toNativeSeparators(display_file_name(path));
  switch (r.state) {
    case SlotState::kEmpty: {
      QMessageBox box(QMessageBox::Information, tr("Zemtar"),
                      tr("Slot %1 is empty.\n").arg(slot) + file, QMessageBox::Ok, this);
      message_box_runner(box);
      return;
    }
    case SlotState::kDamaged:
      show_error(tr("Slot %1 is damaged and was not loaded.\n").arg(slot) + file);
      return;
    case SlotState::kOtherProgram:
      show_error(tr("Slot %1 belongs to another program (%2) and was not loaded.\n")
                     .arg(slot)
                     .arg(QString::fromStdString(r.slot.program)) +
                 file);
      return;
    case SlotState::kGood: break;
  }
  emulator_.load_image(r.slot.snapshot, encode_file_name(path));
  session_.cancel_load_at_start();
  show_notice(tr("Loaded slot %1").arg(slot));
}

// Reads every slot file anew, so the entries show what is on disk at the time of the call.
// Clearing the menu first deletes the actions it owns, and their connections with them.
void TMainForm::rebuild_slot_menu(QMenu* menu, bool save) {
  menu->clear();
  const QString program = program_of(quick_save_path());
  const bool quick_there = file_name_exists(quick_save_path());
  QAction* quick = menu->addAction(tr("Slot 0 (quick save)"));
  quick->setObjectName(QStringLiteral("Slot0"));
  // Slot 0 is checked for existence only; its contents are not looked at until it is loaded.
  quick->setEnabled(save || quick_there);
  connect(quick, &QAction::triggered, this,
          [this, save] { guarded([&] { save ? save_slot(0) : load_slot(0); }); });
  for (int n = 1; n <= kSlotCount; ++n) {
    const ReadSlot r = read_slot(slot_path(n), program);
    QString text;
    switch (r.state) {
      case SlotState::kEmpty: text = tr("Slot %1: empty").arg(n); break;
      case SlotState::kDamaged: text = tr("Slot %1: damaged").arg(n); break;
      case SlotState::kOtherProgram:
        text = tr("Slot %1: from %2").arg(n).arg(QString::fromStdString(r.slot.program));
        break;
      case SlotState::kGood:
        // time_ms counts milliseconds since the epoch in UTC; the menu shows it as local time in
        // the user's format.
        text = tr("Slot %1: %2")
                   .arg(n)
                   .arg(QLocale().toString(QDateTime::fromMSecsSinceEpoch(r.slot.time_ms),
                                           QLocale::ShortFormat));
        break;
    }
    QAction* a = menu->addAction(text);
    a->setObjectName(QStringLiteral("Slot%1").arg(n));
    if (r.state == SlotState::kGood) {
      QPixmap picture;
      // A picture that does not decode leaves the pixmap null: the entry then has no icon but can
      // still be loaded.
      picture.loadFromData(r.slot.picture.data(), uint(r.slot.picture.size()), "PNG");
      a->setIcon(QIcon(picture));
    }
    // A slot that is not this program's own cannot be loaded; it can be saved over.
    a->setEnabled(save || r.state == SlotState::kGood);
    // The key is only text after a tab, as in show_shortcuts_in_menus, and sets no Qt shortcut. It
    // follows the state text, so it must be added after that is complete.
    const std::string label =
        chord_label(shortcuts_.chord(save ? save_slot_action(n) : load_slot_action(n)));
    if (!label.empty()) a->setText(a->text() + QLatin1Char('\t') + QString::fromStdString(label));
    // n and save are captured by value, since the action fires long after this loop has ended.
    connect(a, &QAction::triggered, this,
            [this, save, n] { guarded([&] { save ? save_slot(n) : load_slot(n); }); });
  }
  // Pictures as large as a menu shows them well.
  menu->setStyleSheet(QStringLiteral("QMenu { icon-size: 64px; }"));
}

}  // namespace zemtar
