// The debugger's disassembly panel.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/emulator/emulator.h"

namespace zemtar {

// The listing: a margin (breakpoint dots and the PC mark), then address, bytes and text;
// the labels of the symbol table on lines of their own.
class DisassemblyView : public QWidget {
  Q_OBJECT

 public:
  struct Line {
    uint16_t address;
    bool label;  // a "NAME:" line above the instruction at address
  };

  explicit DisassemblyView(const Emulator& emulator, QWidget* parent = nullptr);

  // The first line shows address; follow() scrolls only when pc is off the page.
  void set_top(uint16_t address);
  void follow(uint16_t pc);
  uint16_t top() const { return top_; }
  uint16_t current() const { return current_; }
  void set_current(uint16_t address);
  // What is on the page now, line by line, and where a line's margin is: for the tests.
  const std::vector<Line>& lines() const { return lines_; }
  int line_of(uint16_t address) const;
  QRect margin_rect(int line) const;
  QString line_text(int line) const;

  std::function<bool(uint16_t)> has_breakpoint;
  uint16_t pc_mark = 0;

 signals:
  void margin_clicked(uint16_t address);
  void run_to_requested(uint16_t address);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void layout_lines();
  void scroll_lines(int n);
  int line_at(int y) const;
  int line_height() const;
  int margin_width() const;

  const Emulator& emulator_;
  uint16_t top_ = 0;
  uint16_t current_ = 0;
  std::vector<Line> lines_;
};

}  // namespace zemtar
