// Machine › Rewind (back 1 s, back 5 s, the timeline) and File › Record… / Stop recording.
// The history and the recordings are the core's (Emulator); this is only how the window asks.
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "debugger_window.h"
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
  Record1->setEnabled(!emulator_.time().recording());
  StopRecording1->setEnabled(emulator_.time().recording());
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

void TMainForm::stop_recording() {
  if (!emulator_.time().recording()) return;
  // A write that fails leaves the recording going, so that it can be stopped again.
  emulator_.time().save_recording(encode_file_name(recording_path_));
  note_file(recording_path_, false);
  recording_path_.clear();
  sync_recording_items();
}

}  // namespace zemtar
