#include "../machine.h"

namespace zemtar {

uint16_t Machine::readmask(uint16_t key) {
  (void)key;
  return 0x72FF;
}
void Machine::kbd(uint16_t code, bool pressed) {
  (void)code;
  (void)pressed;
}
void Machine::FormKeyDown(uint16_t key) {
  kbd(readmask(key), true);
  i8080_do_opcodes(cycles_per_frame);
}
void Machine::FormKeyUp(uint16_t key) {
  kbd(readmask(key), false);
}

}  // namespace zemtar
