/*
 * Precomputes the four pixel colours of each video byte under each palette value, so that
 * draw_screen only copies table rows; CalculateColor must have filled color_table before the first
 * draw.
 */
#include "../machine.h"

namespace zemtar {

const uint32_t Machine::base_colors[4] = {0x000000, 0x00FF00, 0xFF0000, 0x0000FF};

uint32_t Machine::compute_color_index(uint8_t palette, uint32_t base) {
  // Bits 4 to 6 invert one channel each of every colour.
  uint32_t color = 0x000000;
  if (palette & 0x40) color ^= 0xFF0000;
  if (palette & 0x20) color ^= 0x00FF00;
  if (palette & 0x10) color ^= 0x0000FF;
  // Bits 0 to 3, when clear, add a channel to one base colour.
  switch (base) {
    // Palette 0x00 turns this base into 0xFF00FF; 0x0C leaves it black.
    case 0x000000:
      if (!(palette & 0x08)) color ^= 0x0000FF;
      if (!(palette & 0x04)) color ^= 0xFF0000;
      break;
    case 0x00FF00: color ^= 0x00FF00; break;
    case 0x0000FF:
      color ^= 0x0000FF;
      if (!(palette & 0x02)) color ^= 0x00FF00;
      break;
    case 0xFF0000:
      color ^= 0xFF0000;
      if (!(palette & 0x01)) color ^= 0x0000FF;
      break;
  }
  return color;
}

void Machine::VRAMTest(uint8_t palette, uint8_t video_byte) {
  for (int k = 0; k < 4; ++k) {
    // Pixel k takes its low index bit from bit 7 - k and its high one from bit 3 - k: 0x88 gives
    // pixel 0 index 3 and the others 0.
    const int index = ((video_byte >> (7 - k)) & 1) + 2 * ((video_byte >> (3 - k)) & 1);
    color_table[palette][video_byte][k] = compute_color_index(palette, base_colors[index]);
  }
}

void Machine::CalculateColor() {
  for (int p = 0; p < 256; ++p)
    for (int v = 0; v < 256; ++v) VRAMTest(static_cast<uint8_t>(p), static_cast<uint8_t>(v));
}

}  // namespace zemtar
