// Save slots: a snapshot with a picture of the screen as it was, the program it belongs to and
// the time it was taken, in one file that is a PNG of that picture (any image viewer shows it;
// the rest is a chunk of our own). The window's slots and the page's kept saves are such files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zemtar {

struct SaveSlot {
  std::string program;  // the name the slot was saved under
  int64_t time_ms = 0;  // when, in milliseconds since 1970
  std::vector<uint8_t> snapshot;
  // The picture alone, a PNG as a screenshot of the same moment writes it.
  std::vector<uint8_t> picture;
};

// 256 x 256 pixels (0x00BBGGRR), the snapshot's 82205 bytes.
std::vector<uint8_t> encode_save_slot(const uint32_t* pixels, std::span<const uint8_t> snapshot,
                                      const std::string& program, int64_t time_ms);
// nullopt for a damaged file: a bad PNG, a check sum that does not match, no slot chunk, or
// a snapshot of the wrong size or signature.
std::optional<SaveSlot> decode_save_slot(std::span<const uint8_t> bytes);

}  // namespace zemtar
