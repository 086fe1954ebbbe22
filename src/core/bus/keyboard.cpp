#include <array>

#include "../machine.h"

namespace zemtar {

namespace {

// Windows virtual-key code -> matrix code; 0 marks a code the table does not list
// (no listed key has code 0).
constexpr std::array<uint16_t, 256> kKeyTable = [] {
  std::array<uint16_t, 256> t{};
  struct Entry {
    uint8_t key;
    uint16_t code;
  };
  constexpr Entry entries[] = {
      {0x08, 0x23FF}, {0x0D, 0x13FF}, {0x10, 0x70FF}, {0x20, 0x30FF}, {0x24, 0xFF20},
      {0x25, 0xFF32}, {0x26, 0xFF31}, {0x27, 0xFF30}, {0x28, 0xFF33}, {0x30, 0x06FF},
      {0x31, 0x47FF}, {0x32, 0x46FF}, {0x33, 0x45FF}, {0x34, 0x44FF}, {0x35, 0x43FF},
      {0x36, 0x00FF}, {0x37, 0x01FF}, {0x38, 0x02FF}, {0x39, 0x07FF}, {0x41, 0x64FF},
      {0x42, 0x31FF}, {0x43, 0x57FF}, {0x44, 0x27FF}, {0x45, 0x54FF}, {0x46, 0x67FF},
      {0x47, 0x10FF}, {0x48, 0x16FF}, {0x49, 0x75FF}, {0x4A, 0x52FF}, {0x4B, 0x55FF},
      {0x4C, 0x22FF}, {0x4D, 0x76FF}, {0x4E, 0x53FF}, {0x4F, 0x21FF}, {0x50, 0x63FF},
      {0x51, 0x71FF}, {0x52, 0x20FF}, {0x53, 0x77FF}, {0x54, 0x74FF}, {0x55, 0x56FF},
      {0x56, 0x26FF}, {0x57, 0x65FF}, {0x58, 0x73FF}, {0x59, 0x66FF}, {0x5A, 0x17FF},
      {0x6B, 0x05FF}, {0x6D, 0x05FF}, {0x72, 0xFF23}, {0x73, 0xFF22}, {0x74, 0xFF21},
      {0xBC, 0x37FF}, {0xBE, 0x24FF}, {0xC0, 0x72FF}, {0xDB, 0x11FF}, {0xDD, 0x12FF},
  };
  static_assert(std::size(entries) == 55);
  for (const Entry& e : entries) t[e.key] = e.code;
  return t;
}();

}  // namespace

uint16_t Machine::readmask(uint16_t key) {
  const uint16_t code = key < kKeyTable.size() ? kKeyTable[key] : 0;
  // Every unlisted key lands on the grave accent's place.
  return code != 0 ? code : 0x72FF;
}

void Machine::kbd(uint16_t code, bool pressed) {
  // The two matrices are updated independently; a field out of range names no place.
  const int c1 = code >> 12, r1 = (code >> 8) & 0xF;
  if (r1 < 8 && c1 < 8) {
    if (pressed)
      key_matrix[c1] |= static_cast<uint8_t>(1 << r1);
    else
      key_matrix[c1] &= static_cast<uint8_t>(~(1 << r1));
  }
  const int c2 = (code >> 4) & 0xF, r2 = code & 0xF;
  if (r2 < 8 && c2 < 4) {
    if (pressed)
      key_matrix[12 + c2] |= static_cast<uint8_t>(1 << r2);
    else
      key_matrix[12 + c2] &= static_cast<uint8_t>(~(1 << r2));
  }
}

void Machine::FormKeyDown(uint16_t key) {
  kbd(readmask(key), true);
  // A press runs one more frame, paused or not; the next tick draws it.
  i8080_do_opcodes(cycles_per_frame);
}

void Machine::FormKeyUp(uint16_t key) {
  kbd(readmask(key), false);
}

}  // namespace zemtar
