/*
 * Writes a start state and a list of inputs as one stream of bytes, and reads it back one input at
 * a time. encode_recording puts down the head, then the events with times as differences from the
 * event before, then an end mark and the count. RecordingReader takes the head in its constructor,
 * and each next() goes on from the offset at_, which a short-lived Reader moves through a
 * reference. The totals frame_ and tstates_ turn the differences back into times, so events can
 * only be read in file order.
 */
#include "recording.h"

#include <cstring>

#include "../base/io_error.h"
#include "../base/layout.h"
#include "../debug/debugger.h"
#include "../machine.h"

namespace zemtar {

namespace {

// Stands where an event's kind byte would, so no event kind may have the value 0: the reader would
// take it for the end.
constexpr uint8_t kEndMark = 0;
// A run_cycles budget longer than this is not one a front end asks for.
constexpr uint32_t kMaxRunCycles = 1u << 20;
// What a key press runs: a frame's budget, 2822400 T-states a second at 50 frames.
constexpr uint64_t kFrameTStates = 2822400 / 50;

// Low byte first whatever the host's own order: 0x1234 becomes 34 12.
void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Seven bits a byte, the lowest first, the top bit set while more follow: 300 becomes AC 02. Zero
// still takes one byte.
void put_varint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}
void put_bytes(std::vector<uint8_t>& out, std::span<const uint8_t> b) {
  out.insert(out.end(), b.begin(), b.end());
}

// A cursor over the bytes whose offset belongs to the caller. Each read calls need() before it
// touches the bytes, so a file cut short ends in kRecordingIncomplete.
class Reader {
 public:
  Reader(std::span<const uint8_t> b, size_t& at) : b_(b), at_(at) {}
  void need(size_t n) const {
    // Compared with what is left rather than as at_ + n, which could wrap for a huge n. at_ never
    // passes the end, so the subtraction cannot.
    if (n > b_.size() - at_) throw IoError(io_code::kRecordingIncomplete);
  }
  uint32_t u16() {
    need(2);
    const uint32_t v = b_[at_] | b_[at_ + 1] << 8;
    at_ += 2;
    return v;
  }
  uint32_t u32() {
    need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      need(1);
      const uint8_t byte = b_[at_++];
      // The tenth byte has room for bit 63 alone. Refusing anything above 1 also refuses its
      // continuation bit, so the loop ends after ten bytes at most.
      if (shift == 63 && byte > 1) throw IoError(io_code::kRecordingDamaged);
      v |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) return v;
    }
  }
  std::span<const uint8_t> bytes(size_t n) {
    need(n);
    const auto s = b_.subspan(at_, n);
    at_ += n;
    return s;
  }
  uint8_t byte() { return bytes(1)[0]; }
  bool at_end() const { return at_ == b_.size(); }

 private:
  std::span<const uint8_t> b_;
  size_t& at_;
};

// Both the writer and the reader ask this whether a length and bytes follow; if they disagreed
// about a kind, the rest of the file would be read out of step.
bool has_bytes(EventKind k) {
  return k == EventKind::kLoad || k == EventKind::kReset || k == EventKind::kKeyDownAt;
}

// Bounds a, b and the bytes by kind, before the event is handed out. A kind without a case here
// passes as it is.
void check_event(const Event& e) {
  auto damaged = [] { throw IoError(io_code::kRecordingDamaged); };
  switch (e.kind) {
    case EventKind::kReleaseKeys:
    case EventKind::kDraw:
      if (e.a || e.b) damaged();
      break;
    case EventKind::kRun:
    case EventKind::kPause:
      if (e.a > 1 || e.b) damaged();
      break;
    case EventKind::kStop:
      if (e.a > 1 || e.b >= kStopReasonCount) damaged();
      break;
    case EventKind::kKeyDown:
    case EventKind::kKeyUp:
      if (e.a > 0xFFFF) damaged();
      break;
    case EventKind::kMachineKey:
    case EventKind::kMachinePlace:
      if (e.a > 0xFFFF || e.b > 1) damaged();
      break;
    case EventKind::kKeyDownAt:
      // The bytes go in pairs, at most 80 of them. b is left free.
      if (e.a || e.bytes.size() % 2 || e.bytes.size() > 2 * 80) damaged();
      break;
    case EventKind::kLoad:
      if (e.a > 1 || e.b) damaged();
      try {
        // The image's own error is turned into the recording's, so the caller hears of one damaged
        // file and not of an image inside it.
        Machine::check_image(e.bytes);
      } catch (const IoError&) {
        damaged();
      }
      break;
    case EventKind::kReset:
      // A reset with a set must carry no bytes; otherwise up to 65536 are allowed.
      if (e.a > 1 || e.b || (e.a && !e.bytes.empty()) || e.bytes.size() > 0x10000) damaged();
      break;
    case EventKind::kRunCycles:
      if (e.a > kMaxRunCycles || e.b) damaged();
      break;
    case EventKind::kRegister:
      if (e.a > 9) damaged();
      break;
    case EventKind::kPoke:
    case EventKind::kPokeRam:
    case EventKind::kPokeVram:
      if (e.a > 0xFFFF || e.b > 0xFF) damaged();
      break;
    case EventKind::kLatch:
      if (e.a > 0xFF || e.b > 0xFF) damaged();
      break;
  }
}

}  // namespace

bool is_recording(std::span<const uint8_t> bytes) {
  return bytes.size() >= kRecordingSignatureSize &&
         std::memcmp(bytes.data(), kRecordingSignature, kRecordingSignatureSize) == 0;
}

std::vector<uint8_t> encode_recording(const RecordingFile& file) {
  std::vector<uint8_t> out(kRecordingSignature, kRecordingSignature + kRecordingSignatureSize);
  put_u16(out, kRecordingVersion);
  put_u32(out, static_cast<uint32_t>(file.snapshot.size()));
  put_bytes(out, file.snapshot);
  const std::vector<uint8_t> extra = encode_zero_runs(file.extra);
  // Both sizes are stored: the unpacked one to compare with what the reader expects, the packed
  // one to know how many bytes to take.
  put_u32(out, static_cast<uint32_t>(file.extra.size()));
  put_u32(out, static_cast<uint32_t>(extra.size()));
  put_bytes(out, extra);
  uint64_t frame = 0, tstates = 0;
  for (const Event& e : file.events) {
    out.push_back(static_cast<uint8_t>(e.kind));
    // Differences keep the numbers short: frames 100 and 103 are stored as 100 and 3. Events
    // should come in time order, as an earlier one wraps to a ten-byte number.
    put_varint(out, e.frame - frame);
    put_varint(out, e.tstates - tstates);
    put_varint(out, e.a);
    put_varint(out, e.b);
    if (has_bytes(e.kind)) {
      put_varint(out, e.bytes.size());
      put_bytes(out, e.bytes);
    }
    frame = e.frame;
    tstates = e.tstates;
  }
  out.push_back(kEndMark);
  put_varint(out, file.events.size());
  return out;
}

RecordingReader::RecordingReader(std::span<const uint8_t> bytes, size_t extra_size)
    : bytes_(bytes) {
  if (!is_recording(bytes)) {
    // A file shorter than the signature that begins like one was cut short.
    if (!bytes.empty() && bytes.size() < kRecordingSignatureSize &&
        std::memcmp(bytes.data(), kRecordingSignature, bytes.size()) == 0)
      throw IoError(io_code::kRecordingIncomplete);
    throw IoError(io_code::kNotARecording);
  }
  at_ = kRecordingSignatureSize;
  Reader r(bytes_, at_);
  if (r.u16() != kRecordingVersion) throw IoError(io_code::kRecordingOtherVersion);
  const uint32_t snapshot_size = r.u32();
  // The size is fixed, so a wrong one is refused before it is used to take bytes.
  if (snapshot_size != layout::kSnapshotSize) throw IoError(io_code::kRecordingDamaged);
  const auto snap = r.bytes(snapshot_size);
  if (std::memcmp(snap.data(), layout::kSnapshotSignature, layout::kSignatureSize) != 0)
    throw IoError(io_code::kRecordingDamaged);
  snapshot_.assign(snap.begin(), snap.end());
  if (r.u32() != extra_size) throw IoError(io_code::kRecordingDamaged);
  const auto code = r.bytes(r.u32());
  // Sized before unpacking, as decode_zero_runs is handed the buffer to fill.
  extra_.resize(extra_size);
  if (!decode_zero_runs(code, extra_)) throw IoError(io_code::kRecordingDamaged);
}

bool RecordingReader::next(Event& e) {
  if (done_) return false;
  Reader r(bytes_, at_);
  const uint8_t kind = r.byte();
  if (kind == kEndMark) {
    // The count must match the events given out and nothing may follow it. done_ then makes later
    // calls return false without reading past the end.
    if (r.varint() != count_ || !r.at_end()) throw IoError(io_code::kRecordingDamaged);
    done_ = true;
    return false;
  }
  if (kind > kLastEventKind) throw IoError(io_code::kRecordingDamaged);
  // Clears what the caller's event held, or a kind without bytes would keep those of the input
  // before.
  e = Event{};
  e.kind = static_cast<EventKind>(kind);
  frame_ += r.varint();
  tstates_ += r.varint();
  e.frame = frame_;
  e.tstates = tstates_;
  const uint64_t a = r.varint(), b = r.varint();
  // A varint can carry 64 bits and the fields hold 32; the casts below would quietly drop the
  // rest.
  if (a > 0xFFFFFFFFu || b > 0xFFFFFFFFu) throw IoError(io_code::kRecordingDamaged);
  e.a = static_cast<uint32_t>(a);
  e.b = static_cast<uint32_t>(b);
  if (has_bytes(e.kind)) {
    const uint64_t n = r.varint();
    if (n > Machine::kFileBufferSize) throw IoError(io_code::kRecordingDamaged);
    const auto body = r.bytes(static_cast<size_t>(n));
    e.bytes.assign(body.begin(), body.end());
  }
  check_event(e);
  // What one tick holds: counted from each frame tick to the next.
  if (e.kind == EventKind::kRun) inputs_ = draws_ = images_ = 0, run_ = 0;
  // The frame tick itself counts as the first input of its tick, since the reset above comes
  // before this.
  ++inputs_;
  if (e.kind == EventKind::kDraw) ++draws_;
  if (e.kind == EventKind::kLoad || e.kind == EventKind::kReset) ++images_;
  // A press adds 56448, so 74 presses (4177152) fit under the bound of 4194304 and a 75th is
  // refused. Likewise four runs of the longest budget fit exactly.
  if (e.kind == EventKind::kKeyDown || e.kind == EventKind::kKeyDownAt) run_ += kFrameTStates;
  if (e.kind == EventKind::kRunCycles) run_ += e.a;
  if (inputs_ > kMaxInputsPerTick || draws_ > kMaxDrawsPerTick || images_ > kMaxImagesPerTick ||
      run_ > kMaxRunPerTick)
    throw IoError(io_code::kRecordingDamaged);
  ++count_;
  return true;
}

}  // namespace zemtar
