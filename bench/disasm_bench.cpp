// The disassembler's text path, which the trace writes every line with: instructions per
// second over the firmware's ROM, with and without its symbols.
#include <benchmark/benchmark.h>

#include <string>

#include "core/cpu/disasm.h"
#include "core/emulator/emulator.h"

namespace {

void BM_DisassembleRom(benchmark::State& state) {
  zemtar::Emulator emu;
  emu.set_rom_path(std::string(ZEMTAR_BIN_DIR) + "/bios.dat");
  try {
    emu.start();
    if (state.range(0)) emu.load_rom_symbols();
  } catch (...) {
    state.SkipWithError("no bios.dat beside the benchmark");
    return;
  }
  const zemtar::SymbolTable* symbols = state.range(0) ? &emu.symbols() : nullptr;
  const zemtar::Machine& m = emu.machine();
  char out[zemtar::Disassembly::kMaxText];
  uint16_t pc = 0xC000;
  size_t total = 0;
  for (auto _ : state) {
    const uint8_t op = m.peek(pc);
    total += zemtar::write_instruction_text(out, op, m.peek(pc + 1u), m.peek(pc + 2u), symbols);
    benchmark::DoNotOptimize(out);
    pc = static_cast<uint16_t>(pc + zemtar::instruction_length(op));
    if (pc < 0xC000) pc = 0xC000;
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisassembleRom)->Arg(0)->Arg(1);

}  // namespace
