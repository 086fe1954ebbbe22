// The browser's entry to the same workload; the test harness times the call.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "exm_run.h"

namespace {
std::string last_output;
}

extern "C" EMSCRIPTEN_KEEPALIVE double zemtar_exm(const uint8_t* program, int size,
                                                  double max_tstates) {
  zemtar::ExmRun run =
      zemtar::run_exm(program, static_cast<size_t>(size), static_cast<uint64_t>(max_tstates));
  last_output = std::move(run.output);
  return static_cast<double>(run.tstates);
}

// What the last run printed on the console (NULs included), so that the browser tests can
// check the core's results as well as its speed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zemtar_exm_output() {
  return last_output.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int zemtar_exm_output_size() {
  return static_cast<int>(last_output.size());
}
