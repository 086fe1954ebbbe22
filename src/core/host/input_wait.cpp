/*
 * Judges by the growth of two counters between calls: arm() takes the first readings, and while
 * armed each reached() replaces them.
 */
#include "input_wait.h"

#include "../emulator/emulator.h"

namespace zemtar {

void InputWait::arm(const Emulator& emu) {
  armed_ = true;
  frames_at_ = emu.frames_run();
  reads_at_ = emu.keyboard_reads();
  frames_waited_ = 0;
}

bool InputWait::reached(const Emulator& emu) {
  if (!armed_) return false;
  const uint64_t frames = emu.frames_run() - frames_at_;
  const uint64_t reads = emu.keyboard_reads() - reads_at_;
  frames_at_ = emu.frames_run();
  reads_at_ = emu.keyboard_reads();
  if (frames == 0) return false;
  frames_waited_ += frames;
  // The threshold grows with the frames: two since the last call need 192 reads.
  if (reads < kMinReads * frames && frames_waited_ < kMaxFrames) return false;
  armed_ = false;
  return true;
}

}  // namespace zemtar
