// Writes the fuzzers' seed inputs: small valid tapes and snapshots, and machine states with
// short programs, the inputs of short recordings, and a large symbol file. Usage:
// fuzz_make_corpus DIR (makes DIR/load, DIR/cpu, DIR/recording, DIR/symbols, DIR/keymap,
// DIR/settings and DIR/png).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/png.h"
#include "support/images.h"

namespace {

using zemtar::testing::Bytes;
using zemtar::testing::tape_d0;
using zemtar::testing::tape_other;
using zemtar::testing::text;
namespace fs = std::filesystem;

void put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fuzz_make_corpus: cannot write %s\n", (dir / name).c_str());
    std::exit(1);
  }
}

struct Regs {
  uint8_t b = 0, c = 0, d = 0, e = 0, h = 0, l = 0, a = 0, f = 0;
  uint16_t sp = 0, pc = 0;
};

Bytes snapshot(const Regs& r, uint8_t palette, uint8_t memory, const Bytes& code, uint16_t at) {
  zemtar::testing::SnapshotImage s;
  for (size_t i = 0; i < code.size(); ++i) s.ram[(at + i) & 0xFFFF] = code[i];
  for (int i = 0; i < 16384; ++i) s.vram[i] = static_cast<uint8_t>(i * 7);
  std::fill(s.ports.begin(), s.ports.end(), 0xFF);
  s.ports[zemtar::layout::kLatchPalette] = palette;
  s.ports[zemtar::layout::kLatchMemory] = memory;
  s.b = r.b, s.c = r.c, s.d = r.d, s.e = r.e, s.h = r.h, s.l = r.l, s.a = r.a, s.f = r.f;
  s.sp = r.sp;
  s.pc = r.pc;
  return s.bytes();
}

// A fuzz_cpu input: registers, the eight latches, the frame budget / 8, events, memory.
Bytes cpu_state(const Regs& r, const Bytes& latches, uint8_t frame, const Bytes& events,
                const Bytes& memory) {
  Bytes b = {r.b,
             r.c,
             r.d,
             r.e,
             r.h,
             r.l,
             r.a,
             r.f,
             uint8_t(r.sp & 0xFF),
             uint8_t(r.sp >> 8),
             uint8_t(r.pc & 0xFF),
             uint8_t(r.pc >> 8)};
  for (int i = 0; i < 8; ++i) b.push_back(i < static_cast<int>(latches.size()) ? latches[i] : 0xFF);
  b.push_back(frame);
  for (int i = 0; i < 16; ++i) b.push_back(i < static_cast<int>(events.size()) ? events[i] : 0);
  b.insert(b.end(), memory.begin(), memory.end());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
    return 2;
  }
  const fs::path load = fs::path(argv[1]) / "load";
  const fs::path cpu = fs::path(argv[1]) / "cpu";
  const fs::path symbols = fs::path(argv[1]) / "symbols";
  fs::create_directories(load);
  fs::create_directories(cpu);
  // fuzz_recording: the logged inputs after a start state (kind, frame and T-state steps, two
  // values, the bytes of a load), then the end mark and the count.
  const fs::path rec = fs::path(argv[1]) / "recording";
  fs::create_directories(rec);
  put(rec, "frames", {1, 0, 0, 1, 0, 1, 1, 0x80, 0xB9, 3, 1, 0, 1, 1, 0x80, 0xB9, 3, 1, 0, 0, 3});
  put(rec, "keys", {3,    0,    0, 0x41, 0x41, 1, 0, 0, 1, 0, 4, 1, 0x80, 0xB9, 3,
                    0x41, 0x41, 1, 0,    0,    1, 0, 5, 0, 0, 0, 0, 0,    5});
  put(rec, "pause and edits",
      {9,    0,    0,    1, 0, 11, 0, 0, 0, 0x12, 12, 0, 0, 0x80, 0x80, 0x01, 0x55, 15, 0, 0,
       0xC1, 0x01, 0x5A, 9, 0, 0,  0, 0, 1, 0,    0,  1, 0, 16,   1,    0,    0,    0,  0, 7});
  {
    Bytes tape = tape_d0(0x9000, 0x9003, 0x9000, {0xC3, 0x00, 0x90, 0x00});
    Bytes load = {7, 0, 0, 1, 0, static_cast<uint8_t>(tape.size())};
    load.insert(load.end(), tape.begin(), tape.end());
    load.insert(load.end(), {1, 0, 0, 1, 0, 8, 1, 0x80, 0xB9, 3, 1, 0, 0, 1, 0, 0, 1, 0, 0, 4});
    put(rec, "load and reset", load);
  }
  // Patches of the start state (FFh, then a 24-bit offset and a byte each): the fields next to
  // the ones a reset sets, in the extra state after the 82205-byte snapshot.
  {
    auto patch = [](std::initializer_list<std::pair<uint32_t, uint8_t>> at) {
      Bytes b = {0xFF};
      for (auto [offset, value] : at) {
        const uint32_t o = 82205 + offset;
        b.insert(b.end(), {uint8_t(o), uint8_t(o >> 8), uint8_t(o >> 16), value});
      }
      return b;
    };
    put(rec, "state-registers", patch({{0, 0x12}, {32, 0x34}, {33, 0x12}, {36, 0xFF}}));
    put(rec, "state-masks", patch({{40, 0x80}, {68, 0x01}, {72, 0x46}}));
    put(rec, "state-cells", patch({{584, 0x7F}, {596, 0x44}, {600, 0xFF}, {601, 0xFF}}));
    put(rec, "state-frame", patch({{156179, 1}, {188980, 1}, {188982, 0x10}, {451139, 2}}));
  }
  fs::create_directories(symbols);

  // fuzz_keymap: each kind of line (the shipped map "full" is added beside these).
  const fs::path keymap = fs::path(argv[1]) / "keymap";
  fs::create_directories(keymap);
  put(keymap, "each-kind",
      text("# a comment\nMinus = main 0 3\n  F6=second 1 3  \nTab = main 7 0 + main 2 2\n"
           "Escape = none\r\nlegend main 0 3 = -\n"));
  put(keymap, "bad-line", text("KeyA = main 0 3\nKeyB = main 9 9\n"));

  // fuzz_png: pictures as the runner writes and reads them, a screen and a small one.
  const fs::path png = fs::path(argv[1]) / "png";
  fs::create_directories(png);
  std::vector<uint32_t> pixels(256 * 256);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 64 % 4) * 0x3F7F00u + (i % 7) * 9;
  put(png, "screen", zemtar::encode_png(pixels.data(), 256, 256));
  put(png, "small", zemtar::encode_png(pixels.data(), 5, 3));

  // fuzz_settings: the window's settings file as it writes it.
  const fs::path settings = fs::path(argv[1]) / "settings";
  fs::create_directories(settings);
  put(settings, "written",
      text("[view]\nzoom=3\naspect=tv\nfill=true\nfull_screen=false\n[keyboard]\nmap=full\n"
           "[recent]\nfiles=/home/a/demo.lvt, /home/a/x.sav\n"));

  // One name shown at an address, redefined again and again beside many others: the shape
  // whose cost grew with the square of the file.
  std::string redefined = "FIRST = 0\n";
  for (int i = 0; i < 20000; ++i)
    redefined += "L" + std::to_string(i) + " = " + std::to_string(i % 10000) + "\n";
  for (int i = 0; i < 40000; ++i) redefined += "FIRST = " + std::to_string(i % 9000 + 1) + "\n";
  put(symbols, "redefined-name", text(redefined));

  // Tapes.
  put(load, "tape-d0-three-bytes", tape_d0(0x9000, 0x9002, 0x9000, {0x3E, 0x41, 0x76}));
  put(load, "tape-d0-end-below-start", tape_d0(0x9002, 0x9000, 0x1234, {1, 2, 3}));
  put(load, "tape-d0-into-rom", tape_d0(0xBFFE, 0xC001, 0xBFFE, {1, 2, 3, 4}));
  put(load, "tape-d0-wraps", tape_d0(0xFFFE, 0x0001, 0x0000, {5, 6, 7, 8}));
  put(load, "tape-d0-video-window", tape_d0(0x4000, 0x400F, 0x4000, Bytes(16, 0xAA)));
  put(load, "tape-d0-short-block", tape_d0(0x9000, 0x90FF, 0x9000, {9, 9}));
  put(load, "tape-d0-header-only", tape_d0(0x8000, 0x8003, 0x8000, {}));
  put(load, "tape-basic", tape_other(0xD3, text("10 PRINT \"HELLO\"\r20 GOTO 10\r")));
  put(load, "tape-basic-tiny", tape_other(0x00, {}));
  put(load, "tape-basic-longest", tape_other(0x00, Bytes(65536 - 17, 0x20)));
  Bytes type_only = zemtar::testing::tape_header(zemtar::layout::kTapeTypeAddressed);
  type_only.resize(zemtar::layout::kTapeType + 1);
  put(load, "tape-type-only", type_only);
  put(load, "tape-lower-case", text("lvov/2.0/\xD0 header"));
  put(load, "eight-bytes", text("LVOV/2.0"));
  // Snapshots.
  put(load, "dump-signature-only", text("LVOV/DUMP"));
  Regs r;
  r.a = 0x12;
  r.f = 0xD7;
  r.h = 0x40;
  r.sp = 0xAFC1;
  r.pc = 0x9000;
  const Bytes loop = {0x3E, 0x55, 0x77, 0x23, 0xC3, 0x00, 0x90};
  put(load, "dump-video-mode", snapshot(r, 0x1B, 0xFD, loop, 0x9000));
  put(load, "dump-all-ram", snapshot(r, 0x00, 0xFF, loop, 0x9000));
  Bytes short_dump = snapshot(r, 0x1B, 0xFD, loop, 0x9000);
  short_dump.resize(zemtar::layout::kSnapshotSize - 1);
  put(load, "dump-one-short", short_dump);
  // The largest block that fits file_buffer.
  Bytes long_tape = tape_d0(0x0000, 0xBFFF, 0x0000, Bytes(0xC000, 0x00));
  long_tape.resize(90001, 0x00);
  put(load, "tape-largest", long_tape);
  // One byte over file_buffer: refused whole.
  long_tape.push_back(0x00);
  put(load, "tape-one-too-large", long_tape);
  Bytes long_dump = snapshot(r, 0x1B, 0xFD, loop, 0x9000);
  long_dump.resize(90002, 0x77);
  put(load, "dump-one-too-large", long_dump);

  // Machine states for the interpreter.
  Regs s;
  s.sp = 0xB000;
  // Fill the video window in video mode, with key presses and ticks between runs.
  put(cpu, "video-fill",
      cpu_state(s, {0xFF, 0x1B, 0xFD}, 64,
                {0x00, 0x20, 0x01, 0x41, 0x03, 0, 0x02, 0x41, 0x00, 0x7F},
                {0x21, 0x00, 0x40, 0x3E, 0xF0, 0x77, 0x23, 0x7C, 0xFE, 0x80, 0xC2, 0x05, 0x00, 0xC3,
                 0x00, 0x00}));
  // Keyboard scan: select each column, read both matrices.
  put(cpu, "keyboard-scan",
      cpu_state(
          s, {0xFF, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE}, 32,
          {0x01, 0x41, 0x01, 0x26, 0x00, 0x10, 0x02, 0x41, 0x03, 0, 0x05, 0x10},
          {0x3E, 0xFE, 0xD3, 0xD0, 0xDB, 0xD1, 0xD3, 0xD2, 0xDB, 0xD2, 0x07, 0xC3, 0x02, 0x00}));
  // The stack across 0x0000, PUSH PSW / POP PSW and calls.
  s.sp = 0x0001;
  put(cpu, "stack-wrap",
      cpu_state(s, {}, 8, {0x00, 0x08, 0x00, 0x08},
                {0xF5, 0xC5, 0xE1, 0xF1, 0xE3, 0xCD, 0x00, 0x00, 0xC9, 0xFF, 0xC7}));
  // An instruction at 0xFFFF takes its operands from 0x0000.
  s.sp = 0x8000;
  s.pc = 0xFFFF;
  put(cpu, "pc-wraps", cpu_state(s, {}, 4, {0x00, 0x04}, {0x00}));
  // Every opcode once, in a scrambled order.
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>((i * 167 + 13) & 0xFF));
  s.pc = 0;
  put(cpu, "all-opcodes",
      cpu_state(s, {0xFF, 0x55, 0xFD}, 16, {0x00, 0x10, 0x03, 0, 0x01, 0x0D, 0x07, 0}, all));
  put(cpu, "empty", {});
  return 0;
}
