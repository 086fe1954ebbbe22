// Typing text into the machine through its keyboard: each character becomes the key presses
// that produce it under the firmware's layout, held and released at a pace the keyboard
// routine does not miss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input_wait.h"

namespace zemtar {

class Emulator;

// One character's keys: a place of the machine's matrices (as a matrix code), with Shift or
// without.
struct KeyStroke {
  uint16_t code;
  bool shift;
  bool operator==(const KeyStroke&) const = default;
};

// The keys that type c, or nothing when no key of the machine produces it. Letters type upper
// case, Shift gives lower case and the US symbols of the digit, bracket, comma, period, grave
// and keypad + keys; - = ; ' / \ and their shifted symbols lie on places the PC key table does
// not reach. A line feed or a carriage return is Enter.
std::optional<KeyStroke> key_stroke_for(char32_t c);

class TextTyper {
 public:
  // Frames a key stays down at least, and frames all keys stay up before the next one.
  static constexpr int kHoldFrames = 2;
  static constexpr int kGapFrames = 1;
  // Reads of the keyboard ports a press or a release must have been seen by before the
  // typist moves on: some eight scans of both matrices. A program that reads nothing is
  // waited for this many frames at most.
  static constexpr uint64_t kMinReads = InputWait::kMinReads;
  static constexpr int kMaxWaitFrames = 100;
  // The first key, the key after Enter and the next key after the program starts over (a
  // reset, a load) wait until the program waits for input (see InputWait): before that it may
  // take a key as one held since before it began, or as its own (the monitor's D stops at any
  // key).

  // Replaces whatever is still being typed. text is UTF-8; "\r\n" is one Enter.
  void start(Emulator& emu, const std::string& text);
  // Releases the keys this typist holds and forgets the rest of the text.
  void stop(Emulator& emu);
  bool active() const { return next_ < strokes_.size() || phase_ != Phase::kIdle; }
  // Characters of the last text that no key produces; they were left out.
  size_t skipped() const { return skipped_; }
  size_t typed() const { return next_; }
  size_t total() const { return strokes_.size(); }

  // Called once before every frame tick. A paused machine runs no frame, so nothing moves.
  void before_frame(Emulator& emu);
  // Runs frame ticks until the text is typed; false if the machine is
  // paused and so would never take it.
  bool type_all(Emulator& emu);

 private:
  enum class Phase { kIdle, kDown, kUp };
  void set_keys(Emulator& emu, const KeyStroke& k, bool down);

  std::vector<KeyStroke> strokes_;
  size_t next_ = 0;
  size_t skipped_ = 0;
  Phase phase_ = Phase::kIdle;
  int frames_ = 0;
  uint64_t reads_at_ = 0;
  InputWait wait_;
  uint64_t restarts_ = 0;
};

}  // namespace zemtar
