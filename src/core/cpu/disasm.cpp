/*
 * Turns 8080 instruction bytes into text and lengths through one table of 256 entries, built at
 * compile time from the bit fields of each opcode. Text and length lookups, and the walk through
 * memory, read that same table, so a change in entry_for reaches them together. The text writer
 * copies an entry's fixed prefix and then appends the operand as hex or as a symbol name. Nothing
 * here changes the machine: bytes come in as arguments or through peek.
 */
#include "disasm.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "../base/hex.h"
#include "../debug/symbols.h"
#include "../machine.h"

namespace zemtar {

namespace {

// kWord and kAddress both take two operand bytes and are written alike; kByte covers immediates
// and the port numbers of IN and OUT.
enum class Operand : uint8_t { kNone, kByte, kWord, kAddress };

// One opcode: the text up to its operand ("MVI A,", "JMP ", "NOP"), what follows it, its length.
struct Entry {
  char prefix[12];
  uint8_t prefix_length;
  Operand operand;
  uint8_t length;
  bool alternate;
};

// Indexed by the opcode's three-bit register field, so the order is fixed; 6 is M, the memory
// operand.
constexpr const char* kReg[8] = {"B", "C", "D", "E", "H", "L", "M", "A"};
constexpr const char* kPair[4] = {"B", "D", "H", "SP"};
// Pair code 3 means PSW in PUSH and POP, but SP in LXI, DAD, INX and DCX, hence two tables.
constexpr const char* kPushPair[4] = {"B", "D", "H", "PSW"};
constexpr const char* kCond[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
constexpr const char* kAlu[8] = {"ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};
constexpr const char* kAluImm[8] = {"ADI", "ACI", "SUI", "SBI", "ANI", "XRI", "ORI", "CPI"};
constexpr const char* kRot[8] = {"RLC", "RRC", "RAL", "RAR", "DAA", "CMA", "STC", "CMC"};

// A string builder for constant evaluation. It needs no bounds test: building the constexpr table
// with a prefix longer than s would fail to compile.
struct Text {
  char s[12] = {};
  uint8_t n = 0;
  constexpr Text& operator+=(const char* t) {
    while (*t) s[n++] = *t++;
    return *this;
  }
};

constexpr Entry make(Text t, Operand operand, bool alternate = false) {
  Entry e{};
  for (int i = 0; i < t.n; ++i) e.prefix[i] = t.s[i];
  e.prefix_length = t.n;
  e.operand = operand;
  // The length follows from the operand kind alone, so a wrong kind in entry_for would also put
  // every later instruction of a listing out of step.
  e.length = operand == Operand::kNone ? 1 : operand == Operand::kByte ? 2 : 3;
  e.alternate = alternate;
  return e;
}

constexpr Entry make(const char* a, const char* b, const char* c, Operand operand,
                     bool alternate = false) {
  Text t;
  t += a;
  t += b;
  t += c;
  return make(t, operand, alternate);
}

constexpr Entry entry_for(int op) {
  // Bits 5..3, 2..0 and 5..4. For 0x3E, d = 7 and s = 6, which below 0x40 selects "MVI A,".
  const int d = (op >> 3) & 7, s = op & 7, p = (op >> 4) & 3;
  if (op >= 0x40 && op < 0x80) {
    // Must come before the MOV pattern, which would read 0x76 (d = 6, s = 6) as "MOV M,M".
    if (op == 0x76) return make("HLT", "", "", Operand::kNone);
    Text t;
    t += "MOV ";
    t += kReg[d];
    t += ",";
    t += kReg[s];
    return make(t, Operand::kNone);
  }
  if (op >= 0x80 && op < 0xC0) return make(kAlu[d], " ", kReg[s], Operand::kNone);
  if (op < 0x40) {
    switch (s) {
      case 0:
        return op == 0 ? make("NOP", "", "", Operand::kNone)
                       : make("NOP*", "", "", Operand::kNone, true);
      case 1:
        // Bit 3 separates the two: 0x31 is "LXI SP," and 0x39 is "DAD SP".
        if (op & 8) return make("DAD ", kPair[p], "", Operand::kNone);
        return make("LXI ", kPair[p], ",", Operand::kWord);
      case 2:
        switch (op) {
          case 0x02: return make("STAX B", "", "", Operand::kNone);
          case 0x12: return make("STAX D", "", "", Operand::kNone);
          case 0x22: return make("SHLD ", "", "", Operand::kAddress);
          case 0x32: return make("STA ", "", "", Operand::kAddress);
          case 0x0A: return make("LDAX B", "", "", Operand::kNone);
          case 0x1A: return make("LDAX D", "", "", Operand::kNone);
          case 0x2A: return make("LHLD ", "", "", Operand::kAddress);
          default: return make("LDA ", "", "", Operand::kAddress);
        }
      case 3: return make(op & 8 ? "DCX " : "INX ", kPair[p], "", Operand::kNone);
      case 4: return make("INR ", kReg[d], "", Operand::kNone);
      case 5: return make("DCR ", kReg[d], "", Operand::kNone);
      case 6: return make("MVI ", kReg[d], ",", Operand::kByte);
      default: return make(kRot[d], "", "", Operand::kNone);
    }
  }
  switch (s) {
    case 0: return make("R", kCond[d], "", Operand::kNone);
    case 1:
      if (op == 0xC9) return make("RET", "", "", Operand::kNone);
      if (op == 0xD9) return make("RET*", "", "", Operand::kNone, true);
      if (op == 0xE9) return make("PCHL", "", "", Operand::kNone);
      if (op == 0xF9) return make("SPHL", "", "", Operand::kNone);
      // The four tests above take the opcodes with bit 3 set, leaving C1, D1, E1 and F1.
      return make("POP ", kPushPair[p], "", Operand::kNone);
    case 2: return make("J", kCond[d], " ", Operand::kAddress);
    case 3:
      switch (op) {
        case 0xC3: return make("JMP ", "", "", Operand::kAddress);
        case 0xCB: return make("JMP* ", "", "", Operand::kAddress, true);
        case 0xD3: return make("OUT ", "", "", Operand::kByte);
        case 0xDB: return make("IN ", "", "", Operand::kByte);
        case 0xE3: return make("XTHL", "", "", Operand::kNone);
        case 0xEB: return make("XCHG", "", "", Operand::kNone);
        case 0xF3: return make("DI", "", "", Operand::kNone);
        default: return make("EI", "", "", Operand::kNone);
      }
    case 4: return make("C", kCond[d], " ", Operand::kAddress);
    case 5:
      if (op == 0xCD) return make("CALL ", "", "", Operand::kAddress);
      // CD is already taken, so bit 3 leaves only DD, ED and FD.
      if (op & 8) return make("CALL* ", "", "", Operand::kAddress, true);
      return make("PUSH ", kPushPair[p], "", Operand::kNone);
    case 6: return make(kAluImm[d], " ", "", Operand::kByte);
    default: {
      const char digit[2] = {static_cast<char>('0' + d), 0};
      return make("RST ", digit, "", Operand::kNone);
    }
  }
}

constexpr std::array<Entry, 256> build_table() {
  std::array<Entry, 256> t{};
  for (int op = 0; op < 256; ++op) t[op] = entry_for(op);
  return t;
}

constexpr std::array<Entry, 256> kTable = build_table();

inline char* put_byte(char* out, uint8_t v) {
  out[0] = kHexDigits[v >> 4];
  out[1] = kHexDigits[v & 15];
  out[2] = 'H';
  return out + 3;
}

// Writes four digits, high nibble first, and returns the position after the H, with no NUL.
inline char* put_word(char* out, uint16_t v) {
  out[0] = kHexDigits[v >> 12];
  out[1] = kHexDigits[(v >> 8) & 15];
  out[2] = kHexDigits[(v >> 4) & 15];
  out[3] = kHexDigits[v & 15];
  out[4] = 'H';
  return out + 5;
}

}  // namespace

int instruction_length(uint8_t opcode) {
  return kTable[opcode].length;
}

bool is_alternate(uint8_t opcode) {
  return kTable[opcode].alternate;
}

// The fixed-size copy stores 12 bytes even for "NOP", so out needs that much room however short
// the text.
size_t write_instruction_text(char* out, uint8_t opcode, uint8_t b1, uint8_t b2,
                              const SymbolTable* symbols) {
  const Entry& e = kTable[opcode];
  char* p = out;
  std::memcpy(p, e.prefix, sizeof e.prefix);  // fixed size: one move, the tail is overwritten
  p += e.prefix_length;
  switch (e.operand) {
    case Operand::kNone: break;
    case Operand::kByte: p = put_byte(p, b1); break;
    case Operand::kWord:
    case Operand::kAddress: {
      // The low byte comes first in memory: b1 = 0x23 and b2 = 0xC1 give 0xC123.
      const uint16_t v = static_cast<uint16_t>(b1 | b2 << 8);
      const std::string* name = symbols ? symbols->name_at(v) : nullptr;
      if (name) {
        // Cutting the name at the limit keeps prefix and name within the caller's buffer.
        const size_t n = std::min(name->size(), SymbolTable::kMaxNameLength);
        std::memcpy(p, name->data(), n);
        p += n;
      } else {
        p = put_word(p, v);
      }
      break;
    }
  }
  return static_cast<size_t>(p - out);
}

Disassembly disassemble(uint8_t opcode, uint8_t b1, uint8_t b2, const SymbolTable* symbols) {
  Disassembly d;
  const Entry& e = kTable[opcode];
  d.length = e.length;
  d.alternate = e.alternate;
  d.bytes[0] = opcode;
  if (e.length > 1) d.bytes[1] = b1;
  if (e.length > 2) d.bytes[2] = b2;
  d.text_length = static_cast<uint8_t>(write_instruction_text(d.chars, opcode, b1, b2, symbols));
  // chars has one byte more than kMaxText, so the NUL fits after the longest text.
  d.chars[d.text_length] = 0;
  return d;
}

Disassembly disassemble(const Machine& machine, uint16_t address, const SymbolTable* symbols) {
  const uint8_t op = machine.peek(address);
  const int n = kTable[op].length;
  const uint8_t b1 = n > 1 ? machine.peek(address + 1u) : 0;
  const uint8_t b2 = n > 2 ? machine.peek(address + 2u) : 0;
  return disassemble(op, b1, b2, symbols);
}

// Trying far starts first matters. With C3 00 C0 (JMP C000H) just before address, the nearest
// start would read C0 as RNZ and give address - 1; a run that passes through C3 gives address - 3.
uint16_t previous_instruction(const Machine& machine, uint16_t address) {
  // The earliest start whose run of instructions lands exactly on address gives the most
  // context; a run of three-byte instructions resynchronises within a few.
  for (int back = 24; back >= 1; --back) {
    // The cast wraps below zero: address 0x0005 with back = 24 starts at 0xFFED.
    uint16_t at = static_cast<uint16_t>(address - back);
    uint16_t last = at;
    int walked = 0;
    // Counting bytes instead of comparing addresses keeps the test right across the wrap. Each
    // length is at least 1, so the walk ends; one that oversteps address is rejected.
    while (walked < back) {
      last = at;
      const int n = kTable[machine.peek(at)].length;
      at = static_cast<uint16_t>(at + n);
      walked += n;
    }
    if (walked == back) return last;
  }
  // Reached when every start oversteps, as when the byte before address decodes as a longer
  // instruction on each path.
  return static_cast<uint16_t>(address - 1);
}

}  // namespace zemtar
