/*
 * Takes a parsed command line from the machine's start to the exit status. Commands run in order
 * on one shared Runner and leave their results, errors and open outputs in it. An IoError from a
 * command is reported and the next command still runs, while an interrupted capture ends the loop.
 * What is still open is then finished before the reports are written, so that errors met there
 * appear in them.
 */
#include "runner.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "commands.h"
#include "core/base/io_error.h"
#include "core/base/paths.h"
#include "output.h"
#include "reports.h"

namespace zemtar::headless {

Runner::Runner() = default;

void Runner::report(const std::string& message) {
  std::fprintf(stderr, "Zemtar: %s.\n", message.c_str());
  errors.push_back(message);
  status = 1;
}

// A given name is used up by the first expectation that takes it. Otherwise the name is built from
// the words and the place: option X with argument a, third on the command line, gives "X a
// (command 3)".
std::string Runner::take_name(const Command& c) {
  if (!next_name.empty()) return std::exchange(next_name, std::string());
  std::string name = c.option->name;
  for (const std::string& word : c.args) name += " " + word;
  return name + " (" + (c.where.empty() ? "command " + std::to_string(c.position) : c.where) + ")";
}

void Runner::expectation(const std::string& name, Outcome::Result result,
                         const std::string& message) {
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - command_started;
  outcomes.push_back({name, result, message, took.count()});
  // A failed expectation leaves status alone; run() looks for failures at the end, so that an
  // error's status wins over them.
  if (result == Outcome::Result::kFailed)
    std::fprintf(stderr, "zemtar-headless: %s: %s\n", name.c_str(), message.c_str());
  else if (result == Outcome::Result::kError) {
    // Reported as every error is, but kept with the expectation rather than the run's.
    std::fprintf(stderr, "Zemtar: %s.\n", message.c_str());
    status = 1;
  }
}

std::optional<uint16_t> Runner::address_of(const std::string& text) {
  const auto a = parse_address(text, &emu.symbols());
  if (!a) report("unknown address " + text);
  return a;
}

void Runner::finish_recording() {
  if (record_to.empty()) return;
  // Emptied before the save, so a save that throws is not tried again when run() calls this at the
  // end. The clear() is needed because a moved-from string may hold anything.
  const std::string path = std::move(record_to);
  record_to.clear();
  emu.time().save_recording(path);
}

void Runner::end_trace() {
  if (!trace) return;
  // Detached before the writer is closed and destroyed, so the debugger is not left with a pointer
  // to it.
  emu.debugger().set_trace(nullptr);
  auto ended = std::move(trace);
  try {
    ended->close();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }
}

int Runner::run(const CommandLine& line) {
  if (!line.keymap.empty()) {
    try {
      key_map = load_key_map(line.keymap, data_dir());
    } catch (const IoError& e) {
      report(e.message_with_path());
      // Here status is already 1, set by report(); the machine has not been started and no report
      // is written.
      return status;
    }
  }
  if (!line.rom.empty()) emu.set_rom_path(line.rom);
  try {
    emu.start();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }
  try {
    emu.load_rom_symbols();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }

  // Nothing but a screenshot looks at the picture: frames draw only when one asks.
  emu.set_draw_on_demand(true);
  // Going back needs a history; without a --history of their own they keep the default one.
  const auto has = [&](CommandFn fn) {
    // Compares the functions, not the option names, so any spelling of an option counts.
    return std::any_of(line.commands.begin(), line.commands.end(),
                       [&](const Command& c) { return c.option->run == fn; });
  };
  if ((has(command_rewind) || has(command_step_back)) && !has(command_history))
    emu.time().enable_history();

  failures_dir = line.failures_dir;
  const auto started = std::chrono::steady_clock::now();
  // Catches IoError alone: CaptureInterrupted must pass through to the loop below to end it. The
  // clock restarts for each command because expectation() measures from it.
  auto run_one = [&](CommandFn fn, const Command& c) {
    command_started = std::chrono::steady_clock::now();
    try {
      fn(*this, c);
    } catch (const IoError& e) {
      report(e.message_with_path());
    }
  };
  if (!line.file.empty()) {
    // Built by hand, so its option stays null; just the path is filled in.
    Command load;
    load.args = {line.file};
    run_one(command_load, load);
  }
  // A signal during a capture ends the commands at a frame tick's end (capture.cpp).
  bool interrupted = false;
  try {
    for (const Command& c : line.commands) run_one(c.option->run, c);
  } catch (const CaptureInterrupted&) {
    interrupted = true;
  }
  try {
    if (interrupted && gif)
      std::fprintf(stderr, "zemtar-headless: stopped by a signal; %s holds %llu frame tick(s)\n",
                   gif->path().c_str(), static_cast<unsigned long long>(gif->pictures()));
    finish_capture();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }
  // Each ending has its own try, so one that fails doesn't keep the next from running.
  try {
    finish_recording();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }
  end_trace();
  const bool failed = std::any_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) {
    return o.result == Outcome::Result::kFailed;
  });
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  // Every report from the same results, the ones that could not be written said.
  const RunResults results{line.suite, outcomes, errors, took.count()};
  // The results refer to errors rather than copy it, so a report that can't be written is listed
  // in the reports after it.
  for (const Report& report_to : line.reports) {
    const std::string text =
        report_to.format == "junit" ? junit_report(results) : tap_report(results);
    try {
      write_file(report_to.path, text.data(), text.size());
    } catch (const IoError& e) {
      report(e.message_with_path());
    }
  }
  // The shell's convention for a signal: SIGINT, 2, gives 130, whatever else went wrong.
  if (interrupted) return 128 + capture_signal();
  // A status already set stays, then a failure gives 4, then a stop at a condition 3.
  if (status == 0 && failed) status = 4;
  if (status == 0 && stopped_at_condition) status = 3;
  return status;
}

}  // namespace zemtar::headless
