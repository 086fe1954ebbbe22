// Whether the program in the machine is waiting for keys: a frame in which it read the
// keyboard ports at least kMinReads times. Only a program in its input loop scans that often;
// one that is starting, clearing the screen or working on a line reads the keyboard seldom or
// not at all. The rule looks at nothing but the count of reads, so it holds for any ROM.
#pragma once

#include <cstdint>

namespace zemtar {

class Emulator;

class InputWait {
 public:
  // Some eight scans of both matrices.
  static constexpr uint64_t kMinReads = 96;
  // Frames (5 s of machine time) after which a program that never reads that often is taken
  // as ready anyway.
  static constexpr int kMaxFrames = 250;

  // Starts waiting: only the frames run from now on count.
  void arm(const Emulator& emu);
  void disarm() { armed_ = false; }
  bool armed() const { return armed_; }
  // Called between frame ticks. True, once, when a frame run since the last call read the
  // keyboard often enough (on average, when several ran) or kMaxFrames have run since arm();
  // the wait is over then. False while unarmed.
  bool reached(const Emulator& emu);

 private:
  bool armed_ = false;
  uint64_t frames_at_ = 0;
  uint64_t reads_at_ = 0;
  uint64_t frames_waited_ = 0;
};

}  // namespace zemtar
