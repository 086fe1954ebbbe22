// File › Capture GIF and Stop capture over a live run, with the capture mark over the picture,
// and File › Export recording as GIF… on its worker thread, with its progress and Cancel.
#include <QAction>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>

#include "support/gif_read.h"
#include "support/headless.h"
#include "ui_fixture.h"

using zemtar::TMainForm;
using zemtar::testing::read_gif;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

const QString kBin = QStringLiteral(ZEMTAR_BIN_DIR);
constexpr uint16_t kVkSpace = 32, kVkRight = 39;

QByteArray firmware() {
  QFile f(kBin + QStringLiteral("/bios.dat"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo loaded and started, frames run by hand so that the counts are exact.
void start_demo(TMainForm& f) {
  f.TimerMain->stop();
  f.load_user_file(kBin + QStringLiteral("/demo.lvt"), TMainForm::LoadHow::kOpen);
  for (int i = 0; i < 40; ++i) f.emulator().run_frame();
}

// What a person does: the sprite moved, the palette stepped. n frame ticks in all.
void play(TMainForm& f, int n) {
  for (int i = 0; i < n; ++i) {
    if (i % 10 == 0) f.emulator().key_down(i % 20 ? kVkSpace : kVkRight);
    if (i % 10 == 3) f.emulator().key_up(i % 20 ? kVkSpace : kVkRight);
    f.emulator().run_frame();
  }
}

QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class GifTest : public QObject {
  Q_OBJECT

 private slots:
  void captureTakesEveryTickAndMarksThePicture() {
    Seams seams;
    StartedForm f(firmware());
    QVERIFY(f.started);
    start_demo(*f);
    const QString path = f.dir.filePath(QStringLiteral("live.gif"));
    seams.save_answer = path;
    QVERIFY(f->capture_gif_item->isEnabled());
    QVERIFY(!f->stop_capture_item->isEnabled());
    f->capture_gif_item->trigger();
    QVERIFY(f->capturing_gif());
    QVERIFY(f->stop_capture_item->isEnabled());
    // The mark lies over the picture, and the machine's bitmap does not hold it.
    const QRect mark = f->capture_mark_rect();
    QVERIFY(!mark.isEmpty());
    QVERIFY(f->drawing_area().contains(mark));
    QVERIFY(f->recording_mark().endsWith(QStringLiteral("GIF")));
    // Recording meanwhile, the one mark names both.
    seams.save_answer = f.dir.filePath(QStringLiteral("during.lvr"));
    f->record_item->trigger();
    QVERIFY(f->recording_mark().contains(QStringLiteral("REC")));
    QVERIFY(f->recording_mark().endsWith(QStringLiteral("GIF")));
    f->stop_recording_item->trigger();
    QCOMPARE(f->recording_mark(), QString::fromUtf8("\u25CF GIF"));
    play(*f, 50);
    const std::vector<uint32_t> last(f->emulator().screen()->pixels,
                                     f->emulator().screen()->pixels + 65536);
    f->stop_capture_item->trigger();
    QVERIFY(!f->capturing_gif());
    QVERIFY(f->capture_mark_rect().isEmpty());
    QVERIFY(f->recording_mark().isEmpty());
    QVERIFY(f->capture_gif_item->isEnabled());

    const auto read = read_gif(path.toStdString());
    QCOMPARE(QString::fromStdString(read.error), QString());
    QCOMPARE(read.ticks().size(), size_t(50));
    QCOMPARE(read.width, 256);
    QVERIFY(read.frames.size() > 2);
    QVERIFY(*read.ticks().back() == last);
  }

  // The export plays the recording on a machine of its own: the same GIF as zemtar-headless
  // makes of it, while the window's machine runs on.
  void exportGivesTheRunnersGif() {
    Seams seams;
    StartedForm f(firmware());
    QVERIFY(f.started);
    start_demo(*f);
    const QString lvr = f.dir.filePath(QStringLiteral("run.lvr"));
    seams.save_answer = lvr;
    f->record_item->trigger();
    play(*f, 120);
    f->stop_recording_item->trigger();

    const QString gif = f.dir.filePath(QStringLiteral("export.gif"));
    seams.dialog_answer = lvr;
    seams.save_answer = gif;
    f->TimerMain->start();
    const uint64_t before = f->emulator().frames_run();
    f->export_gif_item->trigger();
    QVERIFY(f->gif_export_running());
    QVERIFY(f->findChild<QProgressDialog*>(QStringLiteral("GifExportProgress")));
    QTRY_VERIFY_WITH_TIMEOUT(!f->gif_export_running(), 20000);
    QVERIFY(f->emulator().frames_run() > before);
    QVERIFY(seams.boxes.empty());

    const QString runner = f.dir.filePath(QStringLiteral("runner.gif"));
    const auto r = zemtar::testing::run_headless("--capture '" + runner.toStdString() +
                                                 "' --replay '" + lvr.toStdString() + "'");
    QCOMPARE(r.status, 0);
    const QByteArray exported = bytes_of(gif);
    QVERIFY(exported.size() > 100);
    QCOMPARE(exported, bytes_of(runner));
    QCOMPARE(read_gif(gif.toStdString()).ticks().size(), size_t(120));
  }

  void cancelLeavesNoFile() {
    Seams seams;
    StartedForm f(firmware());
    QVERIFY(f.started);
    start_demo(*f);
    const QString lvr = f.dir.filePath(QStringLiteral("long.lvr"));
    seams.save_answer = lvr;
    f->record_item->trigger();
    play(*f, 20000);
    f->stop_recording_item->trigger();
    const QString gif = f.dir.filePath(QStringLiteral("cancelled.gif"));
    seams.dialog_answer = lvr;
    seams.save_answer = gif;
    f->export_gif_item->trigger();
    auto* progress = f->findChild<QProgressDialog*>(QStringLiteral("GifExportProgress"));
    QVERIFY(progress);
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f->gif_export_running(), 20000);
    QVERIFY(!QFile::exists(gif));
    QVERIFY(f->export_gif_item->isEnabled());
    // Something that is no recording is refused before a name is asked for.
    seams.dialog_answer = kBin + QStringLiteral("/demo.lvt");
    const int asked = seams.save_dialogs_shown;
    f->export_gif_item->trigger();
    QCOMPARE(seams.save_dialogs_shown, asked);
    QCOMPARE(seams.boxes.size(), size_t(1));
    QVERIFY(seams.boxes[0].text.startsWith(QStringLiteral("Not a recording")));
  }
};

ZEMTAR_UI_TEST_MAIN(GifTest)
#include "test_ui_gif.moc"
