// The debugger's memory panel: 128 bytes as the processor sees them, or main or video RAM
// as they are, editable while the machine is stopped.
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/cpu/disasm.h"
#include "debugger_panels.h"
#include "debugger_window.h"

namespace zemtar {

using debugger_panels::fixed_font;
using debugger_panels::hex;

namespace {

// The values are the combo box's indexes, so their order must match the items added in
// make_memory().
enum MemorySource { kProcessorView, kRawRam, kVideoRam };
constexpr int kMemoryRows = 8;

}  // namespace

// Builds the panel and wires it so that the scroll bar holds the position, in rows of 16 bytes.
// The address field only sets the bar, and the bar's signal updates memory_base_ and redraws. The
// cells themselves are created by the first show_memory().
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
  // The table holds just the visible rows, so its own bar has nothing to scroll; memory_scroll_
  // moves through the memory instead.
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
      // Address 1234 gives row 123 (hex), so the page starts at 1230. The bar clamps to its range,
      // so an address near the end shows the last full page.
      memory_scroll_->setValue(*a / 16);
    }
  });
  connect(memory_source_, &QComboBox::currentIndexChanged, this, [this] {
    const uint32_t size =
        memory_source_->currentIndex() == kVideoRam ? Machine::kVramSize : Machine::kRamSize;
    // A smaller range may clamp the value, which moves memory_base_ through valueChanged. When the
    // value stays the same no signal comes, so the explicit redraw below is still needed.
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
  // setText() and setItem() raise cellChanged just as typing does; the flag stops memory_edited()
  // from taking the refill for user input and writing it back.
  filling_ = true;
  const int source = memory_source_->currentIndex();
  for (int r = 0; r < kMemoryRows; ++r) {
    const uint32_t base = memory_base_ + static_cast<uint32_t>(r) * 16;
    const uint32_t shown = source == kVideoRam ? base : base & 0xFFFF;
    // Video RAM is indexed from 0 but labelled by its window, so offset 0120 reads 4120. The table
    // owns the new header item and deletes the one it replaces.
    auto* head = new QTableWidgetItem(hex(source == kVideoRam ? 0x4000 + shown : shown, 4));
    memory_->setVerticalHeaderItem(r, head);
    QString chars;
    for (int c = 0; c < 16; ++c) {
      const uint32_t a = base + static_cast<uint32_t>(c);
      const uint8_t v = source == kProcessorView ? emulator_.peek(static_cast<uint16_t>(a))
                        : source == kRawRam      ? emulator_.ram()[a & 0xFFFF]
                                                 : emulator_.vram()[a % Machine::kVramSize];
      // Cells are created once and reused, so later refreshes only change their text.
      QTableWidgetItem* item = memory_->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        memory_->setItem(r, c, item);
      }
      item->setText(hex(v, 2));
      // Bytes outside printable ASCII show as a dot: 41 becomes A, 0D becomes a dot.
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
  // While the machine runs the typed text is dropped, and the redraw puts the real byte back.
  if (!stopped()) return show_memory();
  const auto v = parse_hex_address(memory_->item(row, column)->text().toStdString());
  // With the base at 0120, row 2 and column 5 give 0120 + 37 = 0145. For video RAM this is an
  // offset from its start, not a window address.
  const uint32_t a = memory_base_ + static_cast<uint32_t>(row * 16 + column);
  // Text that is not hex, or a value above FF such as 100, writes nothing; the refresh at the end
  // restores the cell.
  if (v && *v <= 0xFF) {
    const uint8_t b = static_cast<uint8_t>(*v);
    switch (memory_source_->currentIndex()) {
      case kProcessorView: emulator_.poke(static_cast<uint16_t>(a), b); break;
      case kRawRam: emulator_.poke_ram(static_cast<uint16_t>(a), b); break;
      default: emulator_.poke_vram(static_cast<uint16_t>(a), b); break;
    }
    // Called only after a write was attempted, whereas the refresh follows rejected text as well.
    edited();
  }
  // A refused write (the ROM area, hidden RAM) shows the byte as it stayed.
  refresh();
}

}  // namespace zemtar
