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
  if (!pacer_.set_speed(percent)) return;
  for (QAction* a : SpeedGroup->actions())
    if (a->data().toInt() == percent) a->setChecked(true);
  TimerMain->setInterval(pacer_.interval_ms(emulator_));
  show_notice(percent == FramePacer::kUnlimited ? tr("Speed unlimited")
                                                : tr("Speed %1 %").arg(percent));
  sync_speed_corner();
}

void TMainForm::wake_frame_clock() {
  pacer_.wake();
  const int interval = pacer_.interval_ms(emulator_);
  // At once: the next frame comes one tick from now, not two.
  if (TimerMain->isActive() && TimerMain->interval() != interval) TimerMain->setInterval(interval);
}

void TMainForm::run_tick() {
  // A recording plays at the speed chosen, never at the still screen's slower rate.
  if (emulator_.time().playing()) pacer_.wake();
  const bool was_typing = typist_.active();
  // A key held, a menu open or the debugger shown is not a still screen.
  if (emulator_.keys_held() || QApplication::activePopupWidget() ||
      (debugger_ && debugger_->isVisible()))
    pacer_.wake();
  const QScreen* s = screen();
  const qreal hz = s && s->refreshRate() >= 1 ? s->refreshRate() : 60;
  const FramePacer::Result r = pacer_.tick(emulator_, int64_t(1e9 / hz));
  // For the gap up to the next tick: Unlimited ticks back to back while running, the pause
  // slows it to the normal rate, a still screen ticks half as often.
  const int interval = pacer_.interval_ms(emulator_);
  if (TimerMain->interval() != interval) TimerMain->setInterval(interval);
  if (r.stop != StopReason::kNone) {
    debugger_stopped();
    return;
  }
  load_at_start_if_due();
  typing_may_have_ended(was_typing);
}

}  // namespace zemtar
