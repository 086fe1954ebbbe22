#include "../machine.h"

namespace zemtar {

uint8_t Machine::do_input(uint8_t port) {
  const int n = 0xC0 + (port & 0x13);
  if (n == 0xC2) return ports[0xC2];
  if (n == 0xD1) {
    ++keyboard_reads;
    // Columns are selected by 0 bits of latch 0xD0; a pressed key pulls its row to 0.
    const uint8_t selected = static_cast<uint8_t>(~ports[0xD0]);
    uint8_t rows = 0;
    for (int i = 0; i < 8; ++i)
      if (selected & (1 << i)) rows |= key_matrix[i];
    return static_cast<uint8_t>(~rows);
  }
  if (n == 0xD2) {
    ++keyboard_reads;
    // The second matrix answers in bits 7..4; bits 3..0 echo its column select.
    const uint8_t selected = static_cast<uint8_t>(~ports[0xD2]);
    uint8_t rows = 0;
    for (int i = 0; i < 4; ++i)
      if (selected & (1 << i)) rows |= key_matrix[12 + i];
    return static_cast<uint8_t>((~rows & 0x0F) << 4 | (ports[0xD2] & 0x0F));
  }
  return 0xFF;
}

void Machine::do_output(uint8_t port, uint8_t value) {
  const int n = 0xC0 + (port & 0x13);
  // Every palette write repaints, even one that stores the same value.
  if (n == 0xC1) invalidate_screen();
  ports[n] = value;
}

}  // namespace zemtar
