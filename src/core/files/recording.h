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

bool is_recording(std::span<const uint8_t> bytes);
std::vector<uint8_t> encode_recording(const RecordingFile& file);
// IoError (without a path) when the bytes are not a whole recording of this version, or one
// whose extra state is not extra_size bytes long.
RecordingFile decode_recording(std::span<const uint8_t> bytes, size_t extra_size);

}  // namespace zemtar
