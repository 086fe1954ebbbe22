// The 8080 disassembler: Intel mnemonics, numbers in hex with an H suffix (MVI A,3FH,
// LXI H,8000H, JNZ C123H). The opcodes the processor runs as alternates of documented ones
// (08..38 as NOP, CB as JMP, D9 as RET, DD/ED/FD as CALL) read as what they do with an
// asterisk after the mnemonic: "JMP* C000H", "NOP*".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemtar {

class Machine;
class SymbolTable;

struct Disassembly {
  // Room for the longest text: a mnemonic, a register and a name of SymbolTable::kMaxNameLength.
  static constexpr size_t kMaxText = 56;

  char chars[kMaxText + 1] = {};  // NUL-terminated
  uint8_t text_length = 0;
  uint8_t length = 1;      // 1, 2 or 3 bytes
  uint8_t bytes[3] = {};   // the instruction's bytes; those past length are 0
  bool alternate = false;  // an undocumented alternate of a documented opcode

  std::string_view text() const { return {chars, text_length}; }
};

// The length of the instruction that starts with this opcode.
int instruction_length(uint8_t opcode);
// True for the twelve opcodes that run as alternates of documented ones.
bool is_alternate(uint8_t opcode);

// The text of the instruction with these bytes (b1 and b2 are read only as far as the
// length goes), written into out, which has room for Disassembly::kMaxText bytes; returns
// the length of the text, with no NUL written. Addresses and 16-bit immediates that have a
// name in symbols are shown by the name. No allocation: the trace writes every line with it.
size_t write_instruction_text(char* out, uint8_t opcode, uint8_t b1, uint8_t b2,
                              const SymbolTable* symbols = nullptr);

Disassembly disassemble(uint8_t opcode, uint8_t b1, uint8_t b2,
                        const SymbolTable* symbols = nullptr);
// At an address, reading memory as the processor sees it (operand bytes after 0xFFFF come
// from 0x0000 on), with no effect on the machine.
Disassembly disassemble(const Machine& machine, uint16_t address,
                        const SymbolTable* symbols = nullptr);

// The start of the instruction that ends just before address, found by decoding forward from
// far enough back; a guess where code and data mix. For listings that show a few lines above PC.
uint16_t previous_instruction(const Machine& machine, uint16_t address);

}  // namespace zemtar
