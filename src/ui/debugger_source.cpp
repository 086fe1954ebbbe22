// The debugger's source panel: for a program that came from a source, the line of PC beside the
// disassembly, and the step over a line.
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include "debugger_panels.h"
#include "debugger_window.h"
#include "file_names.h"

namespace zemtar {

QWidget* DebuggerWindow::make_source() {
  source_box_ = new QWidget(this);
  auto* layout = new QVBoxLayout(source_box_);
  layout->setContentsMargins(0, 0, 0, 0);
  source_label_ = new QLabel(source_box_);
  source_label_->setObjectName(QStringLiteral("SourceLine"));
  source_ = new QPlainTextEdit(source_box_);
  source_->setObjectName(QStringLiteral("Source"));
  source_->setReadOnly(true);
  source_->setFont(debugger_panels::fixed_font());
  source_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(source_label_);
  layout->addWidget(source_, 1);
  // Shown once a program from a source is in memory.
  source_box_->hide();
  return source_box_;
}

void DebuggerWindow::show_source(uint16_t pc, bool is_stopped) {
  const AsmLine* line = source_line_at ? source_line_at(pc) : nullptr;
  if (!line) {
    if (source_file_.empty()) return;
    // Outside the program's lines (in the ROM, say): the source stays, with no line marked.
    source_line_shown_ = 0;
    source_->setExtraSelections({});
    source_label_->setText(is_stopped ? tr("PC is outside the source") : QString());
    return;
  }
  const QString text = source_text ? source_text(line->file) : QString();
  if (line->file != source_file_ || text != source_->toPlainText()) {
    source_->setPlainText(text);
    source_file_ = line->file;
    source_line_shown_ = 0;
  }
  source_box_->show();
  source_label_->setText(
      tr("%1, line %2")
          .arg(QFileInfo(display_file_name(decode_file_name(QByteArray::fromStdString(line->file))))
                   .fileName())
          .arg(line->line));
  if (line->line == source_line_shown_) return;
  source_line_shown_ = line->line;
  const QTextBlock block = source_->document()->findBlockByNumber(line->line - 1);
  QTextEdit::ExtraSelection mark;
  mark.format.setBackground(QColor(255, 240, 160));
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  mark.cursor = QTextCursor(block);
  source_->setExtraSelections({mark});
  source_->setTextCursor(mark.cursor);
  source_->centerCursor();
}

void DebuggerWindow::step_line() {
  if (!stopped()) return;
  if (!source_line_at || !source_line_at(emulator_.registers().pc)) return step_over();
  line_steps_left_ = kMaxLineSteps;
  if (!go_on_stepping_line()) machine_stopped();
}

bool DebuggerWindow::go_on_stepping_line() {
  const auto done = [this](StopReason reason) {
    // Any stop but the step's own (a breakpoint, a watch), the start of a line, or code that
    // came from no line of the source.
    const uint16_t pc = emulator_.registers().pc;
    const AsmLine* at = source_line_at(pc);
    return reason != StopReason::kStepOver || !at || at->address == pc;
  };
  // Back from a frame tick: the step over a call has ended there.
  if (line_steps_left_ < kMaxLineSteps && done(emulator_.debugger().last_stop().reason)) {
    line_steps_left_ = 0;
    return false;
  }
  while (line_steps_left_ > 0) {
    --line_steps_left_;
    emulator_.debugger().step_over(emulator_.machine());
    const StopReason reason = emulator_.continue_frame();
    if (reason == StopReason::kNone) {
      // The rest runs in the main window's frame ticks, which come back through machine_stopped.
      emit machine_changed();
      refresh();
      return true;
    }
    if (done(reason)) break;
  }
  line_steps_left_ = 0;
  return false;
}

}  // namespace zemtar
