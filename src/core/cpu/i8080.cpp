// The interpreter. One body of instructions (i8080_ops.inc) is compiled once per memory mode,
// so that no access tests latch 0xC2, and once more per mode for the debug run, which checks
// the debugger's conditions at every instruction boundary. The normal run has no such checks.
//
// The operand cells (rmem_*, wmem_*, rflags_*) and the registers live in locals during a run
// and are stored back whenever the run leaves its loop: they then hold exactly what they would
// hold had every access gone through them.
//
// What the builds make of it (ZEMTAR_THREADED_DISPATCH, ZEMTAR_JOINED_PAIRS and
// ZEMTAR_CELLS_IN_MEMORY are set by CMake). Copies: of the 256 bodies; "debug" is the
// breakpoints-only and the full-checks run, in each memory mode (2 x 2).
//
// clang-format off
// build            dispatch       registers      operand cells  copies                         run by
// release, ci      computed goto  separate       locals         normal: all-RAM 1, video 2     ctest: exercisers, debug-run
//  (GCC, Clang)                                                 (split by PC); debug: 2 x 2     tables, 8080EXM (-L exm);
//                                                                                              benchmarks
// asan, ci-asan    switch         joined pairs   locals         normal: 1 a mode; debug: 2x2   ctest under ASan and UBSan
//                                 (separate with ZEMTAR_JOINED_PAIRS=OFF)
// fuzz, ci-fuzz    switch         joined pairs   locals         as asan                        fuzz_cpu, fuzz_load
// web (emscripten) switch         joined pairs   in memory      as asan                        tests/web: exercisers and
//                                                                                              8080EXM in the browser
// other compilers  switch         joined pairs   locals         as asan                        -
// clang-format on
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

// What a debug run changes as it goes. The conditions it only reads, where the debugger keeps
// them.
struct DebugRun {
  const DebugConditions* c;
  DebugConditions::Armed armed;  // computed once a run
  uint64_t tstates_base;         // the machine's T-state total when the run began
  int32_t budget;
  bool steps_armed;
  uint64_t steps;     // instructions left of step(n)
  bool first = true;  // no instruction run yet
  Stop stop{};

  uint64_t tstates(int32_t left) const {
    return tstates_base + static_cast<uint64_t>(budget - left);
  }
  bool stop_with(StopReason reason) {
    stop.reason = reason;
    return true;
  }
  void note(StopReason reason, uint32_t address, uint32_t value) {
    if (stop.reason != StopReason::kNone) return;  // the first condition of an instruction
    stop.reason = reason;
    stop.address = static_cast<uint16_t>(address);
    stop.value = static_cast<uint8_t>(value);
  }
};

// What the hooks test at every instruction. The run keeps these in scalar locals and hands
// them to every hook (HOOK_CALL): an object would stay in memory in a function this large.
#define CHECK_PARAMS                                                        \
  [[maybe_unused]] DebugRun *dr, [[maybe_unused]] const DebugConditions *c, \
      [[maybe_unused]] bool pre_extra, [[maybe_unused]] bool post_extra,    \
      [[maybe_unused]] bool post_any

// The checks of one level, where the bodies call them: before and after an instruction, at a
// data read or write, at IN and OUT, at a return. A hook that returns true has stopped the run.
// The normal run's hooks are empty, so that its code has no trace of them.
template <int kLevel>
struct Checks {
  template <class... A>
  static ZEMTAR_INLINE bool start(A...) {
    return false;
  }
  template <class... A>
  static ZEMTAR_INLINE bool before(A...) {
    return false;
  }
  template <class... A>
  static ZEMTAR_INLINE bool at_breakpoint(A...) {
    return false;
  }
  template <class... A>
  static ZEMTAR_INLINE bool after(A...) {
    return false;
  }
  template <class... A>
  static ZEMTAR_INLINE void on_read(A...) {}
  template <class... A>
  static ZEMTAR_INLINE void on_write(A...) {}
  template <class... A>
  static ZEMTAR_INLINE void on_in(A...) {}
  template <class... A>
  static ZEMTAR_INLINE void on_out(A...) {}
  template <class... A>
  static ZEMTAR_INLINE void on_return(A...) {}
};

// Breakpoints alone, or every condition; the others only when armed.
template <int kLevel>
requires(kLevel != kNoChecks) struct Checks<kLevel> {
  static constexpr bool kFull = kLevel == kFullChecks;

  // Before an instruction: a breakpoint, the test of every debug run, is a plain predicate,
  // so that the run's code for it stays the test and the jump; before() tests run_to and
  // writes the trace.
  static ZEMTAR_INLINE bool at_breakpoint(CHECK_PARAMS, uint32_t pc) {
    return Debugger::bit(c->breakpoints, pc & 0xFFFF);
  }
  static ZEMTAR_INLINE bool before(CHECK_PARAMS, uint32_t pc, int32_t left,
                                   const TraceRecord& regs) {
    if (!kFull || !pre_extra) return false;
    if (static_cast<int32_t>(pc & 0xFFFF) == c->run_to) return dr->stop_with(StopReason::kRunTo);
    if (c->trace) trace(dr, c, left, regs);
    return false;
  }
  // The first instruction of a run that starts where the last stop left the machine passes its
  // breakpoint and run_to.
  static ZEMTAR_INLINE bool start(CHECK_PARAMS, uint32_t pc, int32_t left,
                                  const TraceRecord& regs) {
    const bool resumes = dr->first && static_cast<int32_t>(pc & 0xFFFF) == c->resume_pc;
    if (!resumes) {
      if (at_breakpoint(dr, c, pre_extra, post_extra, post_any, pc))
        return dr->stop_with(StopReason::kBreakpoint);
      if (kFull && pre_extra && static_cast<int32_t>(pc & 0xFFFF) == c->run_to)
        return dr->stop_with(StopReason::kRunTo);
    }
    dr->first = false;
    if (kFull && pre_extra && c->trace) trace(dr, c, left, regs);
    return false;
  }
  // The registers before the instruction about to run, with the T-states spent before it.
  static ZEMTAR_INLINE void trace(DebugRun* dr, const DebugConditions* c, int32_t left,
                                  TraceRecord r) {
    r.tstates = dr->tstates(left);
    c->trace->instruction(r);
  }
  // What the accesses noted (watches, ports, step out), steps, step over, the T-state target.
  static ZEMTAR_INLINE bool after(CHECK_PARAMS, uint32_t pc, int32_t sp, int32_t left) {
    if (!kFull || !post_any) return false;
    if (dr->stop.reason != StopReason::kNone) return true;
    if (!post_extra) return false;
    if (dr->steps_armed && --dr->steps == 0) return dr->stop_with(StopReason::kStep);
    if (c->step_over && static_cast<int32_t>(pc & 0xFFFF) == c->over_pc &&
        at_or_above(sp, c->level_sp))
      return dr->stop_with(StopReason::kStepOver);
    if (dr->tstates(left) >= c->tstate_target) return dr->stop_with(StopReason::kTStates);
    return false;
  }
  static ZEMTAR_INLINE void on_read(CHECK_PARAMS, uint32_t address, uint32_t value) {
    if (kFull && c->has_reads && Debugger::bit(c->reads, address & 0xFFFF))
      dr->note(StopReason::kWatchRead, address, value);
  }
  static ZEMTAR_INLINE void on_write(CHECK_PARAMS, uint32_t address, uint32_t value) {
    if (kFull && c->has_writes && Debugger::bit(c->writes, address))
      dr->note(StopReason::kWatchWrite, address, value);
  }
  // Port watches match by latch: the machine decodes port bits 0, 1 and 4 only.
  static ZEMTAR_INLINE void on_in(CHECK_PARAMS, uint32_t port, uint32_t value) {
    if (kFull && c->has_ports && Debugger::bit(c->in_ports, port & 0x13))
      dr->note(StopReason::kPortIn, port, value);
  }
  static ZEMTAR_INLINE void on_out(CHECK_PARAMS, uint32_t port, uint32_t value) {
    if (kFull && c->has_ports && Debugger::bit(c->out_ports, port & 0x13))
      dr->note(StopReason::kPortOut, port, value);
  }
  // A return that pops from at or above the level of step_out leaves the routine.
  static ZEMTAR_INLINE void on_return(CHECK_PARAMS, int32_t sp) {
    if (kFull && c->step_out && at_or_above(sp, c->level_sp)) dr->note(StopReason::kStepOut, 0, 0);
  }
};
#undef CHECK_PARAMS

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

template <bool kAllRam, int kDebug, class... Locals>
ZEMTAR_INLINE uint32_t read(Bus& bus, uint32_t address, Locals... locals) {
  const uint32_t v = fetch<kAllRam>(bus, address);
  if constexpr (kDebug != kNoChecks) Checks<kDebug>::on_read(locals..., address, v);
  return v;
}

template <bool kAllRam, int kDebug, class... Locals>
ZEMTAR_INLINE void write(Bus& bus, uint32_t address, uint32_t value, Locals... locals) {
  const uint32_t a = address & 0xFFFF;
  if constexpr (kDebug != kNoChecks) Checks<kDebug>::on_write(locals..., a, value);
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
#define RD(x) read<kAllRam, kDebug>(bus, x, dr, conditions, pre_extra, post_extra, post_any)
#define WR(x, v) write<kAllRam, kDebug>(bus, x, v, dr, conditions, pre_extra, post_extra, post_any)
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

// ---- The checks' hook points; a hook that stops leaves the run at once ----
// The registers as a trace line shows them (its T-states are the hook's).
#define TRACE_REGS                                                                             \
  TraceRecord {                                                                                \
    0, static_cast<uint16_t>(pc & 0xFFFF), static_cast<uint16_t>(sp), static_cast<uint8_t>(a), \
        static_cast<uint8_t>(f), static_cast<uint8_t>(b), static_cast<uint8_t>(c),             \
        static_cast<uint8_t>(d), static_cast<uint8_t>(e), static_cast<uint8_t>(h),             \
        static_cast<uint8_t>(l)                                                                \
  }
// A hook of this run's level, with the run's check locals (see CHECK_PARAMS). if constexpr:
// the normal run's code holds no trace of the hooks, not even a dead branch.
#define HOOK_CALL(name, ...) \
  Checks<kDebug>::name(dr, conditions, pre_extra, post_extra, post_any, __VA_ARGS__)
#define HOOK(name, ...) \
  if constexpr (kDebug != kNoChecks) HOOK_CALL(name, __VA_ARGS__)
#define STOP_IF(name, ...)                          \
  if constexpr (kDebug != kNoChecks) {              \
    if (HOOK_CALL(name, __VA_ARGS__)) goto stopped; \
  }
#define PRE_CHECK_FIRST STOP_IF(start, pc, left, TRACE_REGS)
#define PRE_CHECK                                \
  if constexpr (kDebug != kNoChecks) {           \
    if (HOOK_CALL(at_breakpoint, pc)) {          \
      dr->stop.reason = StopReason::kBreakpoint; \
      goto stopped;                              \
    }                                            \
  }                                              \
  STOP_IF(before, pc, left, TRACE_REGS)
#define POST_CHECK STOP_IF(after, pc, sp, left)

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
    HOOK(on_return, sp);         \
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

// A body's ending. DONE: PC moves past the instruction's length bytes. FLOW: the body has set
// PC itself. BRANCH: a conditional call or return, with the T-states of either way.
#define DONE(length, t_states) \
  {                            \
    pc += length;              \
    left -= t_states;          \
    NEXT;                      \
  }
#define FLOW(t_states) \
  {                    \
    left -= t_states;  \
    NEXT_FLOW;         \
  }
#define BRANCH(taken, transfer, t_taken, length, t_not) \
  {                                                     \
    if (taken) {                                        \
      transfer;                                         \
      left -= t_taken;                                  \
    } else {                                            \
      pc += length;                                     \
      left -= t_not;                                    \
    }                                                   \
    NEXT_FLOW;                                          \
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
  DebugRun dr{&c, c.armed(), total_cycles, budget, c.steps != DebugConditions::kNoSteps, c.steps};
  spent = 0;
  if (dbg.take_break_request()) {
    dr.stop.reason = StopReason::kBreak;
    dr.stop.pc = static_cast<uint16_t>(PC & 0xFFFF);
    dbg.stopped(dr.stop, false);
    return true;
  }
  spent = dr.armed.breakpoints_only() ? run_cpu<kBreakpointsOnly>(*this, budget, &dr)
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
