// The image loader on arbitrary bytes, through the interface a front end uses, in both
// autostart modes, from a machine that has run. The oracle does not work the load out again:
// - a refused image leaves the machine byte for byte as it was, and the error names the image;
// - an accepted image starts with one of the two signatures and fits the buffer;
// - an accepted snapshot comes back out of the writer as it went in (the eight unread bytes
//   after the signature excepted);
// - a tape touches only what a warm start and its writes may touch: never the ROM area or a
//   latch other than the memory latch, and video memory only without the warm start (which
//   selects all-RAM mode);
// - after any accepted load, the machine's snapshot loaded into a fresh machine gives the same
//   registers, latches, RAM and video RAM.
#include <algorithm>
#include <cstring>
#include <set>
#include <span>

#include "core/base/layout.h"
#include "fuzz_support.h"
#include "support/machine_image.h"

namespace {

using zemtar::Emulator;
using zemtar::ImageKind;
using zemtar::IoError;
using zemtar::Machine;
using zemtar::NullFrontend;
using zemtar::testing::MachineImage;
namespace layout = zemtar::layout;

constexpr const char* kName = "fuzz input";

struct World {
  NullFrontend frontend, fresh_frontend;
  std::string dir;
  std::unique_ptr<Emulator> emu;    // the one under test
  std::unique_ptr<Emulator> fresh;  // where each accepted state's snapshot is loaded
  MachineImage start;               // emu is put back to this before every load
  MachineImage fresh_start;         // and fresh to this
};

World* world = nullptr;

bool starts_with(std::span<const uint8_t> b, const uint8_t (&signature)[layout::kSignatureSize]) {
  return b.size() >= layout::kSignatureSize &&
         std::memcmp(b.data(), signature, layout::kSignatureSize) == 0;
}

// The first of registers, latches, RAM and video RAM in which the two differ, or "".
std::string snapshot_state_difference(const Emulator& a, const Emulator& b) {
  const zemtar::Registers x = a.registers(), y = b.registers();
  if (std::memcmp(&x, &y, sizeof x) != 0) return "registers";
  if (!std::equal(a.ports().begin(), a.ports().end(), b.ports().begin())) return "latches";
  if (!std::equal(a.ram().begin(), a.ram().end(), b.ram().begin())) return "ram";
  if (!std::equal(a.vram().begin(), a.vram().end(), b.vram().begin())) return "vram";
  return "";
}

void check_one(std::span<const uint8_t> data, bool autostart, bool full) {
  World& w = *world;
  Machine& m = w.emu->machine_for_testing();
  const std::set<std::string>& skipped = zemtar::fuzz::skipped_this_time(full);
  // A picture left to draw (the last input's snapshot, the start's frame) is drawn before the
  // restore: a load draws it first, which is no change of the load's.
  w.emu->picture();
  w.start.restore_except(m, skipped);
  const char* mode = autostart ? "autostart" : "no autostart";
  const size_t size = data.size();
  const int focused = w.frontend.focused;
  const int presented = w.frontend.presented;

  ImageKind kind{};
  try {
    kind = w.emu->load_image(data, kName, autostart);
  } catch (const IoError& e) {
    FUZZ_CHECK(e.path() == kName, "%zu bytes, %s: the error names \"%s\"", size, mode,
               e.path().c_str());
    FUZZ_CHECK(std::strlen(e.what()) > 0, "%zu bytes, %s: an error without a message", size, mode);
    const auto diff = w.start.differences(m, skipped);
    FUZZ_CHECK(diff.empty(), "%zu bytes, %s: refused (\"%s\") but changed %s", size, mode, e.what(),
               MachineImage::join(diff).c_str());
    FUZZ_CHECK(w.frontend.focused == focused && w.frontend.presented == presented,
               "%zu bytes, %s: a refused image reached the window", size, mode);
    return;
  }

  const bool tape = starts_with(data, layout::kTapeSignature);
  const bool dump = starts_with(data, layout::kSnapshotSignature);
  FUZZ_CHECK(size <= Machine::kFileBufferSize, "%zu bytes, %s: accepted a file over the buffer",
             size, mode);
  FUZZ_CHECK(tape || dump, "%zu bytes, %s: accepted a file with neither signature", size, mode);
  FUZZ_CHECK(kind == (tape ? ImageKind::kTape : ImageKind::kSnapshot),
             "%zu bytes, %s: loaded as the wrong kind", size, mode);
  FUZZ_CHECK(zemtar::fuzz::registers_in_range(m, true), "%zu bytes, %s: registers out of range: %s",
             size, mode, zemtar::fuzz::registers_text(m).c_str());

  if (dump) {
    FUZZ_CHECK(size >= layout::kSnapshotSize, "%zu bytes: accepted an incomplete snapshot", size);
    const std::vector<uint8_t> out = w.emu->snapshot();
    std::vector<uint8_t> in(data.begin(), data.begin() + layout::kSnapshotSize);
    std::memset(in.data() + layout::kSignatureSize, 0, layout::kSnapRam - layout::kSignatureSize);
    if (out != in) {
      size_t i = 0;
      while (out[i] == in[i]) ++i;
      FUZZ_CHECK(false, "%zu bytes, %s: the snapshot written back differs at offset %zu", size,
                 mode, i);
    }
  } else {
    // Everything a tape may change; the rest must be as it was.
    std::set<std::string> may_change = MachineImage::operand_cells();
    for (const char* n : {"PC", "SP", "ports", "ram", "file_buffer", "loaded_size"})
      may_change.insert(n);
    if (!autostart) may_change.insert("vram");
    may_change.insert(skipped.begin(), skipped.end());
    const auto diff = w.start.differences(m, may_change);
    FUZZ_CHECK(diff.empty(), "%zu bytes, %s: the tape changed %s", size, mode,
               MachineImage::join(diff).c_str());
  }

  // Any accepted state survives the writer and a load into a fresh machine.
  Machine& f = w.fresh->machine_for_testing();
  w.fresh->picture();
  w.fresh_start.restore_except(f, skipped);
  w.fresh->load_image(w.emu->snapshot(), "round trip");
  const std::string diff = snapshot_state_difference(*w.emu, *w.fresh);
  FUZZ_CHECK(diff.empty(), "%zu bytes, %s: the round trip through a snapshot lost the %s", size,
             mode, diff.c_str());
}

// What a tape may not touch, whatever its header says: the ROM area and every latch but the
// memory latch; nor video memory once a warm start has selected all-RAM mode.
void check_tape_bounds(std::span<const uint8_t> data, bool autostart, const Machine& m,
                       const Machine& start) {
  if (!starts_with(data, layout::kTapeSignature)) return;
  FUZZ_CHECK(!autostart || std::memcmp(m.vram, start.vram, sizeof m.vram) == 0,
             "a tape wrote video memory after the warm start");
  FUZZ_CHECK(
      std::memcmp(m.ram + layout::kRomStart, start.ram + layout::kRomStart, layout::kRomSize) == 0,
      "a tape wrote the ROM area");
  for (int i = 0; i < 256; ++i)
    FUZZ_CHECK(i == layout::kLatchMemory || m.ports[i] == start.ports[i],
               "a tape changed latch 0x%02X", i);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world = new World;
  World& w = *world;
  w.dir = zemtar::fuzz::scratch_dir();
  std::atexit([] { std::filesystem::remove_all(world->dir); });
  w.emu = zemtar::fuzz::started_emulator(&w.frontend, w.dir, 6);
  // No part of the oracle looks at the picture: a loaded snapshot is not drawn.
  w.emu->set_draw_on_demand(true);
  Machine& m = w.emu->machine_for_testing();
  // A lived-in machine: a key held, an earlier file's bytes in the buffer, a length left over.
  w.emu->key_down(0x41);
  w.emu->run_frame();
  for (size_t i = 0; i < Machine::kFileBufferSize; ++i)
    m.file_buffer[i] = static_cast<uint8_t>(0xA5 ^ i);
  m.loaded_size = 0x1234;
  w.start.capture(m);
  w.fresh = std::make_unique<Emulator>(&w.fresh_frontend);
  w.fresh->set_rom_path(w.emu->rom_path());
  w.fresh->start();
  w.fresh->set_draw_on_demand(true);
  w.fresh_start.capture(w.fresh->machine());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  static Machine* start_copy = [] {
    auto* copy = new Machine(nullptr);
    world->start.restore(*copy);
    return copy;
  }();
  static int inputs = 0;
  const bool full = ++inputs % zemtar::fuzz::kFullCheckEvery == 0;
  for (const bool autostart : {false, true}) {
    check_one(bytes, autostart, full);
    check_tape_bounds(bytes, autostart, world->emu->machine(), *start_copy);
  }
  return 0;
}
