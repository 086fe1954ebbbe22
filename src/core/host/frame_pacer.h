// The front ends' frame clock: how many frames a tick of the host's clock runs at the chosen
// speed, when a picture is drawn, the typist's keys before every frame, and a stop by the
// debugger. The window's timer calls tick(); the page's animation frame calls advance().
#pragma once

#include <cstdint>
#include <functional>

#include "../debug/debugger.h"

namespace zemtar {

class Emulator;
class TextTyper;
class KeyGate;

class FramePacer {
 public:
  static constexpr int kUnlimited = 0;
  // Percent of the real machine's speed, in the order the menus show them.
  static constexpr int kSpeeds[] = {50, 100, 200, 400, kUnlimited};
  // A tick of the frame timer at normal speed and above; 50 % ticks half as often.
  static constexpr int kTickMs = 20;
  // After a gap longer than this many ticks (a hidden tab, a stalled page) the clock runs this
  // many and forgets the rest: the machine stays behind instead of racing to catch up.
  static constexpr int kMaxCatchUpTicks = 4;
  static constexpr int64_t kDefaultRefreshNs = 1'000'000'000 / 60;

  // Nanoseconds of a steady clock; tests pass their own.
  using Clock = std::function<int64_t()>;
  explicit FramePacer(Clock clock = {});

  // False, and nothing changes, for a speed not in kSpeeds.
  bool set_speed(int percent);
  int speed() const { return speed_; }
  // Put down or up before every frame; nullptr: none.
  void set_typist(TextTyper* typist) { typist_ = typist; }
  // Its held-back key changes let go before every frame (before the typist's); nullptr: none.
  void set_key_gate(KeyGate* gate) { gate_ = gate; }

  // The interval a steady timer ticks at: 40 ms at 50 %, 20 ms otherwise, 0 (back to back)
  // at Unlimited while the machine runs; a paused machine has nothing to hurry. A steady timer
  // sets it after each tick, for the gap up to the next one.
  int interval_ms(const Emulator& emu) const;

  // To save power on a still screen (the window): once nothing woke the pacer for kStillNs
  // and the picture changed in at most kRareChanges frames of it (a blinking cursor), the
  // timer ticks half as often and a tick runs twice the frames, so that the machine keeps its
  // speed. A changed picture still wakes it for the next tick. Off unless set.
  static constexpr int64_t kStillNs = 1'000'000'000;
  static constexpr int kRareChanges = 4;
  void set_save_power_when_still(bool on);
  // A key, a menu, the debugger: one tick's frames a tick from now on, until still again.
  void wake();
  // Whether ticks now run twice the frames at twice the interval.
  bool still() const { return still_; }
  // The pacer's clock, in nanoseconds.
  int64_t now() const { return clock_(); }

  struct Result {
    int frames = 0;  // frames run (none while paused)
    bool drew = false;
    StopReason stop = StopReason::kNone;  // the debugger stopped the machine in a frame
  };

  // One tick of a steady timer: 1 frame at 50 % and 100 %, 2 at 200 %, 4 at 400 %, the last
  // one drawn. Unlimited runs frames back to back for a quarter of refresh_ns, so that keys and
  // menus answer at once, and draws at most once a refresh_ns. While the debugger holds the
  // machine in a frame nothing runs.
  Result tick(Emulator& emu, int64_t refresh_ns = kDefaultRefreshNs);
  // A free-running clock (one call a display refresh): the ticks that elapsed_ns of wall time
  // owe at the speed, with catch-up after a gap, drawn once at the end. Unlimited runs frames for
  // half of refresh_ns and draws. A debugger stop forgets the time owed.
  Result advance(Emulator& emu, int64_t elapsed_ns, int64_t refresh_ns = kDefaultRefreshNs);
  // Exactly this many frames, the typist before each, the last one drawn: a clock stepped by
  // hand (the browser tests).
  Result run(Emulator& emu, int frames) {
    Result out;
    run_frames(emu, frames, true, out);
    return out;
  }

 private:
  int frames_per_tick() const { return speed_ >= 200 ? speed_ / 100 : 1; }
  int64_t tick_ns() const { return int64_t(speed_ == 50 ? 2 * kTickMs : kTickMs) * 1'000'000; }
  // Runs frames, the typist before each; the last drawn when draw_last.
  bool run_frames(Emulator& emu, int frames, bool draw_last, Result& out);
  void run_for(Emulator& emu, int64_t budget_ns, Result& out);

  // After a tick: a changed picture, typing or a stop wakes; a second without them is still.
  void note_stillness(const Emulator& emu, const Result& out);

  Clock clock_;
  TextTyper* typist_ = nullptr;
  KeyGate* gate_ = nullptr;
  bool save_power_ = false;
  bool still_ = false;
  int64_t last_wake_ns_ = 0;
  // When the picture last changed, the last kRareChanges + 1 times; the oldest at next_change_.
  int64_t changes_ns_[kRareChanges + 1];
  int next_change_ = 0;
  int speed_ = 100;
  int64_t owed_ns_ = 0;
  int64_t last_picture_ns_ = INT64_MIN / 2;
};

}  // namespace zemtar
