#include "../machine.h"

namespace zemtar {

// Placeholder until the interpreter lands: a budget of 0 runs nothing.
void Machine::i8080_do_opcodes(int32_t budget) {
  (void)budget;
}

}  // namespace zemtar
