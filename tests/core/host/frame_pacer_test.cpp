// The frame clock: frames run and pictures drawn for each speed and clock, catch-up after a
// gap, the typist before every frame, and the debugger's stop.
#include "core/host/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/emulator/emulator.h"
#include "core/host/text_typer.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::Bytes;

constexpr int64_t kMs = 1'000'000;

struct Started {
  explicit Started(const Bytes& rom = testing::video_loop_rom()) {
    emu.set_rom_path(dir.write("bios.dat", rom));
    emu.start();
  }
  testing::TempDir dir;
  NullFrontend frontend;
  Emulator emu{&frontend};
};

// A clock that moves on by one millisecond each time it is read: a frame takes about that.
struct SteppingClock {
  int64_t now = 0;
  FramePacer::Clock clock() {
    return [this] { return now += kMs; };
  }
};

struct Row {
  const char* name;
  int speed;
  bool steady;                  // tick() per entry; else advance(elapsed ms)
  std::vector<int> elapsed_ms;  // one call each
  uint64_t frames;
  int draws;
};
void PrintTo(const Row& r, std::ostream* os) {
  *os << r.name;
}

class PacerTable : public ::testing::TestWithParam<Row> {};

TEST_P(PacerTable, RunsTheFramesAndDrawsOfItsSpeed) {
  const Row& row = GetParam();
  Started s;
  FramePacer pacer;
  ASSERT_TRUE(pacer.set_speed(row.speed));
  const uint64_t frames = s.emu.frames_run();
  const int pictures = s.frontend.presented;
  uint64_t reported = 0;
  int drew = 0;
  for (const int ms : row.elapsed_ms) {
    const FramePacer::Result r = row.steady ? pacer.tick(s.emu) : pacer.advance(s.emu, ms * kMs);
    reported += r.frames;
    drew += r.drew;
  }
  EXPECT_EQ(s.emu.frames_run() - frames, row.frames);
  EXPECT_EQ(reported, row.frames);
  EXPECT_EQ(s.frontend.presented - pictures, row.draws);
  EXPECT_EQ(drew, row.draws);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, PacerTable,
    ::testing::Values(
        // A steady timer: every tick is one tick's worth, the last frame drawn.
        Row{"Timer50", 50, true, {40, 40}, 2, 2}, Row{"Timer100", 100, true, {20, 20, 20}, 3, 3},
        Row{"Timer200", 200, true, {20}, 2, 1}, Row{"Timer400", 400, true, {20, 20}, 8, 2},
        // A free-running clock: wall time owes ticks; what is left over carries to the next call.
        Row{"HalfATickRunsNothing", 100, false, {10}, 0, 0},
        Row{"TwoHalvesRunOne", 100, false, {10, 10}, 1, 1},
        Row{"RefreshRateClock", 100, false, {17, 17, 17, 17, 17, 17}, 5, 5},
        Row{"SlowFrameRunsTwoDrawsOne", 100, false, {50}, 2, 1},
        Row{"LeftOverCarries", 100, false, {50, 10}, 3, 2},
        Row{"Advance200", 200, false, {20, 20}, 4, 2}, Row{"Advance400", 400, false, {30}, 4, 1},
        Row{"Advance50", 50, false, {20, 20, 30}, 1, 1},
        // After a gap: at most four ticks, and the rest is forgotten.
        Row{"GapCatchesUpFourTicks", 100, false, {1000}, 4, 1},
        Row{"GapForgetsTheRest", 100, false, {1000, 10}, 4, 1},
        Row{"GapAt400", 400, false, {1000}, 16, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, RefusesASpeedItDoesNotHave) {
  FramePacer pacer;
  EXPECT_FALSE(pacer.set_speed(300));
  EXPECT_EQ(pacer.speed(), 100);
}

TEST(FramePacer, TimerIntervalFollowsTheSpeedAndThePause) {
  Started s;
  FramePacer pacer;
  const struct {
    int speed, running, paused;
  } rows[] = {{50, 40, 40}, {100, 20, 20}, {200, 20, 20}, {400, 20, 20}, {0, 0, 20}};
  for (const auto& row : rows) {
    pacer.set_speed(row.speed);
    s.emu.set_paused(false);
    EXPECT_EQ(pacer.interval_ms(s.emu), row.running) << row.speed;
    s.emu.set_paused(true);
    EXPECT_EQ(pacer.interval_ms(s.emu), row.paused) << row.speed;
  }
}

TEST(FramePacer, PausedMachineRunsAndDrawsNothingAtAnySpeed) {
  Started s;
  FramePacer pacer;
  s.emu.set_paused(true);
  for (const int speed : FramePacer::kSpeeds) {
    pacer.set_speed(speed);
    const uint64_t cycles = s.emu.total_cycles();
    const FramePacer::Result a = pacer.tick(s.emu);
    const FramePacer::Result b = pacer.advance(s.emu, 100 * kMs);
    EXPECT_EQ(a.frames + b.frames, 0) << speed;
    EXPECT_EQ(s.emu.total_cycles(), cycles) << speed;
  }
}

TEST(FramePacer, UnlimitedRunsForItsShareOfARefreshAndDrawsOnceARefresh) {
  Started s;
  SteppingClock clock;
  FramePacer pacer(clock.clock());
  pacer.set_speed(FramePacer::kUnlimited);
  // A steady timer ticking back to back: a quarter of a 16 ms refresh of frames a tick.
  int draws = 0, frames = 0;
  const int64_t start = clock.now;
  const int pictures = s.frontend.presented;
  for (int i = 0; i < 40; ++i) {
    const FramePacer::Result r = pacer.tick(s.emu, 16 * kMs);
    EXPECT_GE(r.frames, 3);
    frames += r.frames;
    draws += r.drew;
  }
  const int64_t refreshes = (clock.now - start) / (16 * kMs);
  EXPECT_LE(draws, refreshes + 1);
  EXPECT_GE(draws, refreshes / 2);
  EXPECT_EQ(s.frontend.presented - pictures, draws);
  EXPECT_GT(frames, 4 * draws);
  // Animation frames, one a refresh: half a refresh of frames each, each drawn.
  const FramePacer::Result r = pacer.advance(s.emu, 16 * kMs, 16 * kMs);
  EXPECT_GE(r.frames, 6);
  EXPECT_TRUE(r.drew);
}

TEST(FramePacer, DebuggerStopEndsTheTickAndHoldsTheMachine) {
  Started s;
  FramePacer pacer;
  pacer.set_speed(400);
  s.emu.debugger().set_breakpoint(0xC00E);  // the loop's CALL
  const FramePacer::Result r = pacer.tick(s.emu);
  EXPECT_EQ(r.stop, StopReason::kBreakpoint);
  EXPECT_GE(r.frames, 1);
  EXPECT_LE(r.frames, 4);
  EXPECT_FALSE(r.drew);
  ASSERT_TRUE(s.emu.frame_interrupted());
  // Standing at the stop: no tick and no time owed moves it, and none is saved up.
  const uint64_t cycles = s.emu.total_cycles();
  EXPECT_EQ(pacer.tick(s.emu).frames, 0);
  EXPECT_EQ(pacer.advance(s.emu, 1000 * kMs).frames, 0);
  EXPECT_EQ(s.emu.total_cycles(), cycles);
  s.emu.debugger().clear_breakpoints();
  s.emu.continue_frame();
  EXPECT_EQ(pacer.advance(s.emu, 10 * kMs).frames, 0);
}

// The typist's pace is the program's keyboard reads, in frames, whatever the speed: frames
// that run in one tick each get their own turn.
TEST(FramePacer, TypistGoesBeforeEveryFrameAtItsPace) {
  struct {
    const char* name;
    Bytes rom;
    int speed;
  } rows[] = {{"reads keys, 100 %", testing::video_loop_rom(), 100},
              {"reads keys, 400 %", testing::video_loop_rom(), 400},
              {"reads nothing, 100 %", testing::rom_image({}), 100},
              {"reads nothing, 400 %", testing::rom_image({}), 400}};
  uint64_t frames_for[2] = {};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const bool reads = row.rom == testing::video_loop_rom();
    Started s(row.rom);
    TextTyper typist;
    FramePacer pacer;
    pacer.set_typist(&typist);
    pacer.set_speed(row.speed);
    typist.start(s.emu, "AB");
    const uint64_t start = s.emu.frames_run();
    int ticks = 0;
    while (typist.active() && ticks < 1000) {
      pacer.tick(s.emu);
      ++ticks;
    }
    ASSERT_FALSE(typist.active());
    const uint64_t frames = s.emu.frames_run() - start;
    // Held two frames, up one, per key, when the program scans the keys; a program that reads
    // none is waited for kMaxWaitFrames each time.
    if (reads)
      EXPECT_LT(frames, 20u);
    else
      EXPECT_GE(frames, 4u * TextTyper::kMaxWaitFrames);
    if (row.speed == 100)
      frames_for[reads] = frames;
    else
      EXPECT_NEAR(double(frames), double(frames_for[reads]), 4.0)
          << "the pace moved with the speed";
    EXPECT_EQ(uint64_t(ticks), (frames + row.speed / 100 - 1) / (row.speed / 100));
  }
}

// A picture that changes in every frame: INR M over the whole video memory, again and again.
Bytes moving_rom() {
  return testing::rom_image({
      0x31, 0x00, 0xB0,        // C000 LXI SP,B000
      0x3E, 0xFD, 0xD3, 0xC2,  // C003 MVI A,FD; OUT C2   video mode
      0x21, 0x00, 0x40,        // C007 LXI H,4000
      0x34, 0x23,              // C00A INR M; INX H
      0x7C, 0xFE, 0x80,        // C00C MOV A,H; CPI 80
      0xC2, 0x0A, 0xC0,        // C00F JNZ C00A
      0xC3, 0x07, 0xC0,        // C012 JMP C007
  });
}

// A steady timer that waits what the pacer asks after each tick, for `ms` of wall time.
struct TimerRun {
  int ticks = 0;
  uint64_t frames = 0;
  int still_ticks = 0;
};
TimerRun run_timer(Emulator& emu, FramePacer& pacer, int64_t& now, int64_t ms,
                   const std::function<void()>& each_tick = {}) {
  TimerRun run;
  for (const int64_t end = now + ms * kMs; now < end;) {
    if (each_tick) each_tick();
    run.still_ticks += pacer.still();
    run.frames += pacer.tick(emu).frames;
    ++run.ticks;
    now += pacer.interval_ms(emu) * kMs;
  }
  return run;
}

// Saving power: a second after the picture last changed, ticks come half as often with twice
// the frames, so the machine still runs its frames in wall time; a moving picture, typing, the
// other speeds and a pacer without the option tick as always.
TEST(FramePacer, StillScreenTicksHalfAsOftenWithTwiceTheFrames) {
  const struct {
    const char* name;
    Bytes rom;
    int speed;
    bool save_power;
    bool typing;
    uint64_t frames;  // in 3 s
    bool fewer_ticks;
  } rows[] = {
      {"Off", testing::rom_image({}), 100, false, false, 150, false},
      {"StillAt100", testing::rom_image({}), 100, true, false, 150, true},
      {"StillAt400", testing::rom_image({}), 400, true, false, 600, true},
      {"StillAt50", testing::rom_image({}), 50, true, false, 75, false},
      {"MovingPicture", moving_rom(), 100, true, false, 150, false},
      {"Typing", testing::rom_image({}), 100, true, true, 150, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Started s(row.rom);
    int64_t now = 0;
    FramePacer pacer([&now] { return now; });
    TextTyper typist;
    pacer.set_typist(&typist);
    pacer.set_speed(row.speed);
    pacer.set_save_power_when_still(row.save_power);
    // The program reads no keys: each of these waits its limit, longer than the run.
    if (row.typing) typist.start(s.emu, std::string(200, 'A'));
    const TimerRun run = run_timer(s.emu, pacer, now, 3000);
    EXPECT_NEAR(double(run.frames), double(row.frames), row.speed / 50.0);
    const int ticks = int(row.frames / uint64_t(std::max(1, row.speed / 100)));
    if (row.fewer_ticks) {
      // Still after a second and a little: the last 1.6 s or so at half the ticks.
      EXPECT_LT(run.ticks, ticks * 3 / 4);
      EXPECT_GT(run.still_ticks, ticks / 5);
    } else {
      EXPECT_NEAR(run.ticks, ticks, 1);
      EXPECT_EQ(run.still_ticks, 0);
    }
  }
}

// A cursor that blinks (a change every 15 frames) is still enough; each change still gets
// the tick after it at 20 ms. Changes every 10 frames are not.
TEST(FramePacer, RareChangesStaySavingAndEachWakesOneTick) {
  for (const int every : {15, 10}) {
    SCOPED_TRACE(every);
    Started s(testing::rom_image({}));
    int64_t now = 0;
    FramePacer pacer([&now] { return now; });
    pacer.set_save_power_when_still(true);
    auto& m = s.emu.machine_for_testing();
    uint64_t last_blink = 0;
    bool woke_after_each = true;
    bool was_blink = false;
    const TimerRun run = run_timer(s.emu, pacer, now, 4000, [&] {
      if (was_blink && pacer.still()) woke_after_each = false;
      was_blink = false;
      if (s.emu.frames_run() - last_blink >= uint64_t(every)) {
        m.vram[0] ^= 0xFF;
        last_blink = s.emu.frames_run();
        was_blink = true;
      }
    });
    EXPECT_NEAR(double(run.frames), 200, 2);
    EXPECT_TRUE(woke_after_each);
    if (every == 15)
      EXPECT_LT(run.ticks, 170);
    else
      EXPECT_EQ(run.still_ticks, 0);
  }
}

TEST(FramePacer, WakeReturnsToOneTicksFramesAtOnceUntilStillAgain) {
  Started s(testing::rom_image({}));
  int64_t now = 0;
  FramePacer pacer([&now] { return now; });
  pacer.set_save_power_when_still(true);
  run_timer(s.emu, pacer, now, 1500);
  ASSERT_TRUE(pacer.still());
  EXPECT_EQ(pacer.interval_ms(s.emu), 40);
  EXPECT_EQ(pacer.tick(s.emu).frames, 2);
  pacer.wake();
  EXPECT_FALSE(pacer.still());
  EXPECT_EQ(pacer.interval_ms(s.emu), 20);
  EXPECT_EQ(pacer.tick(s.emu).frames, 1);
  // Woken every tick (a key held): never still.
  EXPECT_EQ(run_timer(s.emu, pacer, now, 2000, [&] { pacer.wake(); }).still_ticks, 0);
  // Left alone: still a second later, not before.
  const TimerRun run = run_timer(s.emu, pacer, now, 990);
  EXPECT_EQ(run.still_ticks, 0);
  run_timer(s.emu, pacer, now, 60);
  EXPECT_TRUE(pacer.still());
  // A change of speed wakes too.
  pacer.set_speed(200);
  EXPECT_FALSE(pacer.still());
}

}  // namespace
}  // namespace zemtar

namespace zemtar {
namespace {

// A recording plays through the pacer two recorded ticks a tick at 200 %, the typist left
// alone, and ends where the recorded run ended.
TEST(FramePacerPlayback, PlaysTheRecordedTicksAtTheSpeed) {
  Started a, b;
  a.emu.time().start_recording();
  for (int i = 0; i < 10; ++i) {
    if (i == 3) a.emu.key_down('A');
    a.emu.run_frame();
  }
  const std::vector<uint8_t> file = a.emu.time().finish_recording();
  b.emu.time().play_recording(file, "x.lvr");
  FramePacer pacer;
  TextTyper typist;
  typist.start(b.emu, "HELLO");
  pacer.set_typist(&typist);
  ASSERT_TRUE(pacer.set_speed(200));
  int ticks = 0;
  while (b.emu.time().playing() && ticks < 100) {
    EXPECT_EQ(pacer.tick(b.emu).frames, 2);
    ++ticks;
  }
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(typist.typed(), 0u);
  EXPECT_EQ(b.emu.total_cycles(), a.emu.total_cycles());
  EXPECT_EQ(b.emu.frames_run(), a.emu.frames_run());
  EXPECT_TRUE(std::equal(b.emu.ram().begin(), b.emu.ram().end(), a.emu.ram().begin()));
}

}  // namespace
}  // namespace zemtar
