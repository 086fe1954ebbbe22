// The snapshot round trip on the firmware: the banner waiting for a command and the demo tape
// running, each taken, restored into a fresh emulator and run on with the same keys.
#include "support/round_trip.h"

#include <gtest/gtest.h>

#include "core/emulator/emulator.h"

namespace zemtar {
namespace {

const std::string kBin = ZEMTAR_BIN_DIR;

// Key presses, one frame down and one frame up each, from the given frame on.
testing::FrameInput typing(const std::vector<uint16_t>& keys, int from) {
  return [keys, from](Emulator& e, int frame) {
    const int k = (frame - from) / 3, phase = (frame - from) % 3;
    if (frame < from || k >= static_cast<int>(keys.size())) return;
    if (phase == 0) e.key_down(keys[k]);
    if (phase == 1) e.key_up(keys[k]);
  };
}

TEST(FirmwareRoundTrip, BannerStateTypesTheSameCommand) {
  NullFrontend frontend;
  Emulator emu(&frontend);
  emu.set_rom_path(kBin + "/bios.dat");
  emu.start();
  for (int k = 0; k < 12; ++k) emu.run_frame();
  ASSERT_FALSE(emu.all_ram_mode()) << "the banner is drawn in video mode";
  testing::expect_snapshot_round_trip(emu, 40, typing({'H', 'E', 'L', 'P', 13}, 2));
}

TEST(FirmwareRoundTrip, DemoTapeRunningMovesTheSameWay) {
  NullFrontend frontend;
  Emulator emu(&frontend);
  emu.set_rom_path(kBin + "/bios.dat");
  emu.start();
  for (int k = 0; k < 12; ++k) emu.run_frame();
  emu.load_file(kBin + "/demo.lvt");
  for (int k = 0; k < 20; ++k) emu.run_frame();
  // Right held for a while, then Space switches the palette.
  testing::expect_snapshot_round_trip(emu, 40, [](Emulator& e, int frame) {
    if (frame == 1) e.key_down(39);
    if (frame == 12) e.key_up(39);
    if (frame == 20) e.key_down(32);
    if (frame == 22) e.key_up(32);
  });
  EXPECT_EQ(emu.ports()[layout::kLatchPalette], 0x51) << "Space reached the demo";
}

}  // namespace
}  // namespace zemtar
