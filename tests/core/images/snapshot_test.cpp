// Snapshots: what a restore replaces, what it leaves, and the screen it shows at once; and
// the writer, whose snapshot restores the same machine.
#include <algorithm>

#include "core/images/image_fixture.h"

namespace zemtar::images_test {
namespace {

struct RestoreCase {
  const char* name;
  uint8_t memory_latch;  // kLatchMemory
  uint8_t palette;       // kLatchPalette
  uint8_t f;
  bool all_ram;
};
void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << c.name;
}

class SnapshotTest : public ImageTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SnapshotTest, RestoresTheMachineAndDrawsAtOnce) {
  const RestoreCase& rc = GetParam();
  SnapshotImage s;
  for (int i = 0; i < 65536; ++i) s.ram[i] = static_cast<uint8_t>(i * 31 + 7);
  for (int i = 0; i < 16384; ++i) s.ram[0xC000 + i] = static_cast<uint8_t>(~rom_byte(i));
  for (int i = 0; i < 16384; ++i) s.vram[i] = static_cast<uint8_t>(i * 17 + 3);
  for (int i = 0; i < 256; ++i) s.ports[i] = static_cast<uint8_t>(255 - i);
  s.ports[kLatchMemory] = rc.memory_latch;
  s.ports[kLatchPalette] = rc.palette;
  s.b = 0x01, s.c = 0x02, s.d = 0x03, s.e = 0x04, s.h = 0x05, s.l = 0x06, s.a = 0x07;
  s.f = rc.f;
  s.sp = 0x1234;
  s.pc = 0xABCD;
  // The palette must matter for the screen check below to mean anything.
  int differing = 0;
  for (int v = 0; v < 256; ++v)
    differing += m->color_table[rc.palette][v][0] != m->color_table[0xFF][v][0];
  ASSERT_GT(differing, 0) << "color table not built";

  m->key_matrix[3] = 0x10;  // a key held down
  m->paused = true;         // the restore draws even while paused
  m->loaded_size = 0x1357;
  const MachineState before(*m, frontend);

  load(s.bytes());

  EXPECT_TRUE(std::equal(s.ram.begin(), s.ram.end(), m->ram));  // the ROM area too
  EXPECT_TRUE(std::equal(s.vram.begin(), s.vram.end(), m->vram));
  EXPECT_TRUE(std::equal(s.ports.begin(), s.ports.end(), m->ports));
  const int32_t regs[] = {m->B, m->C, m->D, m->E, m->H, m->L, m->A, m->F};
  const int32_t want[] = {s.b, s.c, s.d, s.e, s.h, s.l, s.a, s.f};
  EXPECT_TRUE(std::equal(std::begin(regs), std::end(regs), want));
  EXPECT_EQ(m->SP, 0x1234);
  EXPECT_EQ(m->PC, 0xABCD);
  EXPECT_EQ(m->all_ram_mode(), rc.all_ram);
  EXPECT_EQ(m->do_read(kVideoStart), rc.all_ram ? s.ram[kVideoStart] : s.vram[0]);

  // Not part of a snapshot.
  EXPECT_EQ(m->key_matrix[3], 0x10);
  EXPECT_TRUE(std::equal(before.key_matrix.begin(), before.key_matrix.end(), m->key_matrix));
  EXPECT_TRUE(m->paused);
  EXPECT_EQ(m->loaded_size, 0x1357);
  EXPECT_EQ(std::memcmp(before.flags_table, m->flags_table, sizeof m->flags_table), 0);
  EXPECT_EQ(m->flag_S, 128);
  EXPECT_EQ(m->flag_CY, 1);
  EXPECT_EQ(frontend.focused, 0);

  // Drawn once, the whole picture in the snapshot's palette.
  EXPECT_EQ(frontend.presented, before.presented + 1);
  int wrong = 0;
  for (int i = 0; i < 16384; ++i)
    for (int k = 0; k < 4; ++k)
      wrong += m->screen_bitmap->pixel(4 * (i % 64) + k, i / 64) !=
               m->color_table[rc.palette][s.vram[i]][k];
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotTest,
                         ::testing::Values(RestoreCase{"VideoMode", 0xFD, 0x0F, 0xFF, false},
                                           RestoreCase{"AllRamMode", 0x02, 0x70, 0x02, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zemtar::images_test
