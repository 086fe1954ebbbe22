// The debugger's registers panel: registers, flags, latches and the memory mode, each
// editable while the machine is stopped.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/base/layout.h"
#include "debugger_panels.h"
#include "debugger_window.h"

namespace zemtar {

using debugger_panels::fixed_font;
using debugger_panels::hex;

namespace {

// The order on screen, filled in two to a row: A F, B C, D E, H L, then SP PC.
constexpr Reg kRegOrder[10] = {Reg::kA, Reg::kF, Reg::kB, Reg::kC,  Reg::kD,
                               Reg::kE, Reg::kH, Reg::kL, Reg::kSP, Reg::kPC};
// Indexed by the value of Reg, unlike kRegOrder, and also part of the fields' object names.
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

}  // namespace

// Builds the panel and wires each field and box to write straight into the emulator. The handlers
// check stopped() themselves, call edited() after an accepted change, and then refresh() whether
// or not the entry was accepted.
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
      // editingFinished also comes when the field merely loses focus, so a running machine must be
      // left alone here.
      if (!stopped() || field->isReadOnly()) return;
      const auto v = parse_hex_address(field->text().toStdString());
      const uint32_t max = reg == Reg::kSP || reg == Reg::kPC ? 0xFFFF : 0xFF;
      if (v && *v <= max) {
        emulator_.set_register(reg, *v);
        // While the machine stays stopped, refresh() moves only the PC mark, so a new PC has to
        // scroll the page here.
        if (reg == Reg::kPC) disassembly_->follow(*v);
        edited();
      }
      refresh();
    });
    registers_[index] = field;
    // Two registers a row, each a label and a field: PC, at i = 9, gets row 4, its label in column
    // 2 and its field in column 3.
    const int row = i / 2, col = (i % 2) * 2;
    grid->addWidget(new QLabel(kRegNames[index], this), row, col);
    grid->addWidget(field, row, col + 1);
  }
  auto* flags = new QHBoxLayout;
  for (int bit = 7; bit >= 0; --bit) {
    auto* b = new QCheckBox(kFlagNames[bit], this);
    b->setObjectName(QStringLiteral("Flag") + kFlagNames[bit]);
    // clicked is not emitted by setChecked(), which show_registers() calls on each refresh, so
    // showing a flag does not write it back.
    connect(b, &QCheckBox::clicked, this, [this, bit](bool on) {
      // The click has already changed the box, so refresh() puts back the true state.
      if (!stopped()) return refresh();
      const uint8_t f = emulator_.registers().f;
      // Only this bit changes: with F at hex 47, clearing bit 0 gives 46.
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
    // The other bits of the latch are read and written back unchanged, as this box stands for one
    // bit.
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

// Compares r with the registers of the stop before and keeps a bit for each difference, numbered
// by Reg or by flag bit. The first stop has nothing to compare with and marks nothing. Call it
// once per stop: a second call would compare r with itself and clear the marks.
void DebuggerWindow::note_changes_since_last_stop(const Registers& r) {
  changed_registers_ = changed_flags_ = 0;
  if (last_stop_) {
    for (int i = 0; i < 10; ++i) {
      const Reg reg = static_cast<Reg>(i);
      if (register_value(r, reg) != register_value(*last_stop_, reg)) changed_registers_ |= 1u << i;
    }
    // F going from hex 46 to 47 gives 01, which marks bit 0 alone.
    changed_flags_ = (r.f ^ last_stop_->f) & 0xFF;
  }
  last_stop_ = r;
}

void DebuggerWindow::show_registers(const Registers& r, bool is_stopped) {
  // What the last step or run changed, marked while the machine stands there.
  const QString changed_field = QStringLiteral("QLineEdit { background: #ffe08a; color: #000; }");
  const QString changed_flag = QStringLiteral("QCheckBox { color: #c02000; font-weight: bold; }");
  for (int i = 0; i < 10; ++i) {
    QLineEdit* f = registers_[i];
    const bool mark = is_stopped && ((changed_registers_ >> i) & 1);
    // True only when the style has to change: empty and to be marked, or set and to be cleared.
    // Refreshes come several times a second, and setting a style sheet makes Qt restyle the field.
    if (f->styleSheet().isEmpty() == mark) f->setStyleSheet(mark ? changed_field : QString());
    if (f->hasFocus() && is_stopped) continue;  // the user is typing there
    const Reg reg = static_cast<Reg>(i);
    const bool wide = reg == Reg::kSP || reg == Reg::kPC;
    f->setText(hex(register_value(r, reg), wide ? 4 : 2));
  }
  for (int bit = 0; bit < 8; ++bit) {
    flags_[bit]->setChecked((r.f >> bit) & 1);
    const bool mark = is_stopped && ((changed_flags_ >> bit) & 1);
    if (flags_[bit]->styleSheet().isEmpty() == mark)
      flags_[bit]->setStyleSheet(mark ? changed_flag : QString());
  }
  for (int i = 0; i < 8; ++i)
    if (!(latches_[i]->hasFocus() && is_stopped))
      latches_[i]->setText(hex(emulator_.ports()[kLatches[i]], 2));
  all_ram_->setChecked(emulator_.all_ram_mode());
}

}  // namespace zemtar
