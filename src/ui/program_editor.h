// Machine › Program editor…: a window of its own that holds a source for the machine's
// assembler. Line numbers and breakpoints in a margin, the source highlighted, Open and Save,
// the errors under the text (a click goes to the line), and Run: assemble, load and run, the
// breakpoints of its lines moved to where the lines now are.
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/asm/assembler.h"
#include "core/emulator/emulator.h"

class QAction;
class QLabel;
class QListWidget;
class QFileDialog;
class QMessageBox;

namespace zemtar {

// Where the editor's frame goes on a screen's free room (empty: no screen known): clear of the
// main window's frame and the debugger's (empty: none), as large as the room allows between
// wanted and least, near the main window; where nothing that large is clear, beside the main
// window.
QRect program_editor_place(const QRect& main, const QRect& debugger, const QSize& wanted,
                           const QSize& least, const QRect& screen);

// Mnemonics and directives, labels, numbers, strings and comments, each in a colour.
class AsmHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  enum class Kind { kMnemonic, kLabel, kNumber, kString, kComment };
  explicit AsmHighlighter(QTextDocument* document);
  QTextCharFormat format_of(Kind kind) const;

 protected:
  void highlightBlock(const QString& text) override;
};

// The text with its margin: line numbers, the breakpoint dots, the PC's line.
class SourceEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit SourceEdit(QWidget* parent = nullptr);

  int margin_width() const;
  // The margin, and where line (from 1) is in it; empty when off the page.
  QWidget* margin() const { return margin_; }
  QRect margin_rect(int line) const;
  void paint_margin(QPaintEvent* e);
  void margin_pressed(QMouseEvent* e);

  std::function<bool(int)> has_breakpoint;  // by line, from 1
  std::function<void(int)> margin_clicked;
  int pc_line = 0;  // 0: none

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* margin_ = nullptr;
};

class ProgramEditor : public QWidget {
  Q_OBJECT

 public:
  explicit ProgramEditor(Emulator& emulator, QWidget* parent = nullptr);

  // Loads what Run assembled, as the main window loads a file: (the result, the name it goes
  // by). IoError when the machine refuses it.
  std::function<void(const AsmResult&, const std::string&)> load_program;
  // Then runs it: out of a pause, on from where the debugger held the machine. Called once the
  // breakpoints of its lines are where the lines now are.
  std::function<void()> start_program;
  // Runs a handler that may raise IoError, showing it as the main window does.
  std::function<void(const std::function<void()>&)> guard;
  // The dialogs' loops, the main window's seams.
  std::function<QString(QFileDialog&)> open_dialog_runner;
  std::function<QString(QFileDialog&)> save_dialog_runner;
  std::function<void(QMessageBox&)> message_box_runner;

  // Reads a source into the editor; IoError when it cannot be read.
  void open_file(const QString& path);
  // Asks first when the text has changes not saved; nothing happens unless they may go.
  void open();
  // Before the window closes or the program exits: changes not saved are saved, discarded (the
  // text goes back to what was last saved) or kept with the window, as the user answers. False:
  // stay (Cancel, or a save that did not happen).
  bool may_close();
  // Atomic writes; save() asks for a name when the text has none. False when cancelled.
  bool save();
  bool save_as();
  // Assembles the text, and when it assembled loads and runs it; false with the errors listed.
  bool run();

  // The file the text belongs to (empty: none yet), and the name the assembler gives it.
  const QString& file_name() const { return file_; }
  std::string source_name() const;
  // Breakpoints by line (from 1): the debugger's at the line's address once it is assembled,
  // and kept with the line (they move as lines are added above) until the next Run.
  bool has_line_breakpoint(int line) const;
  void toggle_line_breakpoint(int line);
  std::vector<int> breakpoint_lines() const;
  // The line the last Run put at address (0: none of this text's).
  int line_of_address(uint16_t address) const;
  void go_to_line(int line, int column = 1);
  // The line the debugger holds PC at, marked in the margin (0: none).
  void show_pc_line(int line);

  // The parts, for the tests.
  SourceEdit* text() const { return edit_; }
  QListWidget* error_list() const { return errors_; }
  QLabel* status_label() const { return status_; }
  QAction* action_run() const { return run_; }
  QAction* action_open() const { return open_; }
  QAction* action_save() const { return save_; }
  QAction* action_save_as() const { return save_as_; }
  const std::optional<AsmResult>& last_result() const { return result_; }

 signals:
  void ran();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void retranslate();
  // Save, Discard or Cancel for changes not saved; true when they are saved or may go.
  bool settle_changes(bool discard_reverts);
  void show_errors(const AsmResult& result);
  void sync_title();
  void error_chosen(int row);
  std::string encoded_file() const;

  Emulator& emulator_;
  SourceEdit* edit_ = nullptr;
  AsmHighlighter* highlighter_ = nullptr;
  QListWidget* errors_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* errors_title_ = nullptr;
  QAction* open_ = nullptr;
  QAction* save_ = nullptr;
  QAction* save_as_ = nullptr;
  QAction* run_ = nullptr;
  QString file_;
  QString saved_text_;  // the text as last opened or saved
  std::optional<AsmResult> result_;
  QString last_folder_;
};

}  // namespace zemtar
