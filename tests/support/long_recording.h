// A long recording made the honest way: every frame tick holds as many loads as a tick may
// (each a whole snapshot), so that a few ticks make megabytes, for the tests of opening one a
// slice at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/emulator/emulator.h"
#include "core/files/recording.h"

namespace zemtar::testing {

// Recorded on emu (started) from where it stands; about 1.3 MB a tick.
inline std::vector<uint8_t> long_recording(Emulator& emu, int ticks) {
  const std::vector<uint8_t> snapshot = emu.snapshot();
  emu.time().start_recording();
  for (int t = 0; t < ticks; ++t) {
    emu.run_frame();
    for (size_t i = 0; i + 1 < kMaxImagesPerTick; ++i) emu.load_image(snapshot, "s.sav", false);
  }
  emu.run_frame();
  return emu.time().finish_recording();
}

}  // namespace zemtar::testing
