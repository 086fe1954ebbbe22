// Machine › Program editor…: the item, the window it opens, and how what it assembled is
// loaded: as a file the user opened, its labels added to the debugger's names.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

#include "core/base/byte_file.h"
#include "core/base/io_error.h"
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
    program_editor_->move(debugger_place(frameGeometry(), program_editor_->frameGeometry().size(),
                                         screen() ? screen()->availableGeometry() : QRect()));
  }
  wake_frame_clock();
  program_editor_->show();
  program_editor_->raise();
  program_editor_->activateWindow();
}

void TMainForm::load_program(const AsmResult& result, const std::string& name) {
  const QString path = decode_file_name(QByteArray::fromStdString(name));
  const std::vector<uint8_t> tape = result.tape();
  emulator_.load_image(tape, QFileInfo(path).fileName().toStdString());
  // Its labels beside the names held (the ROM's), for the debugger's listing.
  SymbolTable names = emulator_.symbols();
  for (const AsmSymbol& s : result.symbols) names.add(s.name, s.value);
  emulator_.set_symbols(std::move(names));
  program_source_ = std::make_shared<const AsmResult>(result);
  program_restarts_ = emulator_.restarts();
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

const AsmLine* TMainForm::source_line_at(uint16_t address) const {
  // Only while what the editor loaded is the program in memory: a load or a reset since ends it.
  if (!program_source_ || emulator_.restarts() != program_restarts_) return nullptr;
  return program_source_->line_at(address);
}

void TMainForm::sync_editor_pc() {
  if (!program_editor_) return;
  const uint16_t pc = emulator_.registers().pc;
  const bool held = debugger_ && debugger_->stopped() && source_line_at(pc);
  program_editor_->show_pc_line(held ? program_editor_->line_of_address(pc) : 0);
}

QString TMainForm::source_text(const std::string& file) const {
  if (program_editor_ && program_editor_->source_name() == file)
    return program_editor_->text()->toPlainText();
  try {
    const std::vector<uint8_t> bytes = read_file_bytes(file, size_t{8} << 20, true);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
  } catch (const IoError&) {
    return {};
  }
}

}  // namespace zemtar
