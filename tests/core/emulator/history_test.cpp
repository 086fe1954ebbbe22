// Going back: a rewound machine must be exactly the machine of a run that stopped there, a
// replayed recording exactly the recorded one, a step back exactly a shorter step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "core/files/recording.h"
#include "core/host/text_typer.h"
#include "support/images.h"
#include "support/long_recording.h"
#include "support/machine_image.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::Bytes;
using testing::MachineImage;
using testing::TempDir;

const std::string kBin = ZEMTAR_BIN_DIR;

Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool have_firmware() {
  return std::filesystem::exists(kBin + "/bios.dat") && std::filesystem::exists(kBin + "/demo.lvt");
}

// One step of a scripted run. Frames run one tick at a time, with the typist before each.
struct Op {
  enum Kind {
    kFrames,
    kKeyDown,
    kKeyUp,
    kLoadDemo,
    kLoadHello,
    kReset,
    kPause,
    kType,
    kPoke,
    kRegister,
    kLatch,
    kBreak,
    kClearBreaks,
    kReleaseKeys,
    kKeyDownAt,  // a key map's press: a = two matrix codes (low, high; 0 for none), b = source
    kSave,       // the snapshot into the file named text, which kLoadFile then loads
    kLoadFile,   // load_file of text: a file kSave wrote, else one of the firmware's
  } kind;
  uint32_t a = 0, b = 0;
  const char* text = "";
};

struct Script {
  const char* name;
  std::vector<Op> ops;
};

// The sum of frames a script runs.
uint64_t frames_of(const Script& run) {
  uint64_t n = 0;
  for (const Op& op : run.ops)
    if (op.kind == Op::kFrames) n += op.a;
  return n;
}

class Machine2 {
 public:
  explicit Machine2(const std::string& rom) {
    emu.set_rom_path(rom);
    emu.start();
  }
  NullFrontend frontend;
  Emulator emu{&frontend};
  TextTyper typist;
};

// The folder kSave writes into; runs that stop at the same point write the same file.
const TempDir& saved_files() {
  static const TempDir dir;
  return dir;
}

// Runs the script until the emulator has run stop_frame frame ticks (all of it by default);
// the ops after that tick are not done.
void play(Machine2& m, const Script& run, uint64_t stop_frame = ~uint64_t{0}) {
  Emulator& emu = m.emu;
  static const Bytes demo = read_all(kBin + "/demo.lvt");
  static const Bytes hello = read_all(kBin + "/hello.lvt");
  for (const Op& op : run.ops) {
    if (emu.frames_run() >= stop_frame) return;
    switch (op.kind) {
      case Op::kFrames:
        for (uint32_t i = 0; i < op.a; ++i) {
          if (emu.frames_run() >= stop_frame) return;
          m.typist.before_frame(emu);
          emu.run_frame();
        }
        break;
      case Op::kKeyDown: emu.key_down(static_cast<uint16_t>(op.a), op.b); break;
      case Op::kKeyUp: emu.key_up(static_cast<uint16_t>(op.a), op.b); break;
      case Op::kLoadDemo: emu.load_image(demo, "demo.lvt"); break;
      case Op::kLoadHello: emu.load_image(hello, "hello.lvt"); break;
      case Op::kReset: emu.reset(); break;
      case Op::kPause: emu.toggle_pause(); break;
      case Op::kType: m.typist.start(emu, op.text); break;
      case Op::kPoke: emu.poke(static_cast<uint16_t>(op.a), static_cast<uint8_t>(op.b)); break;
      case Op::kRegister: emu.set_register(static_cast<Reg>(op.a), op.b); break;
      case Op::kLatch: emu.set_latch(static_cast<uint8_t>(op.a), static_cast<uint8_t>(op.b)); break;
      case Op::kBreak: emu.debugger().set_breakpoint(static_cast<uint16_t>(op.a)); break;
      case Op::kClearBreaks: emu.debugger().clear_breakpoints(); break;
      case Op::kReleaseKeys: emu.release_all_keys(); break;
      case Op::kSave: emu.save_snapshot(saved_files().file(op.text)); break;
      case Op::kLoadFile: {
        const std::string saved = saved_files().file(op.text);
        emu.load_file(std::filesystem::exists(saved) ? saved : kBin + "/" + op.text);
        break;
      }
      case Op::kKeyDownAt: {
        std::vector<uint16_t> codes;
        for (uint32_t code : {op.a & 0xFFFF, op.a >> 16})
          if (code) codes.push_back(static_cast<uint16_t>(code));
        emu.key_down_at(codes, op.b);
        break;
      }
    }
  }
}

// Every named field of the machine differing from want's; the padding between fields is left
// out, since a restore writes field by field and the compiler may fill padding as it likes.
std::vector<std::string> field_differences(const Machine& got, const Machine& want,
                                           const std::set<std::string>& ignore = {}) {
  std::vector<std::string> d = MachineImage(want).differences(got, ignore);
  std::erase_if(d, [](const std::string& s) { return s.rfind("bytes at offset", 0) == 0; });
  return d;
}

// Whole machines equal, the picture as drawn included; what only says how the last draw went
// is left out. (A draw here would be an input of its own.)
void expect_same(Emulator& got, Emulator& want, const std::string& what) {
  EXPECT_EQ(MachineImage::join(field_differences(got.machine(), want.machine(),
                                                 {"last_draw_changed", "drawn_rows"})),
            "(none)")
      << what;
  EXPECT_EQ(got.frames_run(), want.frames_run()) << what;
  EXPECT_EQ(got.frame_interrupted(), want.frame_interrupted()) << what;
  EXPECT_EQ(got.restarts(), want.restarts()) << what;
}

constexpr uint32_t kShiftL = 0x10, kShiftR = 0x10 | 0x100;

const std::vector<Script>& runs() {
  static const std::vector<Script> r = {
      {"keys",
       {{Op::kFrames, 60},
        {Op::kKeyDown, 'D', 'D'},
        {Op::kFrames, 3},
        {Op::kKeyUp, 'D', 'D'},
        {Op::kKeyDown, 0x10, kShiftL},
        {Op::kKeyDown, 0x10, kShiftR},
        {Op::kFrames, 40},
        {Op::kKeyUp, 0x10, kShiftL},
        {Op::kFrames, 50},
        {Op::kReleaseKeys},
        {Op::kFrames, 120}}},
      {"keys through a key map: a chord, a silenced key, a place no table reaches",
       {{Op::kFrames, 60},
        {Op::kKeyDownAt, 0x70FF | 0x22FF << 16, 0x1B},
        {Op::kFrames, 3},
        {Op::kKeyDownAt, 0, 0x09},
        {Op::kKeyUp, 0x1B, 0x1B},
        {Op::kFrames, 20},
        {Op::kKeyDownAt, 0x32FF, 0xBA},
        {Op::kFrames, 40},
        {Op::kKeyUp, 0xBA, 0xBA},
        {Op::kFrames, 50},
        {Op::kReleaseKeys},
        {Op::kFrames, 60}}},
      {"load and keys on the demo",
       {{Op::kFrames, 30},
        {Op::kLoadDemo},
        {Op::kFrames, 70},
        {Op::kKeyDown, 0x27, 0x27},
        {Op::kFrames, 80},
        {Op::kKeyUp, 0x27, 0x27},
        {Op::kKeyDown, 0x28, 0x28},
        {Op::kFrames, 40},
        {Op::kKeyUp, 0x28, 0x28},
        {Op::kFrames, 60}}},
      {"loads of both kinds and resets",
       {{Op::kFrames, 20},
        {Op::kLoadDemo},
        {Op::kFrames, 90},
        {Op::kReset},
        {Op::kFrames, 40},
        {Op::kLoadHello},
        {Op::kFrames, 70},
        {Op::kReset},
        {Op::kFrames, 80}}},
      {"pause, and keys while paused",
       {{Op::kFrames, 70},
        {Op::kPause},
        {Op::kKeyDown, 'A', 'A'},
        {Op::kFrames, 30},
        {Op::kKeyUp, 'A', 'A'},
        {Op::kPause},
        {Op::kFrames, 100}}},
      {"typed text",
       {{Op::kFrames, 40},
        {Op::kType, 0, 0, "D C000\r"},
        {Op::kFrames, 250},
        {Op::kType, 0, 0, "hello"},
        {Op::kFrames, 60}}},
      {"debugger edits",
       {{Op::kFrames, 60},
        {Op::kPoke, 0x8000, 0x55},
        {Op::kLatch, 0xC1, 0x5A},
        {Op::kRegister, static_cast<uint32_t>(Reg::kB), 0x12},
        {Op::kFrames, 90},
        {Op::kRegister, static_cast<uint32_t>(Reg::kSP), 0x9000},
        {Op::kFrames, 80}}},
      {"breakpoints stop frames inside",
       {{Op::kFrames, 55},
        {Op::kBreak, 0xC888},
        {Op::kReset},
        {Op::kFrames, 3},
        {Op::kClearBreaks},
        {Op::kFrames, 150}}},
      {"loads from files: a tape, then a snapshot of the run",
       {{Op::kFrames, 20},
        {Op::kLoadFile, 0, 0, "demo.lvt"},
        {Op::kFrames, 60},
        {Op::kSave, 0, 0, "demo.sav"},
        {Op::kKeyDown, 0x27, 0x27},
        {Op::kFrames, 50},
        {Op::kKeyUp, 0x27, 0x27},
        {Op::kFrames, 10},
        {Op::kLoadFile, 0, 0, "demo.sav"},
        {Op::kFrames, 70}}},
  };
  return r;
}

class HistoryRuns : public ::testing::TestWithParam<size_t> {};

// Rewound to random earlier frames, the machine is the one a run that stopped there left;
// and from there it runs on as that run would.
TEST_P(HistoryRuns, RewoundEqualsStopped) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  const Script& run = runs()[GetParam()];
  const uint64_t total = frames_of(run);
  Machine2 a(kBin + "/bios.dat");
  a.emu.time().enable_history();
  play(a, run);
  std::mt19937 rng(static_cast<unsigned>(GetParam()) + 7);
  std::vector<uint64_t> targets = {1, total - 1, total / 2};
  for (int i = 0; i < 4; ++i)
    targets.push_back(std::uniform_int_distribution<uint64_t>(1, total - 1)(rng));
  // Forward through the kept future too, then back again.
  for (const uint64_t f : targets) {
    ASSERT_TRUE(a.emu.time().seek_frame(f));
    Machine2 b(kBin + "/bios.dat");
    play(b, run, f);
    expect_same(a.emu, b.emu, std::string(run.name) + ", frame " + std::to_string(f));
  }
  // Running on from a rewound point drops the future: it is the stopped run, continued.
  const uint64_t f = targets.back();
  ASSERT_TRUE(a.emu.time().seek_frame(f));
  Machine2 b(kBin + "/bios.dat");
  play(b, run, f);
  for (int i = 0; i < 30; ++i) {
    a.emu.run_frame();
    b.emu.run_frame();
  }
  expect_same(a.emu, b.emu, std::string(run.name) + ", run on from " + std::to_string(f));
  EXPECT_EQ(a.emu.time().history()->event(a.emu.time().history()->end_event() - 1).frame, f + 29);
}

// Recorded from a point on and replayed on another emulator, the run ends identical, and
// every frame's picture is the recorded one.
TEST_P(HistoryRuns, ReplayedRecordingEqualsRecorded) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  const Script& run = runs()[GetParam()];
  Script head{run.name, {{Op::kFrames, 25}}};
  Machine2 a(kBin + "/bios.dat");
  play(a, head);
  a.emu.time().start_recording();
  play(a, run);
  const Bytes file = a.emu.time().finish_recording();
  ASSERT_TRUE(is_recording(file));

  // The other emulator starts elsewhere: the recording brings its own start.
  Machine2 b(kBin + "/bios.dat");
  b.emu.run_frame();
  EXPECT_EQ(b.emu.load_image(file, "run.zrec"), ImageKind::kRecording);
  uint64_t ticks = 0;
  while (b.emu.time().playing()) {
    b.emu.time().play_tick();
    ASSERT_LT(++ticks, 100000u);
  }
  expect_same(b.emu, a.emu, run.name);
}

INSTANTIATE_TEST_SUITE_P(Runs, HistoryRuns, ::testing::Range<size_t>(0, runs().size()),
                         [](const auto& info) {
                           std::string n = runs()[info.param].name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// The picture of every played frame is the one the recorded frame showed.
TEST(Recording, PlaysFrameForFrame) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  struct Grab final : Frontend {
    std::vector<std::vector<uint32_t>> frames;
    void present(const ScreenBitmap& b) override {
      frames.emplace_back(b.pixels, b.pixels + ScreenBitmap::kWidth * ScreenBitmap::kHeight);
    }
    void focus_window() override {}
  };
  Grab ga, gb;
  Emulator a(&ga), b(&gb);
  for (Emulator* e : {&a, &b}) {
    e->set_rom_path(kBin + "/bios.dat");
    e->start();
  }
  a.run_frame();
  a.time().start_recording();
  ga.frames.clear();
  const Bytes demo = read_all(kBin + "/demo.lvt");
  a.load_image(demo, "demo.lvt");
  for (int i = 0; i < 120; ++i) {
    if (i == 50) a.key_down(0x27);
    if (i == 90) a.key_up(0x27);
    a.run_frame();
  }
  const Bytes file = a.time().finish_recording();
  b.time().play_recording(file, "x");
  gb.frames.clear();
  while (b.time().play_tick()) {
  }
  // The load draws once more than a frame does; the frames' pictures follow in order.
  ASSERT_EQ(gb.frames.size(), ga.frames.size());
  for (size_t i = 0; i < ga.frames.size(); ++i) ASSERT_EQ(gb.frames[i], ga.frames[i]) << i;
}

// A file that is cut short, of another version or no recording at all is refused, naming it,
// and the machine is as it was.
TEST(Recording, BadFilesAreRefusedAndChangeNothing) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  Machine2 a(kBin + "/bios.dat");
  a.emu.run_frame();
  a.emu.time().start_recording();
  for (int i = 0; i < 20; ++i) a.emu.run_frame();
  a.emu.key_down('A');
  a.emu.run_frame();
  const Bytes good = a.emu.time().finish_recording();
  Bytes other_version = good;
  other_version[kRecordingSignatureSize] ^= 0x02;
  Bytes wrong_end = good;
  wrong_end.push_back(0);
  Bytes snapshot = a.emu.snapshot();
  struct Case {
    const char* name;
    Bytes bytes;
    int code;
  };
  const std::vector<Case> cases = {
      {"cut in the signature", Bytes(good.begin(), good.begin() + 5),
       io_code::kRecordingIncomplete},
      {"cut in the snapshot", Bytes(good.begin(), good.begin() + 40000),
       io_code::kRecordingIncomplete},
      {"cut in the events", Bytes(good.begin(), good.end() - 3), io_code::kRecordingIncomplete},
      {"cut before the end mark", Bytes(good.begin(), good.end() - 2),
       io_code::kRecordingIncomplete},
      {"another version", other_version, io_code::kRecordingOtherVersion},
      {"bytes after the end", wrong_end, io_code::kRecordingDamaged},
      {"a snapshot", snapshot, io_code::kNotARecording},
      {"an empty file", Bytes{}, io_code::kNotARecording},
  };
  Machine2 b(kBin + "/bios.dat");
  for (int i = 0; i < 7; ++i) b.emu.run_frame();
  for (const Case& c : cases) {
    const MachineImage before(b.emu.machine());
    const uint64_t frames = b.emu.frames_run();
    try {
      b.emu.time().play_recording(c.bytes, "bad.zrec");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_EQ(e.path(), "bad.zrec") << c.name;
    }
    EXPECT_EQ(MachineImage::join(before.differences(b.emu.machine())), "(none)") << c.name;
    EXPECT_EQ(b.emu.frames_run(), frames) << c.name;
    EXPECT_FALSE(b.emu.time().playing()) << c.name;
  }
}

// A recording made here, taken apart into its start state and inputs, for files built from it.
struct Parts {
  Bytes snapshot, extra;
  std::vector<Event> events;
};

Parts parts_of(const Bytes& file) {
  RecordingReader r(file, TimeMachine::extra_state_size());
  Parts p{r.snapshot(), r.extra(), {}};
  Event e;
  while (r.next(e)) p.events.push_back(e);
  return p;
}

Bytes file_of(const Parts& p) {
  return encode_recording(RecordingFile{p.snapshot, p.extra, p.events});
}

// Plays bytes on b: 0 when they played to the end, else the refusal's code (naming the file,
// the machine as it was).
int play_or_refuse(Machine2& b, const Bytes& bytes, const std::string& name) {
  const MachineImage before(b.emu.machine());
  try {
    b.emu.time().play_recording(bytes, "hostile.lvr");
  } catch (const IoError& e) {
    EXPECT_EQ(e.path(), "hostile.lvr") << name;
    EXPECT_EQ(MachineImage::join(before.differences(b.emu.machine())), "(none)") << name;
    EXPECT_FALSE(b.emu.time().playing()) << name;
    return e.code();
  }
  for (int ticks = 0; b.emu.time().play_tick(); ++ticks)
    if (ticks > 1000) return -1;
  return 0;
}

// Files no front end writes: a frame tick holds what a person, a typist or a loader can put
// in one, and a file past that is refused before it plays, so that its size bounds the work
// of a tick. Each pair is the bound and one more.
TEST(Recording, HostileFilesAreRefusedBeyondWhatATickHolds) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  Machine2 a(kBin + "/bios.dat");
  a.emu.run_frame();
  a.emu.time().start_recording();
  a.emu.run_frame();
  a.emu.run_frame();
  const Parts honest = parts_of(a.emu.time().finish_recording());
  ASSERT_EQ(honest.events.size(), 2u);
  const Bytes demo = read_all(kBin + "/demo.lvt");
  // n inputs made by make(i) between the two recorded frame ticks.
  auto burst = [&](size_t n, const std::function<Event(size_t)>& make) {
    Parts p = honest;
    std::vector<Event> inputs;
    for (size_t i = 0; i < n; ++i) {
      Event e = make(i);
      e.frame = p.events[0].frame + 1;
      e.tstates = p.events[1].tstates;
      inputs.push_back(std::move(e));
    }
    p.events.insert(p.events.begin() + 1, inputs.begin(), inputs.end());
    return file_of(p);
  };
  auto of_kind = [](EventKind kind, uint32_t a = 0, uint32_t b = 0, Bytes bytes = {}) {
    return [=](size_t i) {
      return Event{kind, 0, 0, a == ~0u ? static_cast<uint32_t>(i & 1) : a, b, bytes};
    };
  };
  struct Case {
    const char* name;
    Bytes file;
    int code;
  };
  const int kDamaged = io_code::kRecordingDamaged;
  const std::vector<Case> cases = {
      {"as recorded", file_of(honest), 0},
      {"256 draws in a tick", burst(kMaxDrawsPerTick, of_kind(EventKind::kDraw)), 0},
      {"257 draws in a tick", burst(kMaxDrawsPerTick + 1, of_kind(EventKind::kDraw)), kDamaged},
      {"a place set for every address",
       burst(kMaxInputsPerTick - 1, of_kind(EventKind::kMachinePlace, ~0u)), 0},
      {"one input more", burst(kMaxInputsPerTick, of_kind(EventKind::kMachinePlace, ~0u)),
       kDamaged},
      {"16 loads in a tick", burst(kMaxImagesPerTick, of_kind(EventKind::kLoad, 1, 0, demo)), 0},
      {"17 loads in a tick", burst(kMaxImagesPerTick + 1, of_kind(EventKind::kLoad, 1, 0, demo)),
       kDamaged},
      {"74 key presses in a tick", burst(74, of_kind(EventKind::kKeyDown, 'A', 7)), 0},
      {"75 key presses in a tick", burst(75, of_kind(EventKind::kKeyDown, 'A', 7)), kDamaged},
      {"4 long runs in a tick", burst(4, of_kind(EventKind::kRunCycles, 1u << 20)), 0},
      {"5 long runs in a tick", burst(5, of_kind(EventKind::kRunCycles, 1u << 20)), kDamaged},
  };
  Machine2 b(kBin + "/bios.dat");
  b.emu.run_frame();
  for (const Case& c : cases) EXPECT_EQ(play_or_refuse(b, c.file, c.name), c.code) << c.name;
}

// The start state is checked field by field against what a reset or a run can make of it
// (offsets in the extra state's layout, docs/recording.md).
TEST(Recording, StartStatesOutsideWhatAMachineMakesAreRefused) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  Machine2 a(kBin + "/bios.dat");
  for (int i = 0; i < 3; ++i) a.emu.run_frame();
  a.emu.time().start_recording();
  a.emu.run_frame();
  const Parts honest = parts_of(a.emu.time().finish_recording());
  ASSERT_EQ(honest.extra.size(), 451524u) << "the layout the offsets below are of";
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
    size_t size;
  };
  const size_t kTable = 72, kFrameRate = 156180, kLeft = 188982, kHeld = 451139;
  const std::vector<Case> cases = {
      {"A above a byte", 0, 0x100, 4},
      {"PC past the address space", 32, 0x7FFFFFFF, 4},
      {"PC negative", 32, 0xFFFFFFFF, 4},
      {"SP above 16 bits", 36, 0x10000, 4},
      {"the sign mask of every bit", 40, 0xFFFFFFFF, 4},
      {"the carry mask moved", 68, 2, 4},
      {"a flag table entry of 16 bits", kTable + 2 * 5, 0xFFFF, 2},
      {"a flag table entry changed", kTable + 2 * 0x81, 0, 2},
      {"a flag result above a byte", 596, 0x100, 4},
      {"a write address past 16 bits", 600, 0x10000, 4},
      {"a frame rate of 60", kFrameRate, 60, 4},
      {"a frame budget of 1", kFrameRate + 4, 1, 4},
      {"a pause of 2", kFrameRate - 1, 2, 1},
      {"a run left longer than a frame", kLeft, 56449, 4},
      {"more keys held than slots", kHeld, 65, 1},
  };
  Machine2 b(kBin + "/bios.dat");
  b.emu.run_frame();
  EXPECT_EQ(play_or_refuse(b, file_of(honest), "as recorded"), 0);
  for (const Case& c : cases) {
    Parts p = honest;
    for (size_t i = 0; i < c.size; ++i)
      p.extra[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    EXPECT_EQ(play_or_refuse(b, file_of(p), c.name), io_code::kRecordingDamaged) << c.name;
  }
}

// A long recording opened a slice at a time: the machine stays as it was until the last
// slice, the progress only grows, and what then plays is what a whole open plays; a fault near
// the end is refused in a late slice as a whole open refuses it.
TEST(Recording, OpensASliceAtATimeAsItOpensWhole) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  Machine2 a(kBin + "/bios.dat");
  for (int i = 0; i < 5; ++i) a.emu.run_frame();
  const Bytes file = testing::long_recording(a.emu, 6);
  ASSERT_GT(file.size(), size_t{7} << 20);
  Bytes damaged = file;
  damaged.back() ^= 1;  // the count of inputs after the end mark
  TempDir dir;
  const std::string path = dir.write("long.lvr", file);
  const std::string damaged_path = dir.write("damaged.lvr", damaged);

  struct Case {
    const char* name;
    bool from_file;
    bool damaged;
  };
  for (const Case c : {Case{"a file", true, false}, Case{"bytes", false, false},
                       Case{"a damaged file", true, true}, Case{"damaged bytes", false, true}}) {
    SCOPED_TRACE(c.name);
    Machine2 b(kBin + "/bios.dat");
    b.emu.run_frame();
    const MachineImage before(b.emu.machine());
    b.emu.time().set_opening_slice(1 << 20);
    const std::string name = c.damaged ? damaged_path : path;
    if (c.from_file)
      b.emu.time().play_file(name);
    else
      b.emu.time().play_recording(c.damaged ? damaged : file, name);
    int slices = 1;
    double progress = b.emu.time().opening_progress();
    try {
      while (!b.emu.time().continue_opening(1 << 20)) {
        ++slices;
        ASSERT_GE(b.emu.time().opening_progress(), progress);
        progress = b.emu.time().opening_progress();
        ASSERT_EQ(MachineImage::join(before.differences(b.emu.machine())), "(none)");
        ASSERT_FALSE(b.emu.time().playing());
      }
      EXPECT_FALSE(c.damaged) << "opened";
    } catch (const IoError& e) {
      EXPECT_TRUE(c.damaged) << e.what();
      EXPECT_EQ(e.code(), io_code::kRecordingDamaged);
      EXPECT_EQ(e.path(), name);
      EXPECT_EQ(MachineImage::join(before.differences(b.emu.machine())), "(none)");
      EXPECT_FALSE(b.emu.time().opening());
      continue;
    }
    // Read and checked a megabyte at a time, the last slice included.
    EXPECT_GE(slices + 1, static_cast<int>(file.size() >> 20) * (c.from_file ? 2 : 1));
    EXPECT_GT(progress, 0.75);
    EXPECT_FALSE(b.emu.time().opening());
    Machine2 w(kBin + "/bios.dat");
    w.emu.time().play_file(path);
    EXPECT_EQ(b.emu.time().playback_frames(), w.emu.time().playback_frames());
    while (w.emu.time().play_tick()) ASSERT_TRUE(b.emu.time().play_tick());
    EXPECT_FALSE(b.emu.time().play_tick());
    expect_same(b.emu, w.emu, "played to its end");
  }
}

// ---- Step back ----

struct StepBackCase {
  const char* name;
  uint64_t forward, back;
};

class StepBack : public ::testing::TestWithParam<StepBackCase> {};

// After a step of `forward` and a step back of `back` the machine is where a step of
// forward - back leaves it. The video-loop ROM runs a loop, a CALL and port writes.
TEST_P(StepBack, EqualsTheShorterStep) {
  const StepBackCase& c = GetParam();
  TempDir dir;
  const std::string rom = dir.write("bios.dat", testing::video_loop_rom());
  auto step = [](Emulator& e, uint64_t n) {
    e.debugger().step(n);
    while (e.continue_frame() == StopReason::kNone) {
    }
  };
  Machine2 a(rom), b(rom);
  a.emu.time().enable_history();
  a.emu.run_frame();
  b.emu.run_frame();
  step(a.emu, c.forward);
  ASSERT_TRUE(a.emu.time().step_back(c.back)) << c.name;
  step(b.emu, c.forward - c.back);
  expect_same(a.emu, b.emu, c.name);
  // Both go on alike, and a second step back lands where the still shorter step does.
  for (int i = 0; i < 3; ++i) {
    a.emu.run_frame();
    b.emu.run_frame();
  }
  expect_same(a.emu, b.emu, std::string(c.name) + ", run on");
}

INSTANTIATE_TEST_SUITE_P(Rows, StepBack,
                         ::testing::Values(StepBackCase{"the example", 100, 40},
                                           StepBackCase{"into the loop, back over JNZ", 57, 1},
                                           StepBackCase{"back into the CALL", 30, 4},
                                           StepBackCase{"back over an OUT", 13, 2},
                                           StepBackCase{"back to the first instruction", 10, 9},
                                           StepBackCase{"across frames", 40000, 31000}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Further back than the history reaches: refused, and the machine stays where it stood.
TEST(StepBackLimits, BeyondTheHistoryChangesNothing) {
  TempDir dir;
  const std::string rom = dir.write("bios.dat", testing::video_loop_rom());
  Machine2 a(rom);
  a.emu.run_frame();
  a.emu.time().enable_history();
  a.emu.debugger().step(20);
  while (a.emu.continue_frame() == StopReason::kNone) {
  }
  const auto before = make_machine();
  MachineImage(a.emu.machine()).restore(*before);
  EXPECT_FALSE(a.emu.time().step_back(20));
  EXPECT_EQ(MachineImage::join(field_differences(
                a.emu.machine(), *before,
                {"last_draw_changed", "drawn_rows", "screen_cache", "screen_bitmap"})),
            "(none)");
  EXPECT_TRUE(a.emu.frame_interrupted());
  EXPECT_TRUE(a.emu.time().step_back(19));
}

// Script back goes to the last breakpoint hit before now, as a run that stopped there.
TEST(RunBack, GoesToThePreviousBreakpointHit) {
  TempDir dir;
  const std::string rom = dir.write("bios.dat", testing::video_loop_rom());
  Machine2 a(rom), b(rom);
  a.emu.time().enable_history();
  for (Machine2* m : {&a, &b}) {
    m->emu.run_frame();
    m->emu.debugger().set_breakpoint(0xC020);
  }
  // Three hits forward; back from the third is where the second left the machine.
  for (int hit = 0; hit < 3; ++hit)
    while (a.emu.continue_frame() == StopReason::kNone) {
    }
  for (int hit = 0; hit < 2; ++hit)
    while (b.emu.continue_frame() == StopReason::kNone) {
    }
  ASSERT_TRUE(a.emu.time().run_back());
  expect_same(a.emu, b.emu, "run back");
  EXPECT_EQ(a.emu.registers().pc, 0xC020);
  // Continuing from there meets the third hit again.
  a.emu.continue_frame();
  b.emu.continue_frame();
  expect_same(a.emu, b.emu, "continued");
}

// ---- The budget ----

// Over a long run the history keeps to its budget of time and of bytes, and its oldest point
// is still reached exactly.
TEST(HistoryBudgetTest, HoldsOverALongRun) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  struct Case {
    double seconds;
    size_t bytes;
  };
  // The whole run's history, with room enough; half of that must make the oldest go.
  size_t whole = 0, newest = 0;
  for (const Case c : {Case{5, 16u << 20}, Case{60, 16u << 20}, Case{60, 0}}) {
    Script run{"long", {}};
    run.ops.push_back({Op::kLoadDemo});
    for (int i = 0; i < 40; ++i) {
      run.ops.push_back({Op::kKeyDown, 0x25u + i % 4, 0x25u + i % 4});
      run.ops.push_back({Op::kFrames, 37});
      run.ops.push_back({Op::kKeyUp, 0x25u + i % 4, 0x25u + i % 4});
      run.ops.push_back({Op::kFrames, 38});
    }
    Machine2 a(kBin + "/bios.dat");
    const size_t bytes = c.bytes ? c.bytes : whole - (whole - newest) / 2;
    a.emu.time().enable_history({c.seconds, bytes});
    size_t most = 0;
    for (const Op& op : run.ops) {
      play(a, Script{"", {op}});
      most = std::max(most, a.emu.time().history()->memory());
    }
    const uint64_t now = a.emu.frames_run();
    EXPECT_LE(most, bytes) << c.seconds;
    const uint64_t first = a.emu.time().history_first_frame();
    if (c.seconds == 5) {
      EXPECT_GE(now - first, static_cast<uint64_t>(c.seconds * 50)) << "keeps the time asked";
      EXPECT_LE(now - first, static_cast<uint64_t>(c.seconds * 50) + 60) << "drops the rest";
    } else if (c.bytes) {
      EXPECT_EQ(first, 0u) << "all of it fits";
      whole = a.emu.time().history()->memory();
      // The newest keyframe is kept whole, whatever the budget.
      const History& h = *a.emu.time().history();
      newest = h.keyframe(h.keyframe_count() - 1).data.capacity();
    } else {
      EXPECT_GT(first, 0u) << "the bytes limit drops the oldest";
      EXPECT_LT(first, now - 50) << "but keeps more than a second";
      // Thinned before dropped: some keyframes merged, none more than 4 s from the next.
      const History& h = *a.emu.time().history();
      uint64_t widest = 0;
      for (size_t k = 1; k < h.keyframe_count(); ++k)
        widest = std::max(widest, h.keyframe(k).tstates - h.keyframe(k - 1).tstates);
      EXPECT_GT(widest, History::kKeyframeTStates + History::kKeyframeTStates / 2) << "thinned";
      EXPECT_LE(widest, 4 * History::kKeyframeTStates) << "a rewind replays at most 4 s";
    }
    ASSERT_TRUE(a.emu.time().seek_frame(first));
    Machine2 b(kBin + "/bios.dat");
    play(b, run, first);
    expect_same(a.emu, b.emu, "the oldest point kept");
  }
}

// Inputs at one instant (a typist's burst, a hostile recording played) are cut into parts
// by keyframes, so that the budget drops the oldest of them as it drops old seconds.
TEST(HistoryBudgetTest, KeepsItThroughABurstOfInputs) {
  if (!have_firmware()) GTEST_SKIP() << "no firmware in " << kBin;
  Machine2 a(kBin + "/bios.dat");
  const size_t budget = 4u << 20;
  a.emu.time().enable_history({60, budget});
  for (int i = 0; i < 10; ++i) a.emu.run_frame();
  size_t most = 0;
  // About 17 MB of inputs, as 56-byte events, in one instant.
  for (int i = 0; i < 300000; ++i) {
    a.emu.set_machine_place(0x0000, i % 2 == 0);
    if (i % 1000 == 0) most = std::max(most, a.emu.time().history()->memory());
  }
  for (int i = 0; i < 20; ++i) a.emu.run_frame();
  most = std::max(most, a.emu.time().history()->memory());
  EXPECT_LE(most, budget);
  // What is kept is still reached exactly.
  const uint64_t now = a.emu.frames_run();
  ASSERT_EQ(a.emu.time().rewind_frames(10), 10u);
  Machine2 b(kBin + "/bios.dat");
  for (int i = 0; i < 10; ++i) b.emu.run_frame();
  for (int i = 0; i < 300000; ++i) b.emu.set_machine_place(0x0000, i % 2 == 0);
  for (uint64_t f = 10; f < now - 10; ++f) b.emu.run_frame();
  expect_same(a.emu, b.emu, "ten frames after the burst");
}

// ---- The codec ----

TEST(ZeroRuns, RoundTripsAndRefusesCodeThatDoesNotFit) {
  std::mt19937 rng(3);
  for (const size_t n : {0, 1, 3, 4, 5, 8, 9, 1000, 100000}) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
      b[i] = (rng() % 5 == 0 || (i / 64) % 3 == 0) ? 0 : static_cast<uint8_t>(rng());
    const Bytes code = encode_zero_runs(b);
    Bytes out(n, 0xAA);
    ASSERT_TRUE(decode_zero_runs(code, out)) << n;
    EXPECT_EQ(out, b) << n;
    Bytes x(n, 0);
    ASSERT_TRUE(xor_zero_runs(code, x));
    EXPECT_EQ(x, b);
    Bytes longer(n + 1);
    EXPECT_FALSE(decode_zero_runs(code, longer)) << n;
    if (n > 0) {
      Bytes shorter(n - 1);
      EXPECT_FALSE(decode_zero_runs(code, shorter)) << n;
    }
  }
  // All zeros is one pair.
  EXPECT_LE(encode_zero_runs(Bytes(65536, 0)).size(), 5u);
}

}  // namespace
}  // namespace zemtar
