// Snapshots: what a restore replaces, what it leaves, and the screen it shows at once.
#include <algorithm>

#include "core/images/image_fixture.h"

namespace zemtar::images_test {
namespace {

struct Snapshot {
  Bytes ram = Bytes(65536), vram = Bytes(16384), ports = Bytes(256);
  uint8_t b = 0, c = 0, d = 0, e = 0, h = 0, l = 0, a = 0, f = 0;
  uint16_t sp = 0, pc = 0;

  Bytes bytes() const {
    Bytes out = {'L', 'V', 'O', 'V', '/', 'D', 'U', 'M', 'P', 1, 2, 3, 4, 5, 6, 7, 8};
    out.insert(out.end(), ram.begin(), ram.end());
    out.insert(out.end(), vram.begin(), vram.end());
    out.insert(out.end(), ports.begin(), ports.end());
    for (uint8_t r : {b, c, d, e, h, l, a, f}) out.push_back(r);
    for (uint16_t w : {sp, pc}) {
      out.push_back(static_cast<uint8_t>(w & 0xFF));
      out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
  }
};

struct RestoreCase {
  const char* name;
  uint8_t memory_latch;  // 0xC2
  uint8_t palette;       // 0xC1
  uint8_t f;
  bool all_ram;
};
void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << c.name;
}

class SnapshotTest : public ImageTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SnapshotTest, RestoresTheMachineAndDrawsAtOnce) {
  const RestoreCase& rc = GetParam();
  Snapshot s;
  for (int i = 0; i < 65536; ++i) s.ram[i] = static_cast<uint8_t>(i * 31 + 7);
  for (int i = 0; i < 16384; ++i) s.ram[0xC000 + i] = static_cast<uint8_t>(~rom_byte(i));
  for (int i = 0; i < 16384; ++i) s.vram[i] = static_cast<uint8_t>(i * 17 + 3);
  for (int i = 0; i < 256; ++i) s.ports[i] = static_cast<uint8_t>(255 - i);
  s.ports[0xC2] = rc.memory_latch;
  s.ports[0xC1] = rc.palette;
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
  EXPECT_EQ(m->do_read(0x4000), rc.all_ram ? s.ram[0x4000] : s.vram[0]);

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

class BareSignatureTest : public ImageTest, public ::testing::WithParamInterface<bool> {};

// Nine bytes and nothing else: every field reads zero, also after a long file (the mend).
TEST_P(BareSignatureTest, GivesAZeroMachineInVideoModeAtAddressZero) {
  if (GetParam()) {
    Bytes big = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/', 0xD0};
    big.resize(90001, 0x5A);
    load(big);
    ASSERT_EQ(m->file_buffer[90000], 0x5A);
  }
  m->key_matrix[0] = 0x01;
  load(Bytes{'L', 'V', 'O', 'V', '/', 'D', 'U', 'M', 'P'});

  auto zero = [](const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
  };
  EXPECT_TRUE(zero(m->ram, sizeof m->ram));  // the ROM area too
  EXPECT_TRUE(zero(m->vram, sizeof m->vram));
  EXPECT_TRUE(zero(m->ports, sizeof m->ports));
  const int32_t regs[] = {m->A, m->B, m->C, m->D, m->E, m->H, m->L, m->F, m->SP, m->PC};
  EXPECT_TRUE(std::all_of(std::begin(regs), std::end(regs), [](int32_t r) { return r == 0; }));
  EXPECT_FALSE(m->all_ram_mode());
  EXPECT_EQ(m->key_matrix[0], 0x01);
}

INSTANTIATE_TEST_SUITE_P(AfterStartAndAfterLongFile, BareSignatureTest, ::testing::Bool());

}  // namespace
}  // namespace zemtar::images_test
