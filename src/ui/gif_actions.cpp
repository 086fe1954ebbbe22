// File › Export recording as GIF… (a recording played by a machine of its own on a worker
// thread, with a progress dialog, while the window's machine runs on), File › Capture GIF and
// Stop capture (every frame tick of the window's machine), which the mark over the picture
// names while it runs (notices.cpp).
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "core/base/byte_file.h"
#include "core/base/io_error.h"
#include "core/files/gif.h"
#include "core/files/recording.h"
#include "core/host/gif_capture.h"
#include "file_names.h"
#include "main_form.h"

namespace zemtar {

// A recording played to its end by an Emulator of its own, each frame tick into the GIF.
struct TMainForm::GifExport {
  std::string recording_path;
  std::string rom_path;
  std::string gif_path;
  GifOptions options;
  std::atomic<uint64_t> done{0}, total{0};
  std::atomic<bool> cancel{false}, finished{false};
  std::optional<IoError> error;
  std::thread worker;
  QPointer<QProgressDialog> dialog;
  QTimer* poll = nullptr;

  ~GifExport() {
    cancel = true;
    if (worker.joinable()) worker.join();
    if (dialog) dialog->deleteLater();
  }

  void run() {
    try {
      NullFrontend frontend;
      Emulator emu(&frontend);
      emu.set_rom_path(rom_path);
      try {
        emu.start();
      } catch (const IoError&) {
        // The recording brings its own state, the ROM area included.
      }
      emu.set_draw_on_demand(true);
      // Read on this thread too: a long one would hold the window.
      emu.time().play_file(recording_path);
      total = emu.time().playback_frames();
      GifWriter gif(gif_path, options);
      GifCapture capture(emu, [&](const uint32_t* pixels) { gif.add(pixels); });
      while (!cancel && emu.time().play_tick()) done = emu.time().playback_position();
      // Cancelled, the GIF is dropped and the file there stays as it was.
      if (!cancel) gif.finish();
    } catch (const IoError& e) {
      error = e;
    }
    finished = true;
  }
};

void TMainForm::GifExportEnd::operator()(GifExport* job) const {
  delete job;
}

// The GIF's scale and aspect: the picture's as Save screenshot at zoom takes it.
static GifOptions window_gif_options(const QRect& area, Aspect aspect) {
  GifOptions o;
  o.scale = std::clamp(std::min(area.width(), area.height()) / ScreenBitmap::kWidth, 1, 4);
  o.tv_aspect = aspect == Aspect::kTv;
  return o;
}

void TMainForm::export_recording_as_gif() {
  if (gif_export_) return;
  QFileDialog dialog(this, tr("Export recording as GIF"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Recordings (*.lvr)"), tr("All files (*)")});
  if (!last_folder_.isEmpty()) dialog.setDirectory(last_folder_);
  const QString in = open_dialog_runner(dialog);
  if (in.isEmpty()) return;
  last_folder_ = QFileInfo(in).absolutePath();
  // Recognised here, so that a wrong file is said before a name is asked for.
  const std::string file = encode_file_name(in);
  if (!is_recording(read_file_bytes(file, kRecordingSignatureSize, false)))
    throw IoError(io_code::kNotARecording).with_path(file);
  const QString out =
      ask_save_name(tr("Export recording as GIF"), QStringLiteral("gif"), tr("GIF images (*.gif)"),
                    QFileInfo(in).completeBaseName() + QStringLiteral(".gif"));
  if (out.isEmpty()) return;

  std::unique_ptr<GifExport, GifExportEnd> job(new GifExport);
  job->recording_path = file;
  job->rom_path = emulator_.rom_path();
  job->gif_path = encode_file_name(out);
  job->options = window_gif_options(drawing_area(), aspect_);
  // Its own Cancel button, in Qt's translation.
  job->dialog = new QProgressDialog(this);
  job->dialog->setLabelText(tr("Exporting %1…").arg(display_file_name(QFileInfo(out).fileName())));
  job->dialog->setRange(0, 1000);
  job->dialog->setObjectName(QStringLiteral("GifExportProgress"));
  job->dialog->setWindowTitle(tr("Export recording as GIF"));
  job->dialog->setWindowModality(Qt::NonModal);
  job->dialog->setMinimumDuration(0);
  job->dialog->setAutoClose(false);
  job->dialog->setAutoReset(false);
  job->dialog->setValue(0);
  connect(job->dialog, &QProgressDialog::canceled, this, [this] {
    if (gif_export_) gif_export_->cancel = true;
  });
  job->poll = new QTimer(job->dialog);
  connect(job->poll, &QTimer::timeout, this, [this, out] { poll_gif_export(out); });
  job->poll->start(50);
  GifExport* raw = job.get();
  job->worker = std::thread([raw] { raw->run(); });
  gif_export_ = std::move(job);
  export_gif_item->setEnabled(false);
}

void TMainForm::poll_gif_export(const QString& out) {
  if (!gif_export_) return;
  GifExport& job = *gif_export_;
  const uint64_t total = job.total;
  if (job.dialog && total)
    job.dialog->setValue(int(std::min<uint64_t>(1000, job.done * 1000 / total)));
  if (!job.finished) return;
  job.worker.join();
  const bool cancelled = job.cancel;
  const std::optional<IoError> error = job.error;
  gif_export_.reset();
  export_gif_item->setEnabled(true);
  if (error) throw *error;
  if (cancelled) return;
  note_file(out, false);
  show_notice(tr("Saved %1").arg(display_file_name(QFileInfo(out).fileName())));
}

bool TMainForm::gif_export_running() const {
  return gif_export_ != nullptr;
}

void TMainForm::start_gif_capture() {
  if (gif_writer_) return;
  const QString base = last_loaded_.isEmpty() ? QStringLiteral("zemtar")
                                              : QFileInfo(last_loaded_).completeBaseName();
  const QString name = ask_save_name(tr("Capture GIF"), QStringLiteral("gif"),
                                     tr("GIF images (*.gif)"), base + QStringLiteral(".gif"));
  if (name.isEmpty()) return;
  gif_writer_ = std::make_unique<GifWriter>(encode_file_name(name),
                                            window_gif_options(drawing_area(), aspect_));
  gif_capture_ = std::make_unique<GifCapture>(emulator_, [this](const uint32_t* pixels) {
    // A write that fails ends the capture at once; the error is shown after the tick.
    if (!gif_writer_ || gif_failed_) return;
    try {
      gif_writer_->add(pixels);
    } catch (const IoError& e) {
      gif_failed_ = e;
      QTimer::singleShot(0, this, [this] { guarded([this] { stop_gif_capture(); }); });
    }
  });
  gif_path_ = name;
  sync_capture_items();
}

void TMainForm::stop_gif_capture() {
  if (!gif_writer_) return;
  gif_capture_.reset();
  const std::unique_ptr<GifWriter> writer = std::move(gif_writer_);
  const QString name = gif_path_;
  gif_path_.clear();
  const std::optional<IoError> failed = gif_failed_;
  gif_failed_.reset();
  sync_capture_items();
  if (failed) throw *failed;
  writer->finish();
  note_file(name, false);
  show_notice(tr("Saved %1").arg(display_file_name(QFileInfo(name).fileName())));
}

bool TMainForm::capturing_gif() const {
  return gif_writer_ != nullptr;
}

void TMainForm::sync_capture_items() {
  capture_gif_item->setEnabled(!gif_writer_);
  stop_capture_item->setEnabled(gif_writer_ != nullptr);
  sync_recording_mark();
}

QRect TMainForm::capture_mark_rect() const {
  return capturing_gif() ? mark_rect() : QRect();
}

}  // namespace zemtar
