#include "emulator.h"

#include <algorithm>
#include <cstring>

#include "../base/byte_file.h"
#include "../base/io_error.h"
#include "../files/file_write.h"
#include "../files/recording.h"

namespace zemtar {

void Emulator::set_rom_path(const std::string& path) {
  m_->bios_path = path;
  m_->bios_image.reset();
}

void Emulator::set_rom_image(std::vector<uint8_t> bytes, const std::string& name) {
  m_->bios_path = name;
  m_->bios_image = std::move(bytes);
}

void Emulator::prepare_colors() {
  // The table is the same on every machine: built once, by whichever start comes first.
  if (colors_ready_) return;
  m_->CalculateColor();
  colors_ready_ = true;
}

void Emulator::prepare() {
  prepare_colors();
  m_->first_activation = true;
}

void Emulator::power_on() {
  prepare_colors();
  line_step_ = {};
  m_->first_activation = false;
  pending_ = false;
  ++restarts_;
  m_->create_screen_bitmap();
  m_->ResetComp();
}

Emulator::Emulator(Frontend* frontend) : m_(make_machine(frontend)), time_(*this) {}

Emulator::~Emulator() = default;

StopReason Emulator::run_frame() {
  if (m_->paused && !stepping_line()) return StopReason::kNone;
  return continue_frame();
}

void Emulator::reset() {
  line_step_ = {};
  Machine::RomFile rom = m_->read_rom_file();
  try {
    input(event(EventKind::kReset, rom.error ? 1 : 0, 0, std::move(rom.bytes)));
  } catch (const IoError&) {
    // The reset has done all it can; the error is the one reading the file met.
    if (rom.error) throw IoError(*rom.error);
    throw;
  }
}

StopReason Emulator::run_frame_without_draw() {
  if (m_->paused && !stepping_line()) return StopReason::kNone;
  return follow_line(input(event(EventKind::kRun, 0)), 0);
}

StopReason Emulator::apply(const Event& e) {
  Machine& m = *m_;
  const auto a16 = static_cast<uint16_t>(e.a);
  const auto b8 = static_cast<uint8_t>(e.b);
  switch (e.kind) {
    case EventKind::kRun: {
      // The frame's end draws as it drew then; the draws decide what later ones paint.
      const bool on_demand = draw_on_demand_;
      draw_on_demand_ = e.a == 0;
      struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
      } restore{draw_on_demand_, on_demand};
      if (!pending_) {
        ++frames_run_;
        if (!dbg_->armed()) {
          // The frame tick's run and draw, as TimerMainTimer does them.
          m.i8080_do_opcodes(m.cycles_per_frame);
          frame_ended();
          return StopReason::kNone;
        }
        pending_ = true;
        pending_draws_ = true;
        pending_left_ = m.cycles_per_frame;
      }
      return run_pending();
    }
    case EventKind::kStop: break;
    case EventKind::kDraw: draw_now(); break;
    case EventKind::kKeyDown: press({Machine::readmask(a16)}, e.b); break;
    case EventKind::kKeyDownAt: {
      std::vector<uint16_t> codes;
      for (size_t i = 0; i + 1 < e.bytes.size(); i += 2)
        codes.push_back(static_cast<uint16_t>(e.bytes[i] | e.bytes[i + 1] << 8));
      press(codes, e.b);
      break;
    }
    case EventKind::kKeyUp: {
      const auto it = held_.find(e.b);
      // A release without a press (a key held when the window got the focus) clears its place.
      release(e.b, it != held_.end() ? it->second : std::vector<uint16_t>{Machine::readmask(a16)});
      break;
    }
    case EventKind::kReleaseKeys: {
      const auto keys = std::move(held_);
      held_.clear();
      for (const auto& [source, codes] : keys)
        for (uint16_t code : codes) m.kbd(code, false);
      break;
    }
    case EventKind::kMachineKey: m.kbd(Machine::readmask(a16), e.b != 0); break;
    case EventKind::kMachinePlace: m.kbd(a16, e.b != 0); break;
    case EventKind::kLoad: loaded(m.load_image(e.bytes, e.a != 0, !draw_on_demand_)); break;
    case EventKind::kReset: {
      pending_ = false;
      ++restarts_;
      Machine::RomFile rom;
      rom.bytes = e.bytes;
      if (e.a) rom.error = std::make_shared<const IoError>(io_code::kFileNotFound);
      m.ResetComp(rom);
      break;
    }
    case EventKind::kPause: m.paused = e.a != 0; break;
    case EventKind::kRunCycles:
      if (dbg_ != &debugger_ && dbg_->armed()) {
        // In a replay the replay's debugger counts the run or stops it, as a debugger run.
        uint32_t spent = 0;
        if (m.i8080_debug_run(static_cast<int32_t>(e.a), *dbg_, spent) && time_.logging())
          time_.log(event(EventKind::kStop, spent > 0));
      } else {
        m.i8080_do_opcodes(static_cast<int32_t>(e.a));
      }
      break;
    case EventKind::kRegister: {
      const int32_t byte = static_cast<int32_t>(e.b & 0xFF);
      const int32_t word = static_cast<int32_t>(e.b & 0xFFFF);
      switch (static_cast<Reg>(e.a)) {
        case Reg::kA: m.A = byte; break;
        case Reg::kB: m.B = byte; break;
        case Reg::kC: m.C = byte; break;
        case Reg::kD: m.D = byte; break;
        case Reg::kE: m.E = byte; break;
        case Reg::kH: m.H = byte; break;
        case Reg::kL: m.L = byte; break;
        case Reg::kF: m.F = byte; break;
        case Reg::kSP: m.SP = word; break;
        case Reg::kPC: m.PC = word; break;
      }
      break;
    }
    case EventKind::kPoke: m.do_write(a16, b8); break;
    case EventKind::kPokeRam: m.ram[a16] = b8; break;
    case EventKind::kPokeVram: m.vram[a16 % Machine::kVramSize] = b8; break;
    case EventKind::kLatch: m.ports[static_cast<uint8_t>(e.a)] = b8; break;
  }
  return StopReason::kNone;
}

StopReason Emulator::run_pending() {
  if (dbg_->armed()) {
    uint32_t spent = 0;
    const bool stopped = m_->i8080_debug_run(pending_left_, *dbg_, spent);
    pending_left_ -= static_cast<int32_t>(spent);
    if (stopped) {
      // Not an input: the stop follows from the run, and a replay's run stops there again.
      if (time_.logging())
        time_.log(
            event(EventKind::kStop, spent > 0, static_cast<uint32_t>(dbg_->last_stop().reason)));
      return dbg_->last_stop().reason;
    }
  } else {
    m_->i8080_do_opcodes(pending_left_);
  }
  pending_ = false;
  if (pending_draws_) frame_ended();
  return StopReason::kNone;
}

void Emulator::frame_ended() {
  // The frame's draw, now or when the picture is asked for; then whoever watches the frames.
  if (draw_on_demand_)
    picture_stale_ = true;
  else
    draw_now();
  if (watcher_ && !time_.replaying_) watcher_->frame_ended(*this);
}

void Emulator::key_down_at(const std::vector<uint16_t>& codes, uint32_t source) {
  std::vector<uint8_t> bytes;
  for (uint16_t code : codes) bytes.insert(bytes.end(), {uint8_t(code & 0xFF), uint8_t(code >> 8)});
  input(event(EventKind::kKeyDownAt, 0, source, std::move(bytes)));
  press_ran();
}

void Emulator::press_ran() {
  if (pending_ && line_step_.active)
    follow_line(debugger_.last_stop().reason, draw_on_demand_ ? 0 : 1);
}

void Emulator::press(const std::vector<uint16_t>& codes, uint32_t source) {
  held_[source] = codes;
  for (uint16_t code : codes) m_->kbd(code, true);
  // A real pause: the key is held, and the machine does not move on unseen.
  if (m_->paused) return;
  if (!pending_ && !dbg_->armed()) {
    // A press runs one more frame, paused or not; the next tick draws it.
    m_->i8080_do_opcodes(m_->cycles_per_frame);
    return;
  }
  // The same press, with the debugger watching its run. While the machine stands stopped
  // inside a run, a press changes the matrix only.
  if (pending_) return;
  pending_ = true;
  pending_draws_ = false;
  pending_left_ = m_->cycles_per_frame;
  run_pending();
}

void Emulator::release(uint32_t source, const std::vector<uint16_t>& codes) {
  held_.erase(source);
  // Another host key on the same place keeps it down.
  for (uint16_t code : codes) {
    bool still_held = false;
    for (const auto& [other, other_codes] : held_)
      still_held = still_held ||
                   std::find(other_codes.begin(), other_codes.end(), code) != other_codes.end();
    if (!still_held) m_->kbd(code, false);
  }
}

void Emulator::key_up_source(uint32_t source) {
  // Logged as a release of what it holds, which a replay finds held the same way.
  if (held_.count(source)) key_up(0, source);
}

std::vector<uint16_t> Emulator::held_codes(uint32_t source) const {
  const auto it = held_.find(source);
  return it != held_.end() ? it->second : std::vector<uint16_t>{};
}

void Emulator::release_all_keys() {
  if (!held_.empty()) input(event(EventKind::kReleaseKeys));
}

ImageKind Emulator::load_image(std::span<const uint8_t> bytes, const std::string& display_name,
                               bool autostart) {
  try {
    if (is_recording(bytes)) {
      time_.play_recording(bytes, display_name);
      return ImageKind::kRecording;
    }
    // Refused before it is logged, so that the log holds only loads that happened.
    Machine::check_image(bytes);
    const ImageKind kind = Machine::image_kind(bytes);
    input(event(EventKind::kLoad, autostart, 0, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return kind;
  } catch (IoError& e) {
    if (e.path().empty()) e.with_path(display_name);
    throw;
  }
}

ImageKind Emulator::load_file(const std::string& path) {
  if (is_assembler_source(path)) return load_program(assemble_file(path), path);
  std::vector<uint8_t> bytes;
  try {
    bytes = read_file_bytes(path, Machine::kFileBufferSize, true);
  } catch (IoError& e) {
    // A recording is neither image, and may be larger than one.
    if (e.code() != io_code::kFileTooLarge ||
        !is_recording(read_file_bytes(path, kRecordingSignatureSize, false))) {
      if (e.path().empty()) e.with_path(path);
      throw;
    }
    time_.play_file(path);
    return ImageKind::kRecording;
  }
  const ImageKind kind = load_image(bytes, path, true);
  program_.reset();
  return kind;
}

ImageKind Emulator::load_program(const AsmResult& program, const std::string& display_name) {
  if (!program.ok())
    throw IoError(io_code::kSourceErrors, IoError::message_for(io_code::kSourceErrors) + ": " +
                                              program.errors.front().message())
        .with_path(display_name);
  const std::vector<uint8_t> tape = program.tape();
  if (tape.empty())
    throw IoError(io_code::kSourceErrors,
                  IoError::message_for(io_code::kSourceErrors) + ": no bytes assembled")
        .with_path(display_name);
  const ImageKind kind = load_image(tape, display_name, true);
  for (const AsmSymbol& s : program.symbols) symbols_.add(s.name, s.value);
  program_ = std::make_shared<const AsmResult>(program);
  return kind;
}

ImageKind Emulator::load_source(const std::string& text, const std::string& name,
                                const AsmOptions& options) {
  return load_program(assemble(text, name, options), name);
}

StopReason Emulator::step_line() {
  const AsmLine* start = source_line_at(m_->PC & 0xFFFF);
  line_step_ = LineStep{true, start ? start->file : std::string(), start ? start->line : 0, 0};
  debugger_.step_over(*m_);
  return continue_frame();
}

bool Emulator::stepping_line() const {
  // Only while its step is armed: a debugger that cancelled its steps ended it too.
  const DebugConditions& c = debugger_.conditions();
  return line_step_.active && (c.step_over || c.steps != DebugConditions::kNoSteps);
}

StopReason Emulator::follow_line(StopReason why, uint32_t draws) {
  if (!line_step_.active) return why;
  // Step by step within the run it is part of: at most the rest of the frame.
  while (why == StopReason::kStep || why == StopReason::kStepOver) {
    const AsmLine* now = source_line_at(m_->PC & 0xFFFF);
    const bool same = !line_step_.file.empty() && now && now->line == line_step_.line &&
                      now->file == line_step_.file;
    if (!same || ++line_step_.instructions >= kMaxLineInstructions) break;
    debugger_.step_over(*m_);
    why = input(event(EventKind::kRun, draws));
  }
  if (why != StopReason::kNone || !stepping_line()) line_step_ = {};
  return why;
}

void Emulator::loaded(ImageKind kind) {
  // Drawn on demand as a frame is: a loaded snapshot's picture waits for the one who asks.
  if (draw_on_demand_ && kind == ImageKind::kSnapshot) picture_stale_ = true;
  // A loaded image starts afresh: the rest of an interrupted run is dropped, and a step over
  // a line of the program before it.
  pending_ = false;
  line_step_ = {};
  ++restarts_;
}

void Emulator::save_snapshot(const std::string& path, SnapshotTarget target) const {
  if (target == SnapshotTarget::kOnlyReplaceSnapshot) {
    // A file that is there and is not a snapshot is not ours to replace.
    try {
      const std::vector<uint8_t> head = read_file_bytes(path, layout::kSignatureSize, false);
      if (head.size() != layout::kSignatureSize ||
          std::memcmp(head.data(), layout::kSnapshotSignature, layout::kSignatureSize) != 0)
        throw IoError(io_code::kNotASnapshotTarget).with_path(path);
    } catch (const IoError& e) {
      if (e.code() != io_code::kFileNotFound) throw;
    }
  }
  write_file_atomically(path, snapshot());
}

Registers Emulator::registers() const {
  const Machine& m = *m_;
  return Registers{static_cast<uint8_t>(m.A),   static_cast<uint8_t>(m.B),
                   static_cast<uint8_t>(m.C),   static_cast<uint8_t>(m.D),
                   static_cast<uint8_t>(m.E),   static_cast<uint8_t>(m.H),
                   static_cast<uint8_t>(m.L),   static_cast<uint8_t>(m.F),
                   static_cast<uint16_t>(m.SP), static_cast<uint16_t>(m.PC)};
}

std::string Emulator::rom_symbols_path() const {
  std::string path = rom_path();
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".sym";
}

bool Emulator::load_rom_symbols() {
  return symbols_.load_optional_file(rom_symbols_path());
}

}  // namespace zemtar
