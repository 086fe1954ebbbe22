// Machine › Debugger…: a window of its own beside the main window, with its own focus and
// keys. Registers, flags, latches and memory mode; a disassembly that follows PC, with the
// breakpoints in its margin; a memory view; the stack; breakpoints and watches; the counts.
// Everything it changes goes through the Emulator's small edit functions, and only while
// the machine is stopped.
#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "debugger_disassembly.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QScrollBar;
class QTableWidget;
class QTimer;

namespace zemtar {

class DebuggerWindow : public QWidget {
  Q_OBJECT

 public:
  explicit DebuggerWindow(Emulator& emulator, QWidget* parent = nullptr);
  // The least size it is placed at: its panels scroll below it, and a smaller one shows too
  // little of each.
  QSize least_size() const { return QSize(560, 400).expandedTo(minimumSizeHint()); }

  // What a window made again (in another language) takes over from the one it replaces: the
  // marks of what the last stop changed, the size and the panels' division.
  struct Kept {
    std::optional<Registers> last_stop;
    uint32_t changed_registers = 0, changed_flags = 0;
    bool backward = false;
    QString note;
    QSize size;
    QList<QByteArray> splitters;
  };
  Kept kept() const;
  void take_over(const Kept& k);

  // ---- Run control ----
  bool stopped() const;
  void break_now();
  void continue_run();
  void step();
  void step_over();
  void step_out();
  // On to another source line, over calls, for a program that came from a source (else one
  // instruction, as Step over).
  void step_line();
  // Back through the history (nothing kept: the machine stays).
  void step_back();
  void run_back();
  void run_to(uint16_t address);
  void toggle_breakpoint(uint16_t address);
  bool has_breakpoint(uint16_t address) const;
  std::vector<uint16_t> breakpoints() const;

  // Everything shown, from the machine as it is now.
  void refresh();
  // The main window's run (a frame tick, a key press) stopped: show where.
  void machine_stopped();

  // Runs a handler that may raise IoError, showing the error as the main window does; without
  // it, errors show in the status line.
  std::function<void(const std::function<void()>&)> guard;

  // Adds the names of a symbol file to those held; optional: a missing file is no error. A
  // large file is read off the interface thread, the picture running on meanwhile, and its
  // names come once it is read.
  void add_symbols(const std::string& path, bool optional);
  bool loading_symbols() const { return loading_symbols_; }

  // The parts, for the tests.
  DisassemblyView* disassembly() const { return disassembly_; }
  QLineEdit* register_field(Reg reg) const { return registers_[static_cast<int>(reg)]; }
  QCheckBox* flag_box(int bit) const { return flags_[bit]; }
  // Whether a register or a flag changed from the stop before this one (it is then marked).
  bool register_changed(Reg reg) const { return (changed_registers_ >> static_cast<int>(reg)) & 1; }
  bool flag_changed(int bit) const { return (changed_flags_ >> bit) & 1; }
  QLineEdit* memory_address() const { return memory_address_; }
  QComboBox* memory_source() const { return memory_source_; }
  QTableWidget* memory_table() const { return memory_; }
  QListWidget* stack_list() const { return stack_; }
  QListWidget* breakpoint_list() const { return breakpoints_; }
  QLabel* state_label() const { return state_; }
  QLabel* counts_label() const { return counts_; }
  QAction* action_break() const { return break_; }
  QAction* action_continue() const { return continue_; }
  QAction* action_step() const { return step_; }
  QAction* action_step_over() const { return step_over_; }
  QAction* action_step_out() const { return step_out_; }
  QAction* action_step_back() const { return step_back_; }
  QAction* action_run_back() const { return run_back_; }
  QAction* action_step_line() const { return step_line_; }
  // The source beside the disassembly: the file and line of PC, and the text, PC's line marked.
  QLabel* source_label() const { return source_label_; }
  QPlainTextEdit* source_view() const { return source_; }
  // The line marked there (0: none).
  int source_line_shown() const { return source_line_shown_; }

 signals:
  // The machine was changed here (an edit, a step): the main window redraws.
  void machine_changed();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  // The panels: registers, flags and latches (debugger_registers.cpp); memory
  // (debugger_memory.cpp); the disassembly is a DisassemblyView (debugger_disassembly.cpp).
  QWidget* make_registers();
  void show_registers(const Registers& r, bool is_stopped);
  // At a stop: what differs from the registers at the stop before.
  void note_changes_since_last_stop(const Registers& r);
  QWidget* make_memory();
  QWidget* make_side_lists();
  // The source panel and the line step (debugger_source.cpp).
  QWidget* make_source();
  void show_source(uint16_t pc, bool is_stopped);
  void make_actions();
  void show_memory();
  void memory_edited(int row, int column);
  void add_breakpoint_from_field();
  void remove_selected_breakpoint();
  void load_symbols();
  void symbols_read(SymbolTable table, const std::optional<IoError>& error);
  void edits_allowed(bool allowed);
  void ran(StopReason reason);
  void edited();
  void add_watch_from_field(WatchKind kind);
  QString hex_name(uint16_t address) const;
  void show_breakpoints();
  QString stop_text() const;

  Emulator& emulator_;
  DisassemblyView* disassembly_ = nullptr;
  QLineEdit* goto_ = nullptr;
  QLineEdit* registers_[10] = {};
  QCheckBox* flags_[8] = {};
  std::optional<Registers> last_stop_;
  uint32_t changed_registers_ = 0;  // bit per Reg
  uint32_t changed_flags_ = 0;      // bit per bit of F
  QLineEdit* latches_[8] = {};
  QCheckBox* all_ram_ = nullptr;
  QLineEdit* memory_address_ = nullptr;
  QComboBox* memory_source_ = nullptr;
  QTableWidget* memory_ = nullptr;
  QScrollBar* memory_scroll_ = nullptr;
  QListWidget* stack_ = nullptr;
  QListWidget* breakpoints_ = nullptr;
  QLineEdit* breakpoint_field_ = nullptr;
  QLabel* state_ = nullptr;
  QLabel* counts_ = nullptr;
  QLabel* symbols_label_ = nullptr;
  QAction* load_action_ = nullptr;
  bool loading_symbols_ = false;
  QAction* break_ = nullptr;
  QAction* continue_ = nullptr;
  QAction* step_ = nullptr;
  QAction* step_over_ = nullptr;
  QAction* step_out_ = nullptr;
  QAction* step_back_ = nullptr;
  QAction* run_back_ = nullptr;
  QAction* step_line_ = nullptr;
  QWidget* source_box_ = nullptr;
  QLabel* source_label_ = nullptr;
  QPlainTextEdit* source_ = nullptr;
  std::string source_file_;
  int source_line_shown_ = 0;
  QAction* toggle_ = nullptr;
  QAction* run_to_cursor_ = nullptr;
  QTimer* refresh_timer_ = nullptr;
  uint32_t memory_base_ = 0;
  bool filling_ = false;  // the memory table is being filled, not edited
  bool was_stopped_ = false;
  // The last command went back a step; what it could not do, shown with the stop.
  bool backward_ = false;
  QString note_;
};

}  // namespace zemtar
