#include <cstring>

#include "../machine.h"

namespace zemtar {

void Machine::invalidate_screen() {
  for (auto& entry : screen_cache) entry = 0x0101;
}

void Machine::draw_screen() {
  // Exit releases the bitmap; a late tick must neither draw nor present.
  if (!screen_bitmap) return;
  // The latch is read once: every pixel of this draw takes its current palette.
  const uint32_t(*colors)[4] = color_table[ports[0xC1]];
  // Byte i covers pixels 4(i mod 64)..+3 of row i div 64, which is pixels 4i..4i+3 row after row.
  uint32_t* out = screen_bitmap->pixels;
  constexpr int kBlock = 16;
  for (int i = 0; i < kVramSize; i += kBlock) {
    // A block that matches the cache needs neither paint nor renewal, and most blocks match.
    uint32_t diff = 0;
    for (int j = 0; j < kBlock; ++j)
      diff |= static_cast<uint32_t>(vram[i + j] ^ screen_cache[i + j]);
    if (diff == 0) continue;
    for (int j = 0; j < kBlock; ++j) {
      const uint8_t v = vram[i + j];
      if (v != screen_cache[i + j]) std::memcpy(out + 4 * (i + j), colors[v], sizeof colors[v]);
      screen_cache[i + j] = v;
    }
  }
  if (frontend_) frontend_->present(*screen_bitmap);
}

}  // namespace zemtar
