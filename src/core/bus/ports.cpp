#include "../machine.h"

namespace zemtar {

uint8_t Machine::do_input(uint8_t port) {
  (void)port;
  return 0xFF;
}
void Machine::do_output(uint8_t port, uint8_t value) {
  ports[0xC0 + (port & 0x13)] = value;
}

}  // namespace zemtar
