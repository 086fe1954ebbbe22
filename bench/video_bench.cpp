// The drawing costs: the colour table build, a full and an idle draw_screen, and a whole tick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/layout.h"
#include "core/emulator/emulator.h"
#include "core/machine.h"
#include "support/images.h"

namespace {

using zemtar::Emulator;
using zemtar::Machine;

std::unique_ptr<Machine> drawing_machine(zemtar::NullFrontend& frontend) {
  auto m = zemtar::make_machine(&frontend);
  m->CalculateColor();
  m->create_screen_bitmap();
  m->ports[zemtar::layout::kLatchPalette] = 0x1C;
  for (int i = 0; i < Machine::kVramSize; ++i) m->vram[i] = static_cast<uint8_t>(i * 7 + (i >> 6));
  m->invalidate_screen();
  m->draw_screen();
  return m;
}

void BM_CalculateColor(benchmark::State& state) {
  auto m = zemtar::make_machine();
  for (auto _ : state) {
    m->CalculateColor();
    benchmark::DoNotOptimize(m->color_table[255][255][3]);
  }
}
BENCHMARK(BM_CalculateColor)->Unit(benchmark::kMillisecond);

void BM_InvalidateScreen(benchmark::State& state) {
  auto m = zemtar::make_machine();
  for (auto _ : state) {
    m->invalidate_screen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InvalidateScreen)->Unit(benchmark::kMicrosecond);

// invalidate_screen and the draw that repaints all 16384 bytes.
void BM_DrawScreenFull(benchmark::State& state) {
  zemtar::NullFrontend frontend;
  auto m = drawing_machine(frontend);
  for (auto _ : state) {
    m->invalidate_screen();
    m->draw_screen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreenFull)->Unit(benchmark::kMicrosecond);

void BM_DrawScreenIdle(benchmark::State& state) {
  zemtar::NullFrontend frontend;
  auto m = drawing_machine(frontend);
  for (auto _ : state) {
    m->draw_screen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreenIdle)->Unit(benchmark::kMicrosecond);

// One byte in 64 changed, spread over the screen.
void BM_DrawScreenSparse(benchmark::State& state) {
  zemtar::NullFrontend frontend;
  auto m = drawing_machine(frontend);
  for (auto _ : state) {
    for (int i = 0; i < Machine::kVramSize; i += 64) m->vram[i] ^= 0x55;
    m->draw_screen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreenSparse)->Unit(benchmark::kMicrosecond);

// A whole tick as a front end runs it: started on a ROM of NOPs, with a tape whose program
// keeps rewriting video memory (about 1300 bytes a frame) from 0x8000, where it stays readable
// in video mode.
void BM_TimerMainTimer(benchmark::State& state) {
  char rom_path[] = "/tmp/zemtar-bench-XXXXXX";
  const int fd = mkstemp(rom_path);
  if (fd < 0) return state.SkipWithError("no temporary file");
  const std::vector<uint8_t> rom = zemtar::testing::rom_image({});
  if (write(fd, rom.data(), rom.size()) != static_cast<ssize_t>(rom.size())) {
    close(fd);
    return state.SkipWithError("cannot write the ROM image");
  }
  close(fd);

  zemtar::NullFrontend frontend;
  Emulator emu(&frontend);
  emu.set_rom_path(rom_path);
  emu.start();
  std::remove(rom_path);
  const std::vector<uint8_t> program = {
      0x3E, 0xFD, 0xD3, 0xC2,  // MVI A,0FDh ; OUT 0C2h
      0x21, 0x00, 0x40,        // outer: LXI H,4000h
      0x7D, 0x83, 0x77,        // loop: MOV A,L ; ADD E ; MOV M,A
      0x23, 0x7C, 0xFE, 0x80,  // INX H ; MOV A,H ; CPI 80h
      0xC2, 0x07, 0x80,        // JNZ loop
      0x1C, 0xC3, 0x04, 0x80,  // INR E ; JMP outer
  };
  emu.load_image(zemtar::testing::tape_block(0x8000, 0x8000, program), "bench program");
  emu.run_frame();
  const uint64_t start_cycles = emu.total_cycles();
  for (auto _ : state) emu.run_frame();
  state.counters["T-states/tick"] =
      benchmark::Counter(static_cast<double>(emu.total_cycles() - start_cycles) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TimerMainTimer)->Unit(benchmark::kMicrosecond);

}  // namespace
