// The screen colour of a base-colour index under a palette byte, channel by channel.
// Written from the channel rules rather than the XOR steps, so a slip in either shows.
#pragma once

#include <cstdint>

namespace zemtar::testing {

inline uint32_t model_color(uint8_t p, int index) {
  auto bit = [p](int n) { return ((p >> n) & 1) != 0; };
  bool r = false, g = false, b = false;
  switch (index) {
    case 0: r = bit(4) != !bit(3), g = bit(5), b = bit(6) != !bit(2); break;  // black
    case 1: r = bit(4), g = !bit(5), b = bit(6); break;                       // green
    case 2: r = bit(4) != !bit(0), g = bit(5), b = !bit(6); break;            // blue
    case 3: r = !bit(4), g = bit(5) != !bit(1), b = bit(6); break;            // red
  }
  return (r ? 0x0000FFu : 0u) | (g ? 0x00FF00u : 0u) | (b ? 0xFF0000u : 0u);
}

// Pixel k (0 leftmost) of a video byte: bit 7-k is worth 1, bit 3-k worth 2.
inline int model_index(uint8_t v, int k) {
  return ((v >> (7 - k)) & 1) | (((v >> (3 - k)) & 1) << 1);
}

}  // namespace zemtar::testing
