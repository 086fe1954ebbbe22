// Machine › Debugger…: the item, and the window it opens beside the main window.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>

#include "debugger_window.h"
#include "main_form.h"
#include "program_editor.h"

namespace zemtar {

DebuggerPlace debugger_place(const QRect& main, const QSize& wanted, const QSize& least,
                             const QRect& screen) {
  constexpr int kGap = 8;
  if (screen.isEmpty()) return {QRect(QPoint(main.right() + 1 + kGap, main.top()), wanted), main};
  // Never larger than the screen, nor smaller than the window can be.
  const QSize most = wanted.boundedTo(screen.size());
  const QSize low = least.boundedTo(most);
  const auto top_for = [&](int height, int wish) {
    return std::max(screen.top(), std::min(wish, screen.bottom() + 1 - height));
  };
  const auto left_for = [&](int width, int wish) {
    return std::max(screen.left(), std::min(wish, screen.right() + 1 - width));
  };
  // Beside it, right then left, as wide as the room allows down to the least width.
  const int right_room = screen.right() + 1 - (main.right() + 1 + kGap);
  const int left_room = main.left() - kGap - screen.left();
  for (const bool right : {true, false}) {
    const int room = right ? right_room : left_room;
    if (room < low.width()) continue;
    const int width = std::min(most.width(), room);
    const int x = right ? main.right() + 1 + kGap : main.left() - kGap - width;
    return {QRect(x, top_for(most.height(), main.top()), width, most.height()), main};
  }
  // Below it, then above, as high as the room allows down to the least height.
  const int below_room = screen.bottom() + 1 - (main.bottom() + 1 + kGap);
  const int above_room = main.top() - kGap - screen.top();
  for (const bool below : {true, false}) {
    const int room = below ? below_room : above_room;
    if (room < low.height()) continue;
    const int height = std::min(most.height(), room);
    const int y = below ? main.bottom() + 1 + kGap : main.top() - kGap - height;
    return {QRect(left_for(most.width(), main.left()), y, most.width(), height), main};
  }
  // The main window moved to the screen's left edge makes room beside it, or to its top below.
  if (main.width() + kGap + low.width() <= screen.width()) {
    const QRect moved(QPoint(screen.left(), top_for(main.height(), main.top())), main.size());
    const int width = std::min(most.width(), screen.width() - main.width() - kGap);
    return {
        QRect(moved.right() + 1 + kGap, top_for(most.height(), moved.top()), width, most.height()),
        moved};
  }
  if (main.height() + kGap + low.height() <= screen.height()) {
    const QRect moved(QPoint(left_for(main.width(), main.left()), screen.top()), main.size());
    const int height = std::min(most.height(), screen.height() - main.height() - kGap);
    return {
        QRect(left_for(most.width(), main.left()), moved.bottom() + 1 + kGap, most.width(), height),
        moved};
  }
  // No room anywhere: over the main window, at the screen's right edge.
  return {QRect(QPoint(screen.right() + 1 - most.width(), screen.top()), most), main};
}

void TMainForm::open_debugger(bool place) {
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
    if (place) place_debugger();
  }
  wake_frame_clock();
  debugger_->show();
  debugger_->raise();
  debugger_->activateWindow();
  debugger_->refresh();
}

void TMainForm::place_debugger() {
  // Beside the main window, not over it: on a side with room, else below or above it, else
  // with the main window moved aside; over it only when the screen has no room for both. The
  // frames are taken as the main window's (the debugger's is not known before it is shown).
  const QSize frame = frameGeometry().size() - size();
  const QRect screen_room = screen() ? screen()->availableGeometry() : QRect();
  const DebuggerPlace place = debugger_place(frameGeometry(), debugger_->size() + frame,
                                             debugger_->least_size() + frame, screen_room);
  if (place.main != frameGeometry()) move(place.main.topLeft());
  debugger_->resize(place.debugger.size() - frame);
  debugger_->move(place.debugger.topLeft());
  // An editor open where the debugger now stands makes room for it.
  if (program_editor_ && program_editor_->isVisible() &&
      program_editor_->frameGeometry().intersects(place.debugger))
    place_program_editor(place.debugger);
}

void TMainForm::debugger_stopped() {
  // A breakpoint hit with the debugger closed opens it: the machine would look hung otherwise.
  if (!debugger_ || !debugger_->isVisible()) open_debugger();
  debugger_->machine_stopped();
}

}  // namespace zemtar
