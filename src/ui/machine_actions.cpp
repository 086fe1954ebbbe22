// Machine menu: the speed, and the frame tick that runs at it.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "main_form.h"

namespace zemtar {

void TMainForm::create_machine_menu() {
  Machine1 = new QMenu(tr("Machine"), MainMenu1);
  Machine1->setObjectName(QStringLiteral("Machine1"));
  Speed1 = new QMenu(tr("Speed"), Machine1);
  Speed1->setObjectName(QStringLiteral("Speed1"));
  SpeedGroup = new QActionGroup(this);
  SpeedGroup->setExclusive(true);
  for (const int percent : FramePacer::kSpeeds) {
    QAction* a = Speed1->addAction(percent ? QStringLiteral("%1%").arg(percent) : tr("Unlimited"));
    a->setObjectName(percent ? QStringLiteral("Speed%1").arg(percent)
                             : QStringLiteral("SpeedUnlimited"));
    a->setCheckable(true);
    a->setChecked(percent == pacer_.speed());
    a->setData(percent);
    SpeedGroup->addAction(a);
    connect(a, &QAction::triggered, this, [this, percent] { set_speed(percent); });
  }
  Machine1->addMenu(Speed1);
  MainMenu1->addMenu(Machine1);
}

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
  typing_may_have_ended(was_typing);
}

}  // namespace zemtar
