#include "../machine.h"

namespace zemtar {

const uint32_t Machine::base_colors[4] = {0x000000, 0x00FF00, 0xFF0000, 0x0000FF};
uint32_t Machine::compute_color_index(uint8_t palette, uint32_t base) {
  (void)palette;
  return base;
}
void Machine::VRAMTest(uint8_t palette, uint8_t video_byte) {
  (void)palette;
  (void)video_byte;
}
void Machine::CalculateColor() {}

}  // namespace zemtar
