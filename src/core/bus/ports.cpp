#include "../base/layout.h"
#include "../machine.h"

namespace zemtar {

using namespace layout;

uint8_t Machine::do_input(uint8_t port) {
  const int n = kLatchBase + (port & kPortMask);
  if (n == kLatchMemory) return ports[kLatchMemory];
  if (n == kLatchKeyRows) {
    ++keyboard_reads;
    // Columns are selected by 0 bits of latch 0xD0; a pressed key pulls its row to 0.
    const uint8_t selected = static_cast<uint8_t>(~ports[kLatchKeyColumns]);
    uint8_t rows = 0;
    for (int i = 0; i < 8; ++i)
      if (selected & (1 << i)) rows |= key_matrix[i];
    return static_cast<uint8_t>(~rows);
  }
  if (n == kLatchKeyExtra) {
    ++keyboard_reads;
    // The second matrix answers in bits 7..4; bits 3..0 echo its column select.
    const uint8_t selected = static_cast<uint8_t>(~ports[kLatchKeyExtra]);
    uint8_t rows = 0;
    for (int i = 0; i < 4; ++i)
      if (selected & (1 << i)) rows |= key_matrix[12 + i];
    return static_cast<uint8_t>((~rows & 0x0F) << 4 | (ports[kLatchKeyExtra] & 0x0F));
  }
  return 0xFF;
}

void Machine::do_output(uint8_t port, uint8_t value) {
  const int n = kLatchBase + (port & kPortMask);
  // Every palette write repaints, even one that stores the same value.
  if (n == kLatchPalette) invalidate_screen();
  ports[n] = value;
}

}  // namespace zemtar
