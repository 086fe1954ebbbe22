// Image files made on the spot for tests and fuzzers: ROM images, tape images and snapshots,
// laid out by the named offsets of core/layout.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/layout.h"

namespace zemtar::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

inline void put_word(Bytes& b, size_t offset, uint16_t w) {
  b[offset] = static_cast<uint8_t>(w & 0xFF);
  b[offset + 1] = static_cast<uint8_t>(w >> 8);
}

inline uint16_t word_at(const Bytes& b, size_t offset) {
  return static_cast<uint16_t>(b[offset] | b[offset + 1] << 8);
}

// A ROM image file ("bios.dat"): the header, then the bytes for 0xC000 onwards.
inline Bytes rom_image(const Bytes& code, size_t total = layout::kRomImageSize) {
  Bytes bytes(total, 0);
  for (size_t i = 0; i < code.size() && layout::kRomHeaderSize + i < total; ++i)
    bytes[layout::kRomHeaderSize + i] = code[i];
  return bytes;
}

// A small ROM program that keeps the machine busy in video mode: it opens the video window,
// sets a palette and copies keyboard scans onto the screen, calling a subroutine on the stack.
inline Bytes video_loop_rom() {
  return rom_image({
      0x31, 0x00, 0xB0,        // C000 LXI SP,B000
      0x3E, 0xFD, 0xD3, 0xC2,  // C003 MVI A,FD; OUT C2   video mode
      0x3E, 0x1B, 0xD3, 0xC1,  // C007 MVI A,1B; OUT C1   palette
      0x21, 0x00, 0x40,        // C00B LXI H,4000
      0xCD, 0x20, 0xC0,        // C00E CALL C020
      0x77, 0x23,              // C011 MOV M,A; INX H
      0x7C, 0xFE, 0x80,        // C013 MOV A,H; CPI 80
      0xC2, 0x0E, 0xC0,        // C016 JNZ C00E
      0xC3, 0x0B, 0xC0,        // C019 JMP C00B
      0x00, 0x00, 0x00, 0x00,  // C01C
      0x3E, 0xFE, 0xD3, 0xD0,  // C020 MVI A,FE; OUT D0   first column
      0xDB, 0xD1, 0x2F,        // C024 IN D1; CMA
      0xC9,                    // C027 RET
  });
}

// The tape header up to the type byte's six unread followers, filled with `filler`.
inline Bytes tape_header(uint8_t type, uint8_t filler = 0) {
  Bytes b(layout::kTapeSignature, layout::kTapeSignature + layout::kSignatureSize);
  b.push_back(type);
  b.resize(layout::kTapeStart, filler);
  return b;
}

// A type 0xD0 tape: the three addresses, then the data.
inline Bytes tape_d0(uint16_t start, uint16_t end, uint16_t run, const Bytes& data) {
  Bytes b = tape_header(layout::kTapeTypeAddressed);
  b.resize(layout::kTapeData);
  put_word(b, layout::kTapeStart, start);
  put_word(b, layout::kTapeEnd, end);
  put_word(b, layout::kTapeRun, run);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A type 0xD0 tape whose block is exactly `data`, at start.
inline Bytes tape_block(uint16_t start, uint16_t run, const Bytes& data) {
  return tape_d0(start, static_cast<uint16_t>(start + data.size() - 1), run, data);
}

// A tape of another type: header, data, and one last byte that is never loaded.
inline Bytes tape_other(uint8_t type, const Bytes& data, uint8_t last = 0xEE) {
  Bytes b = tape_header(type);
  for (size_t i = layout::kTapeType + 1; i < layout::kTapeBody; ++i)
    b[i] = static_cast<uint8_t>(i - layout::kTapeType);
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(last);
  return b;
}

// The fields of a snapshot, and its bytes in the layout the loader reads.
struct SnapshotImage {
  Bytes ram = Bytes(65536), vram = Bytes(16384), ports = Bytes(256);
  uint8_t b = 0, c = 0, d = 0, e = 0, h = 0, l = 0, a = 0, f = 0;
  uint16_t sp = 0, pc = 0;

  Bytes bytes() const {
    Bytes out(layout::kSnapshotSize, 0);
    std::memcpy(out.data(), layout::kSnapshotSignature, layout::kSignatureSize);
    std::memcpy(out.data() + layout::kSnapRam, ram.data(), ram.size());
    std::memcpy(out.data() + layout::kSnapVram, vram.data(), vram.size());
    std::memcpy(out.data() + layout::kSnapPorts, ports.data(), ports.size());
    out[layout::kSnapB] = b;
    out[layout::kSnapC] = c;
    out[layout::kSnapD] = d;
    out[layout::kSnapE] = e;
    out[layout::kSnapH] = h;
    out[layout::kSnapL] = l;
    out[layout::kSnapA] = a;
    out[layout::kSnapF] = f;
    put_word(out, layout::kSnapSP, sp);
    put_word(out, layout::kSnapPC, pc);
    return out;
  }
};

}  // namespace zemtar::testing
