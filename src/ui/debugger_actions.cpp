// Machine › Debugger…: the item, and the window it opens beside the main window.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>

#include "debugger_window.h"
#include "main_form.h"

namespace zemtar {

QPoint debugger_place(const QRect& main, const QSize& size, const QRect& screen) {
  constexpr int kGap = 8;
  const QPoint right(main.right() + 1 + kGap, main.top());
  if (screen.isEmpty() || right.x() + size.width() <= screen.right() + 1) return right;
  const QPoint below(
      std::max(screen.left(), std::min(main.left(), screen.right() + 1 - size.width())),
      main.bottom() + 1 + kGap);
  if (below.y() + size.height() <= screen.bottom() + 1) return below;
  return QPoint(std::max(screen.left(), screen.right() + 1 - size.width()),
                std::max(screen.top(), std::min(main.top(), screen.bottom() + 1 - size.height())));
}

void TMainForm::open_debugger() {
  if (!debugger_) {
    // A window of its own (not a child): it has its own focus, and its keys are its own.
    debugger_ = new DebuggerWindow(emulator_, nullptr);
    debugger_->setAttribute(Qt::WA_QuitOnClose, false);
    debugger_->guard = [this](const std::function<void()>& handler) { guarded(handler); };
    // The ROM's labels (bios.sym beside bios.dat), once; a missing file is no error.
    if (emulator_.symbols().empty()) debugger_->add_symbols(emulator_.rom_symbols_path(), true);
    connect(debugger_, &DebuggerWindow::machine_changed, this, [this] {
      update(drawing_area());
      sync_editor_pc();
    });
    // Its Step and Continue shortcuts work in it as well (debugger_key).
    qApp->installEventFilter(this);
    // Beside the main window, not over it: on its right when the screen has room, else below
    // it, else at the screen's right edge.
    debugger_->move(debugger_place(frameGeometry(), debugger_->frameGeometry().size(),
                                   screen() ? screen()->availableGeometry() : QRect()));
  }
  wake_frame_clock();
  debugger_->show();
  debugger_->raise();
  debugger_->activateWindow();
  debugger_->refresh();
}

void TMainForm::debugger_stopped() {
  // A breakpoint hit with the debugger closed opens it: the machine would look hung otherwise.
  if (!debugger_ || !debugger_->isVisible()) open_debugger();
  debugger_->machine_stopped();
}

}  // namespace zemtar
