// The machine the commands run on and what they share between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/emulator/emulator.h"
#include "core/files/gif.h"
#include "core/host/gif_capture.h"
#include "core/host/key_map.h"
#include "options.h"
#include "trace_writer.h"

namespace zemtar::headless {

// What one expectation found.
struct Outcome {
  enum class Result { kPassed, kFailed, kError };
  std::string name;
  Result result = Result::kPassed;
  std::string message;  // why it failed or could not be checked
  double seconds = 0;
};

struct Runner {
  Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Starts the machine as the command line asks, runs its commands and ends what they left
  // open; the exit status.
  int run(const CommandLine& line);

  // An error the run goes on after: "Zemtar: MESSAGE." on standard error, status 1.
  void report(const std::string& message);
  // An address or a label, or nothing with the error reported.
  std::optional<uint16_t> address_of(const std::string& text);
  // Writes the recording that --record started, if any.
  void finish_recording();
  // Ends the trace that --trace started, if any, reporting its errors.
  void end_trace();
  // Writes the GIF that --capture started, if any (capture.cpp).
  void finish_capture();
  // The name of the expectation c makes: the --name before it, else its command and place.
  std::string take_name(const Command& c);
  // Keeps an expectation's result for the reports; a failure is said on standard error, an
  // error is reported (status 1).
  void expectation(const std::string& name, Outcome::Result result, const std::string& message);

  NullFrontend frontend;
  Emulator emu{&frontend};
  KeyMap key_map;
  std::unique_ptr<TraceWriter> trace;
  std::string record_to;
  GifOptions gif_options;
  std::unique_ptr<GifWriter> gif;
  std::unique_ptr<GifCapture> capture;
  // Whether the last --frames or --step ended at a breakpoint or watch.
  bool stopped_at_condition = false;
  int status = 0;
  // Every message report() printed, for the reports.
  std::vector<std::string> errors;
  std::vector<Outcome> outcomes;
  std::string next_name;     // --name
  std::string failures_dir;  // --save-failures
  std::chrono::steady_clock::time_point command_started;
};

}  // namespace zemtar::headless
