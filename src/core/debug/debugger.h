// What stops the processor inside a frame, and where an interrupted frame stands.
//
// The normal run knows nothing of this class. While anything here is armed (a breakpoint, a
// watch, a port, a step, a T-state count, a trace), Emulator runs the debug instantiation of
// the same interpreter, which checks these conditions at every instruction boundary and stops
// there when one holds. The rest of the frame's budget is kept, and the next run_frame() (or
// continue_frame()) spends it, so a frame broken at any points and continued ends in exactly
// the state of an unbroken one: registers, memory, latches, T-states and the operand cells.
//
// Use, all through Emulator:
//   Debugger& d = emu.debugger();
//   d.set_breakpoint(0xC123);                  // any number of them
//   d.add_watch(WatchKind::kWrite, 0x4000, 0x40FF);
//   StopReason r = emu.run_frame();            // a frame tick, or the rest of a broken one
//   if (r != StopReason::kNone) {              // stopped: emu.registers().pc is the next
//     const Stop& s = d.last_stop();           // instruction to run; s says why
//   }
//   d.step();            emu.continue_frame(); // one instruction, then stops again
//   d.step_over(emu.machine()); emu.continue_frame(); // a CALL/RST runs to its return
//   emu.continue_frame();                      // nothing armed but breakpoints: runs on
//
// Where it stops:
// - breakpoint, run_to: before the instruction at the address. The first instruction of a run
//   that starts where the last stop left the machine is never stopped by a breakpoint, so
//   continuing from a breakpoint moves on.
// - read and write watches: after the instruction that read or wrote an address of the range
//   (data accesses only: opcode and operand fetches are not reads for a watch; a write counts
//   whether or not the memory map lets it land, e.g. into the ROM area).
// - IN and OUT watches: after the instruction, for any port number that selects the same
//   latch as the watched one (the machine decodes port bits 0, 1 and 4 only).
// - step(n): after n instructions. step_over: after the instruction at PC, or for CALL, a
//   taken conditional call and RST when execution comes back to the instruction after it
//   with SP at its level (so recursion does not stop it early). step_out: after the return
//   (RET, a taken conditional return) that pops the return address of the current routine,
//   i.e. the first return that pops from at or above the SP the step started with.
// - stop_at_tstates(t): after the instruction with which the machine's T-state total
//   (Emulator::total_cycles()) reaches t.
// Steps, run_to and the T-state stop are one-shot: they disarm when they stop the machine (or
// when cancel_steps() is called); breakpoints and watches stay until cleared.
//
// The trace: set_trace(sink) calls sink->instruction(record) before every instruction a run
// executes, with the registers as they stand there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace zemtar {

class Machine;

enum class StopReason : uint8_t {
  kNone,        // the frame (or the rest of it) ran to its end, or the machine is paused
  kBreakpoint,  // PC reached a breakpoint; the instruction there has not run
  kRunTo,       // PC reached the run_to address
  kWatchRead,   // an instruction read a watched address (Stop::address, Stop::value)
  kWatchWrite,  // an instruction wrote a watched address
  kPortIn,      // an IN from a watched port (Stop::address is the port number)
  kPortOut,     // an OUT to a watched port
  kStep,        // step(n) has run its n instructions
  kStepOver,
  kStepOut,
  kTStates,  // stop_at_tstates reached
  kBreak,    // request_break(): stopped before running anything
};

// Marks a text that the debugger window shows translated; lupdate reads it as Qt's
// QT_TRANSLATE_NOOP, and the core keeps the plain English string.
#define ZEMTAR_TRANSLATE_NOOP(context, text) text

// Every reason once, in the order of StopReason: its short English name (the core's messages,
// traces; the window's text, translated in the zemtar::DebuggerWindow context) and whether it is
// one of the conditions (a breakpoint or a watch) that running back stops at again.
struct StopReasonInfo {
  StopReason reason;
  const char* name;
  bool condition;
};
inline constexpr StopReasonInfo kStopReasons[] = {
    {StopReason::kNone, "none", false},
    {StopReason::kBreakpoint, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "breakpoint"), true},
    {StopReason::kRunTo, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "run to"), false},
    {StopReason::kWatchRead, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "read watch"), true},
    {StopReason::kWatchWrite, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "write watch"), true},
    {StopReason::kPortIn, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "IN watch"), true},
    {StopReason::kPortOut, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "OUT watch"), true},
    {StopReason::kStep, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "step"), false},
    {StopReason::kStepOver, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "step over"), false},
    {StopReason::kStepOut, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "step out"), false},
    {StopReason::kTStates, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "T-state count"), false},
    {StopReason::kBreak, ZEMTAR_TRANSLATE_NOOP("zemtar::DebuggerWindow", "break"), false},
};
constexpr size_t kStopReasonCount = std::size(kStopReasons);
constexpr bool stop_reasons_in_order() {
  for (size_t i = 0; i < kStopReasonCount; ++i)
    if (static_cast<size_t>(kStopReasons[i].reason) != i) return false;
  return true;
}
static_assert(stop_reasons_in_order(), "one row a reason, in the order of StopReason");

// The reason's row; one out of range (from a damaged file) reads as kNone's.
inline const StopReasonInfo& stop_reason_info(StopReason reason) {
  const auto i = static_cast<size_t>(reason);
  return kStopReasons[i < kStopReasonCount ? i : 0];
}
inline const char* stop_reason_name(StopReason reason) {
  return stop_reason_info(reason).name;
}

struct Stop {
  StopReason reason = StopReason::kNone;
  uint16_t pc = 0;       // where the machine stands: the next instruction
  uint16_t address = 0;  // the watched address accessed, or the port
  uint8_t value = 0;     // the byte read or written there
};

enum class WatchKind : uint8_t { kRead, kWrite };

struct Watch {
  WatchKind kind;
  uint16_t first, last;  // inclusive
};

// One line of a trace: the state before the instruction at pc.
struct TraceRecord {
  uint64_t tstates;  // the machine's T-state total before this instruction
  uint16_t pc, sp;
  uint8_t a, f, b, c, d, e, h, l;
};

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void instruction(const TraceRecord& record) = 0;
};

// Everything that can stop a run, in one place: the debugger keeps it and hands it to the
// interpreter whole. A new condition is a field here, a line in armed(), its test in the hook
// of the debug run where it is decided (Checks in src/core/cpu/i8080.cpp: before or after an
// instruction, at a read, a write, a port or a return), and its test.
struct DebugConditions {
  static constexpr uint64_t kNoSteps = ~uint64_t{0};
  static constexpr uint64_t kNoTStateTarget = ~uint64_t{0};

  // Bit maps by address (65536 bits) and by latch (port & 0x13).
  uint64_t breakpoints[1024] = {};
  size_t breakpoint_count = 0;
  uint64_t reads[1024] = {};
  uint64_t writes[1024] = {};
  bool has_reads = false, has_writes = false;
  uint64_t in_ports[4] = {};
  uint64_t out_ports[4] = {};
  bool has_ports = false;
  // One-shot: disarmed by any stop.
  uint64_t steps = kNoSteps;  // instructions left of step(n)
  bool step_over = false, step_out = false;
  uint16_t over_pc = 0;   // where step_over stops, with SP at or above level_sp
  uint16_t level_sp = 0;  // SP when step_over or step_out was asked for
  int32_t run_to = -1;
  uint64_t tstate_target = kNoTStateTarget;
  bool break_requested = false;
  TraceSink* trace = nullptr;
  // A run starting at this PC does not stop on a breakpoint before its first instruction.
  int32_t resume_pc = -1;

  // What is armed, by when the interpreter tests it.
  struct Armed {
    bool before;  // run_to, the trace: before every instruction, beside the breakpoints
    bool after;   // steps, step over, the T-state target: after every instruction
    bool noted;   // watches, ports, step out: noted by the accesses, stopped on after it
    bool any;     // anything at all, breakpoints and a break request included
    bool breakpoints_only() const { return !before && !after && !noted; }
  };
  Armed armed() const {
    Armed a{};
    a.before = run_to >= 0 || trace != nullptr;
    a.after = steps != kNoSteps || step_over || tstate_target != kNoTStateTarget;
    a.noted = has_reads || has_writes || has_ports || step_out;
    a.any = breakpoint_count != 0 || a.before || a.after || a.noted || break_requested;
    return a;
  }
};

class Debugger {
 public:
  Debugger();

  // ---- Breakpoints (persistent) ----
  void set_breakpoint(uint16_t address, bool on = true);
  bool breakpoint(uint16_t address) const { return bit(c_.breakpoints, address); }
  void clear_breakpoints();
  std::vector<uint16_t> breakpoints() const;  // ascending

  // ---- Watches (persistent); ranges may overlap, and first > last wraps past 0xFFFF ----
  void add_watch(WatchKind kind, uint16_t first, uint16_t last);
  // Removes the watches equal to this one; false when there was none.
  bool remove_watch(WatchKind kind, uint16_t first, uint16_t last);
  void clear_watches();
  const std::vector<Watch>& watches() const { return watches_; }
  void set_port_watch(uint8_t port, bool on_in, bool on_out);
  void clear_port_watches();

  // ---- One-shot conditions ----
  void step(uint64_t instructions = 1);
  // Reads the instruction at PC (a CALL, taken or not, or RST spans it).
  void step_over(const Machine& machine);
  void step_out(const Machine& machine);
  void run_to(uint16_t address);
  void stop_at_tstates(uint64_t total);
  // The next run stops before running anything (a Break while the machine runs).
  void request_break() { c_.break_requested = true; }
  void cancel_steps();

  // ---- Trace ----
  void set_trace(TraceSink* sink) { c_.trace = sink; }
  TraceSink* trace() const { return c_.trace; }

  // Anything that needs the debug run.
  bool armed() const { return c_.armed().any; }
  const Stop& last_stop() const { return last_stop_; }

  // ---- For the interpreter (src/core/cpu/i8080.cpp) ----
  static bool bit(const uint64_t* map, uint32_t i) { return (map[i >> 6] >> (i & 63)) & 1; }
  const DebugConditions& conditions() const { return c_; }
  bool take_break_request() {
    const bool b = c_.break_requested;
    c_.break_requested = false;
    return b;
  }
  // What a run leaves behind: the steps still to go, and the stop (disarms what fired).
  void set_steps_left(uint64_t n) { c_.steps = n; }
  // executed: the run ran at least one instruction.
  void stopped(const Stop& stop, bool executed);
  void ran_without_stop(bool executed) {
    if (executed) c_.resume_pc = -1;
  }

 private:
  void rebuild_watch_maps();

  DebugConditions c_;
  std::vector<Watch> watches_;
  Stop last_stop_;
};

}  // namespace zemtar
