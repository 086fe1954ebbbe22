#include "debugger.h"

#include <algorithm>
#include <cstring>

#include "../emulator.h"

namespace zemtar {

namespace {

void set_bit(uint64_t* map, uint32_t i, bool on) {
  if (on)
    map[i >> 6] |= uint64_t{1} << (i & 63);
  else
    map[i >> 6] &= ~(uint64_t{1} << (i & 63));
}

bool is_call(uint8_t op) {
  return op == 0xCD || op == 0xDD || op == 0xED || op == 0xFD || (op & 0xC7) == 0xC4;
}
bool is_rst(uint8_t op) {
  return (op & 0xC7) == 0xC7;
}

}  // namespace

const char* stop_reason_name(StopReason reason) {
  switch (reason) {
    case StopReason::kNone: return "none";
    case StopReason::kBreakpoint: return "breakpoint";
    case StopReason::kRunTo: return "run to";
    case StopReason::kWatchRead: return "read watch";
    case StopReason::kWatchWrite: return "write watch";
    case StopReason::kPortIn: return "IN watch";
    case StopReason::kPortOut: return "OUT watch";
    case StopReason::kStep: return "step";
    case StopReason::kStepOver: return "step over";
    case StopReason::kStepOut: return "step out";
    case StopReason::kTStates: return "T-state count";
    case StopReason::kBreak: return "break";
  }
  return "?";
}

Debugger::Debugger() = default;

void Debugger::set_breakpoint(uint16_t address, bool on) {
  if (breakpoint(address) == on) return;
  set_bit(breakpoints_, address, on);
  breakpoint_count_ += on ? 1 : -1;
}

void Debugger::clear_breakpoints() {
  std::memset(breakpoints_, 0, sizeof breakpoints_);
  breakpoint_count_ = 0;
}

std::vector<uint16_t> Debugger::breakpoints() const {
  std::vector<uint16_t> out;
  for (uint32_t a = 0; a < 0x10000; ++a)
    if (bit(breakpoints_, a)) out.push_back(static_cast<uint16_t>(a));
  return out;
}

void Debugger::add_watch(WatchKind kind, uint16_t first, uint16_t last) {
  watches_.push_back(Watch{kind, first, last});
  rebuild_watch_maps();
}

bool Debugger::remove_watch(WatchKind kind, uint16_t first, uint16_t last) {
  const auto n = std::erase_if(watches_, [&](const Watch& w) {
    return w.kind == kind && w.first == first && w.last == last;
  });
  rebuild_watch_maps();
  return n > 0;
}

void Debugger::clear_watches() {
  watches_.clear();
  rebuild_watch_maps();
}

void Debugger::rebuild_watch_maps() {
  std::memset(read_map_, 0, sizeof read_map_);
  std::memset(write_map_, 0, sizeof write_map_);
  has_read_watch_ = has_write_watch_ = false;
  for (const Watch& w : watches_) {
    uint64_t* map = w.kind == WatchKind::kRead ? read_map_ : write_map_;
    (w.kind == WatchKind::kRead ? has_read_watch_ : has_write_watch_) = true;
    // A range whose first address is above its last wraps past 0xFFFF.
    for (uint16_t a = w.first;; ++a) {
      set_bit(map, a, true);
      if (a == w.last) break;
    }
  }
}

void Debugger::set_port_watch(uint8_t port, bool on_in, bool on_out) {
  set_bit(in_ports_, port & 0x13, on_in);
  set_bit(out_ports_, port & 0x13, on_out);
  any_port_ = false;
  for (int i = 0; i < 4; ++i) any_port_ = any_port_ || in_ports_[i] || out_ports_[i];
}

void Debugger::clear_port_watches() {
  std::memset(in_ports_, 0, sizeof in_ports_);
  std::memset(out_ports_, 0, sizeof out_ports_);
  any_port_ = false;
}

void Debugger::step(uint64_t instructions) {
  steps_ = instructions == 0 ? 1 : instructions;
}

void Debugger::step_over(const Emulator& emu) {
  const Machine& m = emu.machine();
  const uint8_t op = m.peek(static_cast<uint32_t>(m.PC));
  if (!is_call(op) && !is_rst(op)) {
    step(1);
    return;
  }
  over_armed_ = true;
  over_pc_ = static_cast<uint16_t>((m.PC + (is_rst(op) ? 1 : 3)) & 0xFFFF);
  step_sp_ = static_cast<uint16_t>(m.SP);
}

void Debugger::step_out(const Emulator& emu) {
  out_armed_ = true;
  step_sp_ = static_cast<uint16_t>(emu.machine().SP);
}

void Debugger::run_to(uint16_t address) {
  run_to_ = address;
}

void Debugger::stop_at_tstates(uint64_t total) {
  tstate_target_ = total;
}

void Debugger::cancel_steps() {
  steps_ = kNoSteps;
  over_armed_ = out_armed_ = false;
  run_to_ = -1;
  tstate_target_ = ~uint64_t{0};
  break_requested_ = false;
}

bool Debugger::armed() const {
  return breakpoint_count_ != 0 || has_read_watch_ || has_write_watch_ || any_port_ ||
         steps_ != kNoSteps || over_armed_ || out_armed_ || run_to_ >= 0 ||
         tstate_target_ != ~uint64_t{0} || break_requested_ || trace_ != nullptr;
}

void Debugger::stopped(const Stop& stop, bool executed) {
  (void)executed;
  last_stop_ = stop;
  resume_pc_ = stop.pc;
  // Whatever stopped the machine, the one-shot conditions have had their turn.
  cancel_steps();
}

}  // namespace zemtar
