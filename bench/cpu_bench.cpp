// Interpreter speed in T-states per second: the 8080EXM exerciser, the firmware's idle loop and
// a built-in loop of ALU, memory, stack and port instructions. The idle loop and the built-in
// loop run in both memory modes on the same instruction stream (argument: latch 0xC2, 0xFF
// all-RAM mode, 0xFD video mode). 8080EXM sits in the low 16 KiB, which the video window hides,
// so it runs in all-RAM mode only.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/layout.h"
#include "core/emulator/emulator.h"
#include "core/machine.h"
#include "exm/exm_run.h"

namespace {

using zemtar::Emulator;
using zemtar::Machine;

void clear(Machine& m) {
  m.set_flag_masks();
  m.init_memory();
  m.reset1();
}

std::unique_ptr<Machine> bare_machine() {
  auto m = zemtar::make_machine();
  clear(*m);
  return m;
}

void put(Machine& m, uint32_t address, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) m.ram[address++ & 0xFFFF] = b;
}

// 8080EXM's bytes, or none (and the benchmark skipped) when the shared test data is missing.
std::vector<uint8_t> exm_program(benchmark::State& state) {
  std::ifstream in(std::string(ZEMTAR_SHARED_DIR) + "/cpu_tests/8080EXM.COM", std::ios::binary);
  if (!in) {
    state.SkipWithError("8080EXM.COM not found: the shared test data is missing");
    return {};
  }
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// 8080EXM whole, as zemtar_exm and the browser's benchmark run it (bench/exm/exm_run.cpp).
void BM_Exm8080(benchmark::State& state) {
  const std::vector<uint8_t> program = exm_program(state);
  if (program.empty()) return;
  uint64_t tstates = 0;
  for (auto _ : state) {
    const zemtar::ExmRun run = zemtar::run_exm(program.data(), program.size(), 0);
    tstates += run.tstates;
    if (!run.finished || run.output.find("Tests complete") == std::string::npos) {
      state.SkipWithError("8080EXM did not complete");
      return;
    }
  }
  state.counters["Tstates/s"] =
      benchmark::Counter(static_cast<double>(tstates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Exm8080)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The first 200 frames of 8080EXM, one frame's budget a call: its inner loop, without the
// start-up of a whole run.
void BM_Exm8080Frames(benchmark::State& state) {
  const std::vector<uint8_t> program = exm_program(state);
  if (program.empty()) return;
  uint64_t tstates = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = bare_machine();
    put(*m, 0x0100, program);
    put(*m, 0x0000, {0xC3, 0x00, 0x00});
    put(*m, 0x0005, {0xC9});  // the BDOS returns at once: the output is not needed here
    m->SP = 0xBEFE;
    m->PC = 0x0100;
    state.ResumeTiming();
    for (int frame = 0; frame < 200; ++frame) m->i8080_do_opcodes(56448);
    tstates += m->total_cycles;
  }
  state.counters["Tstates/s"] =
      benchmark::Counter(static_cast<double>(tstates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Exm8080Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The firmware waiting for a key, from the state 100 frames after power-on. For all-RAM mode the
// video bytes are copied under the window first, so every read sees the same byte in both
// modes and the stream is the same.
void BM_FirmwareIdle(benchmark::State& state) {
  zemtar::Emulator emu;
  emu.set_rom_path(std::string(ZEMTAR_BIN_DIR) + "/bios.dat");
  try {
    emu.start();
  } catch (...) {
    state.SkipWithError("bios.dat not found beside the programs: build the firmware");
    return;
  }
  for (int i = 0; i < 100; ++i) emu.run_frame();
  Machine& m = emu.machine_for_testing();
  const uint8_t latch = static_cast<uint8_t>(state.range(0));
  if (latch & 2)
    for (int i = 0; i < Machine::kVramSize; ++i) m.ram[0x4000 + i] = m.vram[i];
  m.ports[0xC2] = latch;
  const uint64_t before = m.total_cycles;
  for (auto _ : state) m.i8080_do_opcodes(56448);
  if (m.ports[0xC2] != latch) state.SkipWithError("the idle loop changed the memory mode");
  state.counters["Tstates/s"] =
      benchmark::Counter(static_cast<double>(m.total_cycles - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirmwareIdle)->Arg(0xFF)->Arg(0xFD)->Unit(benchmark::kMicrosecond);

// Frames of the firmware's idle loop through Emulator, with nothing armed (the normal run) and
// with 16 breakpoints that are never hit (the debug run). Argument: the number of breakpoints.
void BM_FramesWithBreakpoints(benchmark::State& state) {
  zemtar::Emulator emu;
  emu.set_rom_path(std::string(ZEMTAR_BIN_DIR) + "/bios.dat");
  try {
    emu.start();
  } catch (...) {
    state.SkipWithError("bios.dat not found beside the programs: build the firmware");
    return;
  }
  emu.set_draw_on_demand(true);
  for (int i = 0; i < 100; ++i) emu.run_frame();
  // In the low 16 KiB, where nothing runs while the video window is open.
  for (int i = 0; i < state.range(0); ++i) emu.debugger().set_breakpoint(0x1000 + 16 * i);
  const uint64_t before = emu.total_cycles();
  for (auto _ : state) {
    if (emu.run_frame() != zemtar::StopReason::kNone) state.SkipWithError("a breakpoint was hit");
  }
  state.counters["Tstates/s"] = benchmark::Counter(static_cast<double>(emu.total_cycles() - before),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramesWithBreakpoints)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

// A loop at 0x8000, visible in both modes: memory at HL and through the video window at
// 0x4100, pushes, pops, a call, IN and OUT, and a conditional jump.
const std::vector<uint8_t> kMix = {
    0x31, 0x00, 0xA0,  // 8000 LXI SP,0xA000
    0x21, 0x00, 0x90,  // 8003 LXI H,0x9000
    0x01, 0x00, 0x00,  // 8006 LXI B,0
    0x11, 0x34, 0x12,  // 8009 LXI D,0x1234
    0x7E,              // 800C loop: MOV A,M
    0x80,              // 800D ADD B
    0x77,              // 800E MOV M,A
    0x23,              // 800F INX H
    0x3A, 0x00, 0x41,  // 8010 LDA 0x4100
    0xA9,              // 8013 XRA C
    0x32, 0x01, 0x41,  // 8014 STA 0x4101
    0xC5,              // 8017 PUSH B
    0xD5,              // 8018 PUSH D
    0xE5,              // 8019 PUSH H
    0xCD, 0x32, 0x80,  // 801A CALL sub
    0xE1,              // 801D POP H
    0xD1,              // 801E POP D
    0xC1,              // 801F POP B
    0xDB, 0xC2,        // 8020 IN 0xC2
    0xD3, 0xC0,        // 8022 OUT 0xC0
    0x0C,              // 8024 INR C
    0xC2, 0x0C, 0x80,  // 8025 JNZ loop
    0x04,              // 8028 INR B
    0x7C,              // 8029 MOV A,H
    0xF6, 0x80,        // 802A ORI 0x80
    0xE6, 0xBF,        // 802C ANI 0xBF: HL stays in 0x8000..0xBFFF
    0x67,              // 802E MOV H,A
    0xC3, 0x0C, 0x80,  // 802F JMP loop
    0x09,              // 8032 sub: DAD B
    0x1F,              // 8033 RAR
    0x2F,              // 8034 CMA
    0x13,              // 8035 INX D
    0xEB,              // 8036 XCHG
    0xEB,              // 8037 XCHG
    0xC9,              // 8038 RET
};

// Argument: the memory latch (0xFF all-RAM mode, 0xFD video mode). One frame's budget a call,
// run through the front ends' interface.
void BM_Mix(benchmark::State& state) {
  Emulator emu;
  Machine& m = emu.machine_for_testing();
  clear(m);
  put(m, 0x8000, kMix);
  m.ports[zemtar::layout::kLatchMemory] = static_cast<uint8_t>(state.range(0));
  m.PC = 0x8000;
  const uint64_t before = emu.total_cycles();
  for (auto _ : state) {
    emu.run_cycles(56448);
  }
  benchmark::DoNotOptimize(emu.registers().a);
  state.counters["Tstates/s"] = benchmark::Counter(static_cast<double>(emu.total_cycles() - before),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix)->Arg(0xFF)->Arg(0xFD)->Unit(benchmark::kMicrosecond);

// A single step, as the CP/M harness of the tests runs: the cost of a call around one
// instruction.
void BM_SingleStep(benchmark::State& state) {
  auto m = bare_machine();
  put(*m, 0x8000, kMix);
  m->PC = 0x8000;
  for (auto _ : state) {
    m->i8080_do_opcodes(1);
  }
  benchmark::DoNotOptimize(m->A);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleStep);

}  // namespace
