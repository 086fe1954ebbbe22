// Machine › Program editor…: the item, the window it opens, and how what it assembled is
// loaded: as a file the user opened, its labels added to the debugger's names.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

#include "debugger_window.h"
#include "file_names.h"
#include "main_form.h"
#include "program_editor.h"

namespace zemtar {

namespace {

constexpr int kGap = 8;
// The debugger's width as it opens, for the place it will take when it is not open yet; its
// height is taken as the screen's (its panels make it tall, up to what the screen has).
constexpr int kDebuggerWidth = 900;

// The rectangle from top_left, at most most, cut short of what it would cover; empty when what
// it would cover starts at top_left.
QRect clear_from(QPoint top_left, QSize most, const QRect& screen,
                 const std::vector<QRect>& avoid) {
  QRect r(top_left, most.boundedTo(QSize(screen.right() + 1 - top_left.x(),
                                         screen.bottom() + 1 - top_left.y())));
  for (bool cut = true; cut && !r.isEmpty();) {
    cut = false;
    for (const QRect& a : avoid) {
      if (!r.intersects(a)) continue;
      // Short of it on the right, or above it: whichever leaves more.
      const QRect narrower(r.topLeft(), QSize(a.left() - kGap - r.left(), r.height()));
      const QRect lower(r.topLeft(), QSize(r.width(), a.top() - kGap - r.top()));
      const auto area = [](const QRect& q) {
        return q.isEmpty() ? -1 : int64_t(q.width()) * q.height();
      };
      r = area(narrower) >= area(lower) ? narrower : lower;
      cut = true;
      break;
    }
  }
  return r.isEmpty() ? QRect() : r;
}

}  // namespace

QRect program_editor_place(const QRect& main, const QRect& debugger, const QSize& wanted,
                           const QSize& least, const QRect& screen) {
  const QRect beside(QPoint(main.right() + 1 + kGap, main.top()), wanted);
  if (screen.isEmpty()) return beside;
  const QSize most = wanted.boundedTo(screen.size());
  const QSize low = least.boundedTo(most);
  std::vector<QRect> avoid{main};
  if (!debugger.isEmpty()) avoid.push_back(debugger);
  // Top-left corners along the edges of the screen and of the windows to keep clear.
  std::vector<int> xs{screen.left()}, ys{screen.top()};
  for (const QRect& a : avoid) {
    xs.insert(xs.end(), {a.left(), a.right() + 1 + kGap});
    ys.insert(ys.end(), {a.top(), a.bottom() + 1 + kGap});
  }
  QRect best;
  int64_t best_area = 0, best_distance = 0;
  for (const int x : xs)
    for (const int y : ys) {
      if (!screen.contains(QPoint(x, y))) continue;
      const QRect r = clear_from(QPoint(x, y), most, screen, avoid);
      if (r.width() < low.width() || r.height() < low.height()) continue;
      const int64_t area = int64_t(r.width()) * r.height();
      const QPoint d = r.center() - main.center();
      const int64_t distance = int64_t(d.x()) * d.x() + int64_t(d.y()) * d.y();
      if (area > best_area || (area == best_area && distance < best_distance)) {
        best = r;
        best_area = area;
        best_distance = distance;
      }
    }
  if (!best.isEmpty()) return best;
  // No clear room: beside the main window, on the screen.
  QRect r(beside.topLeft(), most);
  r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
  r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
  return r;
}

void TMainForm::open_program_editor() {
  if (!program_editor_) {
    // A window of its own, as the debugger's: its keys (F5 runs) are its own.
    program_editor_ = new ProgramEditor(emulator_, nullptr);
    program_editor_->setAttribute(Qt::WA_QuitOnClose, false);
    program_editor_->guard = [this](const std::function<void()>& handler) { guarded(handler); };
    program_editor_->open_dialog_runner = [](QFileDialog& d) { return open_dialog_runner(d); };
    program_editor_->save_dialog_runner = [](QFileDialog& d) { return save_dialog_runner(d); };
    program_editor_->message_box_runner = [](QMessageBox& box) { message_box_runner(box); };
    program_editor_->load_program = [this](const AsmResult& result, const std::string& name) {
      load_program(result, name);
    };
    program_editor_->start_program = [this] { start_program(); };
    connect(program_editor_, &ProgramEditor::ran, this, [this] {
      if (debugger_) debugger_->refresh();
    });
    // Clear of the main window and of the debugger, where it is or where it will open (a
    // breakpoint opens it). The frames are taken as the main window's: the editor's is not
    // known before it is shown.
    const QSize frame = frameGeometry().size() - size();
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    const QSize debugger_size = QSize(kDebuggerWidth, room.height()) + frame;
    const QRect debugger =
        debugger_ ? debugger_->frameGeometry()
                  : QRect(debugger_place(frameGeometry(), debugger_size, room), debugger_size);
    const QRect place = program_editor_place(
        frameGeometry(), debugger, program_editor_->size() + frame,
        QSize(480, 360).expandedTo(program_editor_->minimumSizeHint()) + frame, room);
    program_editor_->resize(place.size() - frame);
    program_editor_->move(place.topLeft());
  }
  wake_frame_clock();
  program_editor_->show();
  program_editor_->raise();
  program_editor_->activateWindow();
}

bool TMainForm::may_exit_with_program() {
  // The editor's text not saved is the user's work: asked about, as the editor's own close does.
  return !program_editor_ || program_editor_->may_close();
}

void TMainForm::load_program(const AsmResult& result, const std::string& name) {
  const QString path = decode_file_name(QByteArray::fromStdString(name));
  // Its labels join the debugger's names, and its line table is kept for the debugger.
  emulator_.load_program(result, QFileInfo(path).fileName().toStdString());
  session_.cancel_load_at_start();
  if (QFileInfo(path).isAbsolute()) last_loaded_ = path;
  setWindowTitle(QDir::toNativeSeparators(display_file_name(QFileInfo(path).fileName())));
}

void TMainForm::start_program() {
  // Run means run: out of a pause, and on from where the debugger held the last program.
  if (emulator_.paused()) emulator_.set_paused(false);
  sync_pause_mark();
  wake_frame_clock();
  if (debugger_) {
    if (debugger_->stopped()) debugger_->continue_run();
    debugger_->refresh();
  }
}

void TMainForm::sync_editor_pc() {
  if (!program_editor_) return;
  const uint16_t pc = emulator_.registers().pc;
  const AsmLine* line = debugger_ && debugger_->stopped() ? emulator_.source_line_at(pc) : nullptr;
  int shown = 0;
  if (line && line->file == program_editor_->source_name()) {
    // Where the last Run put the line (it moves with the lines typed above it since), else the
    // line as it was assembled (the same file opened as a program).
    shown = program_editor_->line_of_address(pc);
    if (!shown) shown = line->line;
  }
  program_editor_->show_pc_line(shown);
}

}  // namespace zemtar
