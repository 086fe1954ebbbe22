// The interpreter. One body of instructions (i8080_ops.inc) is compiled once per memory mode,
// so that no access tests latch 0xC2, and once more per mode for the debug run, which checks
// the debugger's conditions at every instruction boundary. The normal run has no such checks.
//
// The operand cells (rmem_*, wmem_*, rflags_*) and the registers live in locals during a run
// and are stored back whenever the run leaves its loop: they then hold exactly what they would
// hold had every access gone through them.
//
// What the builds make of it (ZEMTAR_THREADED_DISPATCH, ZEMTAR_JOINED_PAIRS and
// ZEMTAR_CELLS_IN_MEMORY are set by CMake):
//
// build              dispatch       registers     operand cells  copies of the 256 bodies       run
// by release, ci        computed goto  separate      locals         normal: all-RAM 1, video 2
// ctest (exercisers,
//   (GCC, Clang)                                                 (split by PC); debug: 2 x 2
//   debug-run tables,
//                                                                                               8080EXM:
//                                                                                               -L
//                                                                                               exm),
//                                                                                               benchmarks
// asan, ci-asan      switch         joined pairs  locals         normal: 1 a mode; debug: 2 x 2
// ctest under ASan
//                                   (separate                                                   and
//                                   UBSan with ZEMTAR_JOINED_PAIRS=OFF)
// fuzz, ci-fuzz      switch         joined pairs  locals         as asan fuzz_cpu, fuzz_load web
// (emscripten)   switch         joined pairs  in memory      as asan tests/web (the
//                                                                                               exercisers
//                                                                                               and
//                                                                                               8080EXM
//                                                                                               in
//                                                                                               the
//                                                                                               browser)
// other compilers    switch         joined pairs  locals         as asan                        -
//
// debug: the breakpoints-only and the full-checks run, in each memory mode.
#include <cstdint>

#include "../debug/debugger.h"
#include "../machine.h"

#if defined(__GNUC__)
#define ZEMTAR_INLINE inline __attribute__((always_inline))
#else
#define ZEMTAR_INLINE inline
#endif

// A run without the debugger never stops early, so its label for that goes unused.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-label"
#endif

namespace zemtar {

namespace {

// SP at or above level, on the 16-bit circle (a stack never spans half of memory).
ZEMTAR_INLINE bool at_or_above(int32_t sp, int32_t level) {
  return ((sp - level) & 0xFFFF) < 0x8000;
}

// The runs: kNoChecks is the normal run; kBreakpointsOnly tests breakpoints alone, the common
// case while debugging, and kFullChecks every condition of the debugger.
constexpr int kNoChecks = 0, kBreakpointsOnly = 1, kFullChecks = 2;

// The debugger's conditions, copied for one run; stop is what ends it.
struct DebugRun {
  const uint64_t* breakpoints;
  const uint64_t* reads;   // nullptr: no read watch
  const uint64_t* writes;  // nullptr: no write watch
  const uint64_t* in_ports;
  const uint64_t* out_ports;
  bool ports;
  int32_t resume_pc, run_to;
  bool first;  // no instruction run yet
  bool steps_armed;
  uint64_t steps;
  bool over, out;
  int32_t over_pc, level_sp;
  uint64_t tstate_target, tstates_base;
  int32_t budget;
  TraceSink* trace;
  DebugConditions::Armed armed;
  Stop stop;

  void note(StopReason reason, uint32_t address, uint32_t value) {
    if (stop.reason != StopReason::kNone) return;  // the first condition of an instruction
    stop.reason = reason;
    stop.address = static_cast<uint16_t>(address);
    stop.value = static_cast<uint8_t>(value);
  }
};

// ---- The memory map, one mode known at compile time. The cells are locals of the run. ----
#if defined(ZEMTAR_CELLS_IN_MEMORY)
// Where the engine has few registers for one big loop (WebAssembly), the cells, which the run
// writes often and never reads, go straight to the machine: a store each, instead of a
// register the other working copies need.
struct Bus {
  uint8_t* ram;
  uint8_t* vram;
  int32_t &ra, &rv, &wa, &wv;
};
#else
struct Bus {
  uint8_t* ram;
  uint8_t* vram;
  int32_t ra, rv, wa, wv;
};
#endif

#if defined(ZEMTAR_JOINED_PAIRS)
// A half of a register pair kept in one local (0 to 0xFFFF). The layout of the switch build,
// the one for engines with few registers for one big loop (WebAssembly), where three live pairs
// run faster than six live bytes. Every value assigned to a half is a byte, as with separate
// registers.
struct PairHigh {
  int32_t& pair;
  ZEMTAR_INLINE operator int32_t() const { return pair >> 8; }
  ZEMTAR_INLINE const PairHigh& operator=(int32_t v) const {
    pair = (pair & 0xFF) | (v << 8);
    return *this;
  }
  ZEMTAR_INLINE const PairHigh& operator=(const PairHigh& o) const {
    return *this = static_cast<int32_t>(o);
  }
};
struct PairLow {
  int32_t& pair;
  ZEMTAR_INLINE operator int32_t() const { return pair & 0xFF; }
  ZEMTAR_INLINE const PairLow& operator=(int32_t v) const {
    pair = (pair & 0xFF00) | v;
    return *this;
  }
  ZEMTAR_INLINE const PairLow& operator=(const PairLow& o) const {
    return *this = static_cast<int32_t>(o);
  }
};
#endif

// An instruction-stream read: opcode or operand byte (never a watched read).
template <bool kAllRam>
ZEMTAR_INLINE uint32_t fetch(Bus& bus, uint32_t address) {
  const uint32_t a = address & 0xFFFF;
  if constexpr (!kAllRam) {
    if (a < layout::kVideoEnd) [[unlikely]]
      return a >= layout::kVideoStart ? bus.vram[a - layout::kVideoStart] : 0;
  }
  const uint32_t v = bus.ram[a];
  bus.ra = static_cast<int32_t>(a);
  bus.rv = static_cast<int32_t>(v);
  return v;
}

// A fetch at an address already known to be 0x8000 to 0xFFFF: ram, in both modes. Only the
// threaded build's split video run uses it.
[[maybe_unused]] ZEMTAR_INLINE uint32_t fetch_high(Bus& bus, uint32_t a) {
  const uint32_t v = bus.ram[a];
  bus.ra = static_cast<int32_t>(a);
  bus.rv = static_cast<int32_t>(v);
  return v;
}

template <bool kAllRam, int kDebug>
ZEMTAR_INLINE uint32_t read(Bus& bus, DebugRun* dr, uint32_t address) {
  const uint32_t v = fetch<kAllRam>(bus, address);
  if constexpr (kDebug == kFullChecks) {
    if (dr->reads && Debugger::bit(dr->reads, address & 0xFFFF))
      dr->note(StopReason::kWatchRead, address, v);
  }
  return v;
}

template <bool kAllRam, int kDebug>
ZEMTAR_INLINE void write(Bus& bus, DebugRun* dr, uint32_t address, uint32_t value) {
  const uint32_t a = address & 0xFFFF;
  if constexpr (kDebug == kFullChecks) {
    if (dr->writes && Debugger::bit(dr->writes, a)) dr->note(StopReason::kWatchWrite, a, value);
  }
  // The ROM area refuses writes in both modes.
  if (a >= layout::kRomStart) return;
  if constexpr (!kAllRam) {
    if (a < layout::kVideoEnd) [[unlikely]] {
      if (a >= layout::kVideoStart) bus.vram[a - layout::kVideoStart] = static_cast<uint8_t>(value);
      return;
    }
  }
  bus.ram[a] = static_cast<uint8_t>(value);
  bus.wa = static_cast<int32_t>(a);
  bus.wv = static_cast<int32_t>(value & 0xFF);
}

}  // namespace

#define RDI(x) fetch<kAllRam>(bus, x)
#define RD(x) read<kAllRam, kDebug>(bus, dr, x)
#define WR(x, v) write<kAllRam, kDebug>(bus, dr, x, v)
#define RD2(lo, hi) RD((lo) + (hi)*256)
#define WR2(lo, hi, v) WR((lo) + (hi)*256, v)

// The flag-update rules on the working copy of F, through the run's copy of rflags_index.
#define SET_SZP(v) \
  {                \
    fi = (v)&0xFF; \
    f = ftab[fi];  \
  }
#define SET_SZP_KEEP_CY(v)    \
  {                           \
    fi = (v);                 \
    f = (f & fCY) | ftab[fi]; \
  }
#define SET_SZP_KEEP_AC(v)    \
  {                           \
    fi = (v);                 \
    f = (f & fAC) | ftab[fi]; \
  }

// ---- Debug hooks: nothing in the normal run ----
// Before an instruction: breakpoints, run_to and the trace. The conditions other than
// breakpoints and watches are tested only when armed (pre_extra, post_extra).
#define PRE_STOPS                                                                              \
  if (Debugger::bit(bp_map, pc & 0xFFFF)) {                                                    \
    dr->stop.reason = StopReason::kBreakpoint;                                                 \
    goto stopped;                                                                              \
  }                                                                                            \
  if (kDebug == kFullChecks && pre_extra && static_cast<int32_t>(pc & 0xFFFF) == dr->run_to) { \
    dr->stop.reason = StopReason::kRunTo;                                                      \
    goto stopped;                                                                              \
  }
#define PRE_TRACE                                                                     \
  if (kDebug == kFullChecks && pre_extra && dr->trace) {                              \
    const TraceRecord r_{dr->tstates_base + static_cast<uint64_t>(dr->budget - left), \
                         static_cast<uint16_t>(pc & 0xFFFF),                          \
                         static_cast<uint16_t>(sp),                                   \
                         static_cast<uint8_t>(a),                                     \
                         static_cast<uint8_t>(f),                                     \
                         static_cast<uint8_t>(b),                                     \
                         static_cast<uint8_t>(c),                                     \
                         static_cast<uint8_t>(d),                                     \
                         static_cast<uint8_t>(e),                                     \
                         static_cast<uint8_t>(h),                                     \
                         static_cast<uint8_t>(l)};                                    \
    dr->trace->instruction(r_);                                                       \
  }
#define PRE_CHECK         \
  if constexpr (kDebug) { \
    PRE_STOPS             \
    PRE_TRACE             \
  }
// The first instruction of a run that starts where the last stop left the machine passes its
// breakpoint.
#define PRE_CHECK_FIRST                                                     \
  if constexpr (kDebug) {                                                   \
    if (!dr->first || static_cast<int32_t>(pc & 0xFFFF) != dr->resume_pc) { \
      PRE_STOPS                                                             \
    }                                                                       \
    dr->first = false;                                                      \
    PRE_TRACE                                                               \
  }
// After an instruction: watches and ports (noted by the accesses), steps, the T-state count.
#define POST_CHECK                                                                              \
  if constexpr (kDebug == kFullChecks) {                                                        \
    if (post_any) {                                                                             \
      if (dr->stop.reason != StopReason::kNone) goto stopped;                                   \
      if (post_extra) {                                                                         \
        if (dr->steps_armed && --dr->steps == 0) {                                              \
          dr->stop.reason = StopReason::kStep;                                                  \
          goto stopped;                                                                         \
        }                                                                                       \
        if (dr->over && static_cast<int32_t>(pc & 0xFFFF) == dr->over_pc &&                     \
            at_or_above(sp, dr->level_sp)) {                                                    \
          dr->stop.reason = StopReason::kStepOver;                                              \
          goto stopped;                                                                         \
        }                                                                                       \
        if (dr->tstates_base + static_cast<uint64_t>(dr->budget - left) >= dr->tstate_target) { \
          dr->stop.reason = StopReason::kTStates;                                               \
          goto stopped;                                                                         \
        }                                                                                       \
      }                                                                                         \
    }                                                                                           \
  }
// A return that pops from at or above the level of step_out leaves the routine.
#define STEP_OUT_HOOK()                                                                 \
  if constexpr (kDebug == kFullChecks) {                                                \
    if (dr->out && at_or_above(sp, dr->level_sp)) dr->note(StopReason::kStepOut, 0, 0); \
  }
// Port watches match by latch: the machine decodes port bits 0, 1 and 4 only.
#define PORT_WATCH(dir, reason, port, value)                                                     \
  if constexpr (kDebug == kFullChecks) {                                                         \
    if (dr->ports && Debugger::bit(dr->dir##_ports, (port)&0x13)) dr->note(reason, port, value); \
  }

// The bodies below are written as macros over the run's working copies, so that every value
// stays in a local of i8080_do_opcodes and nothing is passed by address in the hot loop.

// Group operations of the accumulator with an operand v.
#define ADD(v)                           \
  {                                      \
    const int32_t s_ = a + (v);          \
    SET_SZP(s_);                         \
    if ((s_ ^ a ^ (v)) & 0x10) f |= fAC; \
    if (s_ > 255) f |= fCY;              \
    a = s_ & 0xFF;                       \
  }
#define ADC(v)                                        \
  {                                                   \
    const int32_t s_ = a + (v) + ((f & fCY) ? 1 : 0); \
    SET_SZP(s_);                                      \
    if ((s_ ^ a ^ (v)) & 0x10) f |= fAC;              \
    if (s_ > 255) f |= fCY;                           \
    a = s_ & 0xFF;                                    \
  }
#define CMP(v)                           \
  {                                      \
    const int32_t d_ = (a - (v)) & 0xFF; \
    SET_SZP(d_);                         \
    if (a < (v)) f |= fCY;               \
    if ((d_ ^ a ^ (v)) & 0x10) f |= fAC; \
  }
#define SUB(v)            \
  {                       \
    CMP(v);               \
    a = (a - (v)) & 0xFF; \
  }
#define SBB(v)                                \
  {                                           \
    const int32_t c_ = (f & fCY) ? 1 : 0;     \
    const int32_t d_ = (a - c_ - (v)) & 0xFF; \
    SET_SZP(d_);                              \
    if ((v) + c_ > a) f |= fCY;               \
    if ((d_ ^ a ^ (v)) & 0x10) f |= fAC;      \
    a = d_;                                   \
  }
#define ANA(v)          \
  {                     \
    a &= (v);           \
    SET_SZP_KEEP_AC(a); \
  }
#define XRA(v)          \
  {                     \
    a ^= (v);           \
    SET_SZP_KEEP_AC(a); \
  }
#define ORA(v)          \
  {                     \
    a |= (v);           \
    SET_SZP_KEEP_AC(a); \
  }

// INR and DCR: dst = expr reduced to 8 bits; AC comes from bit 4 of (result XOR operand).
#define INR_DCR(src, dst, expr)        \
  {                                    \
    const int32_t r_ = (expr)&0xFF;    \
    SET_SZP_KEEP_CY(r_);               \
    if ((r_ ^ (src)) & 0x10) f |= fAC; \
    dst = r_;                          \
  }

// Register pairs, each half kept in 0..255; the carry between halves is the same as the
// half-by-half rule, done on the joined value.
#define INX(hi, lo)                                    \
  {                                                    \
    const int32_t p_ = ((hi)*256 + (lo) + 1) & 0xFFFF; \
    hi = p_ >> 8;                                      \
    lo = p_ & 0xFF;                                    \
  }
#define DCX(hi, lo)                                  \
  {                                                  \
    const int32_t p_ = ((hi)*256 + (lo)-1) & 0xFFFF; \
    hi = p_ >> 8;                                    \
    lo = p_ & 0xFF;                                  \
  }
#define DAD(lo, hi)                                    \
  {                                                    \
    const int32_t hl_ = h * 256 + l + (hi)*256 + (lo); \
    h = (hl_ >> 8) & 0xFF;                             \
    l = hl_ & 0xFF;                                    \
    if (hl_ > 0xFFFF)                                  \
      f |= fCY;                                        \
    else                                               \
      f &= ~fCY;                                       \
  }

#define RLC()                 \
  {                           \
    const int32_t t_ = a * 2; \
    if (t_ > 255) {           \
      a = (t_ | 1) & 0xFF;    \
      f |= fCY;               \
    } else {                  \
      a = t_;                 \
      f &= ~fCY;              \
    }                         \
  }
#define RRC()                 \
  {                           \
    const int32_t b_ = a & 1; \
    a >>= 1;                  \
    if (b_) {                 \
      a |= 0x80;              \
      f |= fCY;               \
    } else {                  \
      f &= ~fCY;              \
    }                         \
  }
#define RAL()                                       \
  {                                                 \
    const int32_t t_ = a * 2 + ((f & fCY) ? 1 : 0); \
    if (t_ > 255) {                                 \
      f |= fCY;                                     \
      a = t_ & 0xFF;                                \
    } else {                                        \
      f &= ~fCY;                                    \
      a = t_;                                       \
    }                                               \
  }
#define RAR()                              \
  {                                        \
    const int32_t b_ = a & 1;              \
    a = (a >> 1) + ((f & fCY) ? 0x80 : 0); \
    if (b_)                                \
      f |= fCY;                            \
    else                                   \
      f &= ~fCY;                           \
  }
// Both tests look at A and F as they were before the instruction.
#define DAA()                                       \
  {                                                 \
    int32_t corr_ = 0;                              \
    if ((f & fCY) || a > 0x99) corr_ |= 0x60;       \
    if ((f & fAC) || (a & 0x0F) > 9) corr_ |= 0x06; \
    const int32_t cy_ = f & fCY;                    \
    const int32_t s_ = a + corr_;                   \
    SET_SZP(s_);                                    \
    if ((s_ ^ a ^ corr_) & 0x10) f |= fAC;          \
    if (cy_ || s_ > 255) f |= fCY;                  \
    a = s_ & 0xFF;                                  \
  }

// Stack and control transfer. PC is pushed unreduced: its low byte and bits 8 to 15.
#define PUSH(lo, hi)        \
  {                         \
    sp = (sp - 2) & 0xFFFF; \
    WR(sp, lo);             \
    WR(sp + 1, hi);         \
  }
#define POP_PC()                 \
  {                              \
    STEP_OUT_HOOK();             \
    const int32_t lo_ = RD(sp);  \
    pc = RD(sp + 1) * 256 + lo_; \
    sp = (sp + 2) & 0xFFFF;      \
  }
#define JUMP()                       \
  {                                  \
    const int32_t lo_ = RDI(pc + 1); \
    pc = RDI(pc + 2) * 256 + lo_;    \
  }
#define CALL()                         \
  {                                    \
    const int32_t lo_ = RDI(pc + 1);   \
    const int32_t hi_ = RDI(pc + 2);   \
    pc += 3;                           \
    PUSH(pc & 0xFF, (pc >> 8) & 0xFF); \
    pc = hi_ * 256 + lo_;              \
  }

enum class RunEnd { kDone, kModeChanged, kStopped };

// The normal run in video mode splits its bodies by PC (see DISPATCH); every other run has one
// copy. The split is chosen by the preprocessor, since labels whose address is taken are kept
// even where no test can reach them.
#define ZEMTAR_RUN_NAME run_mode
#define ZEMTAR_RUN_SPLIT 0
#include "i8080_run.inc"
#undef ZEMTAR_RUN_NAME
#undef ZEMTAR_RUN_SPLIT
#define ZEMTAR_RUN_NAME run_mode_split
#define ZEMTAR_RUN_SPLIT 1
#include "i8080_run.inc"
#undef ZEMTAR_RUN_NAME
#undef ZEMTAR_RUN_SPLIT

// One call of the interpreter: returns the T-states spent. A budget of 0 or less runs nothing.
// The masks are working copies too, in the per-mode runs; no run changes them.
template <int kDebug>
uint32_t run_cpu(Machine& m, int32_t budget, DebugRun* dr) {
  int32_t left = budget;
  int32_t fi = -1;
  if (budget > 0) {
    for (;;) {
      RunEnd end;
      if (m.all_ram_mode())
        end = run_mode<true, kDebug>(m, left, fi, dr);
      else if constexpr (kDebug == kNoChecks)
        end = run_mode_split<false, kDebug>(m, left, fi, dr);
      else
        end = run_mode<false, kDebug>(m, left, fi, dr);
      if (end != RunEnd::kModeChanged) break;
    }
  }
  if (fi >= 0) {
    m.rflags_index = fi;
    m.rflags_result = m.flags_table[fi];
  }
  const uint32_t spent = budget > 0 ? static_cast<uint32_t>(budget - left) : 0;
  m.total_cycles += spent;
  return spent;
}

void Machine::i8080_do_opcodes(int32_t budget) {
  run_cpu<kNoChecks>(*this, budget, nullptr);
}

bool Machine::i8080_debug_run(int32_t budget, Debugger& dbg, uint32_t& spent) {
  const DebugConditions& c = dbg.conditions();
  const DebugConditions::Armed armed = c.armed();
  DebugRun dr{};
  dr.breakpoints = c.breakpoints;
  dr.reads = c.has_reads ? c.reads : nullptr;
  dr.writes = c.has_writes ? c.writes : nullptr;
  dr.in_ports = c.in_ports;
  dr.out_ports = c.out_ports;
  dr.ports = c.has_ports;
  dr.resume_pc = c.resume_pc;
  dr.run_to = c.run_to;
  dr.first = true;
  dr.steps = c.steps;
  dr.steps_armed = dr.steps != DebugConditions::kNoSteps;
  dr.over = c.step_over;
  dr.out = c.step_out;
  dr.over_pc = c.over_pc;
  dr.level_sp = c.level_sp;
  dr.tstate_target = c.tstate_target;
  dr.tstates_base = total_cycles;
  dr.budget = budget;
  dr.trace = c.trace;
  dr.armed = armed;
  dr.stop = Stop{};
  spent = 0;
  if (dbg.take_break_request()) {
    dr.stop.reason = StopReason::kBreak;
    dr.stop.pc = static_cast<uint16_t>(PC & 0xFFFF);
    dbg.stopped(dr.stop, false);
    return true;
  }
  spent = armed.breakpoints_only() ? run_cpu<kBreakpointsOnly>(*this, budget, &dr)
                                   : run_cpu<kFullChecks>(*this, budget, &dr);
  if (dr.steps_armed) dbg.set_steps_left(dr.steps);
  if (dr.stop.reason == StopReason::kNone) {
    dbg.ran_without_stop(!dr.first);
    return false;
  }
  dr.stop.pc = static_cast<uint16_t>(PC & 0xFFFF);
  dbg.stopped(dr.stop, !dr.first);
  return true;
}

}  // namespace zemtar
