// The rule "the program waits for keys" and the typist's first key after a start, on ROMs of
// our own that start in their own ways.
#include "core/host/input_wait.h"

#include <gtest/gtest.h>

#include "core/emulator/emulator.h"
#include "core/host/load_at_start.h"
#include "core/host/text_typer.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::Bytes;

constexpr uint16_t kLoop = 0xC00B;  // where the slow ROM reads the keyboard

// Spins about ten frames without a keyboard read, then reads the keyboard without end.
Bytes slow_start_rom() {
  return testing::rom_image({
      0x01, 0xE0, 0x5B,  // C000 LXI B,5BE0      23520 turns of 24 T-states
      0x0B, 0x78, 0xB1,  // C003 DCX B; MOV A,B; ORA C
      0xC2, 0x03, 0xC0,  // C006 JNZ C003
      0x00, 0x00,        // C009
      0xDB, 0xD1,        // C00B IN D1
      0xC3, 0x0B, 0xC0,  // C00D JMP C00B
  });
}

// Never reads the keyboard.
Bytes silent_rom() {
  return testing::rom_image({0xC3, 0x00, 0xC0});  // C000 JMP C000
}

// Reads the keyboard once in some 1300 T-states: about 43 reads a frame, as a busy program
// that only looks for a key to stop at.
Bytes polling_rom() {
  return testing::rom_image({
      0x06, 0x36,        // C000 MVI B,36
      0x05,              // C002 DCR B
      0xC2, 0x02, 0xC0,  // C003 JNZ C002        54 turns of 15 T-states
      0xDB, 0xD1,        // C006 IN D1
      0xC3, 0x00, 0xC0,  // C008 JMP C000
  });
}

bool in_loop(const Emulator& emu) {
  const uint16_t pc = emu.registers().pc;
  return pc >= kLoop && pc < kLoop + 5;
}

bool any_key_down(const Emulator& emu) {
  for (uint8_t row : emu.machine().key_matrix)
    if (row) return true;
  return false;
}

TEST(InputWait, EndsWhenTheProgramReadsTheKeyboardOftenOrAfterTheLimit) {
  const struct {
    const char* name;
    Bytes rom;
    int first, last;  // the frame tick after which the wait ends, at the earliest and latest
  } cases[] = {
      // Four frames to slide to the ROM, ten of spinning, and the frame the loop begins in.
      {"slow start", slow_start_rom(), 13, 15},
      {"never reads", silent_rom(), InputWait::kMaxFrames, InputWait::kMaxFrames},
      {"reads seldom", polling_rom(), InputWait::kMaxFrames, InputWait::kMaxFrames},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    Emulator emu;
    emu.set_rom_path(dir.write("bios.dat", c.rom));
    emu.start();
    InputWait wait;
    wait.arm(emu);
    EXPECT_FALSE(wait.reached(emu)) << c.name << ": no frame has run yet";
    int frames = 0;
    while (frames < 2 * InputWait::kMaxFrames && !wait.reached(emu)) {
      emu.run_frame();
      ++frames;
    }
    EXPECT_GE(frames, c.first) << c.name;
    EXPECT_LE(frames, c.last) << c.name;
    EXPECT_FALSE(wait.armed()) << c.name;
    EXPECT_FALSE(wait.reached(emu)) << c.name << ": the end is told once";
  }
}

// A reset before the file is due starts the wait over: on a program that reads no keys, the
// file comes the whole limit after the reset, not the rest of it.
TEST(LoadAtStart, AResetBeforeItIsDueWaitsForTheStartAgain) {
  testing::TempDir dir;
  Emulator emu;
  emu.set_rom_path(dir.write("bios.dat", silent_rom()));
  emu.start();
  LoadAtStart load;
  load.request(emu, "prog.lvt");
  for (int frame = 0; frame < InputWait::kMaxFrames - 20; ++frame) {
    emu.run_frame();
    ASSERT_FALSE(load.due(emu)) << "frame " << frame;
  }
  emu.reset();
  int after = 0;
  while (after < 3 * InputWait::kMaxFrames && !load.due(emu)) {
    emu.run_frame();
    ++after;
  }
  EXPECT_GE(after, InputWait::kMaxFrames);
  EXPECT_LE(after, InputWait::kMaxFrames + 1);
  EXPECT_FALSE(load.pending());
  EXPECT_FALSE(load.due(emu)) << "due once";
}

// Whatever starts the program over while text is pending, the key held goes up before the
// next frame runs and is pressed again only once the program reads the keyboard again.
TEST(TextTyper, KeyAfterAStartWaitsForTheProgramToReadTheKeyboard) {
  testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", slow_start_rom());
  const struct {
    const char* name;
    void (*restart)(Emulator&, const std::vector<uint8_t>&);
  } cases[] = {
      {"reset", [](Emulator& emu, const std::vector<uint8_t>&) { emu.reset(); }},
      {"snapshot",
       [](Emulator& emu, const std::vector<uint8_t>& snap) { emu.load_image(snap, "s.sav"); }},
  };
  for (const auto& c : cases) {
    Emulator emu;
    emu.set_rom_path(rom);
    emu.start();
    for (int i = 0; i < 6; ++i) emu.run_frame();
    const std::vector<uint8_t> spinning = emu.snapshot();
    TextTyper typist;
    typist.start(emu, "AB");
    int presses = 0;
    bool was_down = false;
    bool restarted = false;
    for (int frame = 0; frame < 200 && typist.active(); ++frame) {
      typist.before_frame(emu);
      const bool down = any_key_down(emu);
      if (down && !was_down) {
        ++presses;
        EXPECT_TRUE(in_loop(emu)) << c.name << ": press " << presses << " at frame " << frame;
      }
      was_down = down;
      emu.run_frame();
      if (presses == 1 && down && !restarted) {
        c.restart(emu, spinning);
        restarted = true;
        typist.before_frame(emu);
        EXPECT_FALSE(any_key_down(emu)) << c.name << ": held through the start";
        was_down = false;
      }
    }
    EXPECT_FALSE(typist.active()) << c.name;
    EXPECT_EQ(presses, 3) << c.name << ": A, A again after the start, B";
  }
}

}  // namespace
}  // namespace zemtar
