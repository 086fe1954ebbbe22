// The page's assembler, a module of its own (zemtar-asm.js and .wasm) that the page fetches when
// its Program panel is first used: the machine's module stays as small as a first picture needs.
// The same assembler as the window's and zemtar-asm's.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/asm/assembler.h"

namespace {

std::vector<uint8_t> tape;
std::string errors;

}  // namespace

extern "C" {

// Assembles UTF-8 source (named name in the messages) into the tape it makes, in
// zemtar_asm_output() (its size returned), for the page to load as any tape; or -N for N
// errors, each line of zemtar_asm_errors() one "FILE:LINE:COLUMN: error: TEXT". The page has
// no files beside the source: an .include finds none.
EMSCRIPTEN_KEEPALIVE int zemtar_assemble(const char* text, const char* name) {
  using namespace zemtar;
  AsmOptions options;
  options.reader = [](const std::string&, const std::string&) -> std::optional<std::string> {
    return std::nullopt;
  };
  const AsmResult result = assemble(text, name, options);
  errors.clear();
  for (const AsmError& e : result.errors) errors += e.message() + '\n';
  tape.clear();
  if (!result.ok()) return -static_cast<int>(result.errors.size());
  tape = result.tape();
  return static_cast<int>(tape.size());
}

EMSCRIPTEN_KEEPALIVE const uint8_t* zemtar_asm_output() {
  return tape.data();
}

EMSCRIPTEN_KEEPALIVE const char* zemtar_asm_errors() {
  return errors.c_str();
}

}  // extern "C"
