#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/images.h"
#include "support/palette_model.h"
#include "support/png_read.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::model_color;
using zemtar::testing::model_index;
using zemtar::testing::read_png;

int run(const std::string& args, std::string& out) {
  const auto r = zemtar::testing::run_headless(args);
  out += r.out;
  return r.status;
}

TEST(Screenshot, AfterResetTheScreenIsWhite) {
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  std::string out, why;
  ASSERT_EQ(run("--rom '" + rom + "' --frames 1 --screenshot '" + dir.file("s.png") + "'", out), 0)
      << out;
  const std::vector<uint32_t> pixels = read_png(dir.file("s.png"), why);
  ASSERT_EQ(pixels.size(), 65536u) << why;
  // Video memory is clear and the palette latch 0xFF: index 0 is white.
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0xFFFFFFu) << i;
}

TEST(Screenshot, ShowsWhatTheProgramWroteInItsPalette) {
  // Reached through the NOPs of the cleared RAM in the fourth frame; fills video memory with
  // L XOR H and sets palette 0x1C, whose four colours all differ from palette 0xFF's.
  const std::vector<uint8_t> program = {
      0x3E, 0xFD, 0xD3, 0xC2,  // MVI A,0FDh ; OUT 0C2h   (open the video window)
      0x3E, 0x1C, 0xD3, 0xC1,  // MVI A,1Ch  ; OUT 0C1h   (palette)
      0x21, 0x00, 0x40,        // LXI H,4000h
      0x7D, 0xAC, 0x77,        // loop: MOV A,L ; XRA H ; MOV M,A
      0x23, 0x7C, 0xFE, 0x80,  // INX H ; MOV A,H ; CPI 80h
      0xC2, 0x0B, 0xC0,        // JNZ loop
      0xC3, 0x15, 0xC0,        // JMP $
  };
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image(program));
  std::string out, why;
  ASSERT_EQ(run("--rom '" + rom + "' --frames 20 --screenshot '" + dir.file("s.png") + "'", out), 0)
      << out;
  const std::vector<uint32_t> pixels = read_png(dir.file("s.png"), why);
  ASSERT_EQ(pixels.size(), 65536u) << why;
  int wrong = 0;
  for (int i = 0; i < 16384; ++i) {
    const uint8_t v = static_cast<uint8_t>((i & 0xFF) ^ (0x40 + (i >> 8)));
    for (int k = 0; k < 4; ++k) {
      const size_t at = static_cast<size_t>((i / 64) * 256 + 4 * (i % 64) + k);
      if (pixels[at] != model_color(0x1C, model_index(v, k)) && ++wrong <= 5)
        ADD_FAILURE() << "byte " << i << " pixel " << k;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The snapshot loader's draw waits for the screenshot, and shows what it would have shown at
// once: the snapshot's picture, not the machine after the reset that follows.
TEST(Screenshot, ASnapshotsPictureSurvivesTheResetAfterIt) {
  zemtar::testing::TempDir dir;
  // Video memory filled and palette 0x1C, then a loop.
  const std::string rom = dir.write(
      "bios.dat", zemtar::testing::rom_image({0x3E, 0xFD, 0xD3, 0xC2, 0x3E, 0x1C, 0xD3, 0xC1,
                                              0x21, 0x00, 0x40, 0x7D, 0xAC, 0x77, 0x23, 0x7C,
                                              0xFE, 0x80, 0xC2, 0x0B, 0xC0, 0xC3, 0x15, 0xC0}));
  const std::string sav = dir.file("s.sav"), at_load = dir.file("load.png"),
                    after_reset = dir.file("reset.png");
  std::string out, why;
  ASSERT_EQ(run("--rom '" + rom + "' --frames 20 --save-snapshot '" + sav + "'", out), 0) << out;
  ASSERT_EQ(run("--rom '" + rom + "' --load '" + sav + "' --screenshot '" + at_load + "'", out), 0)
      << out;
  ASSERT_EQ(
      run("--rom '" + rom + "' --load '" + sav + "' --reset --screenshot '" + after_reset + "'",
          out),
      0)
      << out;
  const std::vector<uint32_t> expected = read_png(at_load, why);
  ASSERT_EQ(expected.size(), 65536u) << why;
  EXPECT_NE(expected[0], 0xFFFFFFu);  // not the white of palette 0xFF
  EXPECT_EQ(read_png(after_reset, why), expected) << why;
}

}  // namespace
