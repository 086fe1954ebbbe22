// A symbol file that redefines one name over and over beside many others: the name shown at
// its address moves each time, and loading must stay in proportion to the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/debug/symbols.h"

namespace {

// The first name, then `others` more below 8000h, then the first redefined `again` times at
// addresses above, where no other name is: each move leaves an address with no name to show.
std::string redefinitions(int others, int again) {
  std::string text = "FIRST=8000\n";
  char line[32];
  for (int i = 0; i < others; ++i) {
    std::snprintf(line, sizeof line, "L%06d=%04X\n", i, i & 0x7FFF);
    text += line;
  }
  for (int i = 0; i < again; ++i) {
    std::snprintf(line, sizeof line, "FIRST=%04X\n", 0x8000 | ((i * 7 + 1) & 0x7FFF));
    text += line;
  }
  return text;
}

// Arguments: the names beside it, the redefinitions. 300000 and 1000000 make about 15 MB,
// within the 16 MB a symbol file may have.
void BM_SymbolsRedefinedName(benchmark::State& state) {
  const std::string text =
      redefinitions(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    zemtar::SymbolTable t;
    benchmark::DoNotOptimize(t.load_text(text, "bench"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_SymbolsRedefinedName)
    ->Args({300000, 0})
    ->Args({300000, 1000})
    ->Args({300000, 10000})
    ->Args({300000, 100000})
    ->Args({300000, 1000000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
