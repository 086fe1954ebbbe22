// The browser's entry to the same workload; the test harness times the call.
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "exm_run.h"

extern "C" EMSCRIPTEN_KEEPALIVE double zemtar_exm(const uint8_t* program, int size,
                                                  double max_tstates) {
  const zemtar::ExmRun run =
      zemtar::run_exm(program, static_cast<size_t>(size), static_cast<uint64_t>(max_tstates));
  return static_cast<double>(run.tstates);
}
