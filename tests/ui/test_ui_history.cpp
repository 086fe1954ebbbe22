// Going back in the window: Machine › Rewind and its timeline, File › Record… and Stop
// recording, a recording opened and played, and the debugger's Step back and Run back.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "core/files/recording.h"
#include "ui/debugger_window.h"
#include "ui_fixture.h"

using zemtar::TMainForm;
using zemtar::testing::busy_rom;
using zemtar::testing::qbytes;
using zemtar::testing::run_frames;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

// A machine state held by value, so that two moments can be compared. Because the total cycle
// count takes part in equality, two passes through the same loop with the same registers and
// memory still count as different.
struct Look {
  zemtar::Registers r;
  uint64_t tstates;
  QByteArray ram, vram;
  bool operator==(const Look& o) const {
    return r.a == o.r.a && r.b == o.r.b && r.c == o.r.c && r.h == o.r.h && r.l == o.r.l &&
           r.f == o.r.f && r.sp == o.r.sp && r.pc == o.r.pc && tstates == o.tstates &&
           ram == o.ram && vram == o.vram;
  }
};

// QByteArray copies the bytes it is given here, so a Look stays as it was while the machine runs
// on or is rewound.
Look look(TMainForm& f) {
  const auto& e = f.emulator();
  return {e.registers(), e.total_cycles(),
          QByteArray(reinterpret_cast<const char*>(e.ram().data()), int(e.ram().size())),
          QByteArray(reinterpret_cast<const char*>(e.vram().data()), int(e.vram().size()))};
}

}  // namespace

class HistoryTest : public QObject {
  Q_OBJECT

 private slots:
  void rewindGoesBackAndRunsOnFromThere() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 120);
    const uint64_t at = f->emulator().frames_run();
    f->rewind_second_item->trigger();
    // One second is 50 frames. Five seconds would be 250, more than the history holds after this
    // short run, so the next rewind stops at the first frame kept.
    QCOMPARE(f->emulator().frames_run(), at - 50);
    // As far as the history reaches, which is the start here.
    f->rewind_five_item->trigger();
    QCOMPARE(f->emulator().frames_run(), f->emulator().time().history_first_frame());
    // The timer runs on from there.
    f->TimerMain->start();
    // QTRY_VERIFY runs the event loop while it waits; without that the timer could not fire.
    QTRY_VERIFY(f->emulator().frames_run() > f->emulator().time().history_first_frame());
  }

  // Paused, the machine stays paused over a rewind and over the timeline, and runs nothing.
  void aPauseHoldsOverARewindAndTheTimeline() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 120);
    f->N11->trigger();
    QVERIFY(f->emulator().paused());
    f->rewind_second_item->trigger();
    QVERIFY(f->emulator().paused());
    QVERIFY(f->N11->isChecked());
    const Look there = look(*f);
    // Asking for frames must change nothing while paused, not even the cycle count that Look
    // compares.
    run_frames(*f, 10);
    QVERIFY(look(*f) == there);
    f->timeline_item->trigger();
    QDialog* t = f->timeline();
    QVERIFY(t);
    // Play closes the timeline, but a machine that was paused when it opened must still be paused
    // afterwards.
    t->findChild<QSlider*>(QStringLiteral("TimelineSlider"))->setValue(5);
    t->findChild<QPushButton*>(QStringLiteral("TimelinePlay"))->click();
    QTRY_VERIFY(!f->timeline());
    QVERIFY(f->emulator().paused());
    QVERIFY(f->N11->isChecked());
  }

  void timelineStandsTheMachineAndShowsItWhereTheSliderIs() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 40);
    const uint64_t first = f->emulator().time().history_first_frame();
    run_frames(*f, 1);
    f->TimerMain->start();
    f->timeline_item->trigger();
    QDialog* t = f->timeline();
    QVERIFY(t);
    QVERIFY(!f->TimerMain->isActive());
    auto* slider = t->findChild<QSlider*>(QStringLiteral("TimelineSlider"));
    QVERIFY(slider);
    // Slider positions count frames from the first one in the history. The maximum is checked
    // before the slider moves, since moving it changes frames_run() itself.
    QCOMPARE(uint64_t(slider->maximum()), f->emulator().frames_run() - first);
    slider->setValue(10);
    QCOMPARE(f->emulator().frames_run(), first + 10);
    // Going from 10 forward to 25 shows that looking at an earlier frame does not discard the
    // later ones.
    slider->setValue(25);
    QCOMPARE(f->emulator().frames_run(), first + 25);
    t->findChild<QPushButton*>(QStringLiteral("TimelinePlay"))->click();
    QTRY_VERIFY(!f->timeline());
    // The timer was running when the timeline opened, so Play sets it going again, unlike in the
    // paused case above.
    QVERIFY(f->TimerMain->isActive());
  }

  void recordingPlaysBackExactlyAndAKeyTakesOver() {
    Seams seams;
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 10);
    const QString path = f.dir.filePath(QStringLiteral("run.lvr"));
    seams.save_answer = path;
    QVERIFY(!f->stop_recording_item->isEnabled());
    f->record_item->trigger();
    QVERIFY(f->emulator().time().recording());
    QVERIFY(f->stop_recording_item->isEnabled());
    // The key goes down before frame 20 and up before frame 40, so the recording has input in
    // mid-run to reproduce as well as a starting state.
    for (int i = 0; i < 60; ++i) {
      if (i == 20) f->emulator().key_down('A');
      if (i == 40) f->emulator().key_up('A');
      f->emulator().run_frame();
    }
    f->stop_recording_item->trigger();
    QVERIFY(!f->emulator().time().recording());
    QVERIFY(f->record_item->isEnabled());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(zemtar::is_recording(
        {reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())}));
    const Look recorded = look(*f);

    // Opened in another window, it plays tick by tick to the same end.
    StartedForm g(busy_rom());
    QVERIFY(g.started);
    // With the timer stopped, only the direct calls below advance playback, which keeps the tick
    // count exact.
    g->TimerMain->stop();
    g->load_user_file(path, TMainForm::LoadHow::kOpen);
    QVERIFY(g->emulator().time().playing());
    int ticks = 0;
    // The limit of 1000 turns a playback that never ends into a failed comparison instead of a
    // hang.
    while (g->emulator().time().playing() && ticks < 1000) {
      g->TimerMainTimer();
      ++ticks;
    }
    QCOMPARE(ticks, 60);
    QVERIFY(look(*g) == recorded);

    // Again, and a key during playback ends it.
    g->load_user_file(path, TMainForm::LoadHow::kOpen);
    g->TimerMainTimer();
    QVERIFY(g->emulator().time().playing());
    // The key is sent to the form as a user's would be, not straight to the emulator as during the
    // recording.
    QTest::keyClick(g.form.get(), Qt::Key_B);
    QVERIFY(!g->emulator().time().playing());
  }

  void debuggerStepsAndRunsBack() {
    StartedForm f(busy_rom());
    QVERIFY(f.started);
    run_frames(*f, 2);
    f->open_debugger();
    zemtar::DebuggerWindow* d = f->debugger_window();
    QVERIFY(d);
    // Stopped at the subroutine's first instruction three times; the look after each.
    d->toggle_breakpoint(0xC020);
    std::vector<Look> hits;
    for (int i = 0; i < 3; ++i) {
      // kNone means a frame went by without a stop, so this runs on until the breakpoint is hit.
      // The loop drives the emulator directly, so the window has to be told of the stop
      // afterwards.
      while (f->emulator().continue_frame() == zemtar::StopReason::kNone) {
      }
      d->machine_stopped();
      hits.push_back(look(*f));
    }
    QVERIFY(d->action_run_back()->isEnabled());
    d->action_run_back()->trigger();
    // The machine stood on the third hit, hits[2]; running back must pass over that one and land
    // on the hit before it.
    QVERIFY(look(*f) == hits[1]);
    // Four steps and four steps back.
    const Look before = look(*f);
    for (int i = 0; i < 4; ++i) d->action_step()->trigger();
    QVERIFY(!(look(*f) == before));
    for (int i = 0; i < 4; ++i) d->action_step_back()->trigger();
    // Equal cycle counts show that the steps were really undone, not merely that the program
    // counter came back.
    QVERIFY(look(*f) == before);
    QVERIFY(f->emulator().frame_interrupted());
    QVERIFY2(d->state_label()->text().endsWith(": step back"),
             qPrintable(d->state_label()->text()));
    // Back to the first stop, and then there is none before it: said, and still said after
    // the view's next refresh.
    d->action_run_back()->trigger();
    QVERIFY(look(*f) == hits[0]);
    d->action_run_back()->trigger();
    // With no earlier stop to find, the machine must stay where it is.
    QVERIFY(look(*f) == hits[0]);
    d->refresh();
    QVERIFY2(d->state_label()->text().endsWith("No earlier stop in the history"),
             qPrintable(d->state_label()->text()));
    d->action_step()->trigger();
    // The label has to change with the next action. A leftover ": step back" would not pass, as it
    // does not end in ": step".
    QVERIFY2(d->state_label()->text().endsWith(": step"), qPrintable(d->state_label()->text()));
  }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
ZEMTAR_UI_TEST_MAIN(HistoryTest)
#include "test_ui_history.moc"
