// The recording reader and playback on arbitrary bytes. An input that begins with the
// recording signature is a whole file; one that begins with FFh (no input's kind) is a list of
// patches to the start state of a recording made on a started machine, four bytes each (a
// 24-bit offset into the state, snapshot and extra state together, and the byte put there),
// so that mutations reach the start state's check; any other is the part after the start
// state (the logged inputs and the end mark) of that recording, so that mutations reach the
// inputs' decoder. The oracle:
// - a refused file raises one of the recording refusals, naming the file, and leaves the
//   machine exactly as it was, not playing;
// - an accepted one plays to its end in no more ticks than it has inputs, with the registers
//   in range all along, and a recording made where it ended is accepted in turn.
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
  // The same recording's parts, for patched start states.
  zemtar::RecordingFile parts;
};

constexpr uint8_t kStatePatches = 0xFF;

Fixture& fixture() {
  static Fixture* f = [] {
    auto* x = new Fixture;
    x->emu = zemtar::fuzz::started_emulator(&x->frontend, zemtar::fuzz::scratch_dir(), 3);
    x->emu->time().start_recording();
    std::vector<uint8_t> empty = x->emu->time().finish_recording();
    zemtar::RecordingReader r(empty, zemtar::TimeMachine::extra_state_size());
    x->parts.snapshot = r.snapshot();
    x->parts.extra = r.extra();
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
  } else if (size >= 1 && data[0] == kStatePatches) {
    RecordingFile patched = f.parts;
    const size_t whole = patched.snapshot.size() + patched.extra.size();
    for (size_t i = 1; i + 4 <= size; i += 4) {
      const size_t at = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % whole;
      (at < patched.snapshot.size() ? patched.snapshot[at]
                                    : patched.extra[at - patched.snapshot.size()]) = data[i + 3];
    }
    file = encode_recording(patched);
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
  // What the machine stands in now is a state it made: its own recording of it is taken.
  emu.time().start_recording();
  emu.run_frame();
  const std::vector<uint8_t> again = emu.time().finish_recording();
  try {
    emu.time().play_recording(again, "again.zrec");
  } catch (const IoError& e) {
    FUZZ_CHECK(false, "its own recording refused: code %d", e.code());
  }
  while (emu.time().play_tick()) {
  }
  // The next input starts from the same machine.
  before.restore(emu.machine_for_testing());
  return 0;
}
