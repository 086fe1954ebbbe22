#include <gtest/gtest.h>

#include <vector>

#include "core/machine.h"

namespace zemtar {
namespace {

enum class Where { kRam, kVram, kNowhere };

struct MapCase {
  uint8_t latch;  // port latch 0xC2
  uint32_t address;
  Where read_from;
  Where write_to;
};

// Each case fills ram and vram with distinct patterns, then reads and writes one address.
class MemoryMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(MemoryMap, ReadsAndWritesWhereTheMapSays) {
  const MapCase c = GetParam();
  auto m = make_machine();
  for (int i = 0; i < 65536; ++i) m->ram[i] = static_cast<uint8_t>(i * 7 + 1);
  for (int i = 0; i < 16384; ++i) m->vram[i] = static_cast<uint8_t>(i * 13 + 5);
  m->ports[layout::kLatchMemory] = c.latch;
  const uint32_t a = c.address & 0xFFFF;
  const uint8_t ram_before = m->ram[a];
  const bool in_window = a >= 0x4000 && a < 0x8000;
  const uint8_t vram_before = in_window ? m->vram[a - 0x4000] : 0;

  const uint16_t expected = c.read_from == Where::kRam    ? m->ram[a]
                            : c.read_from == Where::kVram ? m->vram[a - 0x4000]
                                                          : 0;
  EXPECT_EQ(m->do_read(c.address), expected);
  // peek reads the same byte and leaves the read cells as do_read left them.
  m->rmem_addr = -1;
  m->rmem_value = -1;
  EXPECT_EQ(m->peek(c.address), expected);
  EXPECT_EQ(m->rmem_addr, -1);
  EXPECT_EQ(m->rmem_value, -1);
  EXPECT_EQ(m->do_read2(a & 0xFF, a >> 8), expected);

  const uint8_t v = static_cast<uint8_t>(ram_before ^ 0xA5 ^ vram_before);
  m->do_write(c.address, v);
  EXPECT_EQ(m->ram[a], c.write_to == Where::kRam ? v : ram_before);
  if (in_window) {
    EXPECT_EQ(m->vram[a - 0x4000], c.write_to == Where::kVram ? v : vram_before);
  }

  // The interpreter, which knows the mode from the latch, as a column of the same table: each
  // instruction alone (a budget of 1) from code in the ROM area, read from ram in both modes.
  // Afterwards the operand cells show whether the access went through them: a read from ram
  // leaves its address and byte, anything else leaves the last fetch of the
  // instruction's own bytes; a write to ram leaves its address and byte, anything else leaves them
  // alone.
  struct Program {
    const char* what;
    std::vector<uint8_t> code;  // A is the byte written; B gets the byte read
    bool writes;
  };
  const uint8_t lo = static_cast<uint8_t>(a), hi = static_cast<uint8_t>(a >> 8);
  for (const Program& p :
       {Program{"LDA", {0x3A, lo, hi}, false}, Program{"MOV B,M", {0x46}, false},
        Program{"STA", {0x32, lo, hi}, true}, Program{"MOV M,A", {0x77}, true}}) {
    SCOPED_TRACE(p.what);
    auto cpu = make_machine();
    cpu->set_flag_masks();
    for (int i = 0; i < 65536; ++i) cpu->ram[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int i = 0; i < 16384; ++i) cpu->vram[i] = static_cast<uint8_t>(i * 13 + 5);
    for (size_t i = 0; i < p.code.size(); ++i) cpu->ram[0xF000 + i] = p.code[i];
    cpu->ports[0xC2] = c.latch;
    cpu->PC = 0xF000;
    cpu->A = v;
    cpu->H = hi;
    cpu->L = lo;
    cpu->wmem_addr = -1;
    cpu->wmem_value = -1;
    cpu->i8080_do_opcodes(1);
    EXPECT_EQ(cpu->PC, static_cast<int32_t>(0xF000 + p.code.size()));
    // LDA and STA fetch PC + 2 before PC + 1.
    const int32_t last_fetch = p.code.size() == 3 ? 0xF001 : 0xF000;
    if (!p.writes) {
      EXPECT_EQ(cpu->A == v ? cpu->B : cpu->A, expected);
      EXPECT_EQ(cpu->rmem_addr, c.read_from == Where::kRam ? static_cast<int32_t>(a) : last_fetch);
      EXPECT_EQ(cpu->rmem_value, c.read_from == Where::kRam ? expected : cpu->ram[last_fetch]);
      EXPECT_EQ(cpu->wmem_addr, -1);
      continue;
    }
    EXPECT_EQ(cpu->ram[a], c.write_to == Where::kRam ? v : ram_before);
    if (in_window) {
      EXPECT_EQ(cpu->vram[a - 0x4000], c.write_to == Where::kVram ? v : vram_before);
    }
    EXPECT_EQ(cpu->rmem_addr, last_fetch);
    EXPECT_EQ(cpu->wmem_addr, c.write_to == Where::kRam ? static_cast<int32_t>(a) : -1);
    EXPECT_EQ(cpu->wmem_value, c.write_to == Where::kRam ? v : -1);
  }
}

// 0xFF and 0x02: all-RAM mode; 0xFD and 0x00: video mode (only bit 1 counts).
INSTANTIATE_TEST_SUITE_P(Cases, MemoryMap,
                         ::testing::Values(MapCase{0xFF, 0x0000, Where::kRam, Where::kRam},
                                           MapCase{0xFF, 0x1234, Where::kRam, Where::kRam},
                                           MapCase{0x02, 0x4000, Where::kRam, Where::kRam},
                                           MapCase{0xFF, 0x7FFF, Where::kRam, Where::kRam},
                                           MapCase{0xFF, 0xBFFF, Where::kRam, Where::kRam},
                                           MapCase{0xFF, 0xC000, Where::kRam, Where::kNowhere},
                                           MapCase{0xFF, 0xFFFF, Where::kRam, Where::kNowhere},
                                           MapCase{0xFF, 0x10000, Where::kRam,
                                                   Where::kRam},  // wraps to 0
                                           MapCase{0xFD, 0x0000, Where::kNowhere, Where::kNowhere},
                                           MapCase{0x00, 0x1234, Where::kNowhere, Where::kNowhere},
                                           MapCase{0xFD, 0x3FFF, Where::kNowhere, Where::kNowhere},
                                           MapCase{0xFD, 0x4000, Where::kVram, Where::kVram},
                                           MapCase{0x00, 0x7FFF, Where::kVram, Where::kVram},
                                           MapCase{0xFD, 0x8000, Where::kRam, Where::kRam},
                                           MapCase{0xFD, 0xBFFF, Where::kRam, Where::kRam},
                                           MapCase{0xFD, 0xC000, Where::kRam, Where::kNowhere},
                                           MapCase{0x00, 0xFFFF, Where::kRam, Where::kNowhere}));

// Instruction bytes in video mode, where an instruction straddles the window's edges or the
// top of memory, or runs at 0x8000 with PC grown past 0xFFFF by NOPs through 0x0000: a NOP,
// then LXI B with operand bytes 0x11, 0x22, placed wherever the map shows them. The hidden
// ram under the window is 0xFF (RST 7), so a fetch that reads it misses the checks.
struct FetchCase {
  uint32_t lxi_at;
  uint32_t start;
  int32_t budget;
  uint8_t c, b;
  int32_t rmem_addr;  // the last fetch from ram (PC + 2 comes before PC + 1)
  int32_t rmem_value;
};

class VideoFetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(VideoFetch, InstructionBytesFollowTheMap) {
  const FetchCase c = GetParam();
  auto m = make_machine();
  m->set_flag_masks();
  m->init_memory();
  m->reset1();
  for (int i = 0; i < 0x8000; ++i) m->ram[i] = 0xFF;
  const auto place = [&](uint32_t address, uint8_t v) {
    const uint32_t a = address & 0xFFFF;
    if (a >= 0x8000) m->ram[a] = v;
    if (a >= 0x4000 && a < 0x8000) m->vram[a - 0x4000] = v;
  };
  place(c.lxi_at, 0x01);
  place(c.lxi_at + 1, 0x11);
  place(c.lxi_at + 2, 0x22);
  m->ports[layout::kLatchMemory] = 0xFD;
  m->PC = static_cast<int32_t>(c.start);
  m->i8080_do_opcodes(c.budget);
  EXPECT_EQ(m->PC & 0xFFFF, static_cast<int32_t>((c.lxi_at + 3) & 0xFFFF));
  EXPECT_EQ(m->C, c.c);
  EXPECT_EQ(m->B, c.b);
  EXPECT_EQ(m->rmem_addr, c.rmem_addr);
  EXPECT_EQ(m->rmem_value, c.rmem_value);
}

INSTANTIATE_TEST_SUITE_P(Edges, VideoFetch,
                         ::testing::Values(FetchCase{0x7FFE, 0x7FFD, 5, 0x11, 0x22, 0x8000, 0x22},
                                           FetchCase{0x7FFF, 0x7FFE, 5, 0x11, 0x22, 0x8000, 0x11},
                                           FetchCase{0x8000, 0x7FFF, 5, 0x11, 0x22, 0x8001, 0x11},
                                           FetchCase{0xFFFD, 0xFFFC, 5, 0x11, 0x22, 0xFFFE, 0x11},
                                           FetchCase{0xFFFE, 0xFFFD, 5, 0x11, 0x00, 0xFFFF, 0x11},
                                           FetchCase{0xFFFF, 0xFFFE, 5, 0x00, 0x00, 0xFFFF, 0x01},
                                           FetchCase{0x8000, 0xFFFF, 4 * 0x8001 + 1, 0x11, 0x22,
                                                     0x8001, 0x11}));

TEST(MemoryMapModes, HiddenRamReappearsWhenTheWindowCloses) {
  auto m = make_machine();
  m->ports[layout::kLatchMemory] = 0xFF;
  m->do_write(0x1234, 0x42);
  m->ports[layout::kLatchMemory] = 0xFD;
  EXPECT_EQ(m->do_read(0x1234), 0);
  m->do_write(0x1234, 0x99);
  m->ports[layout::kLatchMemory] = 0x02;
  EXPECT_EQ(m->do_read(0x1234), 0x42);
}

TEST(MemoryMapModes, InitMemoryClearsButSparesMatrixBytes8To11) {
  auto m = make_machine();
  m->flag_bit1 = 2;
  m->flag_P = 4;
  m->flag_S = 128;
  m->flag_Z = 64;
  for (auto& b : m->ram) b = 1;
  for (auto& b : m->vram) b = 1;
  for (auto& b : m->ports) b = 1;
  for (auto& b : m->key_matrix) b = 1;
  m->init_memory();
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(m->ram[i], 0);
  for (int i = 0; i < 16384; ++i) ASSERT_EQ(m->vram[i], 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(m->ports[i], 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m->key_matrix[i], i >= 8 && i < 12 ? 1 : 0) << i;
  EXPECT_EQ(m->flags_table[0], 0x46);
  m->reset1();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(m->ports[i], 0xFF);
}

}  // namespace
}  // namespace zemtar
