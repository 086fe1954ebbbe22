// Machine menu: the speed, and the frame tick that runs at it.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "main_form.h"

namespace zemtar {

void TMainForm::set_speed(int percent) {
  if (!pacer_.set_speed(percent)) return;
  for (QAction* a : SpeedGroup->actions())
    if (a->data().toInt() == percent) a->setChecked(true);
  TimerMain->setInterval(pacer_.interval_ms(emulator_));
}

void TMainForm::run_tick() {
  const bool was_typing = typist_.active();
  // Unlimited ticks back to back while running; the pause slows it to the normal rate.
  const int interval = pacer_.interval_ms(emulator_);
  if (TimerMain->interval() != interval) TimerMain->setInterval(interval);
  const QScreen* s = screen();
  const qreal hz = s && s->refreshRate() >= 1 ? s->refreshRate() : 60;
  if (pacer_.tick(emulator_, int64_t(1e9 / hz)).stop != StopReason::kNone) {
    debugger_stopped();
    return;
  }
  load_at_start_if_due();
  typing_may_have_ended(was_typing);
}

}  // namespace zemtar
