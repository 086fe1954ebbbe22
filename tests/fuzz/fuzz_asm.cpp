// The assembler on arbitrary text. The oracle:
// - every error names the source and a line of it, and a column from 1;
// - an assembled program's line table covers the bytes its lines say, its tape holds them,
//   and its symbol file and listing read back into the debugger's names.
#include <algorithm>
#include <string>

#include "core/asm/assembler.h"
#include "core/base/layout.h"
#include "core/debug/symbols.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zemtar::AsmOptions options;
  // One included file, so that includes (and includes of includes) run without a disk.
  options.reader = [](const std::string& name, const std::string&) -> std::optional<std::string> {
    if (name == "lib.a80") return std::string("lib: RET\n .include \"lib.a80\"\n");
    return std::nullopt;
  };
  const zemtar::AsmResult r = zemtar::assemble(text, "fuzz.a80", options);
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const zemtar::AsmError& e : r.errors) {
    FUZZ_CHECK(e.file == "fuzz.a80" || e.file == "lib.a80", "file %s", e.file.c_str());
    FUZZ_CHECK(e.line >= 1 && (e.file != "fuzz.a80" || static_cast<size_t>(e.line) <= lines),
               "line %d of %zu", e.line, lines);
    FUZZ_CHECK(e.column >= 1, "column %d", e.column);
  }
  if (!r.ok()) return 0;
  FUZZ_CHECK(r.memory.size() == 0x10000, "memory %zu", r.memory.size());
  for (const zemtar::AsmLine& l : r.lines) {
    if (l.size == 0) continue;
    const zemtar::AsmLine* at = r.line_at(l.address);
    FUZZ_CHECK(at && static_cast<uint16_t>(l.address - at->address) < at->size, "no line at %04X",
               l.address);
  }
  const std::vector<uint8_t> tape = r.tape();
  if (!tape.empty() && tape[zemtar::layout::kTapeType] == zemtar::layout::kTapeTypeAddressed &&
      tape != r.binary())
    FUZZ_CHECK(tape.size() == zemtar::layout::kTapeData + (r.high - r.low + 1u), "tape %zu",
               tape.size());
  // A listing is told from a symbol file by its table, so one without names is none.
  const std::vector<std::string> texts =
      r.symbols.empty() ? std::vector<std::string>{r.symbol_file()}
                        : std::vector<std::string>{r.symbol_file(), r.listing()};
  for (const std::string& names : texts) {
    zemtar::SymbolTable t;
    try {
      t.load_text(names, "written");
    } catch (const zemtar::IoError& e) {
      FUZZ_CHECK(false, "%s", e.what());
    }
    for (const zemtar::AsmSymbol& s : r.symbols)
      FUZZ_CHECK(t.find(s.name) == s.value, "%s", s.name.c_str());
  }
  return 0;
}
