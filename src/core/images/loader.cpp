// Image files: tape images ("LVOV/2.0/") and snapshots ("LVOV/DUMP").
#include <cstring>

#include "../byte_file.h"
#include "../io_error.h"
#include "../machine.h"

namespace zemtar {

namespace {

constexpr uint8_t kTapeSignature[9] = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/'};
constexpr uint8_t kSnapshotSignature[9] = {'L', 'V', 'O', 'V', '/', 'D', 'U', 'M', 'P'};

// Snapshot layout.
constexpr int kSnapRam = 0x11;
constexpr int kSnapVram = 0x10011;
constexpr int kSnapPorts = 0x14011;
constexpr int kSnapRegs = 0x14111;

// Reads the whole file from offset 0 into buffer and returns the byte count. Bytes past the
// end of the file are cleared, so that nothing of an earlier, longer file shows through.
// Anything that would not fit is refused before the buffer is touched; the loop is bounded
// as well, in case the file grows after the size was taken.
size_t read_whole_file(ByteFile& file, uint8_t* buffer, size_t capacity) {
  const IoError too_large(io_code::kFileTooLarge);
  if (file.size() > capacity) throw too_large;
  file.rewind();
  size_t n = 0;
  while (!file.eof()) {
    if (n == capacity) throw too_large;
    buffer[n++] = file.read_byte();
  }
  std::memset(buffer + n, 0, capacity - n);
  return n;
}

}  // namespace

void Machine::NewLoadFile(const std::string& file_name, bool autostart) {
  ByteFile file(file_name);
  uint8_t signature[9];
  for (uint8_t& b : signature) b = file.read_byte();

  if (std::memcmp(signature, kTapeSignature, 9) == 0) {
    const uint8_t type = file.read_byte();
    const size_t n = read_whole_file(file, file_buffer, kFileBufferSize);
    file.close();
    // The machine changes only from here on: every failure above leaves it as it was.
    if (type == 0xD0) {
      const uint16_t start = static_cast<uint16_t>(file_buffer[16] + 256 * file_buffer[17]);
      const uint16_t end = static_cast<uint16_t>(file_buffer[18] + 256 * file_buffer[19]);
      const uint16_t run = static_cast<uint16_t>(file_buffer[20] + 256 * file_buffer[21]);
      if (autostart) {
        warm_start();
        PC = run;
      }
      // At most 65536 bytes from offset 22, well inside file_buffer.
      const int32_t last = static_cast<int32_t>(end) - static_cast<int32_t>(start);
      for (int32_t j = 0; j <= last; ++j) do_write((start + j) & 0xFFFF, file_buffer[22 + j]);
    } else {
      loaded_size = static_cast<uint16_t>((n - 1) & 0xFFFF);
      warm_start();
      const uint16_t load = get_var(basic_start_var);
      // loaded_size is below 65536, so offset 16 + j stays inside file_buffer.
      const int32_t count = static_cast<int32_t>(loaded_size) - 16;
      for (int32_t j = 0; j < count; ++j) do_write((load + j) & 0xFFFF, file_buffer[16 + j]);
      set_var(basic_end_var, static_cast<uint16_t>((load + loaded_size - 16) & 0xFFFF));
      if (frontend_) frontend_->focus_window();
    }
    return;
  }

  if (std::memcmp(signature, kSnapshotSignature, 9) == 0) {
    read_whole_file(file, file_buffer, kFileBufferSize);
    file.close();
    // The ROM area too: Wmemory bypasses the write protection.
    for (int i = 0; i < kRamSize; ++i) {
      wmem_addr = i;
      wmem_value = file_buffer[kSnapRam + i];
      Wmemory();
    }
    std::memcpy(vram, file_buffer + kSnapVram, kVramSize);
    // Stored directly: no OUT side effects.
    std::memcpy(ports, file_buffer + kSnapPorts, sizeof ports);
    const uint8_t* r = file_buffer + kSnapRegs;
    B = r[0];
    C = r[1];
    D = r[2];
    E = r[3];
    H = r[4];
    L = r[5];
    A = r[6];
    F = r[7];
    SP = r[8] + 256 * r[9];
    PC = r[10] + 256 * r[11];
    invalidate_screen();
    draw_screen();
  }
  // Any other file is ignored.
}

void Machine::warm_start() {
  ports[0xC2] = 0xFF;
  SP = warm_sp;
  set_var(warm_sp, warm_pc);
  PC = warm_pc;
}

// A 16-bit little-endian word of emulated memory, through the memory map.
uint16_t Machine::get_var(uint16_t address) {
  const uint16_t low = do_read(address);
  const uint16_t high = do_read((address + 1u) & 0xFFFF);
  return static_cast<uint16_t>(low | (high << 8));
}

void Machine::set_var(uint16_t address, uint16_t value) {
  do_write(address, value & 0xFF);
  do_write((address + 1u) & 0xFFFF, value >> 8);
}

}  // namespace zemtar
