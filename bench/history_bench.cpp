// What going back costs: frames with the history on and off (the demo with keys, 8080EXM), the
// history's memory after a minute and after ten on the demo with keys and on the firmware idle,
// the time a rewind of 10 s and of 60 s takes, and a recording's size per minute.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/emulator/emulator.h"

namespace {

using zemtar::Emulator;

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The firmware started, the demo loaded (or not): what the window does at its start.
std::unique_ptr<Emulator> started(benchmark::State& state, bool demo) {
  auto emu = std::make_unique<Emulator>();
  emu->set_rom_path(std::string(ZEMTAR_BIN_DIR) + "/bios.dat");
  try {
    emu->start();
  } catch (...) {
    state.SkipWithError("bios.dat not found beside the programs: build the firmware");
    return nullptr;
  }
  for (int i = 0; i < 50; ++i) emu->run_frame();
  if (demo) emu->load_image(read_all(std::string(ZEMTAR_BIN_DIR) + "/demo.lvt"), "demo.lvt");
  return emu;
}

// The demo's play: an arrow key down for 40 frames, up for 35, round the four arrows.
void demo_frame(Emulator& emu, uint64_t i) {
  const uint16_t arrow = static_cast<uint16_t>(0x25 + (i / 75) % 4);
  if (i % 75 == 0) emu.key_down(arrow);
  if (i % 75 == 40) emu.key_up(arrow);
  emu.run_frame();
}

// Argument: 0 history off, 1 on. A frame tick with a draw, as the window runs them.
void BM_DemoFrames(benchmark::State& state) {
  auto emu = started(state, true);
  if (!emu) return;
  if (state.range(0)) emu->time().enable_history();
  uint64_t i = 0;
  for (auto _ : state) demo_frame(*emu, i++);
  state.counters["frames/s"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 8080EXM's frames through Emulator (the BDOS returns at once), history off (0) or on (1).
void BM_ExmFrames(benchmark::State& state) {
  std::ifstream in(std::string(ZEMTAR_SHARED_DIR) + "/cpu_tests/8080EXM.COM", std::ios::binary);
  const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  if (program.empty()) {
    state.SkipWithError("8080EXM.COM not found: the shared test data is missing");
    return;
  }
  Emulator emu;
  zemtar::NullFrontend frontend;
  zemtar::Machine& m = emu.machine_for_testing();
  m.set_frontend(&frontend);
  m.CalculateColor();
  m.create_screen_bitmap();
  m.set_flag_masks();
  m.init_memory();
  m.reset1();
  m.cycles_per_frame = 56448;
  m.frame_rate = 50;
  for (size_t i = 0; i < program.size(); ++i) m.ram[0x100 + i] = program[i];
  m.ram[0] = 0xC3, m.ram[1] = 0, m.ram[2] = 0, m.ram[5] = 0xC9;
  m.SP = 0xBEFE;
  m.PC = 0x0100;
  if (state.range(0)) emu.time().enable_history();
  uint64_t frames = 0;
  for (auto _ : state) {
    emu.run_frame();
    ++frames;
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExmFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The history's bytes after so many seconds (first argument) of the demo with keys (second 1)
// or of the firmware waiting for a key (0), with the default budget (60 s, 16 MB).
void BM_HistoryMemory(benchmark::State& state) {
  const uint64_t frames = uint64_t(state.range(0)) * 50;
  size_t memory = 0, kept_frames = 0;
  for (auto _ : state) {
    auto emu = started(state, state.range(1) != 0);
    if (!emu) return;
    emu->time().enable_history();
    for (uint64_t i = 0; i < frames; ++i) demo_frame(*emu, state.range(1) ? i : 1);
    memory = emu->time().history()->memory();
    kept_frames = emu->frames_run() - emu->time().history_first_frame();
  }
  state.counters["bytes"] = double(memory);
  state.counters["kept_s"] = double(kept_frames) / 50;
  state.counters["bytes_per_kept_s"] = double(memory) / (double(kept_frames) / 50);
}
BENCHMARK(BM_HistoryMemory)
    ->Args({60, 1})
    ->Args({600, 1})
    ->Args({60, 0})
    ->Args({600, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A rewind of so many seconds on the demo with keys, after 70 s of play, picture included.
void BM_Rewind(benchmark::State& state) {
  auto emu = started(state, true);
  if (!emu) return;
  emu->time().enable_history();
  for (uint64_t i = 0; i < 70 * 50; ++i) demo_frame(*emu, i);
  const uint64_t now = emu->frames_run();
  const uint64_t target = now - uint64_t(state.range(0)) * 50;
  for (auto _ : state) {
    // Each seek restores its keyframe and replays from there; the future stays kept.
    emu->time().seek_frame(target);
    state.PauseTiming();
    emu->time().seek_frame(now);
    state.ResumeTiming();
  }
  if (emu->frames_run() != now) state.SkipWithError("the seek did not come back");
}
BENCHMARK(BM_Rewind)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

// A recording of a minute of the demo with keys: its bytes (the start state included).
void BM_RecordingSize(benchmark::State& state) {
  size_t bytes = 0, start = 0;
  for (auto _ : state) {
    auto emu = started(state, true);
    if (!emu) return;
    emu->time().start_recording();
    start = emu->time().finish_recording().size();
    emu->time().start_recording();
    for (uint64_t i = 0; i < 60 * 50; ++i) demo_frame(*emu, i);
    bytes = emu->time().finish_recording().size();
  }
  state.counters["bytes_per_min"] = double(bytes);
  state.counters["start_state_bytes"] = double(start);
}
BENCHMARK(BM_RecordingSize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
