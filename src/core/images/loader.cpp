#include "../machine.h"

namespace zemtar {

void Machine::NewLoadFile(const std::string& file_name, bool autostart) {
  (void)file_name;
  (void)autostart;
}
void Machine::warm_start() {}
uint16_t Machine::get_var(uint16_t address) {
  (void)address;
  return 0;
}
void Machine::set_var(uint16_t address, uint16_t value) {
  (void)address;
  (void)value;
}

}  // namespace zemtar
