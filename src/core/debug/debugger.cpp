/*
 * Keeps the conditions that stop the emulated processor in one DebugConditions record, which the
 * interpreter reads during a debug run. Breakpoints and watches become bit maps, so testing an
 * address costs one lookup however many are set. The count and flags beside the maps must change
 * with them, because armed() looks at those and not at the bits. The step functions leave targets
 * for the next run, and stopped() records the result and disarms them.
 */
#include "debugger.h"

#include <algorithm>
#include <cstring>

#include "../machine.h"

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

Debugger::Debugger() = default;

void Debugger::set_breakpoint(uint16_t address, bool on) {
  // Repeating a request must not move the count, which has to equal the number of bits set.
  if (breakpoint(address) == on) return;
  set_bit(c_.breakpoints, address, on);
  c_.breakpoint_count += on ? 1 : -1;
}

void Debugger::clear_breakpoints() {
  std::memset(c_.breakpoints, 0, sizeof c_.breakpoints);
  c_.breakpoint_count = 0;
}

std::vector<uint16_t> Debugger::breakpoints() const {
  std::vector<uint16_t> out;
  // The counter is wider than an address: a 16-bit one would wrap to 0 and never end.
  for (uint32_t a = 0; a < 0x10000; ++a)
    if (bit(c_.breakpoints, a)) out.push_back(static_cast<uint16_t>(a));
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
  // Rebuilt from the list, since a remaining watch may overlap the removed range and still need
  // its bits.
  rebuild_watch_maps();
  return n > 0;
}

void Debugger::clear_watches() {
  watches_.clear();
  rebuild_watch_maps();
}

void Debugger::rebuild_watch_maps() {
  std::memset(c_.reads, 0, sizeof c_.reads);
  std::memset(c_.writes, 0, sizeof c_.writes);
  c_.has_reads = c_.has_writes = false;
  for (const Watch& w : watches_) {
    uint64_t* map = w.kind == WatchKind::kRead ? c_.reads : c_.writes;
    (w.kind == WatchKind::kRead ? c_.has_reads : c_.has_writes) = true;
    // A range whose first address is above its last wraps past 0xFFFF.
    for (uint16_t a = w.first;; ++a) {
      set_bit(map, a, true);
      // Tested after the bit is set, so last is included: 0xFFFE to 0x0001 marks four addresses.
      if (a == w.last) break;
    }
  }
}

void Debugger::set_port_watch(uint8_t port, bool on_in, bool on_out) {
  // Ports that differ only in ignored bits share one bit: 0x25 and 0x01 both give 0x01.
  set_bit(c_.in_ports, port & 0x13, on_in);
  set_bit(c_.out_ports, port & 0x13, on_out);
  c_.has_ports = false;
  for (int i = 0; i < 4; ++i) c_.has_ports = c_.has_ports || c_.in_ports[i] || c_.out_ports[i];
}

void Debugger::clear_port_watches() {
  std::memset(c_.in_ports, 0, sizeof c_.in_ports);
  std::memset(c_.out_ports, 0, sizeof c_.out_ports);
  c_.has_ports = false;
}

void Debugger::step(uint64_t instructions) {
  c_.steps = instructions == 0 ? 1 : instructions;
}

void Debugger::step_over(const Machine& m) {
  const uint8_t op = m.peek(static_cast<uint32_t>(m.PC));
  if (!is_call(op) && !is_rst(op)) {
    step(1);
    return;
  }
  c_.step_over = true;
  // The return address: RST is one byte and a call three, so a call at 0xC000 gives 0xC003.
  c_.over_pc = static_cast<uint16_t>((m.PC + (is_rst(op) ? 1 : 3)) & 0xFFFF);
  c_.level_sp = static_cast<uint16_t>(m.SP);
}

void Debugger::step_out(const Machine& m) {
  c_.step_out = true;
  c_.level_sp = static_cast<uint16_t>(m.SP);
}

void Debugger::run_to(uint16_t address) {
  c_.run_to = address;
}

void Debugger::stop_at_tstates(uint64_t total) {
  c_.tstate_target = total;
}

void Debugger::cancel_steps() {
  c_.steps = DebugConditions::kNoSteps;
  c_.step_over = c_.step_out = false;
  c_.run_to = -1;
  c_.tstate_target = DebugConditions::kNoTStateTarget;
  c_.break_requested = false;
}

void Debugger::stopped(const Stop& stop, bool executed) {
  (void)executed;
  last_stop_ = stop;
  // Lets the next run leave a breakpoint at this address instead of stopping there again.
  c_.resume_pc = stop.pc;
  // Whatever stopped the machine, the one-shot conditions have had their turn.
  cancel_steps();
}

}  // namespace zemtar
