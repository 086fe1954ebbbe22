// Save snapshot as the window does it: the writer, then the atomic file write beside the target
// (temporary file, flush to disk, rename).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "core/emulator/emulator.h"

namespace {

// A machine that has run a little, so that the snapshot is not all zeros.
zemtar::Emulator& running_machine() {
  static zemtar::Emulator emu;
  static bool started = [] {
    try {
      emu.start();
    } catch (const std::exception&) {
      // Without bios.dat beside the benchmark the ROM area stays clear; that is enough here.
    }
    for (int i = 0; i < 10; ++i) emu.run_frame();
    auto& m = emu.machine_for_testing();
    for (int i = 0; i < 0x8000; ++i) m.ram[i] = static_cast<uint8_t>(i * 31);
    return true;
  }();
  (void)started;
  return emu;
}

void BM_SnapshotWriter(benchmark::State& state) {
  zemtar::Emulator& emu = running_machine();
  for (auto _ : state) benchmark::DoNotOptimize(emu.snapshot());
}
BENCHMARK(BM_SnapshotWriter)->Unit(benchmark::kMicrosecond);

void BM_SaveSnapshotToFile(benchmark::State& state) {
  zemtar::Emulator& emu = running_machine();
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp ? tmp : "/tmp") + "/zemtar-bench-XXXXXX";
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = dir + "/state.sav";
  for (auto _ : state) emu.save_snapshot(path, zemtar::SnapshotTarget::kOnlyReplaceSnapshot);
  unlink(path.c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_SaveSnapshotToFile)->Unit(benchmark::kMillisecond);

}  // namespace
