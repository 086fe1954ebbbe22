// A reset machine with a known ROM, image files made on the spot, and a copy of the machine's
// state to tell whether a load changed anything.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/base/layout.h"
#include "core/machine.h"
#include "support/images.h"

namespace zemtar::images_test {

using testing::Bytes;
using testing::SnapshotImage;
using testing::tape_d0;
using testing::tape_other;
using namespace layout;

// Gives the ROM pattern that SetUp writes and the tests later recompute instead of keeping a copy.
// Truncated to 8 bits, it starts 5, 19, 31 and repeats every 256 bytes. The final | 1 makes each
// value odd, so a zeroed ROM area can never match it.
inline uint8_t rom_byte(int i) {
  return static_cast<uint8_t>((i * 13 + 5) | 1);
}

// Everything a load could change, except file_buffer (kept apart: some failures may touch it).
struct MachineState {
  // Held in the order A, B, C, D, E, H, L, F, PC, SP. The tape tests compare the first eight
  // entries with their own list in this order, so PC and SP must stay at the end.
  int32_t regs[10];
  int32_t masks[8];
  int32_t cells[8];
  uint16_t flags_table[256];
  Bytes ram, bios_buffer, vram, ports, key_matrix, color_table, screen_cache, bitmap;
  uint16_t loaded_size, warm[4];
  bool paused;
  int32_t frame_rate, cycles_per_frame;
  uint64_t total_cycles;
  int presented, focused;
  Bytes file_buffer;

  static Bytes bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return Bytes(b, b + n);
  }

  // Copies everything by value, so a later load on the same machine cannot alter the state taken
  // before it. A machine without a screen bitmap gives an empty one here, and diff then reports a
  // bitmap that has since appeared.
  MachineState(const Machine& m, const NullFrontend& fe)
      : regs{m.A, m.B, m.C, m.D, m.E, m.H, m.L, m.F, m.PC, m.SP},
        masks{m.flag_S,    m.flag_Z, m.flag_bit5, m.flag_AC,
              m.flag_bit3, m.flag_P, m.flag_bit1, m.flag_CY},
        cells{m.wflags_index, m.wflags_value, m.rflags_index, m.rflags_result,
              m.wmem_addr,    m.wmem_value,   m.rmem_addr,    m.rmem_value},
        ram(bytes(m.ram, sizeof m.ram)),
        bios_buffer(bytes(m.bios_buffer, sizeof m.bios_buffer)),
        vram(bytes(m.vram, sizeof m.vram)),
        ports(bytes(m.ports, sizeof m.ports)),
        key_matrix(bytes(m.key_matrix, sizeof m.key_matrix)),
        color_table(bytes(m.color_table, sizeof m.color_table)),
        screen_cache(bytes(m.screen_cache, sizeof m.screen_cache)),
        bitmap(m.screen_bitmap ? bytes(m.screen_bitmap->pixels, sizeof m.screen_bitmap->pixels)
                               : Bytes()),
        loaded_size(m.loaded_size),
        warm{m.warm_sp, m.warm_pc, m.basic_start_var, m.basic_end_var},
        paused(m.paused),
        frame_rate(m.frame_rate),
        cycles_per_frame(m.cycles_per_frame),
        total_cycles(m.total_cycles),
        presented(fe.presented),
        focused(fe.focused),
        file_buffer(bytes(m.file_buffer, sizeof m.file_buffer)) {
    // An array member cannot be initialised from another array in the list above, so this one is
    // copied in the body.
    std::memcpy(flags_table, m.flags_table, sizeof flags_table);
  }

  // The name of the first part that differs, or "" when the machines agree.
  std::string diff(const MachineState& o, bool with_file_buffer) const {
    // Plain integer arrays have no padding, so memcmp sees only real values. The checks stop at
    // the first mismatch, so a later part may differ as well.
    if (std::memcmp(regs, o.regs, sizeof regs)) return "registers";
    if (std::memcmp(masks, o.masks, sizeof masks)) return "flag masks";
    if (std::memcmp(cells, o.cells, sizeof cells)) return "operand cells";
    if (std::memcmp(flags_table, o.flags_table, sizeof flags_table)) return "flags_table";
    if (ram != o.ram) return "ram";
    if (bios_buffer != o.bios_buffer) return "bios_buffer";
    if (vram != o.vram) return "vram";
    if (ports != o.ports) return "ports";
    if (key_matrix != o.key_matrix) return "key_matrix";
    if (color_table != o.color_table) return "color_table";
    if (screen_cache != o.screen_cache) return "screen_cache";
    if (bitmap != o.bitmap) return "screen_bitmap";
    if (loaded_size != o.loaded_size) return "loaded_size";
    if (std::memcmp(warm, o.warm, sizeof warm)) return "warm-start constants";
    if (paused != o.paused || frame_rate != o.frame_rate || cycles_per_frame != o.cycles_per_frame)
      return "frame loop";
    if (total_cycles != o.total_cycles) return "total_cycles";
    if (presented != o.presented) return "presented";
    if (focused != o.focused) return "focused";
    // Passing false lets the buffer differ without counting as a change.
    if (with_file_buffer && file_buffer != o.file_buffer) return "file_buffer";
    return "";
  }
};

// GoogleTest builds a new fixture for each test, so each has its own machine, frontend and folder,
// and nothing carries over between tests.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zemtar-images-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and dir_ can take the
    // name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Bytes code(kRomSize);
    for (size_t i = 0; i < kRomSize; ++i) code[i] = rom_byte(static_cast<int>(i));
    const Bytes rom = testing::rom_image(code);
    m = make_machine(&frontend);
    m->bios_path = write("bios.dat", rom);
    m->CalculateColor();
    m->create_screen_bitmap();
    m->ResetComp();
  }
  void TearDown() override {
    // With an error code passed in, a folder that cannot be removed does not throw out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Only builds the name and creates nothing, which lets a test ask for a file that is absent.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Opening truncates an existing file of that name. The stream closes on return, so the bytes are
  // flushed before the caller uses the path.
  std::string write(const std::string& name, const Bytes& bytes) const {
    const std::string p = path(name);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  std::string write(const std::string& name, const std::string& text) const {
    return write(name, Bytes(text.begin(), text.end()));
  }
  // Loads bytes as a file, with autostart as the window's callers give it.
  void load(const Bytes& bytes, bool autostart = true) {
    // Each load reuses one file name, so a second load in a test replaces the first image on disk.
    m->NewLoadFile(write("image.bin", bytes), autostart);
  }

  // A word into ram, bypassing the memory map.
  void poke_word(uint16_t address, uint16_t value) {
    // Low byte first: 0x1234 at 0x0243 puts 0x34 there and 0x12 at 0x0244. At 0xFFFF the high byte
    // wraps to 0x0000.
    m->ram[address] = static_cast<uint8_t>(value & 0xFF);
    m->ram[(address + 1) & 0xFFFF] = static_cast<uint8_t>(value >> 8);
  }
  uint16_t ram_word(uint16_t address) const {
    return static_cast<uint16_t>(m->ram[address] | m->ram[(address + 1) & 0xFFFF] << 8);
  }

  // Declared before m so that it is destroyed after it, since the machine is made with its
  // address.
  NullFrontend frontend;
  std::unique_ptr<Machine> m;

 private:
  std::filesystem::path dir_;
};

}  // namespace zemtar::images_test
