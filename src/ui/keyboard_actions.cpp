// View › Keyboard: the key map the host keys go through (the machine's table, the shipped map
// full, the user's own, or a file), and the on-screen keyboard window.
#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

#include "core/base/io_error.h"
#include "core/base/paths.h"
#include "file_names.h"
#include "keyboard_window.h"
#include "main_form.h"
#include "settings.h"

namespace zemtar {

namespace {

const QString kMapKey = QStringLiteral("keyboard/map");
const QString kMapFileKey = QStringLiteral("keyboard/map_file");
const QString kUserMapKey = QStringLiteral("keyboard/user_map");
const QString kMachine = QStringLiteral("machine"), kFull = QStringLiteral("full"),
              kUser = QStringLiteral("user"), kFile = QStringLiteral("file");

}  // namespace

KeyMap TMainForm::read_key_map(const QString& choice, const QString& file) const {
  if (choice == kFull) return load_key_map(kFullKeyMapName, data_dir());
  if (choice == kFile) return load_key_map(encode_file_name(file), data_dir());
  if (choice == kUser)
    return parse_key_map(settings_->value(kUserMapKey).toString().toStdString(),
                         settings_->file_name().toStdString());
  return {};
}

void TMainForm::choose_key_map(const QString& choice, const QString& file) {
  // A map that cannot be read leaves the one in use (IoError to the caller's box).
  KeyMap map;
  try {
    map = read_key_map(choice, file);
  } catch (const IoError&) {
    sync_key_map_menu();
    throw;
  }
  set_key_map(map);
  key_map_choice_ = choice;
  if (choice == kMachine)
    settings_->remove(kMapKey);
  else
    settings_->set(kMapKey, choice);
  if (choice == kFile) settings_->set(kMapFileKey, file);
  sync_key_map_menu();
}

void TMainForm::apply_saved_key_map() {
  const QString choice = settings_->choice(kMapKey, {kMachine, kFull, kUser, kFile}, kMachine);
  if (choice == kMachine) return;
  try {
    session_.set_key_map(read_key_map(choice, settings_->value(kMapFileKey).toString()));
    key_map_choice_ = choice;
  } catch (const IoError&) {
    // A remembered map that is gone: the machine's table, and the setting kept for its return.
  }
}

void TMainForm::use_command_line_key_map(const KeyMap& map, const QString& name) {
  set_key_map(map);
  // For this run only: the menu shows it, the settings keep what they had.
  key_map_choice_ = name == QLatin1String(kFullKeyMapName) ? kFull : kFile;
  sync_key_map_menu();
}

void TMainForm::load_key_map_file() {
  QFileDialog dialog(this, tr("Load key map"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Key maps (*.keymap)"), tr("All files (*)")});
  const QString name = open_dialog_runner(dialog);
  sync_key_map_menu();
  if (name.isEmpty()) return;
  choose_key_map(kFile, name);
}

void TMainForm::assign_host_key(const PhysicalKey& key, int place) {
  // The user's map grows from the map in use.
  KeyMap map = session_.key_map();
  map.set(key, {place});
  settings_->set(kUserMapKey, QString::fromStdString(map.to_text()));
  choose_key_map(kUser);
}

void TMainForm::take_host_key_off(const PhysicalKey& key, int place) {
  // The key keeps its other places; with none left it does nothing.
  KeyMap map = session_.key_map();
  std::vector<int> places;
  for (uint16_t code : map.codes_for(&key, key.vk)) {
    const int p = key_place_of(code);
    if (p >= 0 && p != place) places.push_back(p);
  }
  map.set(key, places);
  settings_->set(kUserMapKey, QString::fromStdString(map.to_text()));
  choose_key_map(kUser);
}

void TMainForm::reset_key_map() {
  settings_->remove(kUserMapKey);
  choose_key_map(kMachine);
}

void TMainForm::sync_key_map_menu() {
  if (key_map_machine_item) {
    key_map_machine_item->setChecked(key_map_choice_ == kMachine);
    key_map_full_item->setChecked(key_map_choice_ == kFull);
    key_map_user_item->setChecked(key_map_choice_ == kUser);
    key_map_user_item->setEnabled(settings_->value(kUserMapKey).isValid());
    key_map_load_item->setChecked(key_map_choice_ == kFile);
  }
  if (keyboard_) keyboard_->show_places();
}

void TMainForm::open_keyboard() {
  if (!keyboard_) {
    keyboard_ = new KeyboardWindow(session_, nullptr);
    keyboard_->setAttribute(Qt::WA_QuitOnClose, false);
    keyboard_->view()->assign = [this](const PhysicalKey& key, int place) {
      guarded([&] { assign_host_key(key, place); });
    };
    keyboard_->view()->take_off = [this](const PhysicalKey& key, int place) {
      guarded([&] { take_host_key_off(key, place); });
    };
    keyboard_->reset_map = [this] { guarded([&] { reset_key_map(); }); };
    keyboard_->forward_key = [this](QKeyEvent& e) {
      if (e.type() == QEvent::KeyPress)
        FormKeyDown(e);
      else
        FormKeyUp(e);
    };
    // Below the main window, kept on its screen.
    QPoint at(frameGeometry().left(), frameGeometry().bottom() + 8);
    if (const QScreen* s = screen()) {
      const QRect avail = s->availableGeometry();
      const QSize size = keyboard_->sizeHint();
      at.setX(std::max(avail.left(), std::min(at.x(), avail.right() - size.width())));
      at.setY(std::max(avail.top(), std::min(at.y(), avail.bottom() - size.height() - 30)));
    }
    keyboard_->move(at);
  }
  wake_frame_clock();
  sync_key_map_menu();
  keyboard_->show();
  keyboard_->raise();
  keyboard_->activateWindow();
}

}  // namespace zemtar
