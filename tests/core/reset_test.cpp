/*
 * Checks what ResetComp sets and what it leaves alone, by dirtying parts of a machine before the
 * call. One test supplies a ROM and goes through the resulting state; the other gives a path that
 * cannot be opened, and shows that ram, ports and flag values are already set up when the error is
 * raised.
 */
#include <gtest/gtest.h>

#include "core/machine.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::rom_image;
using testing::TempDir;

TEST(ResetComp, LeavesTheResetState) {
  TempDir dir;
  auto m = make_machine();
  // The program is JMP C000h, a jump to itself. Finding its bytes at 0xC000 and 0xC002 below shows
  // that the ROM is loaded after ram is cleared.
  m->bios_path = dir.write("bios.dat", rom_image({0xC3, 0x00, 0xC0}));
  // Dirty everything the reset must set.
  m->A = m->B = m->C = m->D = m->E = m->H = m->L = m->F = 0x55;
  m->PC = 0x1234;
  m->SP = 0x4321;
  m->paused = true;
  m->ram[0x100] = 1;
  m->vram[5] = 7;
  m->ports[0x10] = 3;
  m->key_matrix[0] = 0xFF;
  m->key_matrix[9] = 0xAA;  // never touched
  m->key_matrix[15] = 0xFF;
  m->screen_cache[77] = 3;
  m->file_buffer[3] = 9;  // kept
  m->loaded_size = 1234;  // kept

  m->ResetComp();

  for (int32_t r : {m->A, m->B, m->C, m->D, m->E, m->H, m->L, m->F, m->PC, m->SP}) EXPECT_EQ(r, 0);
  EXPECT_FALSE(m->paused);
  EXPECT_EQ(m->frame_rate, 50);
  EXPECT_EQ(m->cycles_per_frame, 56448);
  // The masks run from bit 7 down to bit 0 of the 8080 flag byte, so each expected value is half
  // the one before.
  const int32_t masks[] = {m->flag_S,    m->flag_Z, m->flag_bit5, m->flag_AC,
                           m->flag_bit3, m->flag_P, m->flag_bit1, m->flag_CY};
  const int32_t want[] = {128, 64, 32, 16, 8, 4, 2, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(masks[i], want[i]) << i;
  EXPECT_EQ(m->warm_sp, 0xAFC1);
  EXPECT_EQ(m->warm_pc, 0x02FD);
  EXPECT_EQ(m->basic_start_var, 0x0243);
  EXPECT_EQ(m->basic_end_var, 0x0245);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(m->ports[i], 0xFF) << i;
  for (int i : {0, 7, 12, 15}) EXPECT_EQ(m->key_matrix[i], 0) << i;
  EXPECT_EQ(m->key_matrix[9], 0xAA);
  EXPECT_EQ(m->ram[0x100], 0);
  EXPECT_EQ(m->vram[5], 0);
  EXPECT_EQ(m->ram[0xC000], 0xC3);
  EXPECT_EQ(m->ram[0xC002], 0xC0);
  for (uint16_t entry : m->screen_cache) ASSERT_EQ(entry, 0x0101);
  // A zero result sets Z (64), even parity (4) and the constant bit 1 (2), which add up to 0x46.
  EXPECT_EQ(m->flags_table[0x00], 0x46);
  EXPECT_EQ(m->file_buffer[3], 9);
  EXPECT_EQ(m->loaded_size, 1234);
}

TEST(ResetComp, MissingRomRaisesAfterTheMemoryStepsAndLeavesTheRomAreaZero) {
  auto m = make_machine();
  // The folder is absent too, hence "Invalid filename" and not "File not found".
  m->bios_path = "/nonexistent-zemtar-dir/bios.dat";
  m->ram[0xC000] = 0x77;
  m->bios_buffer[layout::kRomHeaderSize] = 0x66;  // an earlier image must not reach the ROM area
  try {
    m->ResetComp();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
  EXPECT_EQ(m->ram[0xC000], 0);
  EXPECT_EQ(m->ports[layout::kLatchMemory], 0xFF);
  // 0x80 has its sign bit set and a single 1 bit, so parity is odd: 128 + 2 = 0x82.
  EXPECT_EQ(m->flags_table[0x80], 0x82);
  EXPECT_EQ(m->cycles_per_frame, 56448);
}

}  // namespace
}  // namespace zemtar
