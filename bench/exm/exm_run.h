// 8080EXM as a speed workload, the same code natively, in zemtar_bench and in the browser: the
// program at 0x0100, the BDOS entry and the end trapped between frame-sized runs.
#pragma once

#include <cstdint>
#include <string>

namespace zemtar {

struct ExmRun {
  uint64_t tstates = 0;
  bool finished = false;
  std::string output;
};

// Runs the program until it ends or has spent max_tstates (0: no limit).
ExmRun run_exm(const uint8_t* program, size_t size, uint64_t max_tstates);

}  // namespace zemtar
