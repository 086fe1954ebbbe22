/*
 * Packs a picture, a machine snapshot, a program name and a time into one save slot file, and
 * checks that decoding gives all four back. The picture that comes out must equal, byte for byte,
 * what encode_png() makes of the same pixels. The second test feeds the decoder a table of spoiled
 * files, each of which must give an empty result.
 */
#include "core/files/save_slot.h"

#include <gtest/gtest.h>

#include "core/base/layout.h"
#include "core/files/png.h"

namespace zemtar {
namespace {

struct Fixture {
  Fixture() : pixels(256 * 256), snapshot(layout::kSnapshotSize) {
    // The multiplier is odd, so the low 24 bits differ for all 65536 pixels and a shifted or
    // swapped one shows; pixel 1 is 0x3779B1.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    const char sig[] = "LVOV/DUMP";
    // The literal has ten bytes with its closing zero. Only the nine of the signature are copied;
    // the filler takes over at index 9 with the value 63.
    std::copy(sig, sig + 9, snapshot.begin());
    for (size_t i = 9; i < snapshot.size(); ++i) snapshot[i] = uint8_t(i * 7);
  }
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> snapshot;
};

TEST(SaveSlot, ReadsBackWhatWasSavedWithThePictureAScreenshotWrites) {
  const Fixture f;
  const auto file = encode_save_slot(f.pixels.data(), f.snapshot, "Демо", 1'700'000'000'123);
  const auto slot = decode_save_slot(file);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->program, "Демо");
  EXPECT_EQ(slot->time_ms, 1'700'000'000'123);
  EXPECT_EQ(slot->snapshot, f.snapshot);
  EXPECT_EQ(slot->picture, encode_png(f.pixels.data(), 256, 256));
}

TEST(SaveSlot, RefusesADamagedFile) {
  const Fixture f;
  const auto good = encode_save_slot(f.pixels.data(), f.snapshot, "demo", 5);
  const auto picture = encode_png(f.pixels.data(), 256, 256);
  std::vector<std::pair<const char*, std::vector<uint8_t>>> rows;
  rows.push_back({"a plain screenshot", picture});
  rows.push_back({"cut short", {good.begin(), good.end() - 40}});
  auto flipped = good;
  flipped[picture.size() + 100] ^= 1;  // inside the snapshot: its chunk's check sum fails
  rows.push_back({"a byte changed", flipped});
  auto tail = good;
  tail.push_back(0);
  rows.push_back({"a byte after the end", tail});
  std::vector<uint8_t> bad_snapshot = f.snapshot;
  bad_snapshot[0] = 'X';
  rows.push_back(
      {"not a snapshot inside", encode_save_slot(f.pixels.data(), bad_snapshot, "demo", 5)});
  // The signature is intact here, so the length is all that is wrong with it.
  rows.push_back({"a short snapshot inside",
                  encode_save_slot(f.pixels.data(), std::span(f.snapshot).first(1000), "demo", 5)});
  rows.push_back({"empty", {}});
  for (const auto& [what, bytes] : rows) EXPECT_FALSE(decode_save_slot(bytes)) << what;
}

}  // namespace
}  // namespace zemtar
