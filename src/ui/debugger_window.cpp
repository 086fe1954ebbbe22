/*
 * Builds the window that shows an Emulator's state and drives its debugger. The forward steps and
 * Continue act on a stopped machine: they run it on and hand the reason it stopped to ran(), which
 * passes a stop to machine_stopped() and otherwise just refreshes. refresh() reads the state from
 * the emulator again for the panels, and was_stopped_ tells it whether a stop is new and the
 * listing must scroll to PC. Edits go straight into the emulator and then through edited(), which
 * redraws the picture. Large symbol files are read on a pool thread and come back to the interface
 * thread in symbols_read().
 */
#include "debugger_window.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

#include "core/base/io_error.h"
#include "core/cpu/disasm.h"
#include "core/debug/debugger.h"
#include "core/debug/symbols.h"
#include "debugger_panels.h"
#include "error_text.h"
#include "file_names.h"

namespace zemtar {

namespace {

// Read at once below this size, which takes well under a frame; larger files are read off the
// interface thread.
constexpr off_t kSymbolsReadAtOnce = 256 << 10;

}  // namespace

using debugger_panels::fixed_font;
using debugger_panels::hex;

DebuggerWindow::DebuggerWindow(Emulator& emulator, QWidget* parent)
    : QWidget(parent, Qt::Window), emulator_(emulator) {
  setObjectName(QStringLiteral("DebuggerWindow"));
  setWindowTitle(tr("Zemtar Debugger"));
  // Closing only hides the window: its owner keeps the pointer and shows the same window again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // First, because the toolbar below is filled from the actions made here.
  make_actions();
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("DebuggerToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* a : {break_, continue_, step_, step_over_, step_line_, step_out_})
    bar->addAction(a);
  bar->addSeparator();
  for (QAction* a : {step_back_, run_back_}) bar->addAction(a);
  bar->addSeparator();
  load_action_ = bar->addAction(tr("Load symbols…"));
  connect(load_action_, &QAction::triggered, this, [this] { load_symbols(); });

  disassembly_ = new DisassemblyView(emulator_, this);
  disassembly_->has_breakpoint = [this](uint16_t a) { return has_breakpoint(a); };
  connect(disassembly_, &DisassemblyView::margin_clicked, this,
          [this](uint16_t a) { toggle_breakpoint(a); });
  connect(disassembly_, &DisassemblyView::run_to_requested, this,
          [this](uint16_t a) { run_to(a); });
  goto_ = new QLineEdit(this);
  goto_->setObjectName(QStringLiteral("GotoAddress"));
  goto_->setPlaceholderText(tr("Address, label or PC"));
  connect(goto_, &QLineEdit::returnPressed, this, [this] {
    const std::string text = goto_->text().trimmed().toStdString();
    // PC is looked for before labels and numbers; follow() scrolls only when it is off the page or
    // near its end.
    if (text == "PC" || text == "pc") return disassembly_->follow(emulator_.registers().pc);
    if (const auto a = parse_address(text, &emulator_.symbols())) {
      // The address becomes the selected line as well, so the shortcuts for a breakpoint and for
      // running to here act on it. Text that cannot be parsed changes nothing.
      disassembly_->set_top(*a);
      disassembly_->set_current(*a);
    }
  });
  auto* code = new QWidget(this);
  auto* code_layout = new QVBoxLayout(code);
  code_layout->setContentsMargins(0, 0, 0, 0);
  auto* goto_row = new QHBoxLayout;
  goto_row->addWidget(new QLabel(tr("Go to:"), this));
  goto_row->addWidget(goto_);
  code_layout->addLayout(goto_row);
  // The source of a program that came from one, beside its disassembly.
  auto* code_split = new QSplitter(Qt::Horizontal, this);
  code_split->addWidget(disassembly_);
  code_split->addWidget(make_source());
  code_layout->addWidget(code_split, 1);

  auto* right = new QWidget(this);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->addWidget(make_registers());
  right_layout->addWidget(make_side_lists(), 1);

  auto* top = new QSplitter(Qt::Horizontal, this);
  top->addWidget(code);
  top->addWidget(right);
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);

  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("State"));
  counts_ = new QLabel(this);
  counts_->setObjectName(QStringLiteral("Counts"));
  symbols_label_ = new QLabel(this);
  auto* status = new QHBoxLayout;
  status->addWidget(state_, 1);
  status->addWidget(symbols_label_);
  status->addWidget(counts_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(bar);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(top);
  split->addWidget(make_memory());
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  layout->addLayout(status);

  // While the machine runs the view follows it a few times a second; a stop shows at once.
  refresh_timer_ = new QTimer(this);
  refresh_timer_->setInterval(200);
  // A hidden window costs no refreshes; open_debugger() refreshes it when it is shown again.
  connect(refresh_timer_, &QTimer::timeout, this, [this] {
    if (isVisible()) refresh();
  });
  refresh_timer_->start();

  resize(900, 720);
  // With was_stopped_ already true for a stopped machine, refresh() would leave the page alone, so
  // the first scroll to PC is done here.
  was_stopped_ = stopped();
  disassembly_->follow(emulator_.registers().pc);
  refresh();
}

void DebuggerWindow::make_actions() {
  auto make = [this](const char* name, const QString& text, const QList<QKeySequence>& keys,
                     auto handler) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    // The window's own keys: the main window has none, every key there is the machine's.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, handler);
    // An action's shortcut works only while the action belongs to a widget. toggle_ and
    // run_to_cursor_ are not on the toolbar, so this is what puts their keys to work.
    addAction(a);
    return a;
  };
  break_ = make("Break", tr("Break"),
                {QKeySequence(Qt::Key_Pause), QKeySequence(Qt::CTRL | Qt::Key_Pause)},
                [this] { break_now(); });
  continue_ =
      make("Continue", tr("Continue"), {QKeySequence(Qt::Key_F5)}, [this] { continue_run(); });
  step_ = make("Step", tr("Step"), {QKeySequence(Qt::Key_F11)}, [this] { step(); });
  step_over_ =
      make("StepOver", tr("Step over"), {QKeySequence(Qt::Key_F10)}, [this] { step_over(); });
  step_out_ = make("StepOut", tr("Step out"), {QKeySequence(Qt::SHIFT | Qt::Key_F11)},
                   [this] { step_out(); });
  step_line_ = make("StepLine", tr("Step over a line"), {QKeySequence(Qt::ALT | Qt::Key_F10)},
                    [this] { step_line(); });
  // Back through the machine's history: to the instruction before, or to the last point a
  // breakpoint or a watch would have stopped it.
  step_back_ = make("StepBack", tr("Step back"), {QKeySequence(Qt::CTRL | Qt::Key_F11)},
                    [this] { step_back(); });
  run_back_ = make("RunBack", tr("Run back"), {QKeySequence(Qt::CTRL | Qt::Key_F5)},
                   [this] { run_back(); });
  toggle_ = make("ToggleBreakpoint", tr("Toggle breakpoint"), {QKeySequence(Qt::Key_F9)},
                 [this] { toggle_breakpoint(disassembly_->current()); });
  run_to_cursor_ = make("RunToCursor", tr("Run to here"), {QKeySequence(Qt::CTRL | Qt::Key_F10)},
                        [this] { run_to(disassembly_->current()); });
  for (QAction* a :
       {break_, continue_, step_, step_over_, step_line_, step_out_, step_back_, run_back_}) {
    // shortcut() gives the first of the keys: Break, which has two, names Pause alone.
    if (!a->shortcut().isEmpty())
      a->setToolTip(a->text() + " (" + a->shortcut().toString(QKeySequence::NativeText) + ')');
  }
}

QWidget* DebuggerWindow::make_side_lists() {
  auto* w = new QWidget(this);
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* stack_box = new QGroupBox(tr("Stack"), this);
  auto* sl = new QVBoxLayout(stack_box);
  stack_ = new QListWidget(this);
  stack_->setObjectName(QStringLiteral("Stack"));
  stack_->setFont(fixed_font());
  sl->addWidget(stack_);
  layout->addWidget(stack_box);

  auto* bp_box = new QGroupBox(tr("Breakpoints and watches"), this);
  auto* bl = new QVBoxLayout(bp_box);
  breakpoints_ = new QListWidget(this);
  breakpoints_->setObjectName(QStringLiteral("Breakpoints"));
  breakpoints_->setFont(fixed_font());
  bl->addWidget(breakpoints_);
  breakpoint_field_ = new QLineEdit(this);
  breakpoint_field_->setObjectName(QStringLiteral("BreakpointAddress"));
  breakpoint_field_->setPlaceholderText(tr("Address, label or range (4000-40FF)"));
  connect(breakpoint_field_, &QLineEdit::returnPressed, this,
          [this] { add_breakpoint_from_field(); });
  bl->addWidget(breakpoint_field_);
  auto* buttons = new QGridLayout;
  auto* add = new QPushButton(tr("Break at"), this);
  add->setObjectName(QStringLiteral("AddBreakpoint"));
  connect(add, &QPushButton::clicked, this, [this] { add_breakpoint_from_field(); });
  auto* writes = new QPushButton(tr("Watch writes"), this);
  writes->setObjectName(QStringLiteral("AddWriteWatch"));
  connect(writes, &QPushButton::clicked, this, [this] { add_watch_from_field(WatchKind::kWrite); });
  auto* reads = new QPushButton(tr("Watch reads"), this);
  reads->setObjectName(QStringLiteral("AddReadWatch"));
  connect(reads, &QPushButton::clicked, this, [this] { add_watch_from_field(WatchKind::kRead); });
  auto* remove = new QPushButton(tr("Remove"), this);
  remove->setObjectName(QStringLiteral("RemoveBreakpoint"));
  connect(remove, &QPushButton::clicked, this, [this] { remove_selected_breakpoint(); });
  buttons->addWidget(add, 0, 0);
  buttons->addWidget(remove, 0, 1);
  buttons->addWidget(writes, 1, 0);
  buttons->addWidget(reads, 1, 1);
  bl->addLayout(buttons);
  layout->addWidget(bp_box, 1);
  return w;
}

// Lists the breakpoints and watches the core holds. Each row carries kind, first and last address
// for remove_selected_breakpoint(), with kind 0 for a breakpoint, 1 for a write watch and 2 for a
// read watch. A write watch on 4000 to 40FF carries 1, 4000, 40FF.
void DebuggerWindow::show_breakpoints() {
  // Rebuilt only when something changed, so a selection survives the refreshes.
  QStringList texts;
  QList<QVariant> data;
  for (uint16_t a : breakpoints()) {
    texts << tr("break  ") + hex_name(a);
    data << QVariant(QList<QVariant>{0, a, a});
  }
  for (const Watch& w : emulator_.debugger().watches()) {
    const bool write = w.kind == WatchKind::kWrite;
    texts << (write ? tr("write  ") : tr("read   ")) + hex_name(w.first) +
                 (w.last != w.first ? QStringLiteral("-") + hex(w.last, 4) : QString());
    data << QVariant(QList<QVariant>{write ? 1 : 2, w.first, w.last});
  }
  // The texts hold the kind and the addresses, so equal texts mean equal data. They hold labels
  // too, so newly loaded symbols can rebuild the list.
  bool same = texts.size() == breakpoints_->count();
  for (int i = 0; same && i < texts.size(); ++i) same = breakpoints_->item(i)->text() == texts[i];
  if (same) return;
  breakpoints_->clear();
  for (int i = 0; i < texts.size(); ++i) {
    auto* item = new QListWidgetItem(texts[i], breakpoints_);
    item->setData(Qt::UserRole, data[i]);
  }
}

namespace {

// The core's names of the reasons, in the interface's language.
QString reason_text(StopReason reason) {
  return DebuggerWindow::tr(stop_reason_name(reason));
}

}  // namespace

// PC says where the machine stands now; the address in last_stop() is that of the watched access
// or the port, and is shown only for those reasons.
QString DebuggerWindow::stop_text() const {
  const Stop& s = emulator_.debugger().last_stop();
  QString text = tr("Stopped at ") + hex_name(emulator_.registers().pc);
  if (s.reason == StopReason::kNone) return text;
  text += QStringLiteral(": ") + reason_text(s.reason);
  switch (s.reason) {
    case StopReason::kWatchRead:
    case StopReason::kWatchWrite:
      text += tr(" at %1 (%2)").arg(hex_name(s.address), hex(s.value, 2));
      break;
    case StopReason::kPortIn:
    case StopReason::kPortOut: text += tr(" port %1").arg(hex(s.address, 2)); break;
    default: break;
  }
  return text;
}

void DebuggerWindow::edited() {
  // A byte of video memory or the palette latch may have changed: the picture follows.
  emulator_.draw();
  emit machine_changed();
}

// Four hex digits, followed by the label when the symbol table has one for this address.
QString DebuggerWindow::hex_name(uint16_t address) const {
  const std::string* name = emulator_.symbols().name_at(address);
  return name ? hex(address, 4) + ' ' + QString::fromStdString(*name) : hex(address, 4);
}

// Called on each refresh with whether the machine is stopped. Break is the one action with the
// opposite sense, and the two that go back also need a history. toggle_ is left out, as
// breakpoints may change while the machine runs.
void DebuggerWindow::edits_allowed(bool allowed) {
  for (QLineEdit* f : registers_) f->setReadOnly(!allowed);
  for (QLineEdit* f : latches_) f->setReadOnly(!allowed);
  for (QCheckBox* b : flags_) b->setEnabled(allowed);
  all_ram_->setEnabled(allowed);
  memory_->setEditTriggers(allowed ? QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
  break_->setEnabled(!allowed);
  for (QAction* a : {continue_, step_, step_over_, step_line_, step_out_, run_to_cursor_})
    a->setEnabled(allowed);
  for (QAction* a : {step_back_, run_back_}) a->setEnabled(allowed && emulator_.time().history());
}

// Shows the emulator's state afresh in the panels; the timer, the edit handlers and the run
// control all end here. What one call leaves for the next is was_stopped_, which tells a fresh
// stop from one already shown.
void DebuggerWindow::refresh() {
  const bool is_stopped = stopped();
  const Registers r = emulator_.registers();
  edits_allowed(is_stopped);
  show_registers(r, is_stopped);

  stack_->clear();
  for (int i = 0; i < 8; ++i) {
    // Eight words from SP upwards, low byte first: 34 at the lower address and 12 above it make
    // 1234. The casts wrap past FFFF, so with SP at FFFE the second word is read at 0000.
    const uint16_t at = static_cast<uint16_t>(r.sp + 2 * i);
    const uint16_t word = static_cast<uint16_t>(emulator_.peek(at) |
                                                emulator_.peek(static_cast<uint16_t>(at + 1)) << 8);
    stack_->addItem(hex(at, 4) + "  " + hex_name(word));
  }

  if (is_stopped) {
    // Only a fresh stop scrolls to PC, so a page the user has scrolled while stopped stays put.
    // While the machine runs the page follows PC at each refresh.
    if (!was_stopped_) disassembly_->follow(r.pc);
    disassembly_->pc_mark = r.pc;
  } else {
    disassembly_->follow(r.pc);
  }
  disassembly_->update();
  show_source(r.pc, is_stopped);
  // Not under a cell editor the user is typing in.
  QWidget* focus = QApplication::focusWidget();
  if (!(focus && focus != memory_ && memory_->isAncestorOf(focus))) show_memory();

  show_breakpoints();
  // A step over a line runs on through a pause until it reaches its line.
  state_->setText(is_stopped                                         ? stop_text()
                  : emulator_.paused() && !emulator_.stepping_line() ? tr("Paused")
                                                                     : tr("Running"));
  counts_->setText(
      tr("Frames: %1   T-states: %2").arg(emulator_.frames_run()).arg(emulator_.total_cycles()));
  symbols_label_->setText(loading_symbols_ ? tr("Reading symbols…  ")
                                           : tr("%1 symbols  ").arg(emulator_.symbols().size()));
  // Set last, since the scrolling above needs the value from the call before.
  was_stopped_ = is_stopped;
}

void DebuggerWindow::add_breakpoint_from_field() {
  const auto a = parse_address(breakpoint_field_->text().toStdString(), &emulator_.symbols());
  if (!a) {
    breakpoint_field_->selectAll();
    return;
  }
  // Adding is not toggling: an address that already has a breakpoint keeps it.
  if (!has_breakpoint(*a)) toggle_breakpoint(*a);
  breakpoint_field_->clear();
}

void DebuggerWindow::add_watch_from_field(WatchKind kind) {
  // "FIRST-LAST" (split at the first dash, as zemtar-headless does; a range may wrap past
  // FFFF) or one address; a label may stand for either end.
  const auto range =
      parse_address_range(breakpoint_field_->text().toStdString(), &emulator_.symbols());
  if (!range) {
    breakpoint_field_->selectAll();
    return;
  }
  emulator_.debugger().add_watch(kind, range->first, range->second);
  breakpoint_field_->clear();
  refresh();
}

void DebuggerWindow::remove_selected_breakpoint() {
  const QListWidgetItem* item = breakpoints_->currentItem();
  if (!item) return;
  const QList<QVariant> v = item->data(Qt::UserRole).toList();
  // Kind, first and last, as show_breakpoints() stored them; the default case below is kind 2, the
  // read watch.
  if (v.size() != 3) return;
  const uint16_t first = static_cast<uint16_t>(v[1].toUInt());
  const uint16_t last = static_cast<uint16_t>(v[2].toUInt());
  switch (v[0].toInt()) {
    case 0: emulator_.debugger().set_breakpoint(first, false); break;
    case 1: emulator_.debugger().remove_watch(WatchKind::kWrite, first, last); break;
    default: emulator_.debugger().remove_watch(WatchKind::kRead, first, last); break;
  }
  disassembly_->update();
  refresh();
}

void DebuggerWindow::load_symbols() {
  const QString name = QFileDialog::getOpenFileName(this, tr("Load symbols"), QString(),
                                                    tr("Symbols (*.sym *.lst);;All files (*)"));
  if (name.isEmpty()) return;
  add_symbols(encode_file_name(name), false);
}

void DebuggerWindow::add_symbols(const std::string& path, bool optional) {
  // A second request during a background read is dropped. Both would start from a copy of the same
  // table, and the one to finish last would replace the other's names.
  if (loading_symbols_) return;
  // The names held and the file's, in a table of their own that then takes their place.
  auto read = [path, optional](SymbolTable& table) -> std::optional<IoError> {
    // The error is returned as a value because this may run on a pool thread, where an exception
    // could not reach the interface.
    try {
      if (optional)
        table.load_optional_file(path);
      else
        table.load_file(path);
    } catch (const IoError& e) {
      return e;
    }
    return std::nullopt;
  };
  struct stat st {};
  // If stat() fails the file does not count as large, and the read on this thread finds out what
  // is wrong. The limit is 262144 bytes, and a file of just that size is still read at once.
  const bool large =
      ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kSymbolsReadAtOnce;
  if (!large) {
    // Work is done on a copy, so a read that fails halfway leaves the emulator's table as it was.
    SymbolTable table = emulator_.symbols();
    const std::optional<IoError> error = read(table);
    symbols_read(std::move(table), error);
    return;
  }
  loading_symbols_ = true;
  load_action_->setEnabled(false);
  refresh();
  // The task has its own copy of the table and does not touch the emulator. Its result is queued
  // to qApp, not to this window, since the window may be gone by then; self is looked at only
  // there, on the interface thread, and is null in that case.
  QThreadPool::globalInstance()->start(
      [self = QPointer<DebuggerWindow>(this), read, table = emulator_.symbols()]() mutable {
        std::optional<IoError> error = read(table);
        QMetaObject::invokeMethod(
            qApp,
            [self, table = std::move(table), error]() mutable {
              if (self) self->symbols_read(std::move(table), error);
            },
            Qt::QueuedConnection);
      });
}

// The common end of both ways of reading, on the interface thread. table is taken over only when
// there was no error.
void DebuggerWindow::symbols_read(SymbolTable table, const std::optional<IoError>& error) {
  loading_symbols_ = false;
  load_action_->setEnabled(true);
  const auto apply = [&] {
    // Thrown here so that guard gets it like an exception from any other handler; without a guard
    // it is caught below and shown in the status line.
    if (error) throw *error;
    emulator_.set_symbols(std::move(table));
  };
  if (guard) {
    guard(apply);
  } else {
    try {
      apply();
    } catch (const IoError& e) {
      QString text = error_text(e);
      if (!e.path().empty())
        text += QStringLiteral(": ") + QFile::decodeName(QByteArray::fromStdString(e.path()));
      symbols_label_->setText(text + '.');
      return;
    }
  }
  // Setting the same top again lays the page out anew: the label lines come from the symbol table,
  // which may have just changed.
  disassembly_->set_top(disassembly_->top());
  refresh();
}

void DebuggerWindow::closeEvent(QCloseEvent* e) {
  // Closing the debugger ends the session: nothing stays armed to stop a machine whose
  // debugger is out of sight, and the run goes back to the normal interpreter.
  Debugger& d = emulator_.debugger();
  d.clear_breakpoints();
  d.clear_watches();
  d.clear_port_watches();
  d.cancel_steps();
  // After the clearing, since a breakpoint still set could stop this run as well. A machine left
  // inside its frame would stay stopped with no window to continue it.
  if (stopped()) ran(emulator_.continue_frame());
  QWidget::closeEvent(e);
}

}  // namespace zemtar

namespace zemtar {

// ---- Run control: the core's debugger, through the Emulator ----

bool DebuggerWindow::stopped() const {
  // A run the debugger stopped stands inside its frame until Continue or a step.
  return emulator_.frame_interrupted();
}

void DebuggerWindow::ran(StopReason reason) {
  if (reason != StopReason::kNone) {
    machine_stopped();
    return;
  }
  // The frame ran to its end (a step that leaves it goes on in the frame ticks).
  emit machine_changed();
  refresh();
}

// Also called by the main window when the machine stops in its care, and by the steps back, which
// run no frame.
void DebuggerWindow::machine_stopped() {
  // The picture as it is at this instruction, not at the end of the last frame.
  emulator_.draw();
  // Before refresh(), which paints the marks worked out here.
  note_changes_since_last_stop(emulator_.registers());
  was_stopped_ = false;  // scroll to PC again
  if (!isVisible()) show();
  refresh();
  emit machine_changed();
}

void DebuggerWindow::break_now() {
  if (stopped()) return;
  // Request first, then run: stopped() is true only inside an interrupted frame, so the machine
  // has to enter one in order to stop.
  emulator_.debugger().request_break();
  ran(emulator_.continue_frame());
}

void DebuggerWindow::continue_run() {
  if (!stopped()) return;
  ran(emulator_.continue_frame());
}

void DebuggerWindow::step() {
  if (!stopped()) return;
  // This arms the step only; the machine moves in continue_frame(), which returns why it stopped.
  emulator_.debugger().step();
  ran(emulator_.continue_frame());
}

void DebuggerWindow::step_back() {
  if (!stopped()) return;
  // The history moves the machine itself, so no frame is run and ran() is not used.
  const bool went = emulator_.time().step_back(1);
  machine_stopped();
  // After machine_stopped(), whose refresh writes the state text itself.
  if (!went) state_->setText(tr("The history reaches no further back"));
}

void DebuggerWindow::run_back() {
  if (!stopped()) return;
  const bool went = emulator_.time().run_back();
  machine_stopped();
  if (!went) state_->setText(tr("No earlier stop in the history"));
}

void DebuggerWindow::step_over() {
  if (!stopped()) return;
  emulator_.debugger().step_over(emulator_.machine());
  ran(emulator_.continue_frame());
}

void DebuggerWindow::step_out() {
  if (!stopped()) return;
  emulator_.debugger().step_out(emulator_.machine());
  ran(emulator_.continue_frame());
}

void DebuggerWindow::run_to(uint16_t address) {
  // Unlike the steps, this may be asked for while the machine runs.
  emulator_.debugger().run_to(address);
  // A running machine stops there in a frame tick of its own.
  if (stopped()) ran(emulator_.continue_frame());
}

void DebuggerWindow::toggle_breakpoint(uint16_t address) {
  Debugger& d = emulator_.debugger();
  // The core holds the breakpoints and the margin asks for them while painting, so there is no
  // copy here to keep in step.
  d.set_breakpoint(address, !d.breakpoint(address));
  disassembly_->update();
  refresh();
}

bool DebuggerWindow::has_breakpoint(uint16_t address) const {
  return emulator_.debugger().breakpoint(address);
}

std::vector<uint16_t> DebuggerWindow::breakpoints() const {
  return emulator_.debugger().breakpoints();
}

}  // namespace zemtar
