// The recording reader and playback on arbitrary bytes. An input that begins with the
// recording signature is a whole file; any other is the part after the start state (the
// logged inputs and the end mark) of a recording made on a started machine, so that mutations
// reach the inputs' decoder. The oracle:
// - a refused file raises one of the recording refusals, naming the file, and leaves the
//   machine exactly as it was, not playing;
// - an accepted one plays to its end in no more ticks than it has inputs, with the registers
//   in range all along.
#include <cstring>

#include "core/files/recording.h"
#include "fuzz_support.h"
#include "support/machine_image.h"

namespace {

struct Fixture {
  zemtar::NullFrontend frontend;
  std::unique_ptr<zemtar::Emulator> emu;
  // A recording's bytes up to its first input.
  std::vector<uint8_t> head;
};

Fixture& fixture() {
  static Fixture* f = [] {
    auto* x = new Fixture;
    x->emu = zemtar::fuzz::started_emulator(&x->frontend, zemtar::fuzz::scratch_dir(), 3);
    x->emu->time().start_recording();
    std::vector<uint8_t> empty = x->emu->time().finish_recording();
    // An empty recording is its head, the end mark and a count of zero.
    empty.resize(empty.size() - 2);
    x->head = std::move(empty);
    return x;
  }();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zemtar;
  Fixture& f = fixture();
  std::vector<uint8_t> file;
  if (size >= kRecordingSignatureSize &&
      std::memcmp(data, kRecordingSignature, kRecordingSignatureSize) == 0) {
    file.assign(data, data + size);
  } else {
    file = f.head;
    file.insert(file.end(), data, data + size);
  }
  Emulator& emu = *f.emu;
  const testing::MachineImage before(emu.machine());
  const uint64_t frames = emu.frames_run();
  try {
    emu.time().play_recording(file, "fuzz.zrec");
  } catch (const IoError& e) {
    const int c = e.code();
    FUZZ_CHECK(c == io_code::kNotARecording || c == io_code::kRecordingIncomplete ||
                   c == io_code::kRecordingOtherVersion || c == io_code::kRecordingDamaged,
               "code %d", c);
    FUZZ_CHECK(e.path() == "fuzz.zrec", "path %s", e.path().c_str());
    const auto d = before.differences(emu.machine());
    FUZZ_CHECK(d.empty(), "a refused recording changed %s", testing::MachineImage::join(d).c_str());
    FUZZ_CHECK(emu.frames_run() == frames, "frames %llu", (unsigned long long)emu.frames_run());
    FUZZ_CHECK(!emu.time().playing(), "playing a refused recording");
    return 0;
  }
  size_t ticks = 0;
  while (emu.time().playing()) {
    emu.time().play_tick();
    FUZZ_CHECK(++ticks <= size + 1, "%zu ticks for %zu bytes", ticks, size);
    FUZZ_CHECK(fuzz::registers_in_range(emu.machine(), false), "%s",
               fuzz::registers_text(emu.machine()).c_str());
  }
  // The next input starts from the same machine.
  before.restore(emu.machine_for_testing());
  return 0;
}
