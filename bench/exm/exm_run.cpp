#include "exm_run.h"

#include "core/machine.h"

namespace zemtar {

ExmRun run_exm(const uint8_t* program, size_t size, uint64_t max_tstates) {
  auto m = make_machine();
  m->set_flag_masks();
  m->init_memory();
  m->reset1();
  auto put = [&](uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) m->ram[address++ & 0xFFFF] = b;
  };
  for (size_t i = 0; i < size && 0x0100 + i < 0x10000; ++i) m->ram[0x0100 + i] = program[i];
  // The BDOS entry jumps to a loop at 0xBF00 and the end to a loop at 0x0000; between runs the
  // harness answers a call found waiting in the loop. The few T-states spent waiting count.
  put(0x0000, {0xC3, 0x00, 0x00});
  put(0x0005, {0xC3, 0x00, 0xBF});
  put(0xBF00, {0xC3, 0x00, 0xBF});
  m->SP = 0xBEFE;
  m->PC = 0x0100;
  ExmRun run;
  while (max_tstates == 0 || m->total_cycles < max_tstates) {
    const int pc = m->PC & 0xFFFF;
    if (pc == 0x0000) {
      run.finished = true;
      break;
    }
    if (pc == 0x0005 || pc == 0xBF00) {
      if (m->C == 2) run.output += static_cast<char>(m->E);
      if (m->C == 9)
        for (int a = m->D * 256 + m->E; m->ram[a & 0xFFFF] != '$'; ++a)
          run.output += static_cast<char>(m->ram[a & 0xFFFF]);
      m->PC = m->ram[m->SP] + m->ram[(m->SP + 1) & 0xFFFF] * 256;
      m->SP = (m->SP + 2) & 0xFFFF;
      continue;
    }
    m->i8080_do_opcodes(56448);
  }
  run.tstates = m->total_cycles;
  return run;
}

}  // namespace zemtar
