// Image files: tape images ("LVOV/2.0/") and snapshots ("LVOV/DUMP").
#include <cstring>

#include "../base/byte_file.h"
#include "../base/io_error.h"
#include "../base/layout.h"
#include "../machine.h"

namespace zemtar {

using namespace layout;

namespace {

uint16_t word_at(std::span<const uint8_t> b, size_t offset) {
  return static_cast<uint16_t>(b[offset] | b[offset + 1] << 8);
}

bool has_signature(std::span<const uint8_t> b, const uint8_t (&signature)[kSignatureSize]) {
  return b.size() >= kSignatureSize && std::memcmp(b.data(), signature, kSignatureSize) == 0;
}

}  // namespace

ImageKind Machine::image_kind(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSignatureSize) throw IoError(io_code::kReadBeyondEnd);
  if (has_signature(bytes, kTapeSignature)) return ImageKind::kTape;
  if (has_signature(bytes, kSnapshotSignature)) return ImageKind::kSnapshot;
  throw IoError(io_code::kNotAnImage);
}

void Machine::check_image(std::span<const uint8_t> bytes) {
  const ImageKind kind = image_kind(bytes);
  if (bytes.size() > kFileBufferSize) throw IoError(io_code::kFileTooLarge);
  if (kind == ImageKind::kSnapshot) {
    if (bytes.size() < kSnapshotSize) throw IoError(io_code::kSnapshotIncomplete);
    return;
  }
  if (bytes.size() <= kTapeType) throw IoError(io_code::kReadBeyondEnd);
  if (bytes[kTapeType] == kTapeTypeAddressed) {
    if (bytes.size() < kTapeData) throw IoError(io_code::kTapeIncomplete);
    const uint16_t start = word_at(bytes, kTapeStart);
    const uint16_t end = word_at(bytes, kTapeEnd);
    // A reversed block would wrap past FFFFh, and one that runs past the file would take
    // whatever an earlier load left in the buffer.
    if (end < start) throw IoError(io_code::kTapeBlockReversed);
    if (kTapeData + (end - start + 1u) > bytes.size()) throw IoError(io_code::kTapeIncomplete);
  } else if (bytes.size() < kTapeBody + 1) {
    // Shorter than its header and the last byte: as cut short as a 0xD0 tape without its block.
    throw IoError(io_code::kTapeIncomplete);
  } else if (bytes.size() - 1 > 0xFFFF) {
    // loaded_size would keep only the low 16 bits of the count.
    throw IoError(io_code::kFileTooLarge);
  }
}

ImageKind Machine::load_image(std::span<const uint8_t> bytes, bool autostart, bool draw) {
  check_image(bytes);
  const ImageKind kind = image_kind(bytes);
  // The machine changes only from here on: every refusal above leaves it as it was. Bytes
  // past the image are cleared, so that nothing of an earlier, longer file shows through.
  std::memcpy(file_buffer, bytes.data(), bytes.size());
  std::memset(file_buffer + bytes.size(), 0, kFileBufferSize - bytes.size());
  const size_t n = bytes.size();

  if (kind == ImageKind::kTape) {
    if (file_buffer[kTapeType] == kTapeTypeAddressed) {
      const uint16_t start = word_at(file_buffer, kTapeStart);
      const uint16_t end = word_at(file_buffer, kTapeEnd);
      const uint16_t run = word_at(file_buffer, kTapeRun);
      if (autostart) {
        warm_start();
        PC = run;
      }
      const int32_t last = static_cast<int32_t>(end) - static_cast<int32_t>(start);
      for (int32_t j = 0; j <= last; ++j)
        do_write((start + j) & 0xFFFF, file_buffer[kTapeData + j]);
    } else {
      loaded_size = static_cast<uint16_t>((n - 1) & 0xFFFF);
      warm_start();
      const uint16_t load = get_var(basic_start_var);
      // loaded_size is below 65536, so kTapeBody + j stays inside file_buffer.
      const int32_t count = static_cast<int32_t>(loaded_size) - static_cast<int32_t>(kTapeBody);
      for (int32_t j = 0; j < count; ++j) do_write((load + j) & 0xFFFF, file_buffer[kTapeBody + j]);
      set_var(basic_end_var, static_cast<uint16_t>((load + loaded_size - kTapeBody) & 0xFFFF));
      if (frontend_) frontend_->focus_window();
    }
    return kind;
  }

  // The ROM area too, past the write protection, as Wmemory byte by byte would write it; its
  // operand cells end as that last write leaves them.
  std::memcpy(ram, file_buffer + kSnapRam, kRamSize);
  wmem_addr = kRamSize - 1;
  wmem_value = file_buffer[kSnapRam + kRamSize - 1];
  std::memcpy(vram, file_buffer + kSnapVram, kVramSize);
  // Stored directly: no OUT side effects.
  std::memcpy(ports, file_buffer + kSnapPorts, sizeof ports);
  B = file_buffer[kSnapB];
  C = file_buffer[kSnapC];
  D = file_buffer[kSnapD];
  E = file_buffer[kSnapE];
  H = file_buffer[kSnapH];
  L = file_buffer[kSnapL];
  A = file_buffer[kSnapA];
  F = file_buffer[kSnapF];
  SP = word_at(file_buffer, kSnapSP);
  PC = word_at(file_buffer, kSnapPC);
  invalidate_screen();
  if (draw) draw_screen();
  return kind;
}

void Machine::NewLoadFile(const std::string& file_name, bool autostart,
                          const LoadOptions& options) {
  try {
    const std::vector<uint8_t> bytes = read_file_bytes(file_name, kFileBufferSize, true);
    if (options.on_accepted) {
      check_image(bytes);
      options.on_accepted(bytes, image_kind(bytes));
    }
    load_image(bytes, autostart, options.draw);
  } catch (IoError& e) {
    if (e.path().empty()) e.with_path(file_name);
    throw;
  }
}

void Machine::write_snapshot(std::span<uint8_t, kSnapshotSize> out) const {
  std::memset(out.data(), 0, out.size());
  std::memcpy(out.data(), kSnapshotSignature, kSignatureSize);
  std::memcpy(out.data() + kSnapRam, ram, kRamSize);
  std::memcpy(out.data() + kSnapVram, vram, kVramSize);
  std::memcpy(out.data() + kSnapPorts, ports, sizeof ports);
  out[kSnapB] = static_cast<uint8_t>(B);
  out[kSnapC] = static_cast<uint8_t>(C);
  out[kSnapD] = static_cast<uint8_t>(D);
  out[kSnapE] = static_cast<uint8_t>(E);
  out[kSnapH] = static_cast<uint8_t>(H);
  out[kSnapL] = static_cast<uint8_t>(L);
  out[kSnapA] = static_cast<uint8_t>(A);
  out[kSnapF] = static_cast<uint8_t>(F);
  out[kSnapSP] = static_cast<uint8_t>(SP);
  out[kSnapSP + 1] = static_cast<uint8_t>(SP >> 8);
  out[kSnapPC] = static_cast<uint8_t>(PC);
  out[kSnapPC + 1] = static_cast<uint8_t>(PC >> 8);
}

std::vector<uint8_t> Machine::snapshot() const {
  std::vector<uint8_t> bytes(kSnapshotSize);
  write_snapshot(std::span<uint8_t, kSnapshotSize>(bytes.data(), kSnapshotSize));
  return bytes;
}

void Machine::warm_start() {
  ports[kLatchMemory] = 0xFF;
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
