// Machine menu: the speed, and the frame tick that runs at it.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <chrono>

#include "main_form.h"

namespace zemtar {

namespace {

// The timer's interval at normal speed and above; faster speeds run more frames a tick.
constexpr int kTickMs = 20;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void TMainForm::create_machine_menu() {
  Machine1 = new QMenu(tr("Machine"), MainMenu1);
  Machine1->setObjectName(QStringLiteral("Machine1"));
  Speed1 = new QMenu(tr("Speed"), Machine1);
  Speed1->setObjectName(QStringLiteral("Speed1"));
  SpeedGroup = new QActionGroup(this);
  SpeedGroup->setExclusive(true);
  for (const int percent : kSpeeds) {
    QAction* a = Speed1->addAction(percent ? QStringLiteral("%1%").arg(percent) : tr("Unlimited"));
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
  // Stopped by the debugger: the machine stands at its instruction until Continue or a step.
  if (emulator_.frame_interrupted()) return;
  const bool was_typing = typist_.active();
  const bool unlimited = speed_ == 0 && !emulator_.paused();
  // Back to back while unlimited; a paused machine has nothing to hurry.
  const int interval = unlimited ? 0 : speed_ == 50 ? 2 * kTickMs : kTickMs;
  if (TimerMain->interval() != interval) TimerMain->setInterval(interval);
  if (unlimited) {
    // Frames back to back for a quarter of a display refresh, so that the event loop gets its
    // turn often and keys and menus answer at once; a picture once a refresh.
    const QScreen* s = screen();
    const qreal hz = s && s->refreshRate() >= 1 ? s->refreshRate() : 60;
    const int64_t refresh = int64_t(1e9 / hz);
    const int64_t start = now_ns();
    do {
      typist_.before_frame(emulator_);
      ++frames_run_;
      if (emulator_.run_frame_without_draw() != StopReason::kNone) {
        debugger_stopped();
        return;
      }
    } while (now_ns() - start < refresh / 4 && !emulator_.paused());
    if (now_ns() - last_picture_ns_ >= refresh) {
      emulator_.draw();
      last_picture_ns_ = now_ns();
    }
  } else {
    // 200% and 400% run two or four frames a tick and show the last.
    const int frames = speed_ >= 200 ? speed_ / 100 : 1;
    for (int i = 0; i < frames; ++i) {
      typist_.before_frame(emulator_);
      if (!emulator_.paused()) ++frames_run_;
      const StopReason stop =
          i + 1 < frames ? emulator_.run_frame_without_draw() : emulator_.run_frame();
      if (stop != StopReason::kNone) {
        debugger_stopped();
        return;
      }
    }
  }
  typing_may_have_ended(was_typing);
}

}  // namespace zemtar
