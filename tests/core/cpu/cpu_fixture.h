// A machine in its reset state without a ROM image, for driving the interpreter directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/machine.h"

namespace zemtar {

// Registers 0, masks set, memory 0, every latch 0xFF (all-RAM mode); the ROM area stays 0.
inline std::unique_ptr<Machine> make_bare_machine() {
  auto m = make_machine();
  m->set_flag_masks();
  m->init_memory();
  m->reset1();
  return m;
}

class CpuTest : public ::testing::Test {
 protected:
  // Bytes go straight into ram, so code may sit in the ROM area too.
  void put(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) m->ram[address++ & 0xFFFF] = b;
  }
  // Runs exactly one instruction (a budget of 1) and returns its T-states.
  uint64_t step() {
    const uint64_t before = m->total_cycles;
    m->i8080_do_opcodes(1);
    return m->total_cycles - before;
  }

  std::unique_ptr<Machine> m = make_bare_machine();
};

}  // namespace zemtar
