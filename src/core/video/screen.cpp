#include <cstring>

#include "../machine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemtar {

namespace {

constexpr int kBlock = 16;

// True when the 16 video bytes equal their 16 cache entries. The cache is 16 bits wide so that
// the mark 0x0101 never matches: the bytes are widened, not the cache narrowed.
inline bool block_unchanged(const uint8_t* vram, const uint16_t* cache) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vram));
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_cmpeq_epi16(_mm_unpacklo_epi8(bytes, zero),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(cache)));
  const __m128i hi = _mm_cmpeq_epi16(_mm_unpackhi_epi8(bytes, zero),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(cache + 8)));
  return _mm_movemask_epi8(_mm_and_si128(lo, hi)) == 0xFFFF;
#else
  uint32_t diff = 0;
  for (int j = 0; j < kBlock; ++j) diff |= static_cast<uint32_t>(vram[j] ^ cache[j]);
  return diff == 0;
#endif
}

}  // namespace

void Machine::invalidate_screen() {
  for (auto& entry : screen_cache) entry = 0x0101;
}

void Machine::draw_screen() {
  // Exit releases the bitmap; a late tick must neither draw nor present.
  if (!screen_bitmap) return;
  // The latch is read once: every pixel of this draw takes its current palette.
  const uint32_t(*colors)[4] = color_table[ports[layout::kLatchPalette]];
  // Byte i covers pixels 4(i mod 64)..+3 of row i div 64, which is pixels 4i..4i+3 row after row.
  uint32_t* out = screen_bitmap->pixels;
  for (int i = 0; i < kVramSize; i += kBlock) {
    // A block that matches the cache needs neither paint nor renewal, and most blocks match.
    if (block_unchanged(vram + i, screen_cache + i)) continue;
    for (int j = i; j < i + kBlock; ++j) {
      const uint8_t v = vram[j];
      if (v != screen_cache[j]) std::memcpy(out + 4 * j, colors[v], sizeof colors[v]);
      screen_cache[j] = v;
    }
  }
  if (frontend_) frontend_->present(*screen_bitmap);
}

}  // namespace zemtar
