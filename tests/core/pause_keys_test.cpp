// Pause holds the machine still: keys pressed meanwhile reach the matrix and run nothing.
#include <gtest/gtest.h>

#include "core/emulator/emulator.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::rom_image;
using testing::TempDir;

bool operator==(const Registers& a, const Registers& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.h == b.h &&
         a.l == b.l && a.f == b.f && a.sp == b.sp && a.pc == b.pc;
}

// A ROM that changes its registers on every instruction: INR A / INX B / JMP C000h.
struct Counting {
  explicit Counting(const TempDir& dir) {
    emu.set_rom_path(dir.write("bios.dat", rom_image({0x3C, 0x03, 0xC3, 0x00, 0xC0})));
    emu.start();
    for (int i = 0; i < 3; ++i) emu.run_frame();
  }
  Emulator emu;
};

TEST(Pause, KeysWhilePausedChangeTheMatrixButNotTheRegisters) {
  TempDir dir;
  Counting paused(dir), reference(dir);
  paused.emu.set_paused(true);
  const Registers before = paused.emu.registers();
  const uint64_t cycles = paused.emu.total_cycles();

  paused.emu.key_down('A');
  paused.emu.key_down(0x10);  // Shift
  paused.emu.key_down('A');   // an auto-repeat
  paused.emu.key_up(0x10);
  paused.emu.run_frame();
  EXPECT_TRUE(paused.emu.registers() == before);
  EXPECT_EQ(paused.emu.total_cycles(), cycles);
  EXPECT_EQ(paused.emu.machine().key_matrix[6], 1 << 4) << "A at column 6, row 4";
  EXPECT_EQ(paused.emu.machine().key_matrix[7], 0) << "Shift released";

  // Resumed, it goes on as a machine that was never paused, with A down since then.
  paused.emu.set_paused(false);
  reference.emu.set_machine_key('A', true);
  for (int i = 0; i < 5; ++i) {
    paused.emu.run_frame();
    reference.emu.run_frame();
  }
  EXPECT_TRUE(paused.emu.registers() == reference.emu.registers());
  EXPECT_EQ(paused.emu.total_cycles(), reference.emu.total_cycles());
}

TEST(Pause, AKeyPressWhileRunningStillRunsAFrame) {
  TempDir dir;
  Counting c(dir);
  const uint64_t cycles = c.emu.total_cycles();
  c.emu.key_down('A');
  // The budget, and at most the last instruction past it.
  const uint64_t budget = static_cast<uint64_t>(c.emu.cycles_per_frame());
  EXPECT_GE(c.emu.total_cycles(), cycles + budget);
  EXPECT_LT(c.emu.total_cycles(), cycles + budget + 18);
}

}  // namespace
}  // namespace zemtar
