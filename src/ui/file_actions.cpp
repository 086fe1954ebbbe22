// File menu's everyday items: snapshots saved and quick-saved, screenshots, recent files, and
// the file named on the command line.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <vector>

#include "core/base/io_error.h"
#include "core/files/file_write.h"
#include "core/files/png.h"
#include "file_names.h"
#include "main_form.h"
#include "open_dialog.h"

namespace zemtar {

namespace {

std::string to_file_name(const QString& path) {
  return encode_file_name(path);
}

}  // namespace

std::function<QString(QFileDialog&)> TMainForm::save_dialog_runner = [](QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
};

void TMainForm::create_save_dialog() {
  save_dialog = new QFileDialog(this);
  save_dialog->setObjectName(QStringLiteral("SaveDialog"));
  // Like the open dialog: Qt's own, so that the frame timer keeps ticking behind it.
  save_dialog->setOption(QFileDialog::DontUseNativeDialog);
  save_dialog->setAcceptMode(QFileDialog::AcceptSave);
  save_dialog->setFileMode(QFileDialog::AnyFile);
}

void TMainForm::rebuild_recent_menu() {
  recent_files_menu->clear();
  const QStringList files = recent_.files();
  for (const QString& path : files) {
    QString text = QDir::toNativeSeparators(display_file_name(path));
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* a = recent_files_menu->addAction(text);
    connect(a, &QAction::triggered, this,
            [this, path] { guarded([&] { load_user_file(path, LoadHow::kRecent); }); });
  }
  recent_files_menu->addSeparator();
  recent_files_menu->addAction(clear_list_item);
  clear_list_item->setEnabled(!files.isEmpty());
}

void TMainForm::note_file(const QString& path, bool loaded) {
  recent_.add(path);
  if (loaded) last_loaded_ = QFileInfo(path).absoluteFilePath();
}

void TMainForm::open_after_start(const QString& path) {
  session_.load_at_start(encode_file_name(path));
}

void TMainForm::load_at_start_now() {
  // Once the tick is over, so that an error box does not hold the timer.
  QTimer::singleShot(
      0, this,
      [this, path = decode_file_name(QByteArray::fromStdString(session_.start_load().name()))] {
        guarded([&] { load_user_file(path, LoadHow::kCommandLine); });
      });
}

void TMainForm::load_user_file(const QString& path, LoadHow how) {
  // In Recent files, and the name the quick save takes: every way but a quick load.
  const bool noted = how != LoadHow::kQuickLoad;
  if (how == LoadHow::kRecent && !file_name_exists(path)) {
    recent_.remove(path);
    rebuild_recent_menu();
    throw IoError(io_code::kFileNotFound).with_path(to_file_name(path));
  }
  // What the user loads stays: a file given at start and not loaded yet is dropped, and so is
  // a recording still opening.
  opening_.reset();
  session_.load_file(to_file_name(path));
  if (session_.opening()) {
    opening_ = Opening{path, noted};
    sync_recording_mark();
    return;
  }
  file_loaded(path, noted);
}

void TMainForm::file_loaded(const QString& path, bool noted) {
  if (emulator_.time().playing())
    playback_started(path);
  else
    was_playing_ = false;
  sync_recording_mark();
  if (noted) note_file(path, true);
  // Every load names the file the machine took; a refused one leaves the caption as it was.
  setWindowTitle(QDir::toNativeSeparators(display_file_name(path)));
}

void TMainForm::clear_recent_files() {
  recent_.clear();
  rebuild_recent_menu();
}

QString TMainForm::ask_save_name(const QString& title, const QString& suffix, const QString& filter,
                                 const QString& proposed) {
  const QStringList recent = recent_.files();
  const QString folder = !last_folder_.isEmpty() ? last_folder_
                         : !recent.isEmpty()     ? QFileInfo(recent.front()).absolutePath()
                                                 : QDir::homePath();
  save_dialog->setWindowTitle(title);
  save_dialog->setNameFilter(filter);
  save_dialog->setDefaultSuffix(suffix);
  save_dialog->setDirectory(folder);
  save_dialog->selectFile(proposed);
  FileColumnsFitter::fit(*save_dialog);
  const QString name = save_dialog_runner(*save_dialog);
  if (!name.isEmpty()) last_folder_ = QFileInfo(name).absolutePath();
  return name;
}

void TMainForm::save_snapshot() {
  const QString base = last_loaded_.isEmpty() ? QStringLiteral("zemtar")
                                              : QFileInfo(last_loaded_).completeBaseName();
  const QString name = ask_save_name(tr("Save snapshot"), QStringLiteral("sav"),
                                     tr("Snapshots (*.sav)"), base + ".sav");
  if (name.isEmpty()) return;
  // Between two ticks, and touching nothing of the machine: no frame is lost, no key let go.
  emulator_.save_snapshot(to_file_name(name), SnapshotTarget::kNamedByUser);
  note_file(name, false);
  show_notice(tr("Saved %1").arg(display_file_name(QFileInfo(name).fileName())));
}

QString TMainForm::quick_save_path() const {
  QString base = QFileInfo(last_loaded_).completeBaseName();
  if (base.isEmpty())
    base = last_loaded_.isEmpty() ? QStringLiteral("default") : QFileInfo(last_loaded_).fileName();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
         base + QStringLiteral(".sav");
}

void TMainForm::quick_save() {
  const QString path = quick_save_path();
  create_folders(to_file_name(QFileInfo(path).absolutePath()));
  // A name we made up: it may replace an earlier quick save, never anything else.
  emulator_.save_snapshot(to_file_name(path), SnapshotTarget::kOnlyReplaceSnapshot);
  show_notice(tr("Saved %1").arg(display_file_name(QFileInfo(path).fileName())));
}

void TMainForm::quick_load() {
  const QString path = quick_save_path();
  if (!file_name_exists(path)) {
    QMessageBox box(QMessageBox::Information, tr("Zemtar"),
                    tr("No quick save for this program yet.\n") +
                        QDir::toNativeSeparators(display_file_name(path)),
                    QMessageBox::Ok, this);
    message_box_runner(box);
    return;
  }
  load_user_file(path, LoadHow::kQuickLoad);
  show_notice(tr("Loaded %1").arg(display_file_name(QFileInfo(path).fileName())));
}

void TMainForm::save_screenshot(bool at_zoom) {
  const ScreenBitmap* bitmap = emulator_.picture();
  if (!bitmap) return;
  // The whole multiple of 256 the drawing area holds.
  const QRect area = drawing_area();
  const int k =
      at_zoom ? std::max(1, std::min(area.width(), area.height()) / ScreenBitmap::kWidth) : 1;
  // The picture as it is now, before the dialog lets the machine run on.
  std::vector<uint32_t> pixels(size_t(ScreenBitmap::kWidth * k) * ScreenBitmap::kHeight * k);
  for (int y = 0; y < ScreenBitmap::kHeight * k; ++y)
    for (int x = 0; x < ScreenBitmap::kWidth * k; ++x)
      pixels[size_t(y) * ScreenBitmap::kWidth * k + x] = bitmap->pixel(x / k, y / k);
  const QString base = last_loaded_.isEmpty() ? QStringLiteral("zemtar")
                                              : QFileInfo(last_loaded_).completeBaseName();
  const QString name = ask_save_name(tr("Save screenshot"), QStringLiteral("png"),
                                     tr("PNG images (*.png)"), base + ".png");
  if (name.isEmpty()) return;
  write_file_atomically(to_file_name(name), encode_png(pixels.data(), ScreenBitmap::kWidth * k,
                                                       ScreenBitmap::kHeight * k));
}

}  // namespace zemtar
