#include "debugger_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <optional>

#include "core/cpu/disasm.h"
#include "core/debug/debugger.h"
#include "core/io_error.h"

namespace zemtar {

namespace {

QFont fixed_font() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::Monospace);
  return f;
}

QString hex(uint32_t v, int digits) {
  return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

constexpr Reg kRegOrder[10] = {Reg::kA, Reg::kF, Reg::kB, Reg::kC,  Reg::kD,
                               Reg::kE, Reg::kH, Reg::kL, Reg::kSP, Reg::kPC};
constexpr const char* kRegNames[10] = {"A", "B", "C", "D", "E", "H", "L", "F", "SP", "PC"};
// F's bits from 7 down to 0, under the names of the flag masks.
constexpr const char* kFlagNames[8] = {"CY", "1", "P", "3", "AC", "5", "Z", "S"};
// The eight latches a port number can reach.
constexpr uint8_t kLatches[8] = {0xC0, 0xC1, 0xC2, 0xC3, 0xD0, 0xD1, 0xD2, 0xD3};

uint32_t register_value(const Registers& r, Reg reg) {
  switch (reg) {
    case Reg::kA: return r.a;
    case Reg::kB: return r.b;
    case Reg::kC: return r.c;
    case Reg::kD: return r.d;
    case Reg::kE: return r.e;
    case Reg::kH: return r.h;
    case Reg::kL: return r.l;
    case Reg::kF: return r.f;
    case Reg::kSP: return r.sp;
    case Reg::kPC: return r.pc;
  }
  return 0;
}

enum MemorySource { kProcessorView, kRawRam, kVideoRam };
constexpr int kMemoryRows = 8;

}  // namespace

// ---------------------------------------------------------------- DisassemblyView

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
    a = static_cast<uint16_t>(a + instruction_length(emulator_.peek(a)));
  }
}

int DisassemblyView::line_of(uint16_t address) const {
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
  const Disassembly d = disassemble(emulator_, l.address, &emulator_.symbols());
  QString bytes;
  for (int i = 0; i < d.length; ++i) bytes += hex(d.bytes[i], 2) + ' ';
  return hex(l.address, 4) + "  " + bytes.leftJustified(9, ' ') + ' ' +
         QString::fromLatin1(d.chars, d.text_length);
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
    if (!l.label && l.address == pc_mark) p.fillRect(m, y, width() - m, h, QColor(255, 240, 160));
    if (!l.label && has_breakpoint && has_breakpoint(l.address)) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor(200, 30, 30));
      p.setPen(Qt::NoPen);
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

// ---------------------------------------------------------------- DebuggerWindow

DebuggerWindow::DebuggerWindow(Emulator& emulator, QWidget* parent)
    : QWidget(parent, Qt::Window), emulator_(emulator) {
  setObjectName(QStringLiteral("DebuggerWindow"));
  setWindowTitle(tr("Zemtar Debugger"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  make_actions();
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("DebuggerToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* a : {break_, continue_, step_, step_over_, step_out_}) bar->addAction(a);
  bar->addSeparator();
  QAction* load = bar->addAction(tr("Load symbols…"));
  connect(load, &QAction::triggered, this, [this] { load_symbols(); });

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
    if (text == "PC" || text == "pc") return disassembly_->follow(emulator_.registers().pc);
    if (const auto a = parse_address(text, &emulator_.symbols())) {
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
  code_layout->addWidget(disassembly_, 1);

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
  connect(refresh_timer_, &QTimer::timeout, this, [this] {
    if (isVisible()) refresh();
  });
  refresh_timer_->start();

  resize(900, 720);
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
  toggle_ = make("ToggleBreakpoint", tr("Toggle breakpoint"), {QKeySequence(Qt::Key_F9)},
                 [this] { toggle_breakpoint(disassembly_->current()); });
  run_to_cursor_ = make("RunToCursor", tr("Run to here"), {QKeySequence(Qt::CTRL | Qt::Key_F10)},
                        [this] { run_to(disassembly_->current()); });
  for (QAction* a : {break_, continue_, step_, step_over_, step_out_}) {
    if (!a->shortcut().isEmpty())
      a->setToolTip(a->text() + " (" + a->shortcut().toString(QKeySequence::NativeText) + ')');
  }
}

QWidget* DebuggerWindow::make_registers() {
  auto* box = new QGroupBox(tr("Registers"), this);
  auto* grid = new QGridLayout(box);
  const QFont mono = fixed_font();
  for (int i = 0; i < 10; ++i) {
    const Reg reg = kRegOrder[i];
    const int index = static_cast<int>(reg);
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("Reg") + kRegNames[index]);
    field->setFont(mono);
    const bool wide = reg == Reg::kSP || reg == Reg::kPC;
    field->setMaxLength(wide ? 4 : 2);
    field->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    connect(field, &QLineEdit::editingFinished, this, [this, field, reg] {
      if (!stopped() || field->isReadOnly()) return;
      const auto v = parse_hex_address(field->text().toStdString());
      const uint32_t max = reg == Reg::kSP || reg == Reg::kPC ? 0xFFFF : 0xFF;
      if (v && *v <= max) {
        emulator_.set_register(reg, *v);
        if (reg == Reg::kPC) disassembly_->follow(*v);
        edited();
      }
      refresh();
    });
    registers_[index] = field;
    const int row = i / 2, col = (i % 2) * 2;
    grid->addWidget(new QLabel(kRegNames[index], this), row, col);
    grid->addWidget(field, row, col + 1);
  }
  auto* flags = new QHBoxLayout;
  for (int bit = 7; bit >= 0; --bit) {
    auto* b = new QCheckBox(kFlagNames[bit], this);
    b->setObjectName(QStringLiteral("Flag") + kFlagNames[bit]);
    connect(b, &QCheckBox::clicked, this, [this, bit](bool on) {
      if (!stopped()) return refresh();
      const uint8_t f = emulator_.registers().f;
      emulator_.set_register(Reg::kF, on ? f | (1u << bit) : f & ~(1u << bit));
      edited();
      refresh();
    });
    flags_[bit] = b;
    flags->addWidget(b);
  }
  grid->addLayout(flags, 5, 0, 1, 4);

  auto* latches = new QGridLayout;
  for (int i = 0; i < 8; ++i) {
    const uint8_t n = kLatches[i];
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("Latch") + hex(n, 2));
    field->setFont(mono);
    field->setMaxLength(2);
    field->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
    connect(field, &QLineEdit::editingFinished, this, [this, field, n] {
      if (!stopped() || field->isReadOnly()) return;
      const auto v = parse_hex_address(field->text().toStdString());
      if (v && *v <= 0xFF) {
        emulator_.set_latch(n, static_cast<uint8_t>(*v));
        edited();
      }
      refresh();
    });
    latches_[i] = field;
    latches->addWidget(new QLabel(hex(n, 2), this), i / 4, (i % 4) * 2);
    latches->addWidget(field, i / 4, (i % 4) * 2 + 1);
  }
  grid->addWidget(new QLabel(tr("Latches"), this), 6, 0, 1, 4);
  grid->addLayout(latches, 7, 0, 1, 4);
  all_ram_ = new QCheckBox(tr("All-RAM mode (latch C2 bit 1)"), this);
  all_ram_->setObjectName(QStringLiteral("AllRamMode"));
  connect(all_ram_, &QCheckBox::clicked, this, [this](bool on) {
    if (!stopped()) return refresh();
    const uint8_t v = emulator_.ports()[layout::kLatchMemory];
    emulator_.set_latch(layout::kLatchMemory,
                        on ? v | layout::kMemoryAllRamBit : v & ~layout::kMemoryAllRamBit);
    edited();
    refresh();
  });
  grid->addWidget(all_ram_, 8, 0, 1, 4);
  grid->setColumnStretch(4, 1);
  return box;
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

QWidget* DebuggerWindow::make_memory() {
  auto* box = new QGroupBox(tr("Memory"), this);
  auto* layout = new QVBoxLayout(box);
  auto* row = new QHBoxLayout;
  memory_address_ = new QLineEdit(this);
  memory_address_->setObjectName(QStringLiteral("MemoryAddress"));
  memory_address_->setPlaceholderText(tr("Address or label"));
  memory_source_ = new QComboBox(this);
  memory_source_->setObjectName(QStringLiteral("MemorySource"));
  memory_source_->addItems({tr("As the processor sees it"), tr("RAM"), tr("Video RAM")});
  row->addWidget(new QLabel(tr("Address:"), this));
  row->addWidget(memory_address_);
  row->addWidget(memory_source_);
  row->addStretch(1);
  layout->addLayout(row);

  memory_ = new QTableWidget(kMemoryRows, 17, this);
  memory_->setObjectName(QStringLiteral("MemoryTable"));
  memory_->setFont(fixed_font());
  QStringList heads;
  for (int i = 0; i < 16; ++i) heads << hex(static_cast<uint32_t>(i), 1);
  heads << QString();
  memory_->setHorizontalHeaderLabels(heads);
  memory_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  memory_->horizontalHeader()->setStretchLastSection(true);
  memory_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  memory_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memory_->setMinimumHeight(memory_->horizontalHeader()->sizeHint().height() +
                            kMemoryRows * (QFontMetrics(fixed_font()).height() + 8));
  memory_scroll_ = new QScrollBar(Qt::Vertical, this);
  auto* table_row = new QHBoxLayout;
  table_row->addWidget(memory_, 1);
  table_row->addWidget(memory_scroll_);
  layout->addLayout(table_row, 1);

  connect(memory_address_, &QLineEdit::returnPressed, this, [this] {
    if (auto a = parse_address(memory_address_->text().toStdString(), &emulator_.symbols())) {
      // Video memory is shown at the addresses of its window, 4000-7FFF.
      if (memory_source_->currentIndex() == kVideoRam) a = *a % Machine::kVramSize;
      memory_scroll_->setValue(*a / 16);
    }
  });
  connect(memory_source_, &QComboBox::currentIndexChanged, this, [this] {
    const uint32_t size =
        memory_source_->currentIndex() == kVideoRam ? Machine::kVramSize : Machine::kRamSize;
    memory_scroll_->setRange(0, static_cast<int>(size / 16 - kMemoryRows));
    show_memory();
  });
  memory_scroll_->setRange(0, Machine::kRamSize / 16 - kMemoryRows);
  memory_scroll_->setPageStep(kMemoryRows);
  connect(memory_scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    memory_base_ = static_cast<uint32_t>(v) * 16;
    show_memory();
  });
  connect(memory_, &QTableWidget::cellChanged, this, [this](int r, int c) { memory_edited(r, c); });
  return box;
}

void DebuggerWindow::show_memory() {
  filling_ = true;
  const int source = memory_source_->currentIndex();
  for (int r = 0; r < kMemoryRows; ++r) {
    const uint32_t base = memory_base_ + static_cast<uint32_t>(r) * 16;
    const uint32_t shown = source == kVideoRam ? base : base & 0xFFFF;
    auto* head = new QTableWidgetItem(hex(source == kVideoRam ? 0x4000 + shown : shown, 4));
    memory_->setVerticalHeaderItem(r, head);
    QString chars;
    for (int c = 0; c < 16; ++c) {
      const uint32_t a = base + static_cast<uint32_t>(c);
      const uint8_t v = source == kProcessorView ? emulator_.peek(static_cast<uint16_t>(a))
                        : source == kRawRam      ? emulator_.ram()[a & 0xFFFF]
                                                 : emulator_.vram()[a % Machine::kVramSize];
      QTableWidgetItem* item = memory_->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        memory_->setItem(r, c, item);
      }
      item->setText(hex(v, 2));
      chars += v >= 0x20 && v < 0x7F ? QChar(v) : QChar('.');
    }
    QTableWidgetItem* text = memory_->item(r, 16);
    if (!text) {
      text = new QTableWidgetItem;
      text->setFlags(text->flags() & ~Qt::ItemIsEditable);
      memory_->setItem(r, 16, text);
    }
    text->setText(chars);
  }
  filling_ = false;
}

void DebuggerWindow::memory_edited(int row, int column) {
  if (filling_ || column >= 16) return;
  if (!stopped()) return show_memory();
  const auto v = parse_hex_address(memory_->item(row, column)->text().toStdString());
  const uint32_t a = memory_base_ + static_cast<uint32_t>(row * 16 + column);
  if (v && *v <= 0xFF) {
    const uint8_t b = static_cast<uint8_t>(*v);
    switch (memory_source_->currentIndex()) {
      case kProcessorView: emulator_.poke(static_cast<uint16_t>(a), b); break;
      case kRawRam: emulator_.poke_ram(static_cast<uint16_t>(a), b); break;
      default: emulator_.poke_vram(static_cast<uint16_t>(a), b); break;
    }
    edited();
  }
  // A refused write (the ROM area, hidden RAM) shows the byte as it stayed.
  refresh();
}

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
  bool same = texts.size() == breakpoints_->count();
  for (int i = 0; same && i < texts.size(); ++i) same = breakpoints_->item(i)->text() == texts[i];
  if (same) return;
  breakpoints_->clear();
  for (int i = 0; i < texts.size(); ++i) {
    auto* item = new QListWidgetItem(texts[i], breakpoints_);
    item->setData(Qt::UserRole, data[i]);
  }
}

QString DebuggerWindow::stop_text() const {
  const Stop& s = emulator_.debugger().last_stop();
  QString text = tr("Stopped at ") + hex_name(emulator_.registers().pc);
  if (s.reason == StopReason::kNone) return text;
  text += QStringLiteral(": ") + QString::fromLatin1(stop_reason_name(s.reason));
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

QString DebuggerWindow::hex_name(uint16_t address) const {
  const std::string* name = emulator_.symbols().name_at(address);
  return name ? hex(address, 4) + ' ' + QString::fromStdString(*name) : hex(address, 4);
}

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
  for (QAction* a : {continue_, step_, step_over_, step_out_, run_to_cursor_})
    a->setEnabled(allowed);
}

void DebuggerWindow::refresh() {
  const bool is_stopped = stopped();
  const Registers r = emulator_.registers();
  edits_allowed(is_stopped);
  for (int i = 0; i < 10; ++i) {
    QLineEdit* f = registers_[i];
    if (f->hasFocus() && is_stopped) continue;  // the user is typing there
    const Reg reg = static_cast<Reg>(i);
    const bool wide = reg == Reg::kSP || reg == Reg::kPC;
    f->setText(hex(register_value(r, reg), wide ? 4 : 2));
  }
  for (int bit = 0; bit < 8; ++bit) flags_[bit]->setChecked((r.f >> bit) & 1);
  for (int i = 0; i < 8; ++i)
    if (!(latches_[i]->hasFocus() && is_stopped))
      latches_[i]->setText(hex(emulator_.ports()[kLatches[i]], 2));
  all_ram_->setChecked(emulator_.all_ram_mode());

  stack_->clear();
  for (int i = 0; i < 8; ++i) {
    const uint16_t at = static_cast<uint16_t>(r.sp + 2 * i);
    const uint16_t word = static_cast<uint16_t>(emulator_.peek(at) |
                                                emulator_.peek(static_cast<uint16_t>(at + 1)) << 8);
    stack_->addItem(hex(at, 4) + "  " + hex_name(word));
  }

  if (is_stopped) {
    if (!was_stopped_) disassembly_->follow(r.pc);
    disassembly_->pc_mark = r.pc;
  } else {
    disassembly_->follow(r.pc);
  }
  disassembly_->update();
  // Not under a cell editor the user is typing in.
  QWidget* focus = QApplication::focusWidget();
  if (!(focus && focus != memory_ && memory_->isAncestorOf(focus))) show_memory();

  show_breakpoints();
  state_->setText(is_stopped ? stop_text() : emulator_.paused() ? tr("Paused") : tr("Running"));
  counts_->setText(
      tr("Frames: %1   T-states: %2").arg(emulator_.frames_run()).arg(emulator_.total_cycles()));
  symbols_label_->setText(tr("%1 symbols  ").arg(emulator_.symbols().size()));
  was_stopped_ = is_stopped;
}

void DebuggerWindow::add_breakpoint_from_field() {
  const auto a = parse_address(breakpoint_field_->text().toStdString(), &emulator_.symbols());
  if (!a) {
    breakpoint_field_->selectAll();
    return;
  }
  if (!has_breakpoint(*a)) toggle_breakpoint(*a);
  breakpoint_field_->clear();
}

void DebuggerWindow::add_watch_from_field(WatchKind kind) {
  // "FIRST-LAST" (split at the first dash, as zemtar-headless does; a range may wrap past
  // FFFF) or one address; a label may stand for either end.
  const std::string text = breakpoint_field_->text().toStdString();
  const size_t dash = text.find('-', 1);
  const auto first = parse_address(text.substr(0, dash), &emulator_.symbols());
  const auto last = dash == std::string::npos
                        ? first
                        : parse_address(text.substr(dash + 1), &emulator_.symbols());
  if (!first || !last) {
    breakpoint_field_->selectAll();
    return;
  }
  emulator_.debugger().add_watch(kind, *first, *last);
  breakpoint_field_->clear();
  refresh();
}

void DebuggerWindow::remove_selected_breakpoint() {
  const QListWidgetItem* item = breakpoints_->currentItem();
  if (!item) return;
  const QList<QVariant> v = item->data(Qt::UserRole).toList();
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
  const auto load = [&] { emulator_.load_symbols(QFile::encodeName(name).toStdString()); };
  if (guard) {
    guard(load);
  } else {
    try {
      load();
    } catch (const IoError& e) {
      symbols_label_->setText(QString::fromStdString(e.message_with_path()) + '.');
      return;
    }
  }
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

void DebuggerWindow::machine_stopped() {
  // The picture as it is at this instruction, not at the end of the last frame.
  emulator_.draw();
  was_stopped_ = false;  // scroll to PC again
  if (!isVisible()) show();
  refresh();
  emit machine_changed();
}

void DebuggerWindow::break_now() {
  if (stopped()) return;
  emulator_.debugger().request_break();
  ran(emulator_.continue_frame());
}

void DebuggerWindow::continue_run() {
  if (!stopped()) return;
  ran(emulator_.continue_frame());
}

void DebuggerWindow::step() {
  if (!stopped()) return;
  emulator_.debugger().step();
  ran(emulator_.continue_frame());
}

void DebuggerWindow::step_over() {
  if (!stopped()) return;
  emulator_.debugger().step_over(emulator_);
  ran(emulator_.continue_frame());
}

void DebuggerWindow::step_out() {
  if (!stopped()) return;
  emulator_.debugger().step_out(emulator_);
  ran(emulator_.continue_frame());
}

void DebuggerWindow::run_to(uint16_t address) {
  emulator_.debugger().run_to(address);
  // A running machine stops there in a frame tick of its own.
  if (stopped()) ran(emulator_.continue_frame());
}

void DebuggerWindow::toggle_breakpoint(uint16_t address) {
  Debugger& d = emulator_.debugger();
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
