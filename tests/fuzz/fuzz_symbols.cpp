// Symbol files and address fields on arbitrary text, and the disassembler on what the table
// then names. The oracle:
// - a refused file raises "Bad symbol line N" and adds nothing;
// - an accepted file gives names that are valid, that find() and address fields read back as
//   their values, and that name_at() shows only at their own address;
// - every instruction text fits its buffer, ends in a NUL and has the length of its opcode.
#include <string>
#include <string_view>

#include "core/base/io_error.h"
#include "core/cpu/disasm.h"
#include "core/debug/symbols.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zemtar::SymbolTable t;
  try {
    const size_t n = t.load_text(text, "fuzz input");
    FUZZ_CHECK(n >= t.size(), "%zu read, %zu kept", n, t.size());
  } catch (const zemtar::IoError& e) {
    FUZZ_CHECK(e.code() == zemtar::io_code::kBadSymbolLine, "code %d", e.code());
    FUZZ_CHECK(std::string_view(e.what()).rfind("Bad symbol line ", 0) == 0, "%s", e.what());
    FUZZ_CHECK(e.path() == "fuzz input", "path %s", e.path().c_str());
    FUZZ_CHECK(t.empty(), "a refused file added %zu names", t.size());
  }
  for (const zemtar::Symbol& s : t.symbols()) {
    FUZZ_CHECK(zemtar::SymbolTable::valid_name(s.name), "name '%s'", s.name.c_str());
    FUZZ_CHECK(t.find(s.name) == s.value, "find '%s'", s.name.c_str());
    FUZZ_CHECK(zemtar::parse_address(s.name, &t) == s.value, "field '%s'", s.name.c_str());
    const std::string* shown = t.name_at(s.value);
    FUZZ_CHECK(shown && t.find(*shown) == s.value, "name_at %04X", s.value);
  }
  (void)zemtar::parse_address(text, &t);

  const zemtar::SymbolTable* names = t.empty() ? nullptr : &t;
  for (size_t i = 0; i + 2 < size && i < 256; ++i) {
    const zemtar::Disassembly d = zemtar::disassemble(data[i], data[i + 1], data[i + 2], names);
    FUZZ_CHECK(d.length == zemtar::instruction_length(data[i]), "length of %02X", data[i]);
    FUZZ_CHECK(d.text_length > 0 && d.text_length <= zemtar::Disassembly::kMaxText, "text %u",
               d.text_length);
    FUZZ_CHECK(d.chars[d.text_length] == 0, "no NUL after %02X", data[i]);
    FUZZ_CHECK(d.alternate == zemtar::is_alternate(data[i]), "alternate %02X", data[i]);
  }
  return 0;
}
