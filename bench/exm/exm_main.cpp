// zemtar_exm: 8080EXM's speed, natively; the browser runs the same code (exm_web.cpp).
// Usage: zemtar_exm PROGRAM [MAX_TSTATES]; prints T-states, seconds and T-states per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "exm_run.h"

// The program is read whole before the clock starts, so the time covers run_exm alone, its machine
// set-up included; a run cut off by the limit still exits with 0.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zemtar_exm PROGRAM [MAX_TSTATES]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zemtar_exm: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  // Zero means no limit; run_exm tests a limit only between calls of 56448 T-states, so the count
  // can end above it.
  const uint64_t max = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  const auto start = std::chrono::steady_clock::now();
  const zemtar::ExmRun run = zemtar::run_exm(program.data(), program.size(), max);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One JSON object on one line; uint64_t may be unsigned long, hence the cast for %llu.
  std::printf("{\"tstates\":%llu,\"seconds\":%.6f,\"rate\":%.0f,\"finished\":%s}\n",
              static_cast<unsigned long long>(run.tstates), seconds, run.tstates / seconds,
              run.finished ? "true" : "false");
  return 0;
}
