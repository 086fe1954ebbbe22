// The machine's past: keyframes of its whole state and a log of every input between them, so
// that any earlier point can be reached again exactly (restore the newest keyframe before it,
// run the logged inputs forward). This class only keeps them; Emulator takes the keyframes,
// logs the inputs and replays them.
//
// Keyframes are stored as differences: the newest is kept whole, every older one as the XOR of
// it and the one after it, with runs of zero bytes squeezed out. A rewind of a second or two,
// the common one, so undoes one or two differences, and dropping the oldest costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace zemtar {

// What the Emulator logs. Each is a call on Emulator that changes the machine.
enum class EventKind : uint8_t {
  kRun = 1,       // continue_frame(): a frame tick or the rest of a stopped one; a = 1 draws
  kStop,          // the run before stopped inside: a = 1 when it ran any instruction, b why
  kKeyDown,       // a = virtual-key code, b = source
  kKeyUp,         // a = virtual-key code, b = source
  kReleaseKeys,   // release_all_keys()
  kMachineKey,    // set_machine_key: a = virtual-key code, b = 1 down / 0 up (the typist)
  kLoad,          // load_image: bytes, a = autostart
  kReset,         // bytes = the ROM image file as read; a = 1 when it could not be read
  kPause,         // a = the new pause state
  kRunCycles,     // run_cycles: a = the budget
  kRegister,      // set_register: a = Reg, b = value
  kPoke,          // poke: a = address, b = value
  kPokeRam,       // poke_ram
  kPokeVram,      // poke_vram
  kLatch,         // set_latch: a = latch, b = value
  kDraw,          // draw(), or picture() drawing a stale picture
  kKeyDownAt,     // key_down_at: bytes = the matrix codes, two bytes each, low first; b = source
  kMachinePlace,  // set_machine_place: a = matrix code, b = 1 down / 0 up (the typist)
};
constexpr uint8_t kLastEventKind = static_cast<uint8_t>(EventKind::kMachinePlace);

struct Event {
  EventKind kind = EventKind::kRun;
  uint64_t frame = 0;    // Emulator::frames_run() before it
  uint64_t tstates = 0;  // the machine's T-state total before it
  uint32_t a = 0, b = 0;
  std::vector<uint8_t> bytes;

  bool operator==(const Event&) const = default;
};

struct HistoryBudget {
  double seconds = 60;              // of machine time
  size_t bytes = 16 * 1024 * 1024;  // keyframes and log together
};

// The zero-run code of a byte string: pairs of (zero count, literal count) as varints, each
// followed by that many literal bytes.
std::vector<uint8_t> encode_zero_runs(std::span<const uint8_t> bytes);
// Decodes into out, which must have the encoded length; false when the code does not fit it.
bool decode_zero_runs(std::span<const uint8_t> code, std::span<uint8_t> out);
// The same, XORed into out: applies a difference.
bool xor_zero_runs(std::span<const uint8_t> code, std::span<uint8_t> out);

class History {
 public:
  // A keyframe every second of machine time, and after so many inputs or so many of their
  // bytes, so that a burst of inputs at one instant is cut into parts the budget can drop.
  static constexpr uint64_t kKeyframeTStates = 2822400;
  static constexpr size_t kKeyframeInputs = 4096;

  explicit History(HistoryBudget budget = {}) : budget_(budget) {}

  const HistoryBudget& budget() const { return budget_; }

  struct Keyframe {
    uint64_t frame = 0, tstates = 0;
    uint64_t first_event = 0;   // the sequence number of the first event after it
    size_t size = 0;            // of the state
    std::vector<uint8_t> data;  // the whole state (newest) or the difference to the next
  };

  // The state now, which is the point after the last event logged.
  void add_keyframe(std::vector<uint8_t> state, uint64_t frame, uint64_t tstates);
  bool keyframe_due(uint64_t tstates) const {
    return keyframes_.empty() || tstates - keyframes_.back().tstates >= kKeyframeTStates ||
           end_event() - keyframes_.back().first_event >= kKeyframeInputs ||
           bytes_since_keyframe_ >= budget_.bytes / 16;
  }
  void add_event(Event e);

  // Sequence numbers: events [first_event(), end_event()) are kept.
  uint64_t first_event() const { return first_seq_; }
  uint64_t end_event() const { return first_seq_ + events_.size(); }
  const Event& event(uint64_t seq) const { return events_[seq - first_seq_]; }

  size_t keyframe_count() const { return keyframes_.size(); }
  const Keyframe& keyframe(size_t i) const { return keyframes_[i]; }
  // The newest keyframe at or before the point before event seq.
  size_t keyframe_before(uint64_t seq) const;
  // The whole state of keyframe i.
  std::vector<uint8_t> state_of(size_t i) const;

  // Drops every event from seq on and the keyframes after that point.
  void truncate(uint64_t seq);

  // The bytes kept, keyframes and events.
  size_t memory() const { return memory_; }
  bool empty() const { return keyframes_.empty(); }
  uint64_t first_frame() const { return keyframes_.empty() ? 0 : keyframes_.front().frame; }

 private:
  static size_t event_bytes(const Event& e) { return sizeof(Event) + e.bytes.capacity(); }
  void enforce_budget();
  void drop_oldest();
  void merge_second();

  HistoryBudget budget_;
  std::deque<Keyframe> keyframes_;
  std::deque<Event> events_;
  uint64_t first_seq_ = 0;
  size_t memory_ = 0;
  size_t bytes_since_keyframe_ = 0;
};

}  // namespace zemtar
