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

namespace {

// A file of the program as it was assembled, from the line table: its lines by number, each
// once (a .rept repeats them).
QString assembled_text(const AsmResult& program, const std::string& file) {
  std::vector<const std::string*> lines;
  for (const AsmLine& l : program.lines) {
    if (l.file != file || l.line < 1) continue;
    if (lines.size() < static_cast<size_t>(l.line)) lines.resize(static_cast<size_t>(l.line));
    if (!lines[static_cast<size_t>(l.line - 1)]) lines[static_cast<size_t>(l.line - 1)] = &l.text;
  }
  QStringList out;
  for (const std::string* t : lines) out << (t ? QString::fromStdString(*t) : QString());
  return out.join(QLatin1Char('\n'));
}

}  // namespace

void DebuggerWindow::show_source(uint16_t pc, bool is_stopped) {
  const AsmLine* line = emulator_.source_line_at(pc);
  if (!emulator_.program()) {
    // The program in memory came from no source.
    source_box_->hide();
    source_file_.clear();
    source_line_shown_ = 0;
    return;
  }
  if (!line) {
    if (source_file_.empty()) return;
    // Outside the program's lines (in the ROM, say): the source stays, with no line marked.
    source_line_shown_ = 0;
    source_->setExtraSelections({});
    source_label_->setText(is_stopped ? tr("PC is outside the source") : QString());
    return;
  }
  const QString text = assembled_text(*emulator_.program(), line->file);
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
  if (!emulator_.source_line_at(emulator_.registers().pc)) return step_over();
  ran(emulator_.step_line());
}

}  // namespace zemtar
