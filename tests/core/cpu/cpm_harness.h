// Runs a CP/M test program on the interpreter: the program at 0x0100, the BDOS console calls
// trapped at 0x0005, the end at 0x0000; the machine stays in all-RAM mode throughout.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/cpu/cpu_fixture.h"

namespace zemtar {

struct CpmRun {
  std::string output;
  uint64_t instructions = 0;
  uint64_t tstates = 0;
  uint64_t bdos_calls = 0;
};

inline std::string cpu_tests_dir() {
  return std::string(ZEMTAR_SHARED_DIR) + "/cpu_tests/";
}

inline bool read_whole_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// One instruction per call (a budget of 1 runs exactly one), so the harness sees every PC.
// T-states are what the runs spent; the BDOS handling itself spends none. A faulty core can
// loop for ever, so the run also ends after max_instructions or a megabyte of output.
inline CpmRun run_cpm(const std::string& program, uint64_t max_instructions) {
  auto m = make_bare_machine();
  for (size_t i = 0; i < program.size(); ++i) m->ram[0x0100 + i] = static_cast<uint8_t>(program[i]);
  const uint8_t jmp_0[] = {0xC3, 0x00, 0x00};
  const uint8_t jmp_bdos[] = {0xC3, 0x00, 0xBF};  // programs take the top of memory from 0x0006
  for (int i = 0; i < 3; ++i) {
    m->ram[0x0000 + i] = jmp_0[i];
    m->ram[0x0005 + i] = jmp_bdos[i];
  }
  m->SP = 0xBEFE;  // 0x0000 pushed as the return address
  m->PC = 0x0100;

  CpmRun run;
  while (run.instructions < max_instructions && run.output.size() < (1u << 20)) {
    const int pc = m->PC & 0xFFFF;
    if (pc == 0x0000) break;
    if (pc == 0x0005) {
      if (m->C == 2) run.output += static_cast<char>(m->E);
      if (m->C == 9)
        for (int a = m->D * 256 + m->E; m->ram[a & 0xFFFF] != '$'; ++a)
          run.output += static_cast<char>(m->ram[a & 0xFFFF]);
      m->PC = m->ram[m->SP] + m->ram[(m->SP + 1) & 0xFFFF] * 256;
      m->SP = (m->SP + 2) & 0xFFFF;
      ++run.bdos_calls;
      continue;
    }
    m->i8080_do_opcodes(1);
    ++run.instructions;
  }
  run.tstates = m->total_cycles;
  return run;
}

inline std::string totals_line(const CpmRun& run) {
  return "*** totals: " + std::to_string(run.instructions) + " instructions, " +
         std::to_string(run.tstates) + " T-states (BDOS calls: " + std::to_string(run.bdos_calls) +
         ", not counted)";
}

// Runs NAME.COM and compares with expected/NAME.txt: the program's output, then a newline
// that the reference harness adds, then the totals line.
inline void check_exerciser(const std::string& name) {
  std::string program, expected;
  if (!read_whole_file(cpu_tests_dir() + name + ".COM", program) ||
      !read_whole_file(cpu_tests_dir() + "expected/" + name + ".txt", expected))
    GTEST_SKIP() << "no " << name << " in " << cpu_tests_dir() << " (shared test data missing)";
  const size_t totals = expected.rfind("\n*** totals:");
  ASSERT_NE(totals, std::string::npos) << "no totals line in expected/" << name << ".txt";
  const uint64_t expected_instructions = std::stoull(expected.substr(totals + 13));

  const CpmRun run = run_cpm(program, expected_instructions + expected_instructions / 8 + 1000);
  EXPECT_EQ(run.output, expected.substr(0, totals));
  EXPECT_EQ(totals_line(run) + "\n", expected.substr(totals + 1));
}

}  // namespace zemtar
