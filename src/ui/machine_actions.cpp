// Machine menu: the speed, and the frame tick that runs at it.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "debugger_window.h"
#include "main_form.h"

namespace zemtar {

void TMainForm::set_speed(int percent) {
  if (!session_.pacer().set_speed(percent)) return;
  for (QAction* a : speed_group->actions())
    if (a->data().toInt() == percent) a->setChecked(true);
  TimerMain->setInterval(session_.interval_ms());
  show_notice(percent == FramePacer::kUnlimited ? tr("Speed unlimited")
                                                : tr("Speed %1 %").arg(percent));
  sync_speed_corner();
}

void TMainForm::wake_frame_clock() {
  session_.pacer().wake();
  const int interval = session_.interval_ms();
  // At once: the next frame comes one tick from now, not two.
  if (TimerMain->isActive() && TimerMain->interval() != interval) TimerMain->setInterval(interval);
}

void TMainForm::run_tick() {
  // A menu open or the debugger shown is not a still screen.
  if (QApplication::activePopupWidget() || (debugger_ && debugger_->isVisible()))
    session_.pacer().wake();
  const QScreen* s = screen();
  const qreal hz = s && s->refreshRate() >= 1 ? s->refreshRate() : 60;
  const HostSession::Frame r = session_.tick(int64_t(1e9 / hz));
  // For the gap up to the next tick: Unlimited ticks back to back while running, the pause
  // slows it to the normal rate, a still screen ticks half as often.
  const int interval = session_.interval_ms();
  if (TimerMain->interval() != interval) TimerMain->setInterval(interval);
  if (was_playing_ && !emulator_.time().playing()) {
    was_playing_ = false;
    show_notice(tr("Playback ended"));
  }
  opening_ended(r);
  sync_recording_mark();
  if (r.stop != StopReason::kNone) {
    debugger_stopped();
    return;
  }
  if (r.start_load == StartLoad::kDue) load_at_start_now();
  if (r.typing_finished) typing_ended(r.skipped);
}

}  // namespace zemtar
