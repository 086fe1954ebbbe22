/*
 * Builds the table that gives the sign, zero and parity flags for each result byte, making every
 * access through the wflags and rflags cells.
 */
#include "../machine.h"

namespace zemtar {

void Machine::i8080_init() {
  build_flags_table(false);
}

void Machine::build_flags_table(bool zero_by_xor) {
  for (int i = 0; i < 256; ++i) {
    wflags_index = i;
    wflags_value = flag_bit1 | flag_P;
    Wflags();
    for (int j = 0; j < 8; ++j) {
      if (i & (1 << j)) {
        rflags_index = i;
        Rflags();
        // P starts set and flips once per 1 bit, so 03H keeps it and 07H loses it.
        wflags_value = rflags_result ^ flag_P;
        Wflags();
      }
    }
    if (i & 0x80) {
      rflags_index = i;
      Rflags();
      wflags_value = rflags_result | flag_S;
      Wflags();
    }
    if (i == 0) {
      rflags_index = 0;
      Rflags();
      wflags_value = zero_by_xor ? rflags_result ^ flag_Z : rflags_result | flag_Z;
      Wflags();
    }
  }
}

}  // namespace zemtar
