/*
 * Checks the colour lookup that turns a palette byte, a video byte and a pixel position into a
 * screen colour. One machine fills its table before the fixture's tests, which then only read it.
 * Hand-written examples pin down single palettes and bytes, and a last sweep compares the whole
 * table with a separate model, so an error in the model alone would show up too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine.h"
#include "support/palette_model.h"

namespace zemtar {
namespace {

using testing::model_color;

// Red sits in the lowest byte and blue in the highest, 0xBBGGRR, so 0xFF0000 is blue here.
constexpr uint32_t kBlack = 0x000000, kGreen = 0x00FF00, kBlue = 0xFF0000, kRed = 0x0000FF;
constexpr uint32_t kYellow = 0x00FFFF, kMagenta = 0xFF00FF, kCyan = 0xFFFF00, kWhite = 0xFFFFFF;

class ColorTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The raw pointer owns the machine from here until TearDownTestSuite deletes it.
    machine_ = make_machine().release();
    machine_->CalculateColor();
  }
  static void TearDownTestSuite() { delete machine_; }
  static Machine* machine_;
};
Machine* ColorTable::machine_ = nullptr;

TEST(BaseColors, AreBlackGreenBlueRed) {
  EXPECT_EQ(Machine::base_colors[0], kBlack);
  EXPECT_EQ(Machine::base_colors[1], kGreen);
  EXPECT_EQ(Machine::base_colors[2], kBlue);
  EXPECT_EQ(Machine::base_colors[3], kRed);
}

TEST_F(ColorTable, PaletteExamples) {
  struct Case {
    uint8_t palette;
    uint32_t colors[4];  // base-colour index 0..3
  };
  // 0x7F gives the complement of each colour under 0x0F: black turns white, green magenta, blue
  // yellow, red cyan.
  const Case cases[] = {
      {0x00, {kMagenta, kGreen, kMagenta, kYellow}}, {0x0F, {kBlack, kGreen, kBlue, kRed}},
      {0x70, {kGreen, kMagenta, kGreen, kBlue}},     {0x7F, {kWhite, kMagenta, kYellow, kCyan}},
      {0xFF, {kWhite, kMagenta, kYellow, kCyan}},
  };
  // Video bytes whose four pixels all take one index: 0x00 -> 0, 0xF0 -> 1, 0x0F -> 2, 0xFF -> 3.
  const uint8_t uniform[4] = {0x00, 0xF0, 0x0F, 0xFF};
  for (const Case& c : cases) {
    for (int index = 0; index < 4; ++index) {
      EXPECT_EQ(Machine::compute_color_index(c.palette, Machine::base_colors[index]),
                c.colors[index])
          << "palette " << int(c.palette) << " index " << index;
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(machine_->color_table[c.palette][uniform[index]][k], c.colors[index])
            << "palette " << int(c.palette) << " index " << index << " pixel " << k;
    }
  }
}

TEST_F(ColorTable, VideoByteGivesEachPixelItsIndex) {
  // Under palette 0x0F the screen colours are the base colours themselves.
  struct Case {
    uint8_t video_byte;
    int index[4];
  };
  // Pixel k takes index bit 0 from bit 7-k and index bit 1 from bit 3-k. For 0x9C, 1001 1100, that
  // gives 3, 2, 0, 1.
  const Case cases[] = {
      {0x00, {0, 0, 0, 0}}, {0xF0, {1, 1, 1, 1}}, {0x0F, {2, 2, 2, 2}}, {0xFF, {3, 3, 3, 3}},
      {0x88, {3, 0, 0, 0}}, {0x11, {0, 0, 0, 3}}, {0x80, {1, 0, 0, 0}}, {0x04, {0, 2, 0, 0}},
      {0x21, {0, 0, 1, 2}}, {0x9C, {3, 2, 0, 1}},
  };
  for (const Case& c : cases)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(machine_->color_table[0x0F][c.video_byte][k], Machine::base_colors[c.index[k]])
          << "byte " << int(c.video_byte) << " pixel " << k;
}

TEST_F(ColorTable, Palette12WithByte9C) {
  // The indexes are 3, 2, 0, 1; this palette shows both 2 and 0 as blue.
  const uint32_t want[4] = {kBlack, kBlue, kBlue, kYellow};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(machine_->color_table[0x12][0x9C][k], want[k]) << k;
}

TEST_F(ColorTable, Bit7OfThePaletteHasNoEffect) {
  // Palettes 0 to 127 are enough, as each is paired with its partner 128 higher.
  for (int p = 0; p < 128; ++p)
    EXPECT_EQ(std::memcmp(machine_->color_table[p], machine_->color_table[p ^ 0x80],
                          sizeof machine_->color_table[p]),
              0)
        << "palette " << p;
}

TEST_F(ColorTable, EveryEntryFollowsTheChannelRules) {
  int wrong = 0;
  for (int p = 0; p < 256; ++p)
    for (int v = 0; v < 256; ++v)
      for (int k = 0; k < 4; ++k) {
        const uint32_t want =
            model_color(static_cast<uint8_t>(p), testing::model_index(static_cast<uint8_t>(v), k));
        // The count goes up for each mismatch, but only the first five are printed.
        if (machine_->color_table[p][v][k] != want && ++wrong <= 5)
          ADD_FAILURE() << "palette " << p << " byte " << v << " pixel " << k;
      }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zemtar
