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
  for (int i = 0; i < 256; ++i) {
    wflags_index = i;
    wflags_value = flag_bit1 | flag_P;
    Wflags();
    for (int j = 0; j < 8; ++j) {
      if (i & (1 << j)) {
        rflags_index = i;
        Rflags();
        wflags_value = rflags_result ^ flag_P;
        Wflags();
      }
    }
    if (i & 0x80) {
      rflags_index = i;
      Rflags();
      wflags_value = rflags_result | flag_S;
      Wflags();
    }
    if (i == 0) {
      rflags_index = 0;
      Rflags();
      wflags_value = rflags_result ^ flag_Z;
      Wflags();
    }
  }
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
