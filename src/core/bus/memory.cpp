#include <cstring>

#include "../byte_file.h"
#include "../machine.h"

namespace zemtar {

void Machine::init_memory() {
  for (int i = 0; i < kRamSize; ++i) {
    wmem_addr = i;
    wmem_value = 0;
    Wmemory();
  }
  std::memset(vram, 0, sizeof vram);
  std::memset(ports, 0, sizeof ports);
  std::memset(key_matrix, 0, 8);
  std::memset(key_matrix + 12, 0, 4);
  // The same table build as i8080_init, except that entry 0 takes flag_Z by XOR.
  build_flags_table(true);
}

void Machine::reset1() {
  std::memset(ports, 0xFF, sizeof ports);
  i8080_init();
}

void Machine::load_bios() {
  ByteFile file(bios_path);
  // Reading stops at the buffer's size, so a long file cannot wrap onto the ROM part.
  size_t n = 0;
  while (n < sizeof bios_buffer && !file.eof()) bios_buffer[n++] = file.read_byte();
  file.close();
  // A short file must not leave an earlier file's bytes in the ROM area.
  std::memset(bios_buffer + n, 0, sizeof bios_buffer - n);
  for (int i = 0; i < 16384; ++i) {
    wmem_addr = 0xC000 + i;
    wmem_value = bios_buffer[22 + i];
    Wmemory();
  }
}

}  // namespace zemtar
