/*
 * Turns source text into a running program and keeps breakpoints tied to its lines. Each text
 * block can carry a LineMark, which run() fills from the assembler's line table and which the
 * margin, the breakpoint methods and the address lookup then read. Once a line has an address the
 * debugger's breakpoint there decides; before that the mark's own flag does. File actions share
 * file_, saved_text_ and the document's modified flag, and settle_changes() stands before whatever
 * could lose text. The owner sets the std::function hooks after construction, so they are tested
 * for being set where they are used.
 */
#include "program_editor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/byte_file.h"
#include "core/base/io_error.h"
#include "core/cpu/disasm.h"
#include "core/files/file_write.h"
#include "debugger_panels.h"
#include "file_names.h"

namespace zemtar {

namespace {

using debugger_panels::fixed_font;

// 8 × 1,048,576 = 8,388,608 bytes, the limit open_file() passes when it reads a source.
constexpr size_t kMaxSourceSize = size_t{8} << 20;

// What a line carries besides its text: a breakpoint, and where the last Run put its bytes.
struct LineMark : QTextBlockUserData {
  // Consulted only while address is negative; has_line_breakpoint() asks the debugger otherwise.
  bool breakpoint = false;
  int address = -1;  // -1: the line emitted nothing, or came after the last Run
  // The line covers address up to but not including address + size: 256 with size 3 is 256 to 258.
  int size = 0;
};

// Null for a line never marked. The cast holds only as long as nothing but make_mark() attaches
// user data to this document's blocks, the highlighter included.
LineMark* mark_of(const QTextBlock& block) {
  return static_cast<LineMark*>(block.userData());
}

// The block is a light handle, so passing it by value still changes the document. setUserData()
// hands the mark to the document, which deletes it with its line; nobody else may delete it or
// keep the pointer across edits.
LineMark* make_mark(QTextBlock block) {
  if (auto* m = mark_of(block)) return m;
  auto* m = new LineMark;
  block.setUserData(m);
  return m;
}

// The mnemonics the disassembler writes (the alternates aside) and the directives.
const QSet<QString>& mnemonics() {
  // Built once, on the first call. The operand bytes given as 0 do not matter, since only the text
  // before the first space is kept. Entries need to be upper case, because highlightBlock()
  // upper-cases a word before looking it up.
  static const QSet<QString> set = [] {
    QSet<QString> s;
    for (int op = 0; op < 256; ++op) {
      if (is_alternate(static_cast<uint8_t>(op))) continue;
      const Disassembly d = disassemble(static_cast<uint8_t>(op), 0, 0);
      const std::string_view text = d.text();
      s.insert(QString::fromLatin1(
          text.data(),
          static_cast<qsizetype>(text.find(' ') == std::string_view::npos ? text.size()
                                                                          : text.find(' '))));
    }
    for (const char* d : {"DB", "DW", "DS", "EQU", "ORG", "END", ".ORG", ".INCLUDE", ".BINFROM",
                          ".BINTO", ".REPT", ".ENDM"})
      s.insert(QString::fromLatin1(d));
    return s;
  }();
  return set;
}

// A thin child widget that passes painting and clicks back to the SourceEdit, which has the block
// geometry both need. The edit is its parent and so outlives it.
class Margin : public QWidget {
 public:
  explicit Margin(SourceEdit* edit) : QWidget(edit), edit_(edit) {}
  QSize sizeHint() const override { return {edit_->margin_width(), 0}; }

 protected:
  void paintEvent(QPaintEvent* e) override { edit_->paint_margin(e); }
  void mousePressEvent(QMouseEvent* e) override { edit_->margin_pressed(e); }

 private:
  SourceEdit* edit_;
};

}  // namespace

// ---- Highlighting ----

AsmHighlighter::AsmHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat AsmHighlighter::format_of(Kind kind) const {
  QTextCharFormat f;
  switch (kind) {
    case Kind::kMnemonic:
      f.setForeground(QColor(0, 60, 160));
      f.setFontWeight(QFont::Bold);
      break;
    case Kind::kLabel: f.setForeground(QColor(120, 40, 140)); break;
    case Kind::kNumber: f.setForeground(QColor(150, 80, 0)); break;
    case Kind::kString: f.setForeground(QColor(0, 120, 40)); break;
    case Kind::kComment:
      f.setForeground(QColor(110, 110, 110));
      f.setFontItalic(true);
      break;
  }
  return f;
}

// Runs for one line at a time and keeps no state between lines, so a string cannot continue on the
// next line. The quoted ranges and the comment start found first decide which word and number
// matches count.
void AsmHighlighter::highlightBlock(const QString& text) {
  // Strings and the comment first, by a scan: a ';' inside quotes starts no comment.
  std::vector<std::pair<int, int>> quoted;
  int comment = -1;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == ';') {
      comment = i;
      break;
    }
    if (c == '\'' || c == '"') {
      int end = text.indexOf(c, i + 1);
      // An unclosed quote runs to the end of the line: in DB "ab the quote is at 3 and the size is
      // 6, so end becomes 5 and the length 3.
      if (end < 0) end = static_cast<int>(text.size()) - 1;
      quoted.emplace_back(i, end - i + 1);
      i = end;
    }
  }
  const int code_end = comment < 0 ? static_cast<int>(text.size()) : comment;
  auto outside = [&](int at) {
    for (const auto& [from, length] : quoted)
      if (at >= from && at < from + length) return false;
    return at < code_end;
  };

  // A word cannot start with a digit, so in 0Fh this pattern finds Fh at 1; the digit test in the
  // loop drops it.
  static const QRegularExpression word(QStringLiteral(R"([.A-Za-z_?@][\w?@.]*)"));
  // The lookbehind keeps digits inside a name, or after a $ that did not match, from being
  // coloured. The last lookahead makes the alternatives compete for the whole token: 101b fails as
  // hexadecimal for want of an h and matches as binary.
  static const QRegularExpression number(QStringLiteral(
      R"((?<![\w$])(0[xX][0-9A-Fa-f]+|\$[0-9A-Fa-f]+|[0-9][0-9A-Fa-f]*[hH]|[01]+[bB]|[0-9]+)(?![\w]))"));
  bool first_word = true;
  for (auto it = word.globalMatch(text.left(code_end)); it.hasNext();) {
    const auto m = it.next();
    if (!outside(static_cast<int>(m.capturedStart()))) continue;
    const int start = static_cast<int>(m.capturedStart());
    const int length = static_cast<int>(m.capturedLength());
    // A digit before it makes it part of a number (0Fh): numbers are done below.
    if (start > 0 && text[start - 1].isDigit()) continue;
    const bool colon = start + length < text.size() && text[start + length] == ':';
    const QString upper = m.captured().toUpper();
    // A label is the first word with a colon after it, or a first word at column 0 that is no
    // mnemonic. In "loop: DB 5", loop is coloured with its colon (5 characters), and DB, not at
    // column 0, goes on to the mnemonic test.
    if (first_word && (colon || (start == 0 && !mnemonics().contains(upper))))
      setFormat(start, length + (colon ? 1 : 0), format_of(Kind::kLabel));
    else if (mnemonics().contains(upper))
      setFormat(start, length, format_of(Kind::kMnemonic));
    // A word followed by a colon leaves the next one still first, so several labels may stand on
    // one line.
    first_word = first_word && colon;
    if (!colon) first_word = false;
  }
  for (auto it = number.globalMatch(text.left(code_end)); it.hasNext();) {
    const auto m = it.next();
    if (outside(static_cast<int>(m.capturedStart())))
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()),
                format_of(Kind::kNumber));
  }
  for (const auto& [from, length] : quoted)
    if (from < code_end) setFormat(from, length, format_of(Kind::kString));
  if (comment >= 0)
    setFormat(comment, static_cast<int>(text.size()) - comment, format_of(Kind::kComment));
}

// ---- The text and its margin ----

SourceEdit::SourceEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("SourceText"));
  setFont(fixed_font());
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Eight columns, measured in the font set above, so the font has to be set first.
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
  margin_ = new Margin(this);
  margin_->setObjectName(QStringLiteral("SourceMargin"));
  // More lines can need more digits, so the strip kept free to the left of the text is measured
  // again.
  connect(this, &QPlainTextEdit::blockCountChanged, this,
          [this] { setViewportMargins(margin_width(), 0, 0, 0); });
  // A non-zero dy is a scroll, and the margin's pixels move along with the text. Otherwise the
  // same rows are repainted over the margin's full width, as the rectangle's x belongs to the text
  // and not to the margin.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy)
      margin_->scroll(0, dy);
    else
      margin_->update(0, rect.y(), margin_->width(), rect.height());
  });
  setViewportMargins(margin_width(), 0, 0, 0);
}

// Room for the dot or arrow (one line height), 6 pixels of padding and the digits. 1234 lines
// count down 1234, 123, 12, 1 and give 4 digits; the minimum of 3 keeps the width steady up to 999
// lines.
int SourceEdit::margin_width() const {
  int digits = 1;
  for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
  digits = std::max(digits, 3);
  const int h = fontMetrics().height();
  return h + 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

// Places the margin over the strip that setViewportMargins() leaves free; both take their width
// from margin_width() and have to agree.
void SourceEdit::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  const QRect r = contentsRect();
  margin_->setGeometry(QRect(r.left(), r.top(), margin_width(), r.height()));
}

// Blocks count from 0 and lines from 1. contentOffset() turns document coordinates into viewport
// ones, whose y also serves for the margin.
QRect SourceEdit::margin_rect(int line) const {
  const QTextBlock block = document()->findBlockByNumber(line - 1);
  if (!block.isValid() || !block.isVisible()) return {};
  const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
  if (r.bottom() < 0 || r.top() > viewport()->height()) return {};
  return QRect(0, static_cast<int>(r.top()), margin_width(), static_cast<int>(r.height()));
}

// Walks down from the first visible block and stops at the first one below the area to repaint, so
// the cost follows what is on the page and not the length of the text.
void SourceEdit::paint_margin(QPaintEvent* e) {
  QPainter p(margin_);
  p.fillRect(e->rect(), palette().color(QPalette::Window));
  const int h = fontMetrics().height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    if (r.top() > e->rect().bottom()) break;
    if (!block.isVisible() || r.bottom() < e->rect().top()) continue;
    const int line = block.blockNumber() + 1;
    const int y = static_cast<int>(r.top());
    if (has_breakpoint && has_breakpoint(line)) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor(200, 30, 30));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QRect(3, y + 2, h - 4, h - 4));
      p.setRenderHint(QPainter::Antialiasing, false);
    }
    // Drawn after the dot, so on a line with a breakpoint the arrow lies on top and both can be
    // seen.
    if (line == pc_line) {
      p.setPen(QColor(0, 110, 0));
      p.drawText(QRect(0, y, h + 2, h), Qt::AlignCenter, QStringLiteral("▶"));
    }
    p.setPen(palette().color(QPalette::PlaceholderText));
    // With a line height of 16 and 3 digits of 8 pixels the margin is 46 wide: the numbers start
    // at 18, are 24 wide and leave 4 pixels before the text.
    p.drawText(QRect(h + 2, y, margin_->width() - h - 6, h), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(line));
  }
}

void SourceEdit::margin_pressed(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Only the height of the click matters: x is 0, the left edge of the text.
  const QTextBlock block = cursorForPosition(QPoint(0, e->pos().y())).block();
  if (block.isValid() && margin_clicked) margin_clicked(block.blockNumber() + 1);
  margin_->update();
}

// ---- The window ----

ProgramEditor::ProgramEditor(Emulator& emulator, QWidget* parent)
    : QWidget(parent, Qt::Window), emulator_(emulator) {
  setObjectName(QStringLiteral("ProgramEditor"));
  // Closing only hides the window, so the text and its line marks are there when it is shown
  // again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ProgramToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The action looks at guard when it is triggered, not now, which lets the owner set guard after
  // construction. Without one, an exception from the handler passes straight out of the slot.
  auto make = [this, bar](const char* name, const QKeySequence& key, auto handler) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    // The window's own keys: the main window gives every key to the machine.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, handler] {
      if (guard)
        guard(handler);
      else
        handler();
    });
    // Added to the window as well as to the bar, so the shortcut does not depend on the tool bar.
    addAction(a);
    bar->addAction(a);
    return a;
  };
  open_ = make("ProgramOpen", QKeySequence::Open, [this] { open(); });
  save_ = make("ProgramSave", QKeySequence::Save, [this] { save(); });
  save_as_ = make("ProgramSaveAs", QKeySequence::SaveAs, [this] { save_as(); });
  bar->addSeparator();
  run_ = make("ProgramRun", QKeySequence(Qt::Key_F5), [this] { run(); });

  edit_ = new SourceEdit(this);
  highlighter_ = new AsmHighlighter(edit_->document());
  edit_->has_breakpoint = [this](int line) { return has_line_breakpoint(line); };
  edit_->margin_clicked = [this](int line) { toggle_line_breakpoint(line); };
  connect(edit_->document(), &QTextDocument::modificationChanged, this, [this] { sync_title(); });

  errors_ = new QListWidget(this);
  errors_->setObjectName(QStringLiteral("ProgramErrors"));
  errors_->setFont(fixed_font());
  connect(errors_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { error_chosen(errors_->row(item)); });
  connect(errors_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { error_chosen(errors_->row(item)); });
  errors_title_ = new QLabel(this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("ProgramStatus"));

  auto* below = new QWidget(this);
  auto* below_layout = new QVBoxLayout(below);
  below_layout->setContentsMargins(0, 0, 0, 0);
  below_layout->addWidget(errors_title_);
  below_layout->addWidget(errors_, 1);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(edit_);
  split->addWidget(below);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(bar);
  layout->addWidget(split, 1);
  layout->addWidget(status_);

  // Writes to the actions, labels and editor made above, so it has to come after all of them.
  retranslate();
  resize(720, 640);
}

// Shared by the constructor and a change of language, so a new fixed text belongs here and not
// where its widget is made.
void ProgramEditor::retranslate() {
  open_->setText(tr("Open…"));
  save_->setText(tr("Save"));
  save_as_->setText(tr("Save as…"));
  run_->setText(tr("Run"));
  run_->setToolTip(
      tr("Assemble, load and run (%1)").arg(run_->shortcut().toString(QKeySequence::NativeText)));
  errors_title_->setText(tr("Errors"));
  edit_->setPlaceholderText(tr("; A program for the machine: ORG, then its instructions"));
  sync_title();
}

void ProgramEditor::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// The modified flag calls this through its signal, but a change of file_ raises no signal, so code
// that changes file_ calls it itself.
void ProgramEditor::sync_title() {
  const QString name =
      file_.isEmpty() ? tr("Untitled") : QFileInfo(display_file_name(file_)).fileName();
  setWindowTitle(tr("%1%2 - Zemtar Program editor")
                     .arg(name, edit_->document()->isModified() ? QStringLiteral("*") : QString()));
}

std::string ProgramEditor::encoded_file() const {
  return encode_file_name(file_);
}

// The assembler is given this name, and show_errors() and run() compare it exactly with the file
// of each error and line to tell this text from included files.
std::string ProgramEditor::source_name() const {
  return file_.isEmpty() ? std::string("untitled.a80") : encoded_file();
}

void ProgramEditor::open_file(const QString& path) {
  // A source is text: a few megabytes at most is plenty, and a larger file no source.
  const std::vector<uint8_t> bytes = read_file_bytes(encode_file_name(path), kMaxSourceSize, true);
  edit_->setPlainText(QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size())));
  edit_->document()->setModified(false);
  // Taken back from the editor and not from the bytes, so it is the text as the editor itself
  // holds it.
  saved_text_ = edit_->toPlainText();
  file_ = path;
  last_folder_ = QFileInfo(path).absolutePath();
  // The last result and its errors describe the text just replaced.
  result_.reset();
  errors_->clear();
  status_->clear();
  sync_title();
}

// discard_reverts tells the two callers apart. open() passes false, as its file dialog may still
// be cancelled and the edited text must then remain. may_close() passes true, as the hidden window
// keeps its text and would otherwise show the discarded changes again.
bool ProgramEditor::settle_changes(bool discard_reverts) {
  if (!edit_->document()->isModified()) return true;
  const QString name =
      file_.isEmpty() ? tr("Untitled") : QFileInfo(display_file_name(file_)).fileName();
  QMessageBox box(QMessageBox::Question, tr("Zemtar"),
                  tr("The program %1 has changes that are not saved. Save them?").arg(name),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Save);
  if (message_box_runner)
    message_box_runner(box);
  else
    box.exec();
  if (box.clickedButton() == box.button(QMessageBox::Discard)) {
    if (discard_reverts) {
      edit_->setPlainText(saved_text_);
      edit_->document()->setModified(false);
    }
    return true;
  }
  // Cancel, or a box closed with no button, counts as staying.
  if (box.clickedButton() != box.button(QMessageBox::Save)) return false;
  // A save that fails shows its error and keeps the changes where they are.
  bool saved = false;
  // guard returns nothing, so the outcome comes back through saved. If save() throws, the
  // assignment is never reached and saved stays false.
  const auto attempt = [this, &saved] { saved = save(); };
  if (guard) {
    guard(attempt);
  } else {
    try {
      attempt();
    } catch (const IoError&) {
      return false;
    }
  }
  return saved;
}

bool ProgramEditor::may_close() {
  return settle_changes(true);
}

void ProgramEditor::open() {
  if (!settle_changes(false)) return;
  QFileDialog dialog(this, tr("Open program"));
  dialog.setObjectName(QStringLiteral("ProgramOpenDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Programs (*.a80 *.asm)"), tr("All files (*)")});
  if (!last_folder_.isEmpty()) dialog.setDirectory(last_folder_);
  const QString name = open_dialog_runner ? open_dialog_runner(dialog)
                       : dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                           ? dialog.selectedFiles().front()
                           : QString();
  if (!name.isEmpty()) open_file(name);
}

bool ProgramEditor::save() {
  if (file_.isEmpty()) return save_as();
  const QByteArray bytes = edit_->toPlainText().toUtf8();
  // Throws when the write fails, and the lines below are then skipped: the text still counts as
  // modified, and saved_text_ still holds the earlier version.
  write_file_atomically(encoded_file(),
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<size_t>(bytes.size())));
  saved_text_ = edit_->toPlainText();
  edit_->document()->setModified(false);
  status_->setText(tr("Saved %1").arg(QFileInfo(display_file_name(file_)).fileName()));
  // Needed even when the flag did not change: unmodified text saved under a new name raises no
  // signal.
  sync_title();
  return true;
}

bool ProgramEditor::save_as() {
  QFileDialog dialog(this, tr("Save program"));
  dialog.setObjectName(QStringLiteral("ProgramSaveDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(tr("Programs (*.a80 *.asm)"));
  dialog.setDefaultSuffix(QStringLiteral("a80"));
  dialog.setDirectory(last_folder_.isEmpty() ? QDir::homePath() : last_folder_);
  dialog.selectFile(file_.isEmpty() ? QStringLiteral("program.a80") : QFileInfo(file_).fileName());
  const QString name = save_dialog_runner ? save_dialog_runner(dialog)
                       : dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                           ? dialog.selectedFiles().front()
                           : QString();
  if (name.isEmpty()) return false;
  const QString before = file_;
  // save() writes to file_, so the new name goes in first; not being empty, it also keeps save()
  // from calling back here. On any exception the old name returns, and the exception goes on to
  // the caller.
  file_ = name;
  try {
    save();
  } catch (...) {
    file_ = before;
    sync_title();
    throw;
  }
  last_folder_ = QFileInfo(name).absolutePath();
  return true;
}

// Only the line's first address is asked about: for three bytes at 256, a breakpoint at 257 does
// not show here.
bool ProgramEditor::has_line_breakpoint(int line) const {
  const QTextBlock block = edit_->document()->findBlockByNumber(line - 1);
  const LineMark* m = block.isValid() ? mark_of(block) : nullptr;
  if (!m) return false;
  // An assembled line shows what the debugger holds at its address.
  if (m->address >= 0) return emulator_.debugger().breakpoint(static_cast<uint16_t>(m->address));
  return m->breakpoint;
}

void ProgramEditor::toggle_line_breakpoint(int line) {
  const QTextBlock block = edit_->document()->findBlockByNumber(line - 1);
  if (!block.isValid()) return;
  LineMark* m = make_mark(block);
  const bool on = !has_line_breakpoint(line);
  // The flag is written even when the debugger holds the breakpoint, so both agree after a toggle.
  m->breakpoint = on;
  if (m->address >= 0) emulator_.debugger().set_breakpoint(static_cast<uint16_t>(m->address), on);
  edit_->viewport()->update();
  emit ran();  // the debugger's margin follows
}

std::vector<int> ProgramEditor::breakpoint_lines() const {
  std::vector<int> lines;
  for (int i = 1; i <= edit_->document()->blockCount(); ++i)
    if (has_line_breakpoint(i)) lines.push_back(i);
  return lines;
}

// The sum is made in int, so a line ending at 65535 gives 65536 and does not wrap. A line that
// emitted several times is found only by its first place; its other addresses return 0 unless
// another line covers them.
int ProgramEditor::line_of_address(uint16_t address) const {
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) {
    const LineMark* m = mark_of(b);
    if (m && m->address >= 0 && address >= m->address && address < m->address + m->size)
      return b.blockNumber() + 1;
  }
  return 0;
}

void ProgramEditor::go_to_line(int line, int column) {
  const QTextBlock block = edit_->document()->findBlockByNumber(line - 1);
  if (!block.isValid()) return;
  QTextCursor c(block);
  // length() counts the block's separator, so length() - 1 is the end of the text. For "abc"
  // column 10 becomes 9 and is clamped to 3, after the c; column 0 becomes -1 and is clamped to
  // the start.
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                 std::clamp(column - 1, 0, std::max(0, block.length() - 1)));
  edit_->setTextCursor(c);
  edit_->centerCursor();
  edit_->setFocus();
}

void ProgramEditor::show_pc_line(int line) {
  // Spares a repaint when the line has not changed.
  if (edit_->pc_line == line) return;
  edit_->pc_line = line;
  edit_->margin()->update();
}

void ProgramEditor::show_errors(const AsmResult& result) {
  // Also clears the errors of an earlier run when this one has none.
  errors_->clear();
  const std::string own = source_name();
  for (const AsmError& e : result.errors) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.message()), errors_);
    // Lines of this text go to the line; an included file's say where it is.
    const bool here = e.file == own;
    // 0 stands for a line outside this text, and error_chosen() ignores it.
    item->setData(Qt::UserRole, here ? e.line : 0);
    item->setData(Qt::UserRole + 1, e.column);
  }
}

void ProgramEditor::error_chosen(int row) {
  const QListWidgetItem* item = errors_->item(row);
  if (!item) return;
  const int line = item->data(Qt::UserRole).toInt();
  if (line > 0) go_to_line(line, item->data(Qt::UserRole + 1).toInt());
}

bool ProgramEditor::run() {
  const std::string name = source_name();
  // Assembles what is in the editor, saved or not; running does not write the file.
  AsmResult result = assemble(edit_->toPlainText().toStdString(), name);
  show_errors(result);
  if (!result.ok()) {
    status_->setText(tr("Errors: %1; nothing was loaded").arg(result.errors.size()));
    go_to_line(errors_->item(0)->data(Qt::UserRole).toInt() > 0
                   ? errors_->item(0)->data(Qt::UserRole).toInt()
                   : edit_->textCursor().blockNumber() + 1,
               errors_->item(0)->data(Qt::UserRole + 1).toInt());
    return false;
  }
  // The lines' breakpoints, read before the line table changes: each goes to its line's new
  // place once the program is in (a refused one leaves them where they were).
  Debugger& debugger = emulator_.debugger();
  std::vector<QTextBlock> marked;
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next())
    if (has_line_breakpoint(b.blockNumber() + 1)) marked.push_back(b);
  // If this throws, nothing below happens: the marks keep their old addresses and the debugger its
  // breakpoints.
  if (load_program) load_program(result, name);
  // All old places are cleared before any new one is set. If line A moves from 256 to 259 and line
  // B from 259 to 262, doing both in one pass would let B's clearing remove the breakpoint just
  // set for A.
  for (const QTextBlock& b : marked)
    if (const LineMark* m = mark_of(b); m->address >= 0)
      debugger.set_breakpoint(static_cast<uint16_t>(m->address), false);
  // Every mark is reset, so a line that no longer emits anything does not keep an address from the
  // last Run.
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next())
    if (LineMark* m = mark_of(b)) {
      m->address = -1;
      m->size = 0;
    }
  for (const AsmLine& l : result.lines) {
    // Lines of included files have numbers that mean nothing in this text, and a line without
    // bytes has no place to stop at.
    if (l.file != name || l.size == 0) continue;
    QTextBlock b = edit_->document()->findBlockByNumber(l.line - 1);
    if (!b.isValid()) continue;
    LineMark* m = make_mark(b);
    // A .rept line emits more than once: its first place.
    if (m->address < 0) {
      m->address = l.address;
      m->size = l.size;
    }
  }
  for (QTextBlock& b : marked) {
    LineMark* m = make_mark(b);
    // A marked line that now has no bytes keeps its breakpoint in the flag, ready for a later Run
    // that gives it an address.
    m->breakpoint = true;
    if (m->address >= 0) debugger.set_breakpoint(static_cast<uint16_t>(m->address), true);
  }
  // Moved only here, since the loop above still reads its lines; result is not to be used after
  // this.
  result_ = std::move(result);
  status_->setText(tr("Assembled %1 bytes and running")
                       .arg(result_->high >= result_->low ? result_->high - result_->low + 1 : 0));
  edit_->viewport()->update();
  if (start_program) start_program();
  // Comes after start_program, so listeners see the breakpoints in their new places and the
  // machine already told to run.
  emit ran();
  return true;
}

void ProgramEditor::closeEvent(QCloseEvent* e) {
  // The text stays for the next time the window is opened; changes not saved are asked about.
  if (!may_close()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

}  // namespace zemtar
