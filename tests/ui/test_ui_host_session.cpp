// The host session's rows (tests/support/host_session_rows.txt) driven through the window:
// key events, the key map loaded from a file, Edit › Paste text, File › Record…, Open, the
// command line's file, each frame one tick of the frame timer.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <set>

#include "support/host_session_rows.h"
#include "ui/keyboard_window.h"
#include "ui_fixture.h"

using zemtar::PhysicalKey;
using zemtar::TMainForm;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

QByteArray firmware() {
  QFile f(QStringLiteral(ZEMTAR_BIN_DIR "/bios.dat"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WindowDriver : public zemtar::testing::RowDriver {
 public:
  WindowDriver(StartedForm& f, Seams& seams) : f_(f), seams_(seams) {
    // Stepped by hand, a frame a tick: the still screen's double ticks follow real time.
    f_->TimerMain->stop();
    f_->session().pacer().set_save_power_when_still(false);
  }
  void frames(int n) override {
    for (int i = 0; i < n; ++i) {
      f_->TimerMainTimer();
      // What a tick hands on to the event loop (the file given at start).
      QCoreApplication::processEvents();
    }
  }
  void key(const PhysicalKey& key, bool down) override {
    const uint16_t vk = key.vk;
    // Letters and digits: their Qt key is their virtual-key code.
    QVERIFY2((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'), key.code);
    const bool repeat = down && !down_.insert(key.code).second;
    if (!down) down_.erase(key.code);
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, vk, Qt::NoModifier, key.xkb_keycode,
                0, 0, QString(QChar(vk)), repeat);
    QApplication::sendEvent(f_.form.get(), &e);
  }
  void key_map(const std::string& text) override {
    if (text.empty()) {
      f_->choose_key_map(QStringLiteral("machine"));
      return;
    }
    const QString path = zemtar::testing::write_file(f_.dir.filePath(QStringLiteral("row.keymap")),
                                                     QByteArray::fromStdString(text));
    f_->guarded([&] { f_->choose_key_map(QStringLiteral("file"), path); });
  }
  void type(const std::string& text) override {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    f_->paste_text_item->trigger();
  }
  void load_at_start(const std::string& file) override {
    restarts_at_ = f_->emulator().restarts();
    f_->open_after_start(QStringLiteral(ZEMTAR_BIN_DIR "/") + QString::fromStdString(file));
  }
  void open(const std::string& file) override {
    seams_.dialog_answer = QStringLiteral(ZEMTAR_BIN_DIR "/") + QString::fromStdString(file);
    f_->N2->trigger();
    ++opened_;
  }
  void record() override {
    seams_.save_answer = f_.dir.filePath(QStringLiteral("row.lvr"));
    f_->record_item->trigger();
  }
  void play() override {
    f_->stop_recording_item->trigger();
    seams_.dialog_answer = f_.dir.filePath(QStringLiteral("row.lvr"));
    f_->N2->trigger();
    ++opened_;
  }
  void play_view_only() override {
    f_->stop_recording_item->trigger();
    seams_.dialog_answer = f_.dir.filePath(QStringLiteral("row.lvr"));
    f_->play_view_only_item->trigger();
    ++opened_;
  }
  void tap(int place) override {
    // A click on the on-screen keyboard, held for a few frames.
    if (!f_->keyboard_window() || !f_->keyboard_window()->isVisible())
      f_->on_screen_keyboard_item->trigger();
    zemtar::KeyboardView* view = f_->keyboard_window()->view();
    const QPoint at = view->place_rect(place).center();
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    frames(4);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
  }
  std::string shown(const std::string& what, int place) override {
    if (what == "playing") return f_->emulator().time().playing() ? "1" : "0";
    if (what == "typing") return f_->stop_typing_item->isEnabled() ? "1" : "0";
    // Every load starts the program over: those of the files the row opened are not the file
    // given at start.
    if (what == "loads") return std::to_string(f_->emulator().restarts() - restarts_at_ - opened_);
    const zemtar::PlaceInfo info = f_->session().place_info(place);
    if (what == "held") return info.held ? "1" : "0";
    if (what == "legend") return info.legend;
    return info.key_names();
  }

 private:
  StartedForm& f_;
  Seams& seams_;
  std::set<std::string> down_;
  uint64_t restarts_at_ = 0;
  uint64_t opened_ = 0;
};

}  // namespace

class HostSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsEveryFrontEndDrives_data() {
    QTest::addColumn<int>("index");
    std::string error;
    const auto rows = zemtar::testing::read_host_session_rows(error);
    QVERIFY2(error.empty(), error.c_str());
    for (size_t i = 0; i < rows.size(); ++i) QTest::newRow(rows[i].name.c_str()) << int(i);
  }
  void rowsEveryFrontEndDrives() {
    QFETCH(int, index);
    const QByteArray rom = firmware();
    if (rom.isEmpty()) QSKIP("the firmware is not built");
    std::string error;
    const auto rows = zemtar::testing::read_host_session_rows(error);
    Seams seams;
    StartedForm f(rom);
    QVERIFY(f.started);
    WindowDriver d(f, seams);
    QStringList failures;
    const bool ran = zemtar::testing::run_host_session_row(
        rows[size_t(index)], d,
        [&](int line, const std::string& what, const std::string& want, const std::string& got) {
          failures << QStringLiteral("line %1: %2 is \"%3\", not \"%4\"")
                          .arg(line)
                          .arg(QString::fromStdString(what), QString::fromStdString(got),
                               QString::fromStdString(want));
        });
    QVERIFY(ran);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(seams.boxes.empty(), seams.boxes.empty() ? "" : qPrintable(seams.boxes.front().text));
  }
};

ZEMTAR_UI_TEST_MAIN(HostSessionTest)
#include "test_ui_host_session.moc"
