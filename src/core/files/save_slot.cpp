/*
 * Packs a snapshot, its program's name and its time into one chunk of a PNG, and takes them out
 * again. The chunk's data are a version byte, eight bytes of time and two of name length, both
 * high byte first, then the name and the snapshot. Encoder and decoder must keep to the same
 * layout.
 */
#include "save_slot.h"

#include <algorithm>
#include <cstring>

#include "../base/layout.h"
#include "png.h"

namespace zemtar {

namespace {

// Ancillary, private, safe to copy: viewers skip it.
constexpr const char* kChunk = "zmSv";
constexpr uint8_t kVersion = 1;
constexpr char kSnapshotSignature[] = "LVOV/DUMP";

}  // namespace

std::vector<uint8_t> encode_save_slot(const uint32_t* pixels, std::span<const uint8_t> snapshot,
                                      const std::string& program, int64_t time_ms) {
  std::vector<uint8_t> data = {kVersion};
  for (int shift = 56; shift >= 0; shift -= 8) data.push_back(uint8_t(uint64_t(time_ms) >> shift));
  // A longer name is cut at 65535 bytes, the most its two length bytes can tell.
  const size_t name = std::min<size_t>(program.size(), 0xFFFF);
  data.push_back(uint8_t(name >> 8));
  data.push_back(uint8_t(name));
  data.insert(data.end(), program.begin(), program.begin() + long(name));
  data.insert(data.end(), snapshot.begin(), snapshot.end());
  return add_png_chunk(encode_png(pixels, 256, 256), kChunk, data);
}

std::optional<SaveSlot> decode_save_slot(std::span<const uint8_t> bytes) {
  const auto own = find_png_chunk(bytes, kChunk);
  if (!own) return std::nullopt;
  // A chunk is four bytes of length, four of type, the data and a four-byte check sum: the data
  // start 8 in and are 12 shorter than the whole.
  const std::span<const uint8_t> d = bytes.subspan(own->offset + 8, own->size - 12);
  if (d.size() < 11 || d[0] != kVersion) return std::nullopt;
  uint64_t t = 0;
  for (int i = 1; i <= 8; ++i) t = t << 8 | d[i];
  const size_t name = size_t(d[9]) << 8 | d[10];
  // An exact match, so the snapshot taken below is whole; 11 is 1 + 8 + 2, the fields before the
  // name.
  if (d.size() != 11 + name + layout::kSnapshotSize) return std::nullopt;
  const std::span<const uint8_t> snapshot = d.subspan(11 + name);
  if (std::memcmp(snapshot.data(), kSnapshotSignature, 9) != 0) return std::nullopt;
  SaveSlot slot;
  slot.time_ms = int64_t(t);
  slot.program.assign(reinterpret_cast<const char*>(d.data() + 11), name);
  slot.snapshot.assign(snapshot.begin(), snapshot.end());
  // The file without our chunk is the picture as a screenshot would have written it.
  slot.picture.assign(bytes.begin(), bytes.begin() + long(own->offset));
  slot.picture.insert(slot.picture.end(), bytes.begin() + long(own->offset + own->size),
                      bytes.end());
  return slot;
}

}  // namespace zemtar
