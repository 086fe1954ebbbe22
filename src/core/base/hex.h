// Hex digits, written once for the disassembler, the texts and the trace.
#pragma once

#include <cstdint>

namespace zemtar {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two or four hex digits at out; returns the end.
inline char* put_hex2(char* out, uint32_t v) {
  out[0] = kHexDigits[(v >> 4) & 15];
  out[1] = kHexDigits[v & 15];
  return out + 2;
}
inline char* put_hex4(char* out, uint32_t v) {
  return put_hex2(put_hex2(out, v >> 8), v);
}

}  // namespace zemtar
