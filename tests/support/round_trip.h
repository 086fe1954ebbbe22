// The snapshot round trip: a machine's snapshot, loaded into a fresh emulator, gives the same
// registers, latches, RAM and video RAM, and the two then run the same frames to the same
// states. A snapshot keeps PC in 16 bits, so PC is compared modulo 65536.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/emulator/emulator.h"

namespace zemtar::testing {

// The first difference between the machines' snapshotted state and screen, or "".
inline std::string state_difference(const Emulator& a, const Emulator& b) {
  const Registers x = a.registers(), y = b.registers();
  const char* names = "ABCDEHLF";
  const uint8_t xr[] = {x.a, x.b, x.c, x.d, x.e, x.h, x.l, x.f};
  const uint8_t yr[] = {y.a, y.b, y.c, y.d, y.e, y.h, y.l, y.f};
  for (int i = 0; i < 8; ++i)
    if (xr[i] != yr[i]) return std::string("register ") + names[i];
  if (x.sp != y.sp) return "SP";
  if (x.pc != y.pc) return "PC";
  if (a.all_ram_mode() != b.all_ram_mode()) return "memory mode";
  auto first = [](auto p, auto q) -> long {
    for (size_t i = 0; i < p.size(); ++i)
      if (p[i] != q[i]) return static_cast<long>(i);
    return -1;
  };
  if (long i = first(a.ports(), b.ports()); i >= 0) return "latch " + std::to_string(i);
  if (long i = first(a.ram(), b.ram()); i >= 0) return "ram at " + std::to_string(i);
  if (long i = first(a.vram(), b.vram()); i >= 0) return "vram at " + std::to_string(i);
  if (a.screen() && b.screen() &&
      std::memcmp(a.screen()->pixels, b.screen()->pixels, sizeof a.screen()->pixels) != 0)
    return "screen pixels";
  return "";
}

// Input given to both machines before each frame (frame numbers from 0).
using FrameInput = std::function<void(Emulator&, int frame)>;

// Snapshots emu, loads the snapshot into a fresh emulator on the same ROM, and runs both for
// `frames` frames with the same input, comparing them after the load and after every frame.
inline void expect_snapshot_round_trip(Emulator& emu, int frames, const FrameInput& input = {}) {
  const std::vector<uint8_t> bytes = emu.snapshot();
  ASSERT_EQ(bytes.size(), layout::kSnapshotSize);
  NullFrontend frontend;
  Emulator fresh(&frontend);
  fresh.set_rom_path(emu.rom_path());
  fresh.start();
  ASSERT_EQ(fresh.load_image(bytes, "round trip"), ImageKind::kSnapshot);
  ASSERT_EQ(state_difference(emu, fresh), "") << "right after the load";
  for (int k = 0; k < frames; ++k) {
    if (input) {
      input(emu, k);
      input(fresh, k);
    }
    emu.run_frame();
    fresh.run_frame();
    ASSERT_EQ(state_difference(emu, fresh), "") << "after frame " << k + 1;
  }
  // The run did something: a round trip of a machine standing still proves little.
  EXPECT_NE(emu.snapshot(), bytes) << "the machine did not change in " << frames << " frames";
}

}  // namespace zemtar::testing
