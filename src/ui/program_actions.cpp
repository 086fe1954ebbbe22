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
    // Where the debugger would go: beside the main window, not over it.
    // (the main window stays where it is for it).
    const DebuggerPlace place = debugger_place(
        frameGeometry(), program_editor_->frameGeometry().size(),
        program_editor_->minimumSizeHint(), screen() ? screen()->availableGeometry() : QRect());
    program_editor_->move(place.debugger.topLeft());
  }
  wake_frame_clock();
  program_editor_->show();
  program_editor_->raise();
  program_editor_->activateWindow();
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
