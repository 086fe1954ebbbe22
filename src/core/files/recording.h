// The recording file (docs/recording.md): a start state, then every input with its frame tick
// and T-state total. Reading checks the whole file before anything uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "history.h"

namespace zemtar {

constexpr size_t kRecordingSignatureSize = 10;
constexpr uint8_t kRecordingSignature[kRecordingSignatureSize] = {'Z', 'E', 'M', 'T', 'A',
                                                                  'R', '/', 'R', 'E', 'C'};
constexpr uint16_t kRecordingVersion = 1;
// Larger files are refused before they are read ("File too large").
constexpr size_t kMaxRecordingSize = size_t{1} << 30;

struct RecordingFile {
  std::vector<uint8_t> snapshot;  // a snapshot file's bytes ("LVOV/DUMP")
  std::vector<uint8_t> extra;     // the state a snapshot does not hold
  std::vector<Event> events;
};

// What one frame tick of a recording may hold: a front end's inputs between two ticks are a
// person's keys and edits, a typist's key, a load or a reset, a draw or two. Past these a file
// is refused as damaged, so that its size bounds the work of every tick.
constexpr size_t kMaxInputsPerTick = size_t{1} << 16;  // a byte poked for every address
constexpr size_t kMaxDrawsPerTick = 256;
constexpr size_t kMaxImagesPerTick = 16;  // loads and resets, whose bytes are the heavy part
// The T-states key presses (a frame's budget each) and runs of a budget may ask for.
constexpr uint64_t kMaxRunPerTick = uint64_t{1} << 22;

bool is_recording(std::span<const uint8_t> bytes);
std::vector<uint8_t> encode_recording(const RecordingFile& file);

// Reads a recording one input at a time, so that it takes no more memory than its bytes.
// IoError (without a path) when the bytes are not a whole recording of this version, one whose
// extra state is not extra_size bytes long, or one beyond the bounds above.
class RecordingReader {
 public:
  // Checks the head: signature, version and the start state's layout.
  RecordingReader(std::span<const uint8_t> bytes, size_t extra_size);
  const std::vector<uint8_t>& snapshot() const { return snapshot_; }
  const std::vector<uint8_t>& extra() const { return extra_; }
  // The next input, checked; false after the last one, once the end mark, the count and the
  // end of the file are checked too.
  bool next(Event& e);
  // How many of the bytes have been read and checked.
  size_t position() const { return at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  std::vector<uint8_t> snapshot_, extra_;
  uint64_t count_ = 0, frame_ = 0, tstates_ = 0;
  // Since the last frame tick.
  size_t inputs_ = 0, draws_ = 0, images_ = 0;
  uint64_t run_ = 0;
  bool done_ = false;
};

}  // namespace zemtar
