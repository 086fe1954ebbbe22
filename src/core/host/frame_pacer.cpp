/*
 * Turns the host's time into emulated frames. tick() runs a set number of frames for a steady
 * timer, while advance() saves up elapsed time and runs the ticks it owes; both end in run_frames,
 * which lets the key gate and the typist act before a frame. After a tick below Unlimited,
 * note_stillness decides whether the next one may come later and run twice the frames.
 */
#include "frame_pacer.h"

#include <algorithm>
#include <chrono>

#include "../emulator/emulator.h"
#include "key_gate.h"
#include "text_typer.h"

namespace zemtar {

namespace {

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FramePacer::FramePacer(Clock clock) : clock_(clock ? std::move(clock) : Clock(steady_now_ns)) {
  last_wake_ns_ = clock_();
  // Far enough back to count as long ago, yet halved so that now minus it does not overflow.
  std::fill(std::begin(changes_ns_), std::end(changes_ns_), INT64_MIN / 2);
}

bool FramePacer::set_speed(int percent) {
  if (std::find(std::begin(kSpeeds), std::end(kSpeeds), percent) == std::end(kSpeeds)) return false;
  speed_ = percent;
  // Time owed was measured against the old speed's tick, so it is dropped.
  owed_ns_ = 0;
  wake();
  return true;
}

int FramePacer::interval_ms(const Emulator& emu) const {
  if (speed_ == kUnlimited && !emu.paused()) return 0;
  return speed_ == 50 || still_ ? 2 * kTickMs : kTickMs;
}

void FramePacer::set_save_power_when_still(bool on) {
  save_power_ = on;
  wake();
}

void FramePacer::wake() {
  still_ = false;
  last_wake_ns_ = clock_();
}

void FramePacer::note_stillness(const Emulator& emu, const Result& out) {
  if (out.stop != StopReason::kNone || (typist_ && typist_->active()) ||
      (gate_ && gate_->waiting())) {
    wake();
    return;
  }
  const int64_t now = clock_();
  if (out.drew && !emu.drawn_rows().empty()) {
    // A ring of five times: once stored, next_change_ points at the oldest. If that is a second
    // old, at most four changes fell within the second. last_wake_ns_ is left alone, so a blinking
    // cursor costs one quick tick and not a whole new second.
    changes_ns_[next_change_] = now;
    next_change_ = (next_change_ + 1) % (kRareChanges + 1);
    still_ = false;
    return;
  }
  // 50 % ticks every 40 ms already; Unlimited runs back to back.
  if (save_power_ && speed_ != 50 && speed_ != kUnlimited)
    still_ = now - last_wake_ns_ >= kStillNs && now - changes_ns_[next_change_] >= kStillNs;
}

bool FramePacer::run_frames(Emulator& emu, int frames, bool draw_last, Result& out) {
  for (int i = 0; i < frames; ++i) {
    if (emu.time().playing()) {
      // A recording plays its own frame ticks, with its keys and its draws as they were.
      emu.time().play_tick();
      ++out.frames;
      out.drew = true;
      continue;
    }
    // The gate lets go of its held-back changes before the typist adds keys. It waits while
    // paused; the typist is called even then.
    if (gate_ && !emu.paused()) gate_->before_frame(emu);
    if (typist_) typist_->before_frame(emu);
    if (!emu.paused()) ++out.frames;
    const bool draw = draw_last && i + 1 == frames;
    out.stop = draw ? emu.run_frame() : emu.run_frame_without_draw();
    if (out.stop != StopReason::kNone) return false;
    out.drew |= draw && !emu.paused();
  }
  return true;
}

void FramePacer::run_for(Emulator& emu, int64_t budget_ns, Result& out) {
  const int64_t start = clock_();
  // At least one frame runs, even when the budget is shorter than a frame takes.
  do {
    if (!run_frames(emu, 1, false, out)) return;
  } while (clock_() - start < budget_ns && !emu.paused());
}

FramePacer::Result FramePacer::tick(Emulator& emu, int64_t refresh_ns) {
  Result out;
  // Stopped by the debugger: the machine stands at its instruction until Continue or a step.
  if (emu.frame_interrupted()) return out;
  if (speed_ != kUnlimited || emu.paused()) {
    // A still tick follows a gap of two ticks.
    run_frames(emu, frames_per_tick() * (still_ && !emu.time().playing() ? 2 : 1), true, out);
    note_stillness(emu, out);
    return out;
  }
  run_for(emu, refresh_ns / 4, out);
  if (out.stop != StopReason::kNone) return out;
  // run_for never draws, so the picture is made here, at most once a refresh however often the
  // timer calls.
  if (clock_() - last_picture_ns_ >= refresh_ns) {
    emu.draw();
    out.drew = true;
    last_picture_ns_ = clock_();
  }
  return out;
}

FramePacer::Result FramePacer::advance(Emulator& emu, int64_t elapsed_ns, int64_t refresh_ns) {
  Result out;
  if (emu.frame_interrupted()) {
    owed_ns_ = 0;
    return out;
  }
  if (speed_ == kUnlimited && !emu.paused()) {
    run_for(emu, refresh_ns / 2, out);
    if (out.stop == StopReason::kNone) {
      emu.draw();
      out.drew = true;
    }
    return out;
  }
  owed_ns_ += std::max<int64_t>(elapsed_ns, 0);
  // At 100 % a tick is 20 ms, so 50 ms owed give 2 ticks and leave 10 ms for the next call. Above
  // four ticks the remainder is forgotten too.
  int64_t ticks = owed_ns_ / tick_ns();
  if (ticks > kMaxCatchUpTicks) {
    ticks = kMaxCatchUpTicks;
    owed_ns_ = 0;
  } else {
    owed_ns_ -= ticks * tick_ns();
  }
  if (ticks > 0 && !run_frames(emu, static_cast<int>(ticks) * frames_per_tick(), true, out))
    owed_ns_ = 0;
  return out;
}

}  // namespace zemtar
