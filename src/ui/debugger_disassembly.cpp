// The debugger's disassembly: a page of lines that follows PC, breakpoints in its margin.
#include "debugger_disassembly.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>

#include "core/cpu/disasm.h"
#include "core/files/texts.h"
#include "debugger_panels.h"

namespace zemtar {

using debugger_panels::fixed_font;
using debugger_panels::hex;

DisassemblyView::DisassemblyView(const Emulator& emulator, QWidget* parent)
    : QWidget(parent), emulator_(emulator) {
  setObjectName(QStringLiteral("Disassembly"));
  setFont(fixed_font());
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(360, 240);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

int DisassemblyView::line_height() const {
  return fontMetrics().height() + 1;
}

int DisassemblyView::margin_width() const {
  return line_height() + 6;
}

// address is taken as the start of an instruction and the page is decoded from there. The selected
// address stays what it was, even off the page.
void DisassemblyView::set_top(uint16_t address) {
  top_ = address;
  layout_lines();
  update();
}

void DisassemblyView::set_current(uint16_t address) {
  current_ = address;
  update();
}

void DisassemblyView::follow(uint16_t pc) {
  pc_mark = pc;
  current_ = pc;
  // The page is laid out afresh before the search, as memory, symbols or the height may have
  // changed since the last time.
  layout_lines();
  const int at = line_of(pc);
  // Off the page, or on its last lines: PC goes a few lines down from the top.
  if (at < 0 || at >= static_cast<int>(lines_.size()) - 2) {
    uint16_t a = pc;
    for (int i = 0; i < 3; ++i) a = previous_instruction(emulator_.machine(), a);
    top_ = a;
    layout_lines();
  }
  update();
}

// Fills lines_ from top_ with as many lines as the height holds, at least one. A label takes a
// line of its own before its instruction, and may be the last line with the instruction cut off.
// Painting and clicks use lines_ as left here, so a change of symbols needs a new layout.
void DisassemblyView::layout_lines() {
  lines_.clear();
  const int count = std::max(1, height() / line_height());
  const SymbolTable& symbols = emulator_.symbols();
  uint16_t a = top_;
  while (static_cast<int>(lines_.size()) < count) {
    if (symbols.name_at(a)) {
      lines_.push_back({a, true});
      if (static_cast<int>(lines_.size()) >= count) break;
    }
    lines_.push_back({a, false});
    // The cast wraps past the end of memory: three bytes at FFFE lead on to 0001.
    a = static_cast<uint16_t>(a + instruction_length(emulator_.peek(a)));
  }
}

int DisassemblyView::line_of(uint16_t address) const {
  // A label line carries the address of the instruction below it, so it is passed over.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!lines_[i].label && lines_[i].address == address) return static_cast<int>(i);
  return -1;
}

QRect DisassemblyView::margin_rect(int line) const {
  return QRect(0, line * line_height(), margin_width(), line_height());
}

int DisassemblyView::line_at(int y) const {
  const int i = y / line_height();
  return i >= 0 && i < static_cast<int>(lines_.size()) ? i : -1;
}

QString DisassemblyView::line_text(int line) const {
  const Line& l = lines_[static_cast<size_t>(line)];
  if (l.label) return QString::fromStdString(*emulator_.symbols().name_at(l.address)) + ':';
  return QString::fromStdString(listing_line(emulator_.machine(), l.address, &emulator_.symbols()));
}

void DisassemblyView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = line_height();
  const int m = margin_width();
  p.fillRect(0, 0, m, height(), palette().color(QPalette::Window));
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    const int y = static_cast<int>(i) * h;
    if (!l.label && l.address == current_)
      p.fillRect(m, y, width() - m, h, palette().color(QPalette::AlternateBase));
    // Drawn after the selection, so PC's colour wins where both are on one line.
    if (!l.label && l.address == pc_mark) p.fillRect(m, y, width() - m, h, QColor(255, 240, 160));
    if (!l.label && has_breakpoint && has_breakpoint(l.address)) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor(200, 30, 30));
      p.setPen(Qt::NoPen);
      // With a line height of 17 the margin is 23 wide: the dot covers 3 to 15 and the PC mark is
      // centred in the last 8 pixels.
      p.drawEllipse(QRect(3, y + 2, h - 4, h - 4));
      p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!l.label && l.address == pc_mark) {
      p.setPen(QColor(0, 110, 0));
      p.drawText(QRect(h - 2, y, m - h + 2, h), Qt::AlignCenter, QStringLiteral("▶"));
    }
    p.setPen(l.label ? QColor(0, 60, 160) : palette().color(QPalette::Text));
    p.drawText(QRect(m + (l.label ? 2 : 16), y, width() - m, h), Qt::AlignVCenter,
               line_text(static_cast<int>(i)));
  }
}

void DisassemblyView::mousePressEvent(QMouseEvent* e) {
  const int i = line_at(e->pos().y());
  if (i < 0) return;
  const Line& l = lines_[static_cast<size_t>(i)];
  // A click in the margin beside a label sets no breakpoint; it selects the address like a click
  // on the text.
  if (e->button() == Qt::LeftButton && e->pos().x() < margin_width() && !l.label) {
    emit margin_clicked(l.address);
    update();
    return;
  }
  set_current(l.address);
}

void DisassemblyView::contextMenuEvent(QContextMenuEvent* e) {
  const int i = line_at(e->pos().y());
  if (i < 0) return;
  // Copied, not referenced: menu.exec() runs an event loop, in which a refresh can rebuild lines_.
  const uint16_t address = lines_[static_cast<size_t>(i)].address;
  set_current(address);
  QMenu menu(this);
  QAction* run = menu.addAction(tr("Run to here"));
  QAction* bp = menu.addAction(has_breakpoint && has_breakpoint(address) ? tr("Clear breakpoint")
                                                                         : tr("Set breakpoint"));
  QAction* chosen = menu.exec(e->globalPos());
  if (chosen == run) emit run_to_requested(address);
  if (chosen == bp) emit margin_clicked(address);
}

// Moves by instructions, not by lines on the page, so labels passed on the way are not counted.
void DisassemblyView::scroll_lines(int n) {
  for (; n > 0; --n) top_ = static_cast<uint16_t>(top_ + instruction_length(emulator_.peek(top_)));
  for (; n < 0; ++n) top_ = previous_instruction(emulator_.machine(), top_);
  layout_lines();
  update();
}

void DisassemblyView::wheelEvent(QWheelEvent* e) {
  scroll_lines(e->angleDelta().y() > 0 ? -3 : 3);
}

void DisassemblyView::keyPressEvent(QKeyEvent* e) {
  // Two less than the lines of a page, so 20 lines scroll by 18 instructions; without labels two
  // of the old lines stay in view.
  const int page = std::max(1, static_cast<int>(lines_.size()) - 2);
  switch (e->key()) {
    case Qt::Key_Up: scroll_lines(-1); break;
    case Qt::Key_Down: scroll_lines(1); break;
    case Qt::Key_PageUp: scroll_lines(-page); break;
    case Qt::Key_PageDown: scroll_lines(page); break;
    default: QWidget::keyPressEvent(e);
  }
}

void DisassemblyView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layout_lines();
}

}  // namespace zemtar
