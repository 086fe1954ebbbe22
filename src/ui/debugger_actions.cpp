// Machine › Debugger…: the item, and the window it opens beside the main window.
#include <QAction>
#include <QMenu>
#include <QScreen>

#include "debugger_window.h"
#include "main_form.h"

namespace zemtar {

void TMainForm::open_debugger() {
  if (!debugger_) {
    // A window of its own (not a child): it has its own focus, and its keys are its own.
    debugger_ = new DebuggerWindow(emulator_, nullptr);
    debugger_->setAttribute(Qt::WA_QuitOnClose, false);
    debugger_->guard = [this](const std::function<void()>& handler) { guarded(handler); };
    // The ROM's labels (bios.sym beside bios.dat), once; a missing file is no error.
    if (emulator_.symbols().empty()) debugger_->add_symbols(emulator_.rom_symbols_path(), true);
    connect(debugger_, &DebuggerWindow::machine_changed, this, [this] { update(drawing_area()); });
    // Beside the main window: on its right, else on its left, else at the screen's right edge.
    const QRect outer = frameGeometry();
    QPoint at(outer.right() + 8, outer.top());
    if (const QScreen* s = screen()) {
      const QRect avail = s->availableGeometry();
      const int w = debugger_->frameGeometry().width();
      if (at.x() + w > avail.right()) {
        at.setX(outer.left() - w - 8);
        if (at.x() < avail.left()) at.setX(std::max(avail.left(), avail.right() - w));
      }
      at.setY(std::max(avail.top(), std::min(at.y(), avail.bottom() - debugger_->height())));
    }
    debugger_->move(at);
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
