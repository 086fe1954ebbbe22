/*
 * Builds the lines of text that front ends show. Both instruction lines fill the byte column with
 * spaces before setting the digits, so short instructions keep the columns after them in place.
 * The trace line goes straight into the caller's buffer, with no closing zero, and the returned
 * end tells its length.
 */
#include "texts.h"

#include <cstring>

#include "../cpu/disasm.h"
#include "../debug/debugger.h"
#include "../machine.h"

namespace zemtar {

std::string error_box_text(const std::string& message, const std::string& file) {
  std::string text = message + ".";
  if (!file.empty()) text += "\n" + file;
  return text;
}

std::string listing_line(const Machine& machine, uint16_t address, const SymbolTable* symbols,
                         int* length) {
  const Disassembly d = disassemble(machine, address, symbols);
  if (length) *length = d.length;
  // Room for three bytes at offsets 0, 3 and 6: "3E 3F" is followed by three spaces.
  char bytes[8];
  std::memset(bytes, ' ', sizeof bytes);
  for (int i = 0; i < d.length; ++i) put_hex2(bytes + 3 * i, d.bytes[i]);
  std::string line(4, ' ');
  put_hex4(line.data(), address);
  line += "  ";
  line.append(bytes, sizeof bytes);
  line += "  ";
  line.append(d.chars, d.text_length);
  return line;
}

char* write_trace_line(char* p, const TraceRecord& r, const Machine& m) {
  p = put_hex4(p, r.pc);
  *p++ = ' ';
  *p++ = ' ';
  // The bytes come from memory as it is now, not from the record. The casts below wrap an
  // instruction at FFFF round to address 0.
  const uint8_t op = m.peek(r.pc);
  const int length = instruction_length(op);
  const uint8_t b1 = length > 1 ? m.peek(static_cast<uint16_t>(r.pc + 1)) : 0;
  const uint8_t b2 = length > 2 ? m.peek(static_cast<uint16_t>(r.pc + 2)) : 0;
  std::memcpy(p, "          ", 10);
  put_hex2(p, op);
  if (length > 1) put_hex2(p + 3, b1);
  if (length > 2) put_hex2(p + 6, b2);
  p += 10;
  // Marks the start of a column 14 wide; longer text is not cut but pushes the registers right.
  char* text = p;
  p += write_instruction_text(p, op, b1, b2);
  while (p < text + 14) *p++ = ' ';
  std::memcpy(p, " A=", 3);
  p = put_hex2(p + 3, r.a);
  std::memcpy(p, " F=", 3);
  p += 3;
  *p++ = (r.f & 0x80) ? 'S' : '-';
  *p++ = (r.f & 0x40) ? 'Z' : '-';
  *p++ = (r.f & 0x10) ? 'A' : '-';
  *p++ = (r.f & 0x04) ? 'P' : '-';
  *p++ = (r.f & 0x01) ? 'C' : '-';
  std::memcpy(p, " BC=", 4);
  p = put_hex2(put_hex2(p + 4, r.b), r.c);
  std::memcpy(p, " DE=", 4);
  p = put_hex2(put_hex2(p + 4, r.d), r.e);
  std::memcpy(p, " HL=", 4);
  p = put_hex2(put_hex2(p + 4, r.h), r.l);
  std::memcpy(p, " SP=", 4);
  p = put_hex4(p + 4, r.sp);
  *p++ = '\n';
  return p;
}

}  // namespace zemtar
