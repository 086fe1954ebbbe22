// Fast typing: a host key's change waits until the program has scanned the keyboard since that
// key's last change, so that no press and no release falls between two scans.
#include "core/host/key_gate.h"

#include <gtest/gtest.h>

#include "core/emulator/emulator.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

constexpr uint16_t kA = 0x64FF, kB = 0x31FF;  // main 6 4 and main 3 1

struct Machine1 {
  explicit Machine1(const testing::Bytes& rom) {
    emu.set_rom_path(dir.write("bios.dat", rom));
    emu.start();
  }
  bool held(uint16_t code) const {
    return emu.machine().key_matrix[code >> 12] >> ((code >> 8) & 0xF) & 1;
  }
  // Runs the program (paused frames run nothing) until it has read the keyboard n times more.
  void scan(uint64_t n) {
    const uint64_t from = emu.keyboard_reads();
    while (emu.keyboard_reads() - from < n) emu.run_cycles(200);
  }
  testing::TempDir dir;
  NullFrontend frontend;
  Emulator emu{&frontend};
  KeyGate gate;
};

// A program that scans the keyboard all the time, paused so that presses run no frame: only
// scan() moves it.
struct Scanning : Machine1 {
  Scanning() : Machine1(testing::video_loop_rom()) {
    emu.run_frame();
    emu.toggle_pause();
  }
};

TEST(KeyGate, AReleaseWaitsUntilThePressHasBeenScanned) {
  Scanning m;
  m.gate.press(m.emu, {kA}, 1);
  EXPECT_TRUE(m.held(kA));
  m.gate.release(m.emu, 'A', 1);
  EXPECT_TRUE(m.held(kA)) << "released before any scan saw the press";
  EXPECT_EQ(m.gate.waiting(), 1u);
  m.scan(KeyGate::kMinReads / 2);
  m.gate.before_frame(m.emu);
  EXPECT_TRUE(m.held(kA));
  m.scan(KeyGate::kMinReads / 2);
  m.gate.before_frame(m.emu);
  EXPECT_FALSE(m.held(kA));
  EXPECT_EQ(m.gate.waiting(), 0u);
}

TEST(KeyGate, ThePressAfterAReleaseWaitsUntilTheReleaseHasBeenScanned) {
  Scanning m;
  m.gate.press(m.emu, {kA}, 1);
  m.scan(KeyGate::kMinReads);
  m.gate.release(m.emu, 'A', 1);
  EXPECT_FALSE(m.held(kA));
  // Pressed again at once, and another key behind it: both wait, in order.
  m.gate.press(m.emu, {kA}, 1);
  m.gate.press(m.emu, {kB}, 2);
  EXPECT_FALSE(m.held(kA));
  EXPECT_FALSE(m.held(kB));
  EXPECT_EQ(m.gate.waiting(), 2u);
  m.scan(KeyGate::kMinReads);
  m.gate.before_frame(m.emu);
  EXPECT_TRUE(m.held(kA));
  EXPECT_TRUE(m.held(kB));
}

TEST(KeyGate, AnAutoRepeatGoesAtOnceAndSlowKeysAreNotHeldBack) {
  Scanning m;
  m.gate.press(m.emu, {kA}, 1);
  m.gate.press(m.emu, {kA}, 1);  // the key's auto-repeat
  EXPECT_EQ(m.gate.waiting(), 0u);
  m.scan(KeyGate::kMinReads);
  m.gate.release(m.emu, 'A', 1);
  EXPECT_FALSE(m.held(kA));
  EXPECT_EQ(m.gate.waiting(), 0u);
}

TEST(KeyGate, AProgramThatReadsNothingWaitsTwoFramesAtMost) {
  Machine1 m(testing::rom_image({}));  // NOPs: no keyboard read ever
  m.gate.press(m.emu, {kA}, 1);
  m.gate.release(m.emu, 'A', 1);
  EXPECT_TRUE(m.held(kA));
  for (int f = 1; f < KeyGate::kMaxWaitFrames; ++f) m.gate.before_frame(m.emu);
  EXPECT_TRUE(m.held(kA));
  m.gate.before_frame(m.emu);
  EXPECT_FALSE(m.held(kA));
}

TEST(KeyGate, ReleaseAllForgetsWhatWaits) {
  Scanning m;
  m.gate.press(m.emu, {kA}, 1);
  m.gate.release(m.emu, 'A', 1);
  m.gate.press(m.emu, {kB}, 2);
  m.gate.release_all(m.emu);
  EXPECT_EQ(m.gate.waiting(), 0u);
  EXPECT_FALSE(m.held(kA));
  EXPECT_FALSE(m.held(kB));
  m.gate.press(m.emu, {kB}, 2);
  EXPECT_TRUE(m.held(kB));
}

}  // namespace
}  // namespace zemtar
