#include <gtest/gtest.h>

#include <cstring>

#include "core/machine.h"
#include "support/palette_model.h"

namespace zemtar {
namespace {

constexpr uint32_t kPoison = 0xDEADBEEF;  // no palette produces it

// Records what was presented, and checks it is the machine's own bitmap.
class RecordingFrontend final : public Frontend {
 public:
  void present(const ScreenBitmap& bitmap) override {
    ++presented;
    last = &bitmap;
  }
  void focus_window() override {}
  int presented = 0;
  const ScreenBitmap* last = nullptr;
};

class DrawScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    m = make_machine(&frontend);
    m->CalculateColor();
    m->create_screen_bitmap();
    m->ports[layout::kLatchPalette] = 0x0F;
    // Every byte value appears, in a different order in each group of rows.
    for (int i = 0; i < Machine::kVramSize; ++i) m->vram[i] = static_cast<uint8_t>(i ^ (i >> 8));
  }
  void poison() {
    for (uint32_t& p : m->screen_bitmap->pixels) p = kPoison;
  }
  uint32_t pixel(int x, int y) const { return m->screen_bitmap->pixel(x, y); }
  // How many pixels differ from the poison.
  int painted() const {
    int n = 0;
    for (uint32_t p : m->screen_bitmap->pixels) n += p != kPoison;
    return n;
  }
  // Every pixel shows its byte in the given palette, byte i at (4*(i%64)+k, i/64).
  void expect_picture(uint8_t palette) {
    int wrong = 0;
    for (int i = 0; i < Machine::kVramSize; ++i)
      for (int k = 0; k < 4; ++k) {
        const uint32_t want = testing::model_color(palette, testing::model_index(m->vram[i], k));
        if (pixel(4 * (i % 64) + k, i / 64) != want && ++wrong <= 5)
          ADD_FAILURE() << "byte " << i << " pixel " << k;
      }
    EXPECT_EQ(wrong, 0);
  }

  RecordingFrontend frontend;
  std::unique_ptr<Machine> m;
};

TEST_F(DrawScreen, AfterInvalidateRepaintsEveryPixelAndRenewsTheCache) {
  m->invalidate_screen();
  m->draw_screen();
  m->draw_screen();
  poison();
  // Video memory did not change since the last draw: the invalidation alone repaints all.
  m->invalidate_screen();
  m->draw_screen();
  EXPECT_EQ(painted(), 65536);
  expect_picture(0x0F);
  for (int i = 0; i < Machine::kVramSize; ++i) ASSERT_EQ(m->screen_cache[i], m->vram[i]) << i;
  EXPECT_EQ(frontend.presented, 3);
  EXPECT_EQ(frontend.last, m->screen_bitmap.get());
}

TEST_F(DrawScreen, UnchangedDrawPaintsNothingButStillPresents) {
  m->invalidate_screen();
  m->draw_screen();
  poison();
  m->draw_screen();
  EXPECT_EQ(painted(), 0);
  EXPECT_EQ(frontend.presented, 2);
}

TEST_F(DrawScreen, RepaintsOnlyChangedBytes) {
  m->invalidate_screen();
  m->draw_screen();
  poison();
  m->vram[100] ^= 0x5A;  // changed and changed back: not redrawn
  m->vram[100] ^= 0x5A;
  m->vram[5000] = 0x9C;  // was 0x9C ^ ... : differs
  ASSERT_NE((5000 ^ (5000 >> 8)) & 0xFF, 0x9C);
  m->draw_screen();
  EXPECT_EQ(painted(), 4);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(pixel(4 * (5000 % 64) + k, 5000 / 64), m->color_table[0x0F][0x9C][k]) << k;
  EXPECT_EQ(m->screen_cache[5000], 0x9C);
}

TEST_F(DrawScreen, ByteToPixelGeometry) {
  struct Case {
    int byte, x, y;
  };
  const Case cases[] = {{0, 0, 0}, {63, 252, 0}, {64, 0, 1}, {16383, 252, 255}};
  m->ports[layout::kLatchPalette] = 0x12;
  std::memset(m->vram, 0, sizeof m->vram);
  m->invalidate_screen();
  m->draw_screen();
  for (const Case& c : cases) {
    poison();
    m->vram[c.byte] = 0x9C;
    m->draw_screen();
    // Under palette 0x12, byte 0x9C is black, blue, blue, yellow from left to right.
    const uint32_t want[4] = {0x000000, 0xFF0000, 0xFF0000, 0x00FFFF};
    EXPECT_EQ(painted(), 4) << "byte " << c.byte;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(pixel(c.x + k, c.y), want[k]) << "byte " << c.byte << " pixel " << k;
    m->vram[c.byte] = 0;
    m->draw_screen();
  }
}

TEST_F(DrawScreen, PaletteOutputRepaintsEverythingInTheNewColours) {
  m->invalidate_screen();
  m->draw_screen();
  // Port 0xED decodes onto the palette latch too; the second output repeats the value.
  for (const uint8_t port : {0xC1, 0xED}) {
    poison();
    m->do_output(port, 0x2C);
    m->draw_screen();
    EXPECT_EQ(m->ports[layout::kLatchPalette], 0x2C) << "port " << int(port);
    EXPECT_EQ(painted(), 65536) << "port " << int(port);
    expect_picture(0x2C);
  }
}

TEST_F(DrawScreen, PaletteIsReadAtDrawTime) {
  m->invalidate_screen();
  m->draw_screen();
  poison();
  // A latch change without invalidation colours only the bytes drawn at this call.
  m->ports[layout::kLatchPalette] = 0x00;
  m->vram[7] ^= 0xFF;
  m->draw_screen();
  EXPECT_EQ(painted(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(pixel(28 + k, 0), m->color_table[0x00][m->vram[7]][k]);
}

TEST_F(DrawScreen, ReleasedBitmapIsNeitherDrawnNorPresented) {
  m->invalidate_screen();
  m->release_screen_bitmap();
  m->draw_screen();
  EXPECT_EQ(frontend.presented, 0);
  EXPECT_EQ(m->screen_cache[0], 0x0101);
}

TEST(InvalidateScreen, MarksEveryCacheEntry) {
  auto m = make_machine();
  std::memset(m->screen_cache, 0, sizeof m->screen_cache);
  m->invalidate_screen();
  for (int i = 0; i < Machine::kVramSize; ++i) ASSERT_EQ(m->screen_cache[i], 0x0101) << i;
}

}  // namespace
}  // namespace zemtar
