// The window's comforts: shortcuts on keys that leave the machine its own, hold to rewind and
// to run fast, save slots with pictures, and recordings that show what they do.
#include <sys/stat.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include "core/files/png.h"
#include "core/files/recording.h"
#include "core/files/save_slot.h"
#include "support/long_recording.h"
#include "support/machine_image.h"
#include "ui/debugger_window.h"
#include "ui/settings.h"
#include "ui_fixture.h"

using zemtar::Action;
using zemtar::Chord;
using zemtar::TMainForm;
using zemtar::testing::busy_rom;
using zemtar::testing::MachineImage;
using zemtar::testing::qbytes;
using zemtar::testing::read_all;
using zemtar::testing::run_frames;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

// Copies the 16 bytes of the key matrix as they stand. The tests compare the copy with 16 zero
// bytes, which is how they tell that no key is down.
QByteArray matrix(TMainForm& f) {
  return QByteArray(reinterpret_cast<const char*>(f.machine().key_matrix), 16);
}

// Text that does not parse gives an empty Chord rather than stopping the test, so a misspelt chord
// shows up as a failed comparison.
Chord chord(const char* text) {
  return zemtar::parse_chord(text).value_or(Chord{});
}

// A key event as the window system sends it: modifiers as they are, no keys pressed for them.
void key(TMainForm& f, bool down, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // sendEvent delivers straight to the form and returns once it is handled, so the caller can look
  // at the matrix on the next line whichever widget has the focus.
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, mods);
  QApplication::sendEvent(&f, &e);
}

// Super, then Shift when asked, then the key; let go in the other order.
void chord_click(TMainForm& f, Qt::Key k, bool shift) {
  // Without Shift this is Super alone, so the same sequence serves both chords: with Qt::Key_4 the
  // tests save slot 4 when shift is true and load it when it is false.
  const Qt::KeyboardModifiers both =
      Qt::MetaModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier);
  key(f, true, Qt::Key_Meta, Qt::MetaModifier);
  if (shift) key(f, true, Qt::Key_Shift, both);
  key(f, true, k, both);
  key(f, false, k, both);
  if (shift) key(f, false, Qt::Key_Shift, both);
  key(f, false, Qt::Key_Meta, Qt::NoModifier);
}

// A view, not a copy: the byte array must outlive the span. A temporary passed inside one call
// expression, as in is_recording(span_of(read_all(path))), lives until that expression ends.
std::span<const uint8_t> span_of(const QByteArray& b) {
  return {reinterpret_cast<const uint8_t*>(b.data()), size_t(b.size())};
}

// The machine's state as a QByteArray, so that QCOMPARE can set it against another snapshot or the
// bytes of a file.
QByteArray snapshot(TMainForm& f) {
  const auto s = f.emulator().snapshot();
  return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size()));
}

}  // namespace

class ComfortsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before each test function. shortcut_cases ends by checking that the config
  // home holds no files, which would fail on settings left by an earlier test.
  void init() { zemtar::testing::forget_settings(); }

  void shortcut_cases() {
    // Declared before the form and so destroyed after it: the form can still reach the seams while
    // it closes.
    Seams seams;
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    // With the timer stopped, the ticks are those the test makes itself by calling TimerMainTimer.
    f->TimerMain->stop();
    const struct Row {
      const char* what;
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      // Whether the matrix must be other than zero while the key is held. It must be zero again
      // after the release in either case.
      bool reaches_machine;
    } rows[] = {
        {"Pause pauses", Qt::Key_Pause, Qt::NoModifier, false},
        {"Pause again resumes", Qt::Key_Pause, Qt::NoModifier, false},
        {"Super alone is the shortcuts'", Qt::Key_Meta, Qt::MetaModifier, false},
        {"Super+Shift+2 saves slot 2", Qt::Key_2, Qt::MetaModifier | Qt::ShiftModifier, false},
        // Shift pressed alone is the machine's: only once Super is held is it a chord's.
        {"Shift alone goes to the machine", Qt::Key_Shift, Qt::ShiftModifier, true},
        {"Super+Q is no shortcut: Q goes to the machine", Qt::Key_Q, Qt::MetaModifier, true},
        {"a letter goes to the machine", Qt::Key_A, Qt::NoModifier, true},
        {"Scroll Lock is no machine key without a shortcut either", Qt::Key_ScrollLock,
         Qt::NoModifier, false},
    };
    // The rows share one form and depend on their order: the first Pause stops the machine and the
    // second starts it again for the rows that follow.
    for (const Row& r : rows) {
      const bool paused = f->emulator().paused();
      // Modifiers are pressed first, as a hand would, unless the row's key is that modifier
      // itself. Super+Shift+2 sends Super, Shift, 2; the row for Super alone sends one press, not
      // two.
      const bool super = r.mods & Qt::MetaModifier && r.key != Qt::Key_Meta;
      const bool shift = r.mods & Qt::ShiftModifier && r.key != Qt::Key_Shift;
      if (super) key(*f, true, Qt::Key_Meta, Qt::MetaModifier);
      if (shift) key(*f, true, Qt::Key_Shift, r.mods);
      key(*f, true, r.key, r.mods);
      // Looked at while the key and its modifiers are still down. For Super+Shift+2 this means
      // that the Shift of the chord must not show in the matrix either.
      QVERIFY2((matrix(*f) != QByteArray(16, 0)) == r.reaches_machine, r.what);
      key(*f, false, r.key, r.mods);
      if (shift) key(*f, false, Qt::Key_Shift, r.mods);
      if (super) key(*f, false, Qt::Key_Meta);
      // A release waits for the program's next keyboard scan (the key gate).
      for (int i = 0; i < 3; ++i) f->TimerMainTimer();
      QVERIFY2(matrix(*f) == QByteArray(16, 0), r.what);
      // Only the Pause rows may change the paused state; a chord that paused as a side effect
      // would be caught by the next line.
      if (r.key == Qt::Key_Pause) QCOMPARE(f->emulator().paused(), !paused);
      if (r.key != Qt::Key_Pause) QCOMPARE(f->emulator().paused(), paused);
    }
    // Written by the Super+Shift+2 row above.
    QVERIFY(QFileInfo::exists(f->slot_path(2)));
    QVERIFY(seams.boxes.empty());
    // Using the shortcuts writes no settings.
    QVERIFY(zemtar::testing::files_in_config_home().isEmpty());
  }

  void a_key_the_map_uses_is_a_conflict_and_stays_the_machines() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    f->TimerMain->stop();
    f->choose_key_map(QStringLiteral("full"));
    // Taken after the map is chosen, so that whatever that choice wrote is not put down to the
    // refused shortcuts.
    const QStringList settings_before = zemtar::testing::files_in_config_home();
    const QByteArray ini_before = read_all(f->settings().file_name());
    // F12 is a key of the full map: not given, the shortcut unchanged, nothing written.
    const auto c = f->set_shortcut(Action::kScreenshot, chord("F12"));
    QCOMPARE(c.kind, zemtar::Shortcuts::Conflict::kMachineKey);
    QCOMPARE(f->shortcuts().chord(Action::kScreenshot), chord("Super+F12"));
    QCOMPARE(read_all(f->settings().file_name()), ini_before);
    // Another action's key is a conflict too.
    QCOMPARE(f->set_shortcut(Action::kScreenshot, chord("Pause")).kind,
             zemtar::Shortcuts::Conflict::kAction);
    // The dialog shows the conflict and gives nothing.
    f->open_shortcuts();
    QDialog* d = f->shortcuts_dialog();
    QVERIFY(d);
    auto* table = d->findChild<QTableWidget*>(QStringLiteral("ShortcutsTable"));
    // The table has its rows in the order of the Action values, so the action's number is its row.
    table->selectRow(int(Action::kPause));
    d->findChild<QPushButton*>(QStringLiteral("ShortcutsChange"))->click();
    // After Change, the table takes the next key as the new chord. Q belongs to the machine under
    // the full map, so the note has to name it and Pause has to keep its key.
    QTest::keyClick(table, Qt::Key_Q);
    QVERIFY(d->findChild<QLabel*>(QStringLiteral("ShortcutsNote"))->text().contains("Q"));
    QCOMPARE(f->shortcuts().chord(Action::kPause), chord("Pause"));
    QCOMPARE(zemtar::testing::files_in_config_home(), settings_before);
    d->close();
  }

  // The first form changes the shortcut through the dialog and is destroyed at the end of its
  // block. The second form can then know the change only from the settings file, which makes this
  // a test of reading as well as of writing.
  void a_changed_shortcut_is_kept_and_written_once() {
    {
      StartedForm f(busy_rom());
      QVERIFY(f.started);
      f->TimerMain->stop();
      f->open_shortcuts();
      QDialog* d = f->shortcuts_dialog();
      auto* table = d->findChild<QTableWidget*>(QStringLiteral("ShortcutsTable"));
      table->selectRow(int(Action::kPause));
      d->findChild<QPushButton*>(QStringLiteral("ShortcutsChange"))->click();
      // A modifier alone waits for the key that completes the chord.
      for (const bool down : {true, false}) {
        QKeyEvent meta(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Meta,
                       Qt::MetaModifier);
        QApplication::sendEvent(table, &meta);
        if (!down) break;
        QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::MetaModifier);
        QApplication::sendEvent(table, &p);
      }
      // The chord has two spellings: Super+KeyP is the one parsed and stored in the file, Super+P
      // the one shown in the table and the menu.
      QCOMPARE(f->shortcuts().chord(Action::kPause), chord("Super+KeyP"));
      QCOMPARE(table->item(int(Action::kPause), 1)->text(), QStringLiteral("Super+P"));
      QVERIFY(f->N11->text().endsWith(QStringLiteral("\tSuper+P")));
      d->close();
      // Kept so that the file can be put back after the check below has removed it.
      const QByteArray ini = read_all(f->settings().file_name());
      QVERIFY(ini.contains("pause=Super+KeyP"));
      // The same again writes nothing: the file, taken away, does not come back.
      QVERIFY(QFile::remove(f->settings().file_name()));
      QCOMPARE(f->set_shortcut(Action::kPause, chord("Super+KeyP")).kind,
               zemtar::Shortcuts::Conflict::kNone);
      QVERIFY(!QFileInfo::exists(f->settings().file_name()));
      // The second form needs the file again. write_file gives back the path, or an empty string
      // when it fails.
      QVERIFY(zemtar::testing::write_file(f->settings().file_name(), ini) != QString());
    }
    StartedForm g(busy_rom());
    QVERIFY(g.started);
    g->TimerMain->stop();
    QCOMPARE(g->shortcuts().chord(Action::kPause), chord("Super+KeyP"));
    // Pause is a plain key again: it reaches the machine (on the place unlisted keys share).
    QTest::keyPress(g.form.get(), Qt::Key_Pause);
    QVERIFY(matrix(*g) != QByteArray(16, 0));
    QVERIFY(!g->emulator().paused());
    QTest::keyRelease(g.form.get(), Qt::Key_Pause);
    // The positive half of the check: the plain Pause key left the machine running, and the new
    // chord, read from the file, pauses it.
    chord_click(*g, Qt::Key_P, false);
    QVERIFY(g->emulator().paused());
    // Back to the default: the setting goes.
    QCOMPARE(g->set_shortcut(Action::kPause, chord("Pause")).kind,
             zemtar::Shortcuts::Conflict::kNone);
    QVERIFY(!read_all(g->settings().file_name()).contains("pause="));
  }

  void step_and_continue_keys_work_in_the_debugger_window() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    f->open_debugger();
    zemtar::DebuggerWindow* d = f->debugger_window();
    QVERIFY(d);
    d->break_now();
    const uint64_t t0 = f->emulator().total_cycles();
    const auto send = [&](Qt::Key k) {
      // The keys go to the widget that has the focus, as typed ones would, and to the debugger
      // window itself when none has it.
      QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : d;
      // Qt asks with a ShortcutOverride before it delivers a real key press. sendEvent skips that
      // question, so it is sent by hand before the press.
      QKeyEvent over(QEvent::ShortcutOverride, k, Qt::MetaModifier);
      QApplication::sendEvent(to, &over);
      QKeyEvent e(QEvent::KeyPress, k, Qt::MetaModifier);
      QApplication::sendEvent(to, &e);
    };
    send(Qt::Key_F7);
    // One instruction: a few T-states, the machine still stopped.
    const uint64_t stepped = f->emulator().total_cycles() - t0;
    QVERIFY2(stepped > 0 && stepped < 20, qPrintable(QString::number(stepped)));
    // The step stops inside a frame, which stays open until the machine is told to go on.
    QVERIFY(f->emulator().frame_interrupted());
    send(Qt::Key_F9);
    QVERIFY(!f->emulator().frame_interrupted());
  }

  // Rewinds by holding the key, then goes to the same frame by a seek and compares the two
  // machines, so the two ways back in time must agree in every difference MachineImage can report.
  void hold_to_rewind_ends_where_a_seek_to_that_frame_ends() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 150);
    const uint64_t now = f->emulator().frames_run();
    QTest::keyPress(f.form.get(), Qt::Key_ScrollLock);
    QVERIFY(f->rewinding());
    // The press and 29 ticks must come to 30 frames back. At one frame a tick, the first of the 30
    // is owed to the key itself and not to a tick.
    for (int i = 0; i < 29; ++i) f->TimerMainTimer();
    QTest::keyRelease(f.form.get(), Qt::Key_ScrollLock);
    QVERIFY(!f->rewinding());
    const uint64_t at = f->emulator().frames_run();
    QCOMPARE(at, now - 30);
    const MachineImage held(f->machine());
    // The same frame reached by the timeline's seek, from the present.
    QVERIFY(f->emulator().time().seek_frame(now));
    QVERIFY(held.differences(f->machine()) != std::vector<std::string>{});
    QVERIFY(f->emulator().time().seek_frame(at));
    QCOMPARE(QString::fromStdString(MachineImage::join(held.differences(f->machine()))),
             QStringLiteral("(none)"));
    // It runs on from there, and what came after is gone.
    f->emulator().run_frame();
    QCOMPARE(f->emulator().frames_run(), at + 1);
    // The frame asked for lies 29 frames past the present one. Running a frame from the rewound
    // state dropped that old future, so the seek must leave the machine at at + 1.
    f->emulator().time().seek_frame(now);
    QCOMPARE(f->emulator().frames_run(), at + 1);
  }

  void hold_to_run_fast_returns_to_the_speed_before() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    // One speed above 100 and one below, so that a release which went to a fixed speed instead of
    // the one before would fail.
    for (const int before : {200, 50}) {
      f->set_speed(before);
      QTest::keyPress(f.form.get(), Qt::Key_Menu);
      QCOMPARE(f->speed(), zemtar::FramePacer::kUnlimited);
      QVERIFY(f->running_fast());
      QTest::keyRelease(f.form.get(), Qt::Key_Menu);
      QCOMPARE(f->speed(), before);
    }
    // A chosen speed instead of Unlimited; the window losing the focus lets go as well.
    f->set_fast_speed(400);
    f->set_speed(100);
    QTest::keyPress(f.form.get(), Qt::Key_Menu);
    QCOMPARE(f->speed(), 400);
    // A window without the focus does not get the key's release, so losing the focus has to end
    // the hold itself: here 400 goes back to 100.
    QEvent out(QEvent::FocusOut);
    QApplication::sendEvent(f.form.get(), &out);
    QCOMPARE(f->speed(), 100);
  }

  void a_slot_loads_back_byte_equal_with_the_picture_of_a_screenshot() {
    Seams seams;
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 60);
    const QString shot = f.dir.filePath(QStringLiteral("shot.png"));
    seams.save_answer = shot;
    // No frame is run between this screenshot, the snapshot and the save to the slot. All three
    // show the same moment, which is why they can be compared byte for byte below.
    f->save_screenshot(false);
    const QByteArray saved_state = snapshot(*f);
    chord_click(*f, Qt::Key_4, true);
    const QByteArray file = read_all(f->slot_path(4));
    const auto slot = zemtar::decode_save_slot(span_of(file));
    QVERIFY(slot);
    // The slot holds its picture as a whole PNG file, equal to the one the screenshot wrote.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(slot->picture.data()),
                        qsizetype(slot->picture.size())),
             read_all(shot));
    QCOMPARE(slot->program, std::string("default"));
    QVERIFY(f->notice().contains("4"));

    // The menu shows it with its picture; loaded back, the machine is as it was.
    emit f->load_slot_menu->aboutToShow();
    QAction* item = f->load_slot_menu->findChild<QAction*>(QStringLiteral("Slot4"));
    QVERIFY(item && item->isEnabled() && !item->icon().isNull());
    // The state has to move away from the saved one first, or the load would prove nothing.
    run_frames(*f, 30);
    QVERIFY(snapshot(*f) != saved_state);
    chord_click(*f, Qt::Key_4, false);
    QCOMPARE(snapshot(*f), saved_state);
    QVERIFY(seams.boxes.empty());

    // Damaged, or another program's: shown as such, never loaded.
    struct Bad {
      const char* what;
      QByteArray bytes;
      // Words the slot's menu item must contain once the bad file is in place.
      const char* menu;
    };
    QByteArray flipped = file;
    // One bit changes and the size stays the same, so the damage can be found only by checking the
    // contents.
    flipped[flipped.size() - 100] = char(flipped[flipped.size() - 100] ^ 1);
    std::vector<uint32_t> pixels(256 * 256, 0x00FF00);
    // The snapshot is this machine's own and the file is whole. Only the program name, "other"
    // where the real slot says "default", gives a reason to refuse it.
    const auto other =
        zemtar::encode_save_slot(pixels.data(), f->emulator().snapshot(), "other", 1);
    const Bad bad[] = {{"a byte changed", flipped, "damaged"},
                       {"cut short", file.left(file.size() / 2), "damaged"},
                       {"another program's",
                        qbytes(zemtar::testing::Bytes(other.begin(), other.end())), "from other"}};
    for (const Bad& b : bad) {
      QVERIFY(!zemtar::testing::write_file(f->slot_path(4), b.bytes).isEmpty());
      // Moves the machine on from the state in the file, so that a load which went ahead by
      // mistake would change the snapshot.
      run_frames(*f, 5);
      const QByteArray before = snapshot(*f);
      // Emptied for each case, so that the count of one below belongs to this attempt alone.
      seams.boxes.clear();
      chord_click(*f, Qt::Key_4, false);
      QCOMPARE(snapshot(*f), before);
      QCOMPARE(int(seams.boxes.size()), 1);
      QVERIFY2(seams.boxes[0].text.contains(QStringLiteral("not loaded")), b.what);
      emit f->load_slot_menu->aboutToShow();
      item = f->load_slot_menu->findChild<QAction*>(QStringLiteral("Slot4"));
      QVERIFY2(item && !item->isEnabled() && item->text().contains(b.menu), b.what);
    }
  }

  void each_recording_message_shows_and_no_screenshot_has_it() {
    Seams seams;
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 10);
    const QString path = f.dir.filePath(QStringLiteral("run.lvr"));
    seams.save_answer = path;
    QVERIFY(f->recording_mark().isEmpty());
    const QString shot_before = f.dir.filePath(QStringLiteral("before.png"));
    seams.save_answer = shot_before;
    f->save_screenshot(false);
    // One answer serves the screenshot and the recording dialogs alike, so it has to be set again
    // before each of them.
    seams.save_answer = path;
    f->record_item->trigger();
    QVERIFY(f->recording_mark().endsWith(QStringLiteral("REC")));
    // Over the picture in the window, never in the machine's pixels nor a screenshot.
    const QRect mark = f->mark_rect();
    QVERIFY(f->picture_rect_device().contains(mark));
    // Grabs only the part of the window where the mark is, as it is painted.
    const QImage window = f->grab(mark).toImage();
    const QString shot = f.dir.filePath(QStringLiteral("during.png"));
    seams.save_answer = shot;
    f->save_screenshot(false);
    // No frame is run between the two screenshots, so a difference in the files could come only
    // from the recording mark.
    QCOMPARE(read_all(shot), read_all(shot_before));
    bool white = false;
    for (int y = 0; y < window.height(); ++y)
      for (int x = 0; x < window.width(); ++x) white |= window.pixelColor(x, y) == Qt::white;
    QVERIFY(white);
    seams.save_answer = path;
    // 40 frames at 50 a second are the 0.8 s that the playing mark shows below; 10 ticks of
    // playback make 0.2 s.
    for (int i = 0; i < 40; ++i) f->emulator().run_frame();
    f->stop_recording_item->trigger();
    QCOMPARE(f->notice(), QStringLiteral("Saved run.lvr"));
    QVERIFY(f->recording_mark().isEmpty());

    f->load_user_file(path, TMainForm::LoadHow::kOpen);
    QCOMPARE(f->recording_mark(), QStringLiteral("Playing run.lvr 0.0 / 0.8 s"));
    for (int i = 0; i < 10; ++i) f->TimerMainTimer();
    QCOMPARE(f->recording_mark(), QStringLiteral("Playing run.lvr 0.2 / 0.8 s"));
    while (f->emulator().time().playing()) f->TimerMainTimer();
    // One tick more after the playback has stopped, by which time the notice must be up and the
    // mark gone.
    f->TimerMainTimer();
    QCOMPARE(f->notice(), QStringLiteral("Playback ended"));
    QVERIFY(f->recording_mark().isEmpty());

    f->load_user_file(path, TMainForm::LoadHow::kOpen);
    f->TimerMainTimer();
    // In ordinary playback a key ends it and hands the machine to the user. View-only playback,
    // tested further down, has to ignore the same key.
    QTest::keyClick(f.form.get(), Qt::Key_B);
    QVERIFY(!f->emulator().time().playing());
    QCOMPARE(f->notice(), QStringLiteral("You took over"));
    QVERIFY(f->recording_mark().isEmpty());
  }

  void a_recording_that_cannot_be_written_is_offered_another_name_and_never_lost() {
    Seams seams;
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 5);
    const QString fifo = f.dir.filePath(QStringLiteral("pipe.lvr"));
    // A pipe exists and has a name but is no regular file. Opening one for writing waits until
    // somebody reads it, so the save must refuse it before opening or the test would hang here.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The name is asked for when the recording starts: clearing the answer below does not keep the
    // stop from trying the pipe.
    seams.save_answer = fifo;
    f->record_item->trigger();
    for (int i = 0; i < 20; ++i) f->emulator().run_frame();
    // The write fails: the error, then the save dialog for another name; cancelled, the
    // recording goes on.
    seams.save_answer.clear();
    // The count so far includes the dialog that named the pipe, so the check below asks for
    // exactly one more.
    const int dialogs = seams.save_dialogs_shown;
    f->stop_recording_item->trigger();
    QCOMPARE(int(seams.boxes.size()), 1);
    QVERIFY(seams.boxes[0].text.contains(QStringLiteral("Not a regular file")));
    QCOMPARE(seams.save_dialogs_shown, dialogs + 1);
    QVERIFY(f->emulator().time().recording());
    // Exit asks, and the answer that is not Discard keeps the window and the recording.
    seams.boxes.clear();
    f->N4Click();
    // Two boxes this time, and the question about the unsaved recording is the second.
    QCOMPARE(int(seams.boxes.size()), 2);
    QVERIFY(seams.boxes[1].text.contains(QStringLiteral("not been saved")));
    QVERIFY(f->isVisible());
    QVERIFY(f->emulator().time().recording());
    // Another name that can be written takes it.
    const QString good = f.dir.filePath(QStringLiteral("good.lvr"));
    // The dialog now gives a name where it was cancelled before, so the same menu item ends the
    // recording and saves it.
    seams.save_answer = good;
    seams.boxes.clear();
    f->stop_recording_item->trigger();
    QVERIFY(!f->emulator().time().recording());
    QVERIFY(zemtar::is_recording(span_of(read_all(good))));
    QCOMPARE(f->notice(), QStringLiteral("Saved good.lvr"));
  }

  // A long recording opens over the ticks after its choice: the machine runs on and the mark
  // says how far, then it plays (view-only, as chosen) and the caption and the list name it; a
  // damaged one is said once it is found, and leaves the caption and the list alone.
  void a_long_recording_opens_while_the_machine_runs() {
    Seams seams;
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    f->TimerMain->stop();
    run_frames(*f, 5);
    const std::vector<uint8_t> file = zemtar::testing::long_recording(f->emulator(), 30);
    std::vector<uint8_t> damaged = file;
    // Only the last byte is changed, so the file keeps its length and all that comes before the
    // damage reads as in the good one.
    damaged.back() ^= 1;
    const QString path =
        zemtar::testing::write_file(f.dir.filePath("long.lvr"), zemtar::testing::qbytes(file));
    const QString bad =
        zemtar::testing::write_file(f.dir.filePath("bad.lvr"), zemtar::testing::qbytes(damaged));
    // The order matters: the good file is playing by the time the bad one is opened, so a failed
    // opening has a caption and a list to leave alone.
    for (const QString& chosen : {path, bad}) {
      seams.boxes.clear();
      seams.dialog_answer = chosen;
      f->play_view_only_item->trigger();
      // (The first plays on while the second opens.)
      QVERIFY(chosen != path || !f->emulator().time().playing());
      const QString name = QFileInfo(chosen).fileName();
      QVERIFY2(f->recording_mark().startsWith(QStringLiteral("Opening ") + name + ' '),
               qPrintable(f->recording_mark()));
      // Starting at -1 lets a first reading of 0 % pass. The limit of 500 ticks ends the loop if
      // the opening does not finish.
      int ticks = 0, last = -1;
      while (f->opening_recording() && ticks < 500) {
        const uint64_t frames = f->frames_run();
        f->TimerMainTimer();
        ++ticks;
        // Each tick spent opening must also run a frame. The tick that completes the opening is
        // excused from it.
        QVERIFY(f->frames_run() > frames || !f->opening_recording());
        if (!f->opening_recording()) break;
        const QString mark = f->recording_mark();
        QVERIFY2(mark.endsWith(QStringLiteral(" %")), qPrintable(mark));
        // The word before the percent sign: from "Opening long.lvr 37 %" it takes 37. The figure
        // may stand still between ticks but not fall, nor pass 100.
        const int percent = mark.section(' ', -2, -2).toInt();
        QVERIFY(percent >= last && percent <= 100);
        last = percent;
      }
      QVERIFY(ticks > 0);
      // Lets anything the last tick left in the event queue happen before the results are looked
      // at.
      QCoreApplication::processEvents();
      if (chosen == path) {
        QVERIFY(f->emulator().time().playing());
        QVERIFY(f->view_only());
        QVERIFY(f->recording_mark().startsWith(QStringLiteral("Playing long.lvr ")));
        QCOMPARE(f->windowTitle(), QDir::toNativeSeparators(path));
        QCOMPARE(f->recent_files().files().front(), path);
        QVERIFY(seams.boxes.empty());
        // The checks after this are for the damaged file.
        continue;
      }
      QCOMPARE(int(seams.boxes.size()), 1);
      QVERIFY2(seams.boxes[0].text.contains(QStringLiteral("damaged")) &&
                   seams.boxes[0].text.contains(QStringLiteral("bad.lvr")),
               qPrintable(seams.boxes[0].text));
      // Still the good file's path, from the first turn of the loop.
      QCOMPARE(f->windowTitle(), QDir::toNativeSeparators(path));
      QVERIFY(!f->recent_files().files().contains(bad));
    }
  }

  void view_only_playback_ignores_keys_and_ends_as_the_runner_replays() {
    Seams seams;
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 10);
    const QString path = f.dir.filePath(QStringLiteral("keys.lvr"));
    seams.save_answer = path;
    f->record_item->trigger();
    for (int i = 0; i < 50; ++i) {
      // A goes down before frame 10 and up before frame 30, counted from 0, so the recording has
      // key changes in it that the replays must repeat.
      if (i == 10) QTest::keyPress(f.form.get(), Qt::Key_A);
      if (i == 30) QTest::keyRelease(f.form.get(), Qt::Key_A);
      f->emulator().run_frame();
    }
    f->stop_recording_item->trigger();
    QVERIFY(zemtar::is_recording(span_of(read_all(path))));

    // A second form on the same ROM, so that the playback starts from a machine that did not make
    // the recording.
    StartedForm g(busy_rom());
    QVERIFY(g.started);
    g->TimerMain->stop();
    seams.dialog_answer = path;
    g->play_view_only_item->trigger();
    QVERIFY(g->emulator().time().playing());
    QVERIFY(g->view_only());
    int ticks = 0;
    while (g->emulator().time().playing() && ticks < 1000) {
      // Keys change nothing: the playback goes on to its end.
      if (ticks == 5) QTest::keyPress(g.form.get(), Qt::Key_B);
      if (ticks == 8) QTest::keyRelease(g.form.get(), Qt::Key_B);
      g->TimerMainTimer();
      ++ticks;
    }
    QCOMPARE(ticks, 50);
    QVERIFY(!g->view_only());

    const QString state = f.dir.filePath(QStringLiteral("replayed.sav"));
    QProcess runner;
    // The headless program replays the same file on the same ROM in a process of its own and
    // writes its final state, which must equal the window's byte for byte.
    runner.start(QStringLiteral(ZEMTAR_BIN_DIR "/zemtar-headless"),
                 {QStringLiteral("--rom"), g.bios, QStringLiteral("--replay"), path,
                  QStringLiteral("--save-snapshot"), state});
    // Also false when the program could not be started, so a missing runner fails here and not at
    // the comparison.
    QVERIFY(runner.waitForFinished(60000));
    QCOMPARE(runner.exitCode(), 0);
    QCOMPARE(snapshot(*g), read_all(state));

    // A tape is no recording to play view-only.
    const QString tape = zemtar::testing::write_file(f.dir.filePath("t.lvt"),
                                                     zemtar::testing::tape_image(0x4000, 0));
    seams.boxes.clear();
    seams.dialog_answer = tape;
    // The choice is refused with one box, and view-only must stay off, or the user's keys would be
    // ignored with nothing playing.
    g->play_view_only_item->trigger();
    QCOMPARE(int(seams.boxes.size()), 1);
    QVERIFY(!g->view_only());
  }
};

ZEMTAR_UI_TEST_MAIN(ComfortsTest)
#include "test_ui_comforts.moc"
