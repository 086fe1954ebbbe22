#include <algorithm>
#include <cstring>

#include "../base/byte_file.h"
#include "../base/io_error.h"
#include "../base/layout.h"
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

Machine::RomFile Machine::read_rom_file() const {
  RomFile rom;
  if (bios_image) {
    rom.bytes.assign(bios_image->begin(),
                     bios_image->begin() + std::min(bios_image->size(), sizeof bios_buffer));
    return rom;
  }
  try {
    // Reading stops at the buffer's size, so a long file cannot wrap onto the ROM part.
    rom.bytes = read_file_bytes(bios_path, sizeof bios_buffer, false);
  } catch (const IoError& e) {
    rom.error = std::make_shared<const IoError>(e);
  }
  return rom;
}

void Machine::load_bios(const RomFile& rom) {
  if (rom.error) throw IoError(*rom.error);
  const std::vector<uint8_t>& bytes = rom.bytes;
  // A short file must not leave an earlier file's bytes in the ROM area. std::copy, since an
  // empty file's data() may be null, which memcpy must not be given.
  std::copy(bytes.begin(), bytes.end(), bios_buffer);
  std::memset(bios_buffer + bytes.size(), 0, sizeof bios_buffer - bytes.size());
  // A truncated image is not run in part: the ROM area is cleared, as for a missing file.
  const bool complete = bytes.size() >= layout::kRomImageSize;
  for (uint32_t i = 0; i < layout::kRomSize; ++i) {
    wmem_addr = static_cast<int32_t>(layout::kRomStart + i);
    wmem_value = complete ? bios_buffer[layout::kRomHeaderSize + i] : 0;
    Wmemory();
  }
  if (!complete) throw IoError(io_code::kRomIncomplete).with_path(bios_path);
}

}  // namespace zemtar
