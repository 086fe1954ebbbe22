// Machine menu: the speed, and the frame tick that runs at it.
#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "main_form.h"

namespace zemtar {

namespace {

// The timer's interval at normal speed and above; faster speeds run more frames a tick.
constexpr int kTickMs = 20;

}  // namespace

void TMainForm::create_machine_menu() {
  Machine1 = new QMenu(QStringLiteral("Machine"), MainMenu1);
  Machine1->setObjectName(QStringLiteral("Machine1"));
  Speed1 = new QMenu(QStringLiteral("Speed"), Machine1);
  Speed1->setObjectName(QStringLiteral("Speed1"));
  SpeedGroup = new QActionGroup(this);
  SpeedGroup->setExclusive(true);
  for (const int percent : kSpeeds) {
    QAction* a = Speed1->addAction(percent ? QStringLiteral("%1%").arg(percent)
                                           : QStringLiteral("Unlimited"));
    a->setObjectName(percent ? QStringLiteral("Speed%1").arg(percent)
                             : QStringLiteral("SpeedUnlimited"));
    a->setCheckable(true);
    a->setChecked(percent == speed_);
    a->setData(percent);
    SpeedGroup->addAction(a);
    connect(a, &QAction::triggered, this, [this, percent] { set_speed(percent); });
  }
  Machine1->addMenu(Speed1);
  MainMenu1->addMenu(Machine1);
}

void TMainForm::set_speed(int percent) {
  speed_ = percent;
  for (QAction* a : SpeedGroup->actions())
    if (a->data().toInt() == percent) a->setChecked(true);
  // Unlimited's interval follows the pause in run_tick.
  TimerMain->setInterval(percent == 50 ? 2 * kTickMs : kTickMs);
}

void TMainForm::run_tick() {
  const bool was_typing = typist_.active();
  const bool unlimited = speed_ == 0 && !emulator_.paused();
  // Back to back while unlimited; a paused machine has nothing to hurry.
  const int interval = unlimited ? 0 : speed_ == 50 ? 2 * kTickMs : kTickMs;
  if (TimerMain->interval() != interval) TimerMain->setInterval(interval);
  if (unlimited) {
    // Frames for one display refresh, then the one picture of them; the event loop gets its
    // turn between refreshes, so keys and menus keep working.
    const QScreen* s = screen();
    const qreal hz = s && s->refreshRate() >= 1 ? s->refreshRate() : 60;
    const qint64 slice = qint64(1e9 / hz);
    QElapsedTimer clock;
    clock.start();
    do {
      typist_.before_frame(emulator_);
      emulator_.run_frame_without_draw();
      ++frames_run_;
    } while (clock.nsecsElapsed() < slice && !emulator_.paused());
    emulator_.draw();
  } else {
    // 200% and 400% run two or four frames a tick and show the last.
    const int frames = speed_ >= 200 ? speed_ / 100 : 1;
    for (int i = 0; i < frames; ++i) {
      typist_.before_frame(emulator_);
      if (!emulator_.paused()) ++frames_run_;
      if (i + 1 < frames)
        emulator_.run_frame_without_draw();
      else
        emulator_.run_frame();
    }
  }
  typing_may_have_ended(was_typing);
}

}  // namespace zemtar
