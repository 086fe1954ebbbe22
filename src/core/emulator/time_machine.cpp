#include "time_machine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <utility>

#include "../base/byte_file.h"
#include "../base/io_error.h"
#include "../files/file_write.h"
#include "../files/recording.h"
#include "emulator.h"

namespace zemtar {

namespace {

constexpr size_t kHeldSlots = 64;
// A frame's budget as a reset makes it.
constexpr int32_t kFrameBudget = 2822400 / 50;

// One place a source holds; a source that holds none (a key a map silences) has one slot
// with kNoPlace.
struct HeldKey {
  uint32_t source = 0;
  uint16_t code = 0;
};
constexpr uint16_t kNoPlace = 0xFFFF;

using HeldKeys = std::map<uint32_t, std::vector<uint16_t>>;

// Writes the state a snapshot does not hold, little-endian, in the order of state_fields.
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
  template <class T>
  void operator()(const T& v, int64_t, int64_t) {
    (*this)(v);
  }
  // The processor's PC grows past 0xFFFF between jumps only to choose its dispatch; the state
  // keeps the address it stands for.
  void address(const int32_t& v) {
    (*this)(static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFF));
  }
  template <class F>
  void check(F&&) {}
  // Bytes that may not be there (a screen not made yet): zeros then.
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    if (b)
      out_.insert(out_.end(), b, b + n);
    else
      out_.resize(out_.size() + n);
  }
  void held(const HeldKeys& keys) {
    HeldKey slots[kHeldSlots];
    size_t n = 0;
    for (const auto& [source, codes] : keys) {
      if (codes.empty() && n < kHeldSlots) slots[n++] = HeldKey{source, kNoPlace};
      for (uint16_t code : codes)
        if (n < kHeldSlots) slots[n++] = HeldKey{source, code};
    }
    (*this)(static_cast<uint8_t>(n));
    for (const HeldKey& h : slots) (*this)(h.source), (*this)(h.code);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads it back, each value checked against the range the list gives it.
class StateReader {
 public:
  explicit StateReader(std::span<const uint8_t> in) : in_(in) {}
  template <class T>
  void operator()(T& v) {
    if (sizeof(T) > in_.size() - at_) {
      ok = false;
      return;
    }
    if constexpr (std::is_same_v<T, bool>) {
      // A bool's byte must be 0 or 1 (any other is not a value it can hold).
      if (in_[at_] > 1) ok = false;
      v = in_[at_] != 0;
    } else {
      std::memcpy(&v, in_.data() + at_, sizeof(T));
    }
    at_ += sizeof(T);
  }
  template <class T>
  void operator()(T& v, int64_t lo, int64_t hi) {
    (*this)(v);
    if (v < lo || v > hi) ok = false;
  }
  void address(int32_t& v) { (*this)(v, 0, 0xFFFF); }
  template <class F>
  void check(F&& holds) {
    if (ok && !holds()) ok = false;
  }
  void raw(void* p, size_t n) {
    if (n > in_.size() - at_) {
      ok = false;
      return;
    }
    if (p) std::memcpy(p, in_.data() + at_, n);
    at_ += n;
  }
  void held(HeldKeys& keys) {
    uint8_t n = 0;
    (*this)(n, 0, kHeldSlots);
    keys.clear();
    for (size_t i = 0; i < kHeldSlots; ++i) {
      HeldKey h;
      (*this)(h.source), (*this)(h.code);
      if (i >= n || !ok) continue;
      auto& codes = keys[h.source];
      if (h.code != kNoPlace) codes.push_back(h.code);
    }
  }
  bool at_end() const { return at_ == in_.size(); }
  bool ok = true;

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// Counts the bytes: the state's layout does not depend on its values.
struct StateCounter {
  size_t n = 0;
  template <class T>
  void operator()(const T&, int64_t = 0, int64_t = 0) {
    n += sizeof(T);
  }
  void address(const int32_t& v) { (*this)(v); }
  template <class F>
  void check(F&&) {}
  void raw(const void*, size_t bytes) { n += bytes; }
  void held(const HeldKeys&) { n += 1 + kHeldSlots * (sizeof(uint32_t) + sizeof(uint16_t)); }
};

// The two tables a reset builds (entry 0 takes flag_Z by OR, then by XOR): no run writes it.
bool flags_table_made(const uint16_t (&table)[256]) {
  struct Tables {
    uint16_t by_or[256], by_xor[256];
  };
  static const Tables tables = [] {
    Tables t;
    const auto m = make_machine();
    m->set_flag_masks();
    m->build_flags_table(false);
    std::memcpy(t.by_or, m->flags_table, sizeof t.by_or);
    m->build_flags_table(true);
    std::memcpy(t.by_xor, m->flags_table, sizeof t.by_xor);
    return t;
  }();
  return std::memcmp(table, tables.by_or, sizeof table) == 0 ||
         std::memcmp(table, tables.by_xor, sizeof table) == 0;
}

bool is_run(EventKind k) {
  return k == EventKind::kRun || k == EventKind::kKeyDown || k == EventKind::kKeyDownAt ||
         k == EventKind::kRunCycles;
}

}  // namespace

// Everything that makes the machine's run and its picture what they are and that a snapshot
// leaves out (or keeps only the low byte of), with the range a reset or a run can give each
// value: capture writes this list, restore reads it, and a recording's start state is read
// through it into a scratch emulator, every value checked. The screen cache is here because a
// draw paints only the bytes it finds changed; the colour table is the same on every machine.
template <class Io, class E>
void TimeMachine::state_fields(Io& io, E& emu) {
  auto& m = *emu.m_;
  io(m.A, 0, 0xFF), io(m.B, 0, 0xFF), io(m.C, 0, 0xFF), io(m.D, 0, 0xFF), io(m.E, 0, 0xFF);
  io(m.H, 0, 0xFF), io(m.L, 0, 0xFF), io(m.F, 0, 0xFF);
  io.address(m.PC);
  io(m.SP, 0, 0xFFFF);
  // The masks are the bits a reset gives them; no run changes them.
  io(m.flag_S, 128, 128), io(m.flag_Z, 64, 64), io(m.flag_bit5, 32, 32), io(m.flag_AC, 16, 16);
  io(m.flag_bit3, 8, 8), io(m.flag_P, 4, 4), io(m.flag_bit1, 2, 2), io(m.flag_CY, 1, 1);
  io(m.flags_table);
  io.check([&] { return flags_table_made(m.flags_table); });
  io(m.wflags_index, 0, 0xFF), io(m.wflags_value, 0, 0xFF);
  io(m.rflags_index, 0, 0xFF), io(m.rflags_result, 0, 0xFF);
  io(m.wmem_addr, 0, 0xFFFF), io(m.wmem_value, 0, 0xFF);
  io(m.rmem_addr, 0, 0xFFFF), io(m.rmem_value, 0, 0xFF);
  io(m.bios_buffer);
  io(m.key_matrix);
  io(m.file_buffer);
  io(m.loaded_size), io(m.warm_sp), io(m.warm_pc), io(m.basic_start_var), io(m.basic_end_var);
  io(m.paused), io(m.frame_rate, 50, 50), io(m.cycles_per_frame, kFrameBudget, kFrameBudget);
  io(m.total_cycles), io(m.keyboard_reads);
  io(m.screen_cache);
  io(emu.frames_run_), io(emu.pending_), io(emu.pending_draws_);
  // A stopped run has at most a frame's budget left, less an instruction's overrun.
  io(emu.pending_left_, -64, kFrameBudget);
  io(emu.picture_stale_), io(emu.restarts_);
  io.raw(m.screen_bitmap ? m.screen_bitmap->pixels : nullptr, sizeof(ScreenBitmap::pixels));
  io.held(emu.held_);
}

struct TimeMachine::Recording {
  std::vector<uint8_t> start;
  std::vector<Event> events;
  // The history's sequence number of the first event, when there was a history to follow.
  bool follows_history = false;
  uint64_t start_seq = 0;
};

// The recording's bytes, read an input ahead of the one that plays next (a stop after a run
// says where that run stops).
struct TimeMachine::Playback {
  std::vector<uint8_t> bytes;
  std::optional<RecordingReader> reader;
  std::optional<Event> current, following;
  uint64_t first_frame = 0, last_frame = 0;

  std::optional<Event> read() {
    Event e;
    if (!reader->next(e)) return std::nullopt;
    return e;
  }
};

// The T-state totals before the last n + 1 instructions run, and how many ran.
class TimeMachine::InstructionCounter final : public TraceSink {
 public:
  explicit InstructionCounter(uint64_t n) : ring_(static_cast<size_t>(n) + 1) {}
  void instruction(const TraceRecord& r) override { ring_[count_++ % ring_.size()] = r.tstates; }
  uint64_t count() const { return count_; }
  // Before the n-th last instruction, which is after the one before it.
  uint64_t before_nth_last() const { return ring_[(count_ - (ring_.size() - 1)) % ring_.size()]; }

 private:
  std::vector<uint64_t> ring_;
  uint64_t count_ = 0;
};

TimeMachine::TimeMachine(Emulator& emu) : emu_(emu) {}

TimeMachine::~TimeMachine() = default;

// ---- The state ----

std::vector<uint8_t> TimeMachine::capture_state() const {
  std::vector<uint8_t> out = emu_.m_->snapshot();
  out.reserve(out.size() + extra_state_size());
  StateWriter w(out);
  state_fields(w, std::as_const(emu_));
  return out;
}

size_t TimeMachine::extra_state_size() {
  static const size_t size = [] {
    StateCounter c;
    const auto scratch = std::make_unique<Emulator>();
    state_fields(c, std::as_const(*scratch));
    return c.n;
  }();
  return size;
}

bool TimeMachine::valid_state(std::span<const uint8_t> state) {
  if (state.size() != layout::kSnapshotSize + extra_state_size()) return false;
  if (std::memcmp(state.data(), layout::kSnapshotSignature, layout::kSignatureSize) != 0)
    return false;
  StateReader r(state.subspan(layout::kSnapshotSize));
  const auto scratch = std::make_unique<Emulator>();
  state_fields(r, *scratch);
  return r.ok && r.at_end();
}

void TimeMachine::restore_state(std::span<const uint8_t> state) {
  Machine& m = *emu_.m_;
  const uint8_t* snap = state.data();
  std::memcpy(m.ram, snap + layout::kSnapRam, Machine::kRamSize);
  std::memcpy(m.vram, snap + layout::kSnapVram, Machine::kVramSize);
  std::memcpy(m.ports, snap + layout::kSnapPorts, sizeof m.ports);
  StateReader r(state.subspan(layout::kSnapshotSize));
  state_fields(r, emu_);
}

void TimeMachine::present_all() {
  Machine& m = *emu_.m_;
  m.drawn_rows = ScreenRows{0, ScreenBitmap::kHeight};
  m.last_draw_changed = true;
  if (m.screen_bitmap && m.frontend()) m.frontend()->present(*m.screen_bitmap);
}

// ---- Logging ----

void TimeMachine::log(const Event& input) {
  Event e = input;
  e.frame = emu_.frames_run_;
  e.tstates = emu_.m_->total_cycles;
  if (history_) {
    if (cursor_ != ~uint64_t{0}) {
      history_->truncate(cursor_);
      cursor_ = ~uint64_t{0};
    }
    // A stop belongs to the run before it: no keyframe comes between them.
    if (e.kind != EventKind::kStop && history_->keyframe_due(e.tstates))
      history_->add_keyframe(capture_state(), e.frame, e.tstates);
  }
  if (recording_) recording_->events.push_back(e);
  if (history_) history_->add_event(std::move(e));
}

void TimeMachine::enable_history(HistoryBudget budget) {
  history_ = std::make_unique<History>(budget);
  cursor_ = ~uint64_t{0};
  history_->add_keyframe(capture_state(), emu_.frames_run_, emu_.m_->total_cycles);
}

uint64_t TimeMachine::history_first_frame() const {
  return history_ ? history_->first_frame() : emu_.frames_run_;
}

uint64_t TimeMachine::present_seq() const {
  return cursor_ != ~uint64_t{0} ? cursor_ : history_->end_event();
}

// ---- Replay ----

Debugger& TimeMachine::replay_debugger() {
  if (!replay_debugger_) replay_debugger_ = std::make_unique<Debugger>();
  return *replay_debugger_;
}

void TimeMachine::replay_event(const Event& e, const Event* next) {
  // A stop is not an input: the run before it stops there again.
  if (e.kind == EventKind::kStop) return;
  Debugger& d = replay_debugger();
  if (e.kind == EventKind::kRun || e.kind == EventKind::kKeyDown ||
      e.kind == EventKind::kKeyDownAt) {
    d.cancel_steps();
    if (next && next->kind == EventKind::kStop) {
      if (next->a)
        d.stop_at_tstates(next->tstates);
      else
        d.request_break();
    }
  }
  struct Restore {
    Emulator& emu;
    Debugger* dbg;
    ~Restore() { emu.dbg_ = dbg; }
  } restore{emu_, emu_.dbg_};
  emu_.dbg_ = &d;
  try {
    emu_.input(e);
  } catch (const IoError&) {
    // A load was checked when it was logged (and when a recording was read); a reset meets
    // the error it met then, after the same steps.
  }
}

void TimeMachine::replay_events(uint64_t from, uint64_t to, std::vector<uint64_t>* stops) {
  const uint64_t end = history_->end_event();
  Machine& m = *emu_.m_;
  Frontend* const frontend = m.frontend();
  m.set_frontend(nullptr);
  replaying_ = true;
  for (uint64_t s = from; s < to; ++s) {
    const Event& e = history_->event(s);
    const Event* next = s + 1 < end ? &history_->event(s + 1) : nullptr;
    if (stops && e.kind == EventKind::kStop &&
        stop_reason_info(static_cast<StopReason>(e.b)).condition)
      stops->push_back(e.tstates);
    const bool was_pending = emu_.pending_;
    replay_event(e, next);
    if (!stops || !is_run(e.kind) ||
        ((e.kind == EventKind::kKeyDown || e.kind == EventKind::kKeyDownAt) && was_pending))
      continue;
    // Every stop the conditions make is noted, and the run goes on as it went.
    const uint64_t own_stop = next && next->kind == EventKind::kStop ? next->tstates : ~uint64_t{0};
    emu_.dbg_ = replay_debugger_.get();
    while (emu_.pending_ && stop_reason_info(replay_debugger_->last_stop().reason).condition &&
           m.total_cycles != own_stop) {
      stops->push_back(m.total_cycles);
      replay_debugger_->cancel_steps();
      if (own_stop != ~uint64_t{0}) {
        if (next->a)
          replay_debugger_->stop_at_tstates(own_stop);
        else
          replay_debugger_->request_break();
      }
      emu_.run_pending();
    }
    emu_.dbg_ = &emu_.debugger_;
  }
  replaying_ = false;
  m.set_frontend(frontend);
}

void TimeMachine::replay_to(uint64_t seq, const uint64_t* stop_at) {
  replay_debugger() = Debugger();
  const size_t k = history_->keyframe_before(seq);
  restore_state(history_->state_of(k));
  replay_events(history_->keyframe(k).first_event, seq, nullptr);
  if (stop_at) {
    Event forced;
    forced.kind = EventKind::kStop;
    forced.tstates = *stop_at;
    forced.a = 1;
    Machine& m = *emu_.m_;
    Frontend* const frontend = m.frontend();
    m.set_frontend(nullptr);
    replaying_ = true;
    replay_event(history_->event(seq), &forced);
    replaying_ = false;
    m.set_frontend(frontend);
  }
}

void TimeMachine::cut_recording(uint64_t seq) {
  if (!recording_ || !recording_->follows_history) return;
  if (seq >= recording_->start_seq) {
    const auto n = static_cast<size_t>(seq - recording_->start_seq);
    if (recording_->events.size() > n) recording_->events.resize(n);
  } else {
    recording_->start = capture_state();
    recording_->events.clear();
    recording_->start_seq = seq;
  }
}

bool TimeMachine::seek_frame(uint64_t frame) {
  if (!history_ || history_->empty()) return false;
  playback_.reset();
  frame = std::max(frame, history_->first_frame());
  uint64_t s = history_->first_event();
  const uint64_t end = history_->end_event();
  while (s < end &&
         (history_->event(s).frame < frame || history_->event(s).kind == EventKind::kStop))
    ++s;
  replay_to(s);
  cursor_ = s == end ? ~uint64_t{0} : s;
  cut_recording(s);
  present_all();
  return true;
}

uint64_t TimeMachine::rewind_frames(uint64_t n) {
  const uint64_t before = emu_.frames_run_;
  if (!seek_frame(before >= n ? before - n : 0)) return 0;
  return before - emu_.frames_run_;
}

bool TimeMachine::seek_tstates(uint64_t t, StopReason why) {
  const uint64_t end = history_->end_event();
  const uint64_t now = emu_.m_->total_cycles;
  uint64_t e = history_->first_event();
  for (; e < end; ++e) {
    const Event& ev = history_->event(e);
    const uint64_t after = e + 1 < end ? history_->event(e + 1).tstates : now;
    if (is_run(ev.kind) && ev.tstates < t && t <= after) break;
  }
  if (e == end) return false;
  replay_to(e, &t);
  history_->truncate(e + 1);
  cursor_ = ~uint64_t{0};
  cut_recording(e + 1);
  if (emu_.m_->total_cycles == t)
    log(Emulator::event(EventKind::kStop, 1, static_cast<uint32_t>(why)));
  present_all();
  return true;
}

bool TimeMachine::step_back(uint64_t n) {
  if (!history_ || history_->empty()) return false;
  if (n == 0) return true;
  playback_.reset();
  const uint64_t present = present_seq();
  InstructionCounter counter(n);
  Debugger& d = replay_debugger();
  for (size_t k = history_->keyframe_before(present);; --k) {
    d = Debugger();
    counter = InstructionCounter(n);
    d.set_trace(&counter);
    restore_state(history_->state_of(k));
    replay_events(history_->keyframe(k).first_event, present, nullptr);
    d.set_trace(nullptr);
    if (counter.count() > n) break;
    if (k == 0) {
      replay_to(present);
      return false;
    }
  }
  const bool ok = seek_tstates(counter.before_nth_last(), StopReason::kStep);
  if (ok) emu_.debugger_.stopped(Stop{StopReason::kStep, static_cast<uint16_t>(emu_.m_->PC)}, true);
  return ok;
}

bool TimeMachine::run_back() {
  if (!history_ || history_->empty()) return false;
  playback_.reset();
  const uint64_t present = present_seq();
  const uint64_t now = emu_.m_->total_cycles;
  Debugger& d = replay_debugger();
  for (size_t k = history_->keyframe_before(present);; --k) {
    d = emu_.debugger_;
    d.cancel_steps();
    d.set_trace(nullptr);
    std::vector<uint64_t> stops;
    restore_state(history_->state_of(k));
    replay_events(history_->keyframe(k).first_event, present, &stops);
    uint64_t best = 0;
    bool found = false;
    for (uint64_t t : stops)
      if (t < now && t > history_->keyframe(k).tstates) best = t, found = true;
    if (found) {
      const bool ok = seek_tstates(best, StopReason::kBreakpoint);
      if (ok)
        emu_.debugger_.stopped(Stop{StopReason::kBreakpoint, static_cast<uint16_t>(emu_.m_->PC)},
                               true);
      return ok;
    }
    if (k == 0) {
      replay_to(present);
      return false;
    }
  }
}

// ---- Recordings ----

void TimeMachine::start_recording() {
  recording_ = std::make_unique<Recording>();
  recording_->start = capture_state();
  recording_->follows_history = history_ != nullptr;
  recording_->start_seq = history_ ? present_seq() : 0;
}

namespace {

std::vector<uint8_t> encode(const std::vector<uint8_t>& start, const std::vector<Event>& events) {
  RecordingFile f;
  f.snapshot.assign(start.begin(), start.begin() + layout::kSnapshotSize);
  f.extra.assign(start.begin() + layout::kSnapshotSize, start.end());
  f.events = events;
  return encode_recording(f);
}

}  // namespace

std::vector<uint8_t> TimeMachine::finish_recording() {
  if (!recording_) return {};
  std::vector<uint8_t> bytes = encode(recording_->start, recording_->events);
  recording_.reset();
  return bytes;
}

void TimeMachine::save_recording(const std::string& path) {
  if (!recording_) return;
  // The recording goes on when the file cannot be written, so that nothing is lost.
  write_file_atomically(path, encode(recording_->start, recording_->events));
  recording_.reset();
}

struct TimeMachine::Opening {
  std::string name;
  // A file still being read, and its size when it was opened; then its bytes, checked.
  std::unique_ptr<ByteFile> file;
  uint64_t file_size = 0;
  bool from_file = false;
  std::vector<uint8_t> bytes;
  std::optional<RecordingReader> check;
  std::vector<uint8_t> state;
  bool any = false;
  uint64_t first_frame = 0, last_frame = 0;
};

void TimeMachine::play_recording(std::span<const uint8_t> bytes, const std::string& display_name) {
  play_recording(std::vector<uint8_t>(bytes.begin(), bytes.end()), display_name);
}

void TimeMachine::play_file(const std::string& path) {
  auto o = std::make_unique<Opening>();
  o->name = path;
  o->from_file = true;
  try {
    try {
      o->file = std::make_unique<ByteFile>(path);
      // The signature first: a large file that is no recording is not read whole.
      uint8_t head[kRecordingSignatureSize];
      const size_t n = o->file->read(head);
      if (!is_recording(std::span(head, n))) throw IoError(io_code::kNotARecording);
      o->file_size = o->file->size();
      if (o->file_size > kMaxRecordingSize) throw IoError(io_code::kFileTooLarge);
      // With the byte past its end that each read asks for, so that the bytes never move.
      o->bytes.reserve(static_cast<size_t>(o->file_size) + 1);
      o->bytes.assign(head, head + n);
    } catch (const std::bad_alloc&) {
      throw IoError(io_code::kFileTooLarge);
    }
  } catch (IoError& e) {
    if (e.path().empty()) e.with_path(path);
    throw;
  }
  opening_ = std::move(o);
  open_first_slice();
}

void TimeMachine::play_recording(std::vector<uint8_t> bytes, const std::string& display_name) {
  auto o = std::make_unique<Opening>();
  o->name = display_name;
  o->bytes = std::move(bytes);
  opening_ = std::move(o);
  open_first_slice();
}

void TimeMachine::open_first_slice() {
  if (opening_slice_) {
    continue_opening(opening_slice_);
    return;
  }
  while (!continue_opening(SIZE_MAX)) {
  }
}

bool TimeMachine::continue_opening(size_t budget) {
  if (!opening_) return true;
  Opening& o = *opening_;
  try {
    try {
      if (o.file) {
        // One more than the rest of the file, so that its end (or its growth) is seen.
        const size_t at = o.bytes.size();
        const uint64_t rest = o.file_size > at ? o.file_size - at : 0;
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>({budget, rest + 1, kMaxRecordingSize + 1 - at}));
        o.bytes.resize(at + want);
        const size_t n = o.file->read(std::span(o.bytes.data() + at, want));
        o.bytes.resize(at + n);
        if (o.bytes.size() > kMaxRecordingSize) throw IoError(io_code::kFileTooLarge);
        if (n == want) return false;
        o.file->close();
        o.file.reset();
        budget -= n;
      }
      if (!o.check) {
        // The whole file is checked before the machine changes; then it is read again as it
        // plays.
        o.check.emplace(o.bytes, extra_state_size());
        o.state = o.check->snapshot();
        o.state.insert(o.state.end(), o.check->extra().begin(), o.check->extra().end());
        if (!valid_state(o.state)) throw IoError(io_code::kRecordingDamaged);
      }
      const size_t start = o.check->position();
      Event e;
      for (;;) {
        if (o.check->position() - start >= budget) return false;
        if (!o.check->next(e)) break;
        if (!o.any) o.first_frame = e.frame;
        o.any = true;
        o.last_frame = e.frame;
      }
      auto p = std::make_unique<Playback>();
      p->first_frame = o.first_frame;
      p->last_frame = o.last_frame;
      p->bytes = std::move(o.bytes);
      p->reader.emplace(p->bytes, extra_state_size());
      p->current = p->read();
      if (p->current) p->following = p->read();
      const std::vector<uint8_t> state = std::move(o.state);
      opening_.reset();
      restore_state(state);
      // The state jumped: the history and a recording under way start again from here.
      if (history_) enable_history(history_->budget());
      if (recording_) start_recording();
      present_all();
      if (p->current) playback_ = std::move(p);
      return true;
    } catch (const std::bad_alloc&) {
      // More than this machine can hold: refused as any file too large for it.
      throw IoError(io_code::kFileTooLarge);
    }
  } catch (IoError& e) {
    if (e.path().empty()) e.with_path(o.name);
    opening_.reset();
    throw;
  }
}

double TimeMachine::opening_progress() const {
  if (!opening_) return 0;
  const Opening& o = *opening_;
  const double size = static_cast<double>(o.from_file ? o.file_size : o.bytes.size());
  if (size == 0) return 0;
  const double checked = o.check ? static_cast<double>(o.check->position()) / size : 0;
  if (!o.from_file) return checked;
  // Reading and checking, a half each.
  return o.file ? static_cast<double>(o.bytes.size()) / size / 2 : 0.5 + checked / 2;
}

void TimeMachine::cancel_opening() {
  opening_.reset();
}

bool TimeMachine::play_tick() {
  if (!playback_) return false;
  // Held here, so that the recording outlives anything the tick does to playback_.
  std::unique_ptr<Playback> p = std::move(playback_);
  bool ran = false;
  try {
    while (p->current) {
      if (p->current->kind == EventKind::kRun) {
        if (ran) break;
        ran = true;
      }
      replay_event(*p->current, p->following ? &*p->following : nullptr);
      p->current = std::move(p->following);
      p->following = p->current ? p->read() : std::nullopt;
    }
  } catch (const IoError&) {
    // Checked whole before it played: cannot happen.
    p->current.reset();
  }
  if (p->current) playback_ = std::move(p);
  return playback_ != nullptr;
}

void TimeMachine::stop_playing() {
  playback_.reset();
}

uint64_t TimeMachine::playback_frames() const {
  return playback_ ? playback_->last_frame - playback_->first_frame : 0;
}

uint64_t TimeMachine::playback_position() const {
  if (!playback_) return 0;
  const Playback& p = *playback_;
  return (p.current ? p.current->frame : p.last_frame) - p.first_frame;
}

}  // namespace zemtar
