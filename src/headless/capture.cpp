// --capture and its options: every frame tick the following commands run, into an animated
// GIF (core/files/gif.h) that is written at --capture-end, at the end of the commands, or at a
// SIGINT or SIGTERM, which ends the commands at the next frame tick.
#include <csignal>

#include "commands.h"
#include "core/base/io_error.h"
#include "runner.h"

namespace zemtar::headless {

namespace {

volatile std::sig_atomic_t stop_signal = 0;
extern "C" void on_stop_signal(int signal) {
  stop_signal = signal;
}

}  // namespace

int capture_signal() {
  return stop_signal;
}

void Runner::finish_capture() {
  capture.reset();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (!gif) return;
  const auto ended = std::move(gif);
  ended->finish();
}

void command_capture(Runner& r, const Command& c) {
  r.finish_capture();
  r.gif = std::make_unique<GifWriter>(c.text(), r.gif_options);
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
  r.capture = std::make_unique<GifCapture>(r.emu, [&r](const uint32_t* pixels) {
    try {
      r.gif->add(pixels);
    } catch (const IoError&) {
      // The file cannot be written: the capture ends, leaving nothing.
      r.capture->stop();
      r.gif.reset();
      throw;
    }
    if (stop_signal) throw CaptureInterrupted{};
  });
}

void command_capture_end(Runner& r, const Command&) {
  r.finish_capture();
}

void command_capture_scale(Runner& r, const Command& c) {
  r.gif_options.scale = static_cast<int>(c.number);
}

void command_capture_aspect(Runner& r, const Command& c) {
  r.gif_options.tv_aspect = c.text() == "tv";
}

}  // namespace zemtar::headless
