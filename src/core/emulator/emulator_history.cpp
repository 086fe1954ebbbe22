// The history, recordings and playback: the parts of Emulator that take the whole state, log
// the inputs, and replay them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "../base/io_error.h"
#include "../files/file_write.h"
#include "../files/recording.h"
#include "emulator.h"

namespace zemtar {

namespace {

// Captures the whole machine as bytes, logs each input as an event, and returns to earlier moments
// by restoring a keyframe and replaying the events after it. log_event feeds the history and the
// recording under way; replay_to goes through restore_state, replay_events and apply_event, with
// the frontend detached and a separate debugger in dbg_. cursor_ holds a position inside the
// history after a seek, and all ones means the present is the history's end. seek_frame keeps the
// later events until a new input is logged, while step_back and run_back look for a moment
// keyframe by keyframe and let seek_tstates cut the history there.
constexpr size_t kHeldSlots = 64;

// Writes or reads the state a snapshot does not hold, little-endian, in one order.
class StateWriter {
 public:
  explicit StateWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Little-endian hosts only (x86, ARM, WebAssembly), so a value's bytes are its file bytes.
  template <class T>
  void operator()(const T& v) {
    static_assert(std::endian::native == std::endian::little);
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out_.insert(out_.end(), p, p + sizeof(T));
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads values back in the order StateWriter wrote them. Too little input clears ok and leaves the
// value and the position alone; ok never turns true again, so a caller can read everything and
// test it once.
class StateReader {
 public:
  explicit StateReader(std::span<const uint8_t> in) : in_(in) {}
  template <class T>
  void operator()(T& v) {
    // Subtracting cannot wrap, because at_ moves only after this test has passed and so never
    // exceeds the size.
    if (sizeof(T) > in_.size() - at_) {
      ok = false;
      return;
    }
    if constexpr (std::is_same_v<T, bool>) {
      // A bool's byte must be 0 or 1 (any other is not a value it can hold).
      if (in_[at_] > 1) ok = false;
      // Compared rather than copied, so that v holds a proper bool even when the byte was refused.
      v = in_[at_] != 0;
    } else {
      std::memcpy(&v, in_.data() + at_, sizeof(T));
    }
    at_ += sizeof(T);
  }
  bool ok = true;

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// One place a source holds; a source that holds none (a key a map silences) has one slot
// with kNoPlace.
struct HeldKey {
  uint32_t source = 0;
  uint16_t code = 0;
};
constexpr uint16_t kNoPlace = 0xFFFF;

// Everything of the machine that makes its run and its picture what they are, and that a
// snapshot leaves out (or keeps only the low byte of). The screen cache is here because a draw
// paints only the bytes it finds changed: which the picture shows depends on it. The colour
// table is the same on every machine.
template <class Io, class M>
void machine_fields(Io& io, M& m) {
  // The order of these calls is the byte layout, shared by the writer, the reader and the size
  // counter. A field added, moved or resized here changes the state's format, and Probe must
  // follow it.
  io(m.A), io(m.B), io(m.C), io(m.D), io(m.E), io(m.H), io(m.L), io(m.F), io(m.PC), io(m.SP);
  io(m.flag_S), io(m.flag_Z), io(m.flag_bit5), io(m.flag_AC);
  io(m.flag_bit3), io(m.flag_P), io(m.flag_bit1), io(m.flag_CY);
  io(m.flags_table);
  io(m.wflags_index), io(m.wflags_value), io(m.rflags_index), io(m.rflags_result);
  io(m.wmem_addr), io(m.wmem_value), io(m.rmem_addr), io(m.rmem_value);
  // An array goes through as one value: T is deduced as the array type, so sizeof covers all its
  // bytes and no length is stored.
  io(m.bios_buffer);
  io(m.key_matrix);
  io(m.file_buffer);
  io(m.loaded_size), io(m.warm_sp), io(m.warm_pc), io(m.basic_start_var), io(m.basic_end_var);
  io(m.paused), io(m.frame_rate), io(m.cycles_per_frame);
  io(m.total_cycles), io(m.keyboard_reads);
  io(m.screen_cache);
}

// Events that can make the processor run, and so can cover a span of T-states. A key press counts:
// apply_event arms a stop for it just as for a frame.
bool is_run(EventKind k) {
  return k == EventKind::kRun || k == EventKind::kKeyDown || k == EventKind::kKeyDownAt ||
         k == EventKind::kRunCycles;
}

// Tells stops made by breakpoints, watches and ports from other reasons, such as a step. run_back
// looks only for the former.
bool is_condition(StopReason r) {
  switch (r) {
    case StopReason::kBreakpoint:
    case StopReason::kWatchRead:
    case StopReason::kWatchWrite:
    case StopReason::kPortIn:
    case StopReason::kPortOut: return true;
    default: return false;
  }
}

}  // namespace

// When it follows the history, events[i] is the history's event start_seq + i, so a seek can cut
// both at the same place by subtraction.
struct Emulator::Recording {
  std::vector<uint8_t> start;
  std::vector<Event> events;
  // The history's sequence number of the first event, when there was a history to follow.
  bool follows_history = false;
  uint64_t start_seq = 0;
};

struct Emulator::Playback {
  std::vector<Event> events;
  size_t next = 0;
};

// The T-state totals before the last n + 1 instructions run, and how many ran.
class Emulator::InstructionCounter final : public TraceSink {
 public:
  explicit InstructionCounter(uint64_t n) : ring_(static_cast<size_t>(n) + 1) {}
  // The ring overwrites its oldest total. With n = 2 it has 3 slots; after 5 instructions
  // before_nth_last reads slot (5 - 2) % 3 = 0, which holds the total before the fourth, the
  // second last. That needs count() to be at least n, or the subtraction wraps.
  void instruction(const TraceRecord& r) override { ring_[count_++ % ring_.size()] = r.tstates; }
  uint64_t count() const { return count_; }
  // Before the n-th last instruction, which is after the one before it.
  uint64_t before_nth_last() const { return ring_[(count_ - (ring_.size() - 1)) % ring_.size()]; }

 private:
  std::vector<uint64_t> ring_;
  uint64_t count_ = 0;
};

// Here, where the history's parts are complete types.
Emulator::Emulator(Frontend* frontend) : m_(make_machine(frontend)) {}

Emulator::~Emulator() = default;

// ---- The state ----

std::vector<uint8_t> Emulator::capture_state() const {
  std::vector<uint8_t> out = m_->snapshot();
  out.reserve(out.size() + 512 * 1024);
  StateWriter w(out);
  machine_fields(w, *m_);
  // restore_state and valid_state read these six in the same order and widths, and
  // extra_state_size counts them by type; all four places must change together.
  w(frames_run_), w(pending_), w(pending_draws_), w(pending_left_), w(picture_stale_);
  w(restarts_);
  // A bitmap not made yet is written as the same number of zero bytes, which keeps the state's
  // size fixed.
  if (m_->screen_bitmap)
    w(m_->screen_bitmap->pixels);
  else
    out.resize(out.size() + sizeof(ScreenBitmap::pixels));
  // The member defaults zero the unused slots, so equal states give equal bytes.
  HeldKey held[kHeldSlots];
  size_t n = 0;
  for (const auto& [source, codes] : held_) {
    // A source without places still takes a slot, so its entry in held_ survives a restore. Source
    // 3 with codes 5 and 6 and source 9 with none give (3, 5), (3, 6), (9, 0xFFFF) and n = 3.
    // Places beyond 64 slots are dropped.
    if (codes.empty() && n < kHeldSlots) held[n++] = HeldKey{source, kNoPlace};
    for (uint16_t code : codes)
      if (n < kHeldSlots) held[n++] = HeldKey{source, code};
  }
  w(static_cast<uint8_t>(n));
  // All 64 slots are written, member by member, so each takes 6 bytes without the struct's
  // padding.
  for (const HeldKey& h : held) w(h.source), w(h.code);
  return out;
}

namespace {

// The state's layout does not depend on its values: one capture tells its size.
struct Probe {
  // Names and widths must match Machine's members, since machine_fields is instantiated for both
  // and a different width would shift everything after it.
  int32_t A, B, C, D, E, H, L, F, PC, SP, flag_S, flag_Z, flag_bit5, flag_AC, flag_bit3, flag_P,
      flag_bit1, flag_CY;
  uint16_t flags_table[256];
  int32_t wflags_index, wflags_value, rflags_index, rflags_result, wmem_addr, wmem_value, rmem_addr,
      rmem_value;
  uint8_t bios_buffer[65536];
  uint8_t key_matrix[16];
  uint8_t file_buffer[Machine::kFileBufferSize];
  uint16_t loaded_size, warm_sp, warm_pc, basic_start_var, basic_end_var;
  bool paused;
  int32_t frame_rate, cycles_per_frame;
  uint64_t total_cycles, keyboard_reads;
  uint16_t screen_cache[Machine::kVramSize];
};

// Driven by the same field list as the writer, it adds up sizes without touching values.
struct Counter {
  size_t n = 0;
  template <class T>
  void operator()(const T&) {
    n += sizeof(T);
  }
};

size_t extra_state_size() {
  // Worked out once, at the first call, and kept.
  static const size_t size = [] {
    Counter c;
    const auto probe = std::make_unique<Probe>();
    machine_fields(c, *probe);
    c(uint64_t{}), c(bool{}), c(bool{}), c(int32_t{}), c(bool{}), c(uint64_t{});
    c.n += sizeof(ScreenBitmap::pixels);
    c(uint8_t{});
    // The held keys take 64 * (4 + 2) = 384 bytes after their count byte, however many are in use.
    return c.n + kHeldSlots * (sizeof(uint32_t) + sizeof(uint16_t));
  }();
  return size;
}

}  // namespace

// Parses into scratch objects, so the emulator is untouched whatever the answer. Since the size
// must match exactly, the reader cannot run short, and r.ok fails only on a bool byte above 1.
bool Emulator::valid_state(std::span<const uint8_t> state) {
  if (state.size() != layout::kSnapshotSize + extra_state_size()) return false;
  if (std::memcmp(state.data(), layout::kSnapshotSignature, layout::kSignatureSize) != 0)
    return false;
  StateReader r(state.subspan(layout::kSnapshotSize));
  const auto m = std::make_unique<Probe>();
  machine_fields(r, *m);
  uint64_t frames;
  bool pending, draws, stale;
  int32_t left;
  uint64_t restarts;
  r(frames), r(pending), r(draws), r(left), r(stale), r(restarts);
  const auto pixels = std::make_unique<ScreenBitmap>();
  r(pixels->pixels);
  uint8_t held;
  r(held);
  // A frame's budget is what a reset makes it; a stopped run has at most that left (less an
  // instruction's overrun).
  const int32_t budget = static_cast<int32_t>(std::lrint(2822400.0 / 50));
  // The budget is 56448, so left may lie from -64 to 56448. The registers are 32-bit integers
  // here, so a file could hold values far outside a byte or an address, and each range is tested
  // from both sides.
  return r.ok && m->frame_rate == 50 && m->cycles_per_frame == budget && left <= budget &&
         left >= -64 && held <= kHeldSlots && m->A <= 0xFF && m->B <= 0xFF && m->C <= 0xFF &&
         m->D <= 0xFF && m->E <= 0xFF && m->H <= 0xFF && m->L <= 0xFF && m->F <= 0xFF &&
         m->A >= 0 && m->B >= 0 && m->C >= 0 && m->D >= 0 && m->E >= 0 && m->H >= 0 && m->L >= 0 &&
         m->F >= 0 && m->PC >= 0 && m->SP >= 0 && m->SP <= 0xFFFF && m->wmem_addr >= 0 &&
         m->wmem_addr <= 0xFFFF && m->rmem_addr >= 0 && m->rmem_addr <= 0xFFFF &&
         m->rflags_index >= 0 && m->rflags_index <= 0xFF && m->wflags_index >= 0 &&
         m->wflags_index <= 0xFF;
}

// Overwrites the live machine and does not look at r.ok, so bytes from outside must pass
// valid_state first, as play_recording makes them. Keyframes come from capture_state and already
// have the right layout.
void Emulator::restore_state(std::span<const uint8_t> state) {
  Machine& m = *m_;
  const uint8_t* snap = state.data();
  // Only the memories and ports come from the snapshot part; the registers follow at full width
  // from machine_fields.
  std::memcpy(m.ram, snap + layout::kSnapRam, Machine::kRamSize);
  std::memcpy(m.vram, snap + layout::kSnapVram, Machine::kVramSize);
  std::memcpy(m.ports, snap + layout::kSnapPorts, sizeof m.ports);
  StateReader r(state.subspan(layout::kSnapshotSize));
  machine_fields(r, m);
  bool stale = false;
  r(frames_run_), r(pending_), r(pending_draws_), r(pending_left_), r(stale), r(restarts_);
  picture_stale_ = stale;
  if (m.screen_bitmap) {
    r(m.screen_bitmap->pixels);
  } else {
    // The pixels are read even with nowhere to put them, so that the reader stands at the held
    // keys next.
    const auto scratch = std::make_unique<ScreenBitmap>();
    r(scratch->pixels);
  }
  uint8_t n = 0;
  r(n);
  held_.clear();
  for (size_t i = 0; i < kHeldSlots; ++i) {
    HeldKey h;
    r(h.source), r(h.code);
    if (i >= n) continue;
    // Indexing creates the entry before the code is looked at, which brings back a source that
    // holds no place.
    auto& codes = held_[h.source];
    if (h.code != kNoPlace) codes.push_back(h.code);
  }
}

// A jump can change the picture anywhere and the replay ran without a frontend, so all rows are
// marked drawn and presented once. Call it after the frontend is attached again.
void Emulator::present_all() {
  m_->drawn_rows = ScreenRows{0, ScreenBitmap::kHeight};
  m_->last_draw_changed = true;
  if (m_->screen_bitmap && m_->frontend()) m_->frontend()->present(*m_->screen_bitmap);
}

// ---- Logging ----

void Emulator::log_event(EventKind kind, uint32_t a, uint32_t b, std::vector<uint8_t> bytes) {
  // The stamps and any keyframe show the machine as it is now, so an input is logged before it
  // acts. A keyframe taken afterwards would already hold its effect, and replay would apply it
  // twice.
  Event e{kind, frames_run_, m_->total_cycles, a, b, std::move(bytes)};
  if (history_) {
    // After a seek back, the first new input drops the events from the cursor on, because they
    // followed from a past that is now replaced.
    if (cursor_ != ~uint64_t{0}) {
      history_->truncate(cursor_);
      cursor_ = ~uint64_t{0};
    }
    // A stop belongs to the run before it: no keyframe comes between them.
    if (kind != EventKind::kStop && history_->keyframe_due(e.tstates))
      history_->add_keyframe(capture_state(), e.frame, e.tstates);
  }
  // Copied before the history takes the event by move.
  if (recording_) recording_->events.push_back(e);
  if (history_) history_->add_event(std::move(e));
}

// Replaces any earlier history. The keyframe at once gives replay_to a state to start from, even
// before the first event.
void Emulator::enable_history(HistoryBudget budget) {
  history_ = std::make_unique<History>(budget);
  cursor_ = ~uint64_t{0};
  history_->add_keyframe(capture_state(), frames_run_, m_->total_cycles);
}

// The sequence number the next logged event will get. history_ must exist.
uint64_t Emulator::present_seq() const {
  return cursor_ != ~uint64_t{0} ? cursor_ : history_->end_event();
}

// ---- Replay ----

void Emulator::apply_event(const Event& e, const Event* next) {
  if (!replay_debugger_) replay_debugger_ = std::make_unique<Debugger>();
  Debugger& d = *replay_debugger_;
  // Makes the coming run end where the logged one did. A stop's a is 0 when nothing had run, which
  // a break request repeats; otherwise the run halts at the stop's T-state total. A run logged at
  // 1000 with a stop at 1400 halts at 1400 again.
  auto arm = [&] {
    d.cancel_steps();
    if (next && next->kind == EventKind::kStop) {
      if (next->a)
        d.stop_at_tstates(next->tstates);
      else
        d.request_break();
    }
  };
  // The destructor puts dbg_ back on every way out, an exception included.
  struct Restore {
    Emulator* emu;
    Debugger* dbg;
    ~Restore() { emu->dbg_ = dbg; }
  } restore{this, dbg_};
  dbg_ = &d;
  switch (e.kind) {
    case EventKind::kRun: {
      arm();
      const bool on_demand = draw_on_demand_;
      // The frame's end draws as it drew then; the draws decide what later ones paint.
      draw_on_demand_ = e.a == 0;
      continue_frame();
      draw_on_demand_ = on_demand;
      break;
    }
    case EventKind::kDraw: draw(); break;
    // Nothing to do: the run before it was armed with this stop and has already halted there.
    case EventKind::kStop: break;
    case EventKind::kKeyDown:
      arm();
      key_down(static_cast<uint16_t>(e.a), e.b);
      break;
    case EventKind::kKeyUp: key_up(static_cast<uint16_t>(e.a), e.b); break;
    case EventKind::kReleaseKeys: release_all_keys(); break;
    case EventKind::kMachineKey: set_machine_key(static_cast<uint16_t>(e.a), e.b != 0); break;
    case EventKind::kKeyDownAt: {
      arm();
      std::vector<uint16_t> codes;
      // Codes are stored low byte first, so 0x34, 0x12 gives 0x1234; an odd last byte is ignored.
      for (size_t i = 0; i + 1 < e.bytes.size(); i += 2)
        codes.push_back(static_cast<uint16_t>(e.bytes[i] | e.bytes[i + 1] << 8));
      key_down_at(codes, e.b);
      break;
    }
    case EventKind::kMachinePlace: set_machine_place(static_cast<uint16_t>(e.a), e.b != 0); break;
    case EventKind::kLoad: try { load_image(e.bytes, "recording", e.a != 0);
      } catch (const IoError&) {
        // Checked when it was logged (and when a recording was read): cannot happen.
      }
      break;
    case EventKind::kReset: {
      pending_ = false;
      ++restarts_;
      Machine::RomFile rom;
      rom.bytes = e.bytes;
      // The event keeps only a flag that the ROM could not be had, so an error is made again for
      // ResetComp to meet.
      if (e.a) rom.error = std::make_shared<const IoError>(io_code::kFileNotFound);
      if (logging()) log_event(EventKind::kReset, e.a, 0, e.bytes);
      try {
        m_->ResetComp(rom);
      } catch (const IoError&) {
        // The reset that was logged met the same error, after the same steps.
      }
      break;
    }
    case EventKind::kPause: set_paused(e.a != 0); break;
    case EventKind::kRunCycles:
      if (d.armed()) {
        // Counted or stopped inside, as a debugger run.
        if (logging()) log_event(EventKind::kRunCycles, e.a);
        uint32_t spent = 0;
        // The stop records whether any T-states were spent, which is the a that arm reads on a
        // later replay.
        if (m_->i8080_debug_run(static_cast<int32_t>(e.a), d, spent) && logging())
          log_event(EventKind::kStop, spent > 0);
      } else {
        run_cycles(static_cast<int32_t>(e.a));
      }
      break;
    case EventKind::kRegister: set_register(static_cast<Reg>(e.a), e.b); break;
    case EventKind::kPoke: poke(static_cast<uint16_t>(e.a), static_cast<uint8_t>(e.b)); break;
    case EventKind::kPokeRam:
      poke_ram(static_cast<uint16_t>(e.a), static_cast<uint8_t>(e.b));
      break;
    case EventKind::kPokeVram:
      poke_vram(static_cast<uint16_t>(e.a), static_cast<uint8_t>(e.b));
      break;
    case EventKind::kLatch: set_latch(static_cast<uint8_t>(e.a), static_cast<uint8_t>(e.b)); break;
  }
}

// Applies the events from from up to, but not including, to. With stops given, it also collects
// the T-states at which conditions stop the runs.
void Emulator::replay_events(uint64_t from, uint64_t to, std::vector<uint64_t>* stops) {
  const uint64_t end = history_->end_event();
  Frontend* const frontend = m_->frontend();
  m_->set_frontend(nullptr);
  // Set for replays of the history only; play_tick calls apply_event without it.
  replaying_ = true;
  for (uint64_t s = from; s < to; ++s) {
    const Event& e = history_->event(s);
    // Looked up as far as the history's end, not to, so that the last run replayed still learns of
    // a stop logged right after it.
    const Event* next = s + 1 < end ? &history_->event(s + 1) : nullptr;
    if (stops && e.kind == EventKind::kStop && is_condition(static_cast<StopReason>(e.b)))
      stops->push_back(e.tstates);
    // Taken before the event, because a key press made during a pending run leaves pending_ true
    // without a stop of its own to look at.
    const bool was_pending = pending_;
    apply_event(e, next);
    if (!stops || !is_run(e.kind) ||
        ((e.kind == EventKind::kKeyDown || e.kind == EventKind::kKeyDownAt) && was_pending))
      continue;
    // Every stop the conditions make is noted, and the run goes on as it went.
    const uint64_t own_stop = next && next->kind == EventKind::kStop ? next->tstates : ~uint64_t{0};
    // apply_event has put the old debugger back, but run_pending must go on under the same
    // conditions.
    dbg_ = replay_debugger_.get();
    // If breakpoints hit at 1100 and 1250 in a run whose logged stop is 1400, both are noted, the
    // stop is armed again each time, and the run ends at 1400. That last stop is noted when its
    // own event comes up.
    while (pending_ && is_condition(replay_debugger_->last_stop().reason) &&
           m_->total_cycles != own_stop) {
      stops->push_back(m_->total_cycles);
      replay_debugger_->cancel_steps();
      if (own_stop != ~uint64_t{0}) {
        if (next->a)
          replay_debugger_->stop_at_tstates(own_stop);
        else
          replay_debugger_->request_break();
      }
      run_pending();
    }
    dbg_ = &debugger_;
  }
  replaying_ = false;
  m_->set_frontend(frontend);
}

// Rebuilds the moment just before event seq from the nearest keyframe. With stop_at, event seq is
// run too, but only as far as that T-state total. The debugger starts empty, so no breakpoint
// halts the replay on its way.
void Emulator::replay_to(uint64_t seq, const uint64_t* stop_at) {
  if (!replay_debugger_) replay_debugger_ = std::make_unique<Debugger>();
  *replay_debugger_ = Debugger();
  const size_t k = history_->keyframe_before(seq);
  restore_state(history_->state_of(k));
  replay_events(history_->keyframe(k).first_event, seq, nullptr);
  if (stop_at) {
    // A stop that is not in the history, handed over as the next event; a = 1 makes arm use its
    // T-state total.
    Event forced;
    forced.kind = EventKind::kStop;
    forced.tstates = *stop_at;
    forced.a = 1;
    Frontend* const frontend = m_->frontend();
    m_->set_frontend(nullptr);
    replaying_ = true;
    apply_event(history_->event(seq), &forced);
    replaying_ = false;
    m_->set_frontend(frontend);
  }
}

namespace {

void trim(std::vector<Event>& events, size_t n) {
  if (events.size() > n) events.resize(n);
}

}  // namespace

bool Emulator::seek_frame(uint64_t frame) {
  if (!history_ || history_->empty()) return false;
  playback_.reset();
  frame = std::max(frame, history_->first_frame());
  uint64_t s = history_->first_event();
  const uint64_t end = history_->end_event();
  // Stops are passed over along with earlier frames, so the seek never lands between a run and its
  // stop. A frame later than all events leads to the history's end.
  while (s < end &&
         (history_->event(s).frame < frame || history_->event(s).kind == EventKind::kStop))
    ++s;
  replay_to(s);
  // Later events stay in the history, so a seek forward can still reach them until something new
  // is logged.
  cursor_ = s == end ? ~uint64_t{0} : s;
  // With start_seq 40, a seek to 55 keeps the first 15 events; a seek to 30 lies before the
  // recording, which then starts afresh from the state there.
  if (recording_ && recording_->follows_history) {
    if (s >= recording_->start_seq) {
      trim(recording_->events, static_cast<size_t>(s - recording_->start_seq));
    } else {
      recording_->start = capture_state();
      recording_->events.clear();
      recording_->start_seq = s;
    }
  }
  present_all();
  return true;
}

// Returns how far it really went. At frame 100 with a history from frame 40, asking for 300 aims
// at 0, is raised to 40 and gives 60.
uint64_t Emulator::rewind_frames(uint64_t n) {
  const uint64_t before = frames_run_;
  if (!seek_frame(before >= n ? before - n : 0)) return 0;
  return before - frames_run_;
}

// The machine must stand at the present when this is called, since its T-state total closes the
// last event's span.
bool Emulator::seek_tstates(uint64_t t, StopReason why) {
  const uint64_t end = history_->end_event();
  const uint64_t now = m_->total_cycles;
  uint64_t e = history_->first_event();
  for (; e < end; ++e) {
    const Event& ev = history_->event(e);
    const uint64_t after = e + 1 < end ? history_->event(e + 1).tstates : now;
    // A time on a boundary belongs to the run that ends there: with runs logged at 1000 and 1400,
    // t = 1400 picks the first.
    if (is_run(ev.kind) && ev.tstates < t && t <= after) break;
  }
  if (e == end) return false;
  replay_to(e, &t);
  // Run e now ends early, so the events after it no longer follow from it and are dropped, unlike
  // in seek_frame.
  history_->truncate(e + 1);
  cursor_ = ~uint64_t{0};
  if (recording_ && recording_->follows_history) {
    if (e + 1 >= recording_->start_seq) {
      trim(recording_->events, static_cast<size_t>(e + 1 - recording_->start_seq));
    } else {
      recording_->start = capture_state();
      recording_->events.clear();
      recording_->start_seq = e + 1;
    }
  }
  // Logged only when the run halted exactly at t. A kRunCycles event is not armed by apply_event,
  // so it can end elsewhere.
  if (m_->total_cycles == t) log_event(EventKind::kStop, 1, static_cast<uint32_t>(why));
  present_all();
  return true;
}

bool Emulator::step_back(uint64_t n) {
  if (!history_ || history_->empty()) return false;
  if (n == 0) return true;
  playback_.reset();
  const uint64_t present = present_seq();
  InstructionCounter counter(n);
  if (!replay_debugger_) replay_debugger_ = std::make_unique<Debugger>();
  // Each pass starts one keyframe earlier and replays up to the present, until enough instructions
  // have been seen. It leaves at k == 0, before the unsigned index could wrap.
  for (size_t k = history_->keyframe_before(present);; --k) {
    *replay_debugger_ = Debugger();
    counter = InstructionCounter(n);
    replay_debugger_->set_trace(&counter);
    restore_state(history_->state_of(k));
    replay_events(history_->keyframe(k).first_event, present, nullptr);
    replay_debugger_->set_trace(nullptr);
    // More than n, not just n: with exactly n the target would be the replay's very start, and
    // seek_tstates accepts only times after a run's start.
    if (counter.count() > n) break;
    if (k == 0) {
      // The search moved the machine, so a failed step puts it back at the present.
      replay_to(present);
      return false;
    }
  }
  const bool ok = seek_tstates(counter.before_nth_last(), StopReason::kStep);
  if (ok) debugger_.stopped(Stop{StopReason::kStep, static_cast<uint16_t>(m_->PC)}, true);
  return ok;
}

bool Emulator::run_back() {
  if (!history_ || history_->empty()) return false;
  playback_.reset();
  const uint64_t present = present_seq();
  const uint64_t now = m_->total_cycles;
  if (!replay_debugger_) replay_debugger_ = std::make_unique<Debugger>();
  for (size_t k = history_->keyframe_before(present);; --k) {
    *replay_debugger_ = debugger_;
    // The debugger was copied for its conditions; steps and a trace under way in it must not
    // affect the replay.
    replay_debugger_->cancel_steps();
    replay_debugger_->set_trace(nullptr);
    std::vector<uint64_t> stops;
    restore_state(history_->state_of(k));
    replay_events(history_->keyframe(k).first_event, present, &stops);
    uint64_t best = 0;
    bool found = false;
    // The last match wins. With now = 5000, a keyframe at 3000 and stops at 3200, 4100 and 5000,
    // it picks 4100. A stop right at the keyframe belongs to the run before it, which the next
    // pass replays.
    for (uint64_t t : stops)
      if (t < now && t > history_->keyframe(k).tstates) best = t, found = true;
    if (found) {
      const bool ok = seek_tstates(best, StopReason::kBreakpoint);
      if (ok) debugger_.stopped(Stop{StopReason::kBreakpoint, static_cast<uint16_t>(m_->PC)}, true);
      return ok;
    }
    if (k == 0) {
      replay_to(present);
      return false;
    }
  }
}

// ---- Recordings ----

void Emulator::start_recording() {
  recording_ = std::make_unique<Recording>();
  recording_->start = capture_state();
  recording_->follows_history = history_ != nullptr;
  recording_->start_seq = history_ ? present_seq() : 0;
}

namespace {

// Cuts the captured state back into its snapshot and the rest, which the file keeps apart.
std::vector<uint8_t> encode(const std::vector<uint8_t>& start, const std::vector<Event>& events) {
  RecordingFile f;
  f.snapshot.assign(start.begin(), start.begin() + layout::kSnapshotSize);
  f.extra.assign(start.begin() + layout::kSnapshotSize, start.end());
  f.events = events;
  return encode_recording(f);
}

}  // namespace

std::vector<uint8_t> Emulator::finish_recording() {
  if (!recording_) return {};
  std::vector<uint8_t> bytes = encode(recording_->start, recording_->events);
  recording_.reset();
  return bytes;
}

void Emulator::save_recording(const std::string& path) {
  if (!recording_) return;
  // The recording goes on when the file cannot be written, so that nothing is lost.
  write_file_atomically(path, encode(recording_->start, recording_->events));
  recording_.reset();
}

void Emulator::play_recording(std::span<const uint8_t> bytes, const std::string& display_name) {
  RecordingFile f;
  std::vector<uint8_t> state;
  try {
    // Everything is decoded and checked before the machine changes, so a damaged file leaves the
    // run as it was.
    f = decode_recording(bytes, extra_state_size());
    state = std::move(f.snapshot);
    state.insert(state.end(), f.extra.begin(), f.extra.end());
    if (!valid_state(state)) throw IoError(io_code::kRecordingDamaged);
  } catch (IoError& e) {
    e.with_path(display_name);
    throw;
  }
  restore_state(state);
  // The state jumped: the history and a recording under way start again from here.
  if (history_) enable_history(history_->budget());
  // After enable_history, because the recording takes its start_seq from the new history.
  if (recording_) start_recording();
  playback_ = std::make_unique<Playback>();
  playback_->events = std::move(f.events);
  present_all();
  if (playback_->events.empty()) playback_.reset();
}

// Plays at most one kRun event per call, with the inputs around it. For run, stop, key up, run,
// the first tick applies three events and the second starts at the last run. Returns whether
// anything is left.
bool Emulator::play_tick() {
  if (!playback_) return false;
  // Held here, so that the events outlive anything the tick does to playback_.
  std::unique_ptr<Playback> p = std::move(playback_);
  bool ran = false;
  while (p->next < p->events.size()) {
    const Event& e = p->events[p->next];
    if (e.kind == EventKind::kRun) {
      if (ran) break;
      ran = true;
    }
    const Event* next = p->next + 1 < p->events.size() ? &p->events[p->next + 1] : nullptr;
    apply_event(e, next);
    ++p->next;
  }
  if (p->next < p->events.size()) playback_ = std::move(p);
  return playback_ != nullptr;
}

void Emulator::stop_playing() {
  playback_.reset();
}

uint64_t Emulator::playback_frames() const {
  if (!playback_ || playback_->events.empty()) return 0;
  return playback_->events.back().frame - playback_->events.front().frame;
}

uint64_t Emulator::playback_position() const {
  if (!playback_ || playback_->events.empty()) return 0;
  // Clamped to the last event, so the position never exceeds playback_frames.
  const size_t i = std::min(playback_->next, playback_->events.size() - 1);
  return playback_->events[i].frame - playback_->events.front().frame;
}

}  // namespace zemtar
