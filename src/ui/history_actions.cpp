// Machine › Rewind (back 1 s, back 5 s, the timeline) and File › Record… / Stop recording.
// The history and the recordings are the core's (Emulator); this is only how the window asks.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/byte_file.h"
#include "core/base/io_error.h"
#include "core/files/recording.h"
#include "core/files/texts.h"
#include "debugger_window.h"
#include "error_text.h"
#include "file_names.h"
#include "main_form.h"

namespace zemtar {

namespace {

constexpr int kFramesPerSecond = 50;

}  // namespace

void TMainForm::went_back() {
  sync_pause_mark();
  if (debugger_) debugger_->refresh();
}

void TMainForm::rewind_seconds(int seconds) {
  // The typist's keys belong to a future that is about to go.
  if (session_.typing()) stop_typing();
  session_.rewind_frames(uint64_t(seconds) * kFramesPerSecond);
  went_back();
}

void TMainForm::open_timeline() {
  if (timeline_) {
    timeline_->raise();
    timeline_->activateWindow();
    return;
  }
  if (session_.typing()) stop_typing();
  const uint64_t first = emulator_.time().history_first_frame();
  const uint64_t now = emulator_.frames_run();
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("Timeline"));
  d->setWindowTitle(tr("Timeline"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(d);
  auto* slider = new QSlider(Qt::Horizontal, d);
  slider->setObjectName(QStringLiteral("TimelineSlider"));
  slider->setRange(0, int(now - first));
  slider->setValue(int(now - first));
  slider->setPageStep(kFramesPerSecond);
  slider->setMinimumWidth(360);
  auto* label = new QLabel(d);
  label->setObjectName(QStringLiteral("TimelinePosition"));
  auto* row = new QHBoxLayout;
  auto* play = new QPushButton(tr("Play from here"), d);
  play->setObjectName(QStringLiteral("TimelinePlay"));
  row->addWidget(label, 1);
  row->addWidget(play);
  layout->addWidget(slider);
  layout->addLayout(row);
  const auto show_position = [this, label, now] {
    const double back = double(now - emulator_.frames_run()) / kFramesPerSecond;
    label->setText(back > 0 ? tr("%1 s back").arg(back, 0, 'f', 1) : tr("Now"));
  };
  show_position();
  // The machine stands while the timeline is open: the slider moves it, nothing else does.
  TimerMain->stop();
  connect(slider, &QSlider::valueChanged, this, [this, first, show_position](int v) {
    guarded([&] {
      emulator_.time().seek_frame(first + uint64_t(v));
      went_back();
    });
    show_position();
  });
  connect(play, &QPushButton::clicked, d, &QDialog::accept);
  // A machine paused before runs on from where the slider left it paused still.
  connect(d, &QDialog::finished, this, [this, paused = emulator_.paused()] {
    if (paused && !emulator_.paused()) emulator_.set_paused(true);
    went_back();
    timeline_ = nullptr;
    if (!closing_) TimerMain->start();
  });
  timeline_ = d;
  d->show();
  // Below the window, so that the picture it moves stays in sight.
  d->move(frameGeometry().left(), frameGeometry().bottom() + 32);
}

void TMainForm::sync_recording_items() {
  record_item->setEnabled(!emulator_.time().recording());
  stop_recording_item->setEnabled(emulator_.time().recording());
  sync_recording_mark();
}

void TMainForm::start_recording() {
  if (emulator_.time().recording()) return;
  const QString base = last_loaded_.isEmpty() ? QStringLiteral("zemtar")
                                              : QFileInfo(last_loaded_).completeBaseName();
  const QString name =
      ask_save_name(tr("Record"), QStringLiteral("lvr"), tr("Recordings (*.lvr)"), base + ".lvr");
  if (name.isEmpty()) return;
  emulator_.time().start_recording();
  recording_path_ = name;
  sync_recording_items();
}

bool TMainForm::stop_recording() {
  if (!emulator_.time().recording()) return true;
  while (true) {
    try {
      emulator_.time().save_recording(encode_file_name(recording_path_));
      break;
    } catch (const IoError& e) {
      // A write that fails leaves the recording going: the user may give it another name.
      const QString file = QFile::decodeName(QByteArray::fromStdString(e.path()));
      show_error(
          QString::fromStdString(error_box_text(error_text(e).toStdString(), file.toStdString())));
      const QString name =
          ask_save_name(tr("Save recording as"), QStringLiteral("lvr"), tr("Recordings (*.lvr)"),
                        QFileInfo(recording_path_).fileName());
      if (name.isEmpty()) {
        sync_recording_items();
        return false;
      }
      recording_path_ = name;
    }
  }
  note_file(recording_path_, false);
  show_notice(tr("Saved %1").arg(display_file_name(QFileInfo(recording_path_).fileName())));
  recording_path_.clear();
  sync_recording_items();
  return true;
}

bool TMainForm::may_exit_with_recording() {
  if (!emulator_.time().recording() || stop_recording()) return true;
  QMessageBox box(QMessageBox::Warning, tr("Zemtar"),
                  tr("The recording has not been saved. Exit and lose it?"),
                  QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Cancel);
  message_box_runner(box);
  return box.clickedButton() == box.button(QMessageBox::Discard);
}

void TMainForm::playback_started(const QString& path) {
  playing_name_ = display_file_name(QFileInfo(path).fileName());
  was_playing_ = true;
  sync_recording_mark();
}

void TMainForm::play_view_only() {
  const QStringList recent = recent_.files();
  QFileDialog dialog(this, tr("Play recording view-only"),
                     recent.isEmpty() ? QDir::homePath() : QFileInfo(recent.front()).absolutePath(),
                     tr("Recordings (*.lvr)"));
  dialog.setObjectName(QStringLiteral("PlayViewOnlyDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QString name = open_dialog_runner(dialog);
  if (name.isEmpty()) return;
  play_view_only(name);
}

void TMainForm::play_view_only(const QString& path) {
  // Only a recording: a tape or a snapshot has nothing to play.
  const std::string file = encode_file_name(path);
  if (!is_recording(read_file_bytes(file, kRecordingSignatureSize, false)))
    throw IoError(io_code::kNotARecording).with_path(file);
  load_user_file(path, LoadHow::kOpen);
  session_.set_view_only(true);
}

void TMainForm::opening_ended(const HostSession::Frame& r) {
  if (!opening_) return;
  if (r.open_end == OpenEnd::kNone) {
    // Dropped for another load (a slot, the editor's Run).
    if (!session_.opening()) opening_.reset();
    return;
  }
  const Opening o = *std::exchange(opening_, std::nullopt);
  if (r.open_end == OpenEnd::kPlaying) {
    file_loaded(o.path, o.noted);
    return;
  }
  sync_recording_mark();
  // Once the tick is over, so that the error box does not hold the timer.
  QTimer::singleShot(0, this, [this, e = *session_.open_error()] { guarded([&] { throw e; }); });
}

}  // namespace zemtar
